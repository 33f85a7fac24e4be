/** @file ColorElementView.cpp */
#include "app/themes/ColorElementView.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "memo/gutter/FoldGlyphShapes.h"

namespace wexo::app {

namespace {

namespace colors = platform::qt;
using E = TElementType;

// A colour that does not turn into a valid QColor paints white, so the fills and pens below get a
// usable colour from any row value.
QColor qcolour(TColor colour) {
  const QColor c = colors::toQColor(colors::colorToRGB(colour));
  return c.isValid() ? c : QColor(Qt::white);
}

// Integer halves per channel; the result is opaque whatever alpha the inputs had.
QColor average(const QColor& a, const QColor& b) {
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QColor blendPercent(const QColor& first, const QColor& second, int percent) {
  return colors::toQColor(MixColorsByPercent(colors::fromQColor(first), colors::fromQColor(second), percent));
}

// Works in fractions of a pixel. An inset of 0.5 puts a one-pixel pen on pixel centres: a 14-pixel
// cell at 0 gives edges at 0.5 and 13.5, so the antialiased frame stays sharp and inside the cell.
QRectF inset(const QRect& cell, double by) {
  return QRectF(cell).adjusted(by, by, -by, -by);
}

}  // namespace

// Fills first, then the frame, then the tick, so that each layer lies over the one before. The
// painter's state is saved because pen, brush and antialiasing change here while DrawRow goes on
// with the same painter.
void DrawElementCheckBox(QPainter& painter, const QRect& cell, bool checked, const QColor& fill, const QColor& frame,
                         const QColor& mark) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(inset(cell, 1), fill);
  painter.setPen(QPen(frame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(inset(cell, 0.5));
  if (checked) {
    // The tick's box is two pixels in and one pixel up. A 14-pixel cell at the origin gives (2,1)
    // to (12,11), and the tick runs from (2, 7.7) down to (5.3, 11) and up to (12, 3.5).
    const QRectF r = inset(cell, 2.0).translated(0, -1);
    painter.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[3] = {{r.left(), r.top() + r.height() * 2 / 3}, {r.left() + r.width() / 3, r.bottom()},
                               {r.right(), r.top() + r.height() / 4}};
    painter.drawPolyline(points, 3);
  }
  painter.restore();
}

void DrawElementRadio(QPainter& painter, const QRect& cell, bool checked, const QColor& fill, const QColor& frame,
                      const QColor& mark) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(frame, 1));
  painter.setBrush(fill);
  painter.drawEllipse(inset(cell, 0.5));
  if (checked) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    // The dot scales with the circle: a 14-pixel cell is inset by 14 / 6 + 0.5 = 2.8, which leaves
    // a dot about 8.3 pixels across.
    painter.drawEllipse(inset(cell, cell.width() / 6.0 + 0.5));
  }
  painter.restore();
}

void DrawFoldGlyph(QPainter& painter, const QRect& cell, int style, bool collapsed, const QColor& own,
                   const QColor& themed) {
  const TFoldGlyphStyle* glyph = FoldGlyphStyle(style);
  // A style without a table entry draws nothing, except -1. Below this line a null `glyph`
  // therefore means the bare sign, and each use of `glyph` has to allow for null.
  if (style != -1 && glyph == nullptr) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Insets and pen widths are given for 96 dpi and scaled by the paint device: at 144 dpi k is
  // 1.5, and an inset of 4 becomes 6 pixels.
  const double k = painter.device() != nullptr ? painter.device()->logicalDpiX() / 96.0 : 1.0;
  const int side = cell.width();
  // The side is the cell's width; a cell of another height has the square centred vertically in
  // it.
  const QRect square(cell.left(), cell.top() + (cell.height() - side) / 2, side, side);
  const auto in = [&](double d) { return QRectF(square).adjusted(d * k, d * k, -d * k, -d * k); };
  const QColor colour = glyph != nullptr && glyph->Themed ? themed : own;
  const int penFactor = glyph != nullptr ? glyph->PenFactor : 1;
  // The scaled width is cut to whole pixels but kept at 1 or more: factor 1 at 144 dpi stays 1,
  // factor 2 becomes 3.
  painter.setPen(QPen(colour, std::max(1, static_cast<int>(penFactor * k)), Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  // The horizontal stroke alone is a minus (open); the vertical one is added for the collapsed
  // form and makes it a plus.
  const auto sign = [&](const QRectF& r) {
    painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    if (collapsed) painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
  };
  // The gutter's own shapes; the small styles sit one step further inside.
  const double small = glyph != nullptr && glyph->Small ? 1 : 0;
  if (glyph == nullptr) {
    sign(in(4));  // the bare sign of the selectors' steps
  } else if (glyph->Kind == TFoldGlyphKind::Square) {
    // In a 16-pixel cell at 96 dpi the box is 14 wide with a sign of 8; a small style has a box of
    // 12 and a sign of 4.
    painter.drawRect(in(1 + small));
    sign(in(4 + 2 * small));
  } else {
    const QRectF r = in(2 + small);
    PaintFoldGlyphPath(painter, r.x(), r.y(), r.width(), r.height(), glyph->Kind, collapsed, colour);
  }
  painter.restore();
}

TColorElementListView::TColorElementListView(QWidget* parent) : QAbstractScrollArea(parent), FLabels(TElementLabels::FromLanguage()) {
  // Without tracking, move events arrive only while a button is down and the hints would not
  // follow the mouse. The opaque attribute on the next line obliges paintEvent to fill its whole
  // area, because Qt no longer clears it.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
  // The scroll bar counts rows, not pixels, so one step is one row. RowRect, RowAt and
  // UpdateScrollRange depend on this unit.
  verticalScrollBar()->setSingleStep(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TColorElementListView::SetRows(std::vector<TColorElement> rows, bool highlighterChosen) {
  FRows = std::move(rows);
  FHighlighterChosen = highlighterChosen;
  // No hit code is -1, so the next mouse move works out the hint afresh even over a control with
  // the same code as before.
  FHintCode = -1;
  UpdateScrollRange();
  viewport()->update();
}

void TColorElementListView::SetColumnWidths(int element, int color, int background, int font) {
  FWidths[0] = element;
  FWidths[1] = color;
  FWidths[2] = background;
  FWidths[3] = font;
  viewport()->update();
}

TElementListMetrics TColorElementListView::Metrics() const {
  TElementListMetrics metrics;
  const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  metrics.BoxSize = static_cast<int>(std::lround(dpi * 14 / 96));
  metrics.GlyphSize = static_cast<int>(std::lround(dpi * 16 / 96));
  // An element width of 0, the initial value, means automatic: a quarter of the viewport but at
  // least 120, so 800 pixels give 200 and 300 pixels give 120.
  metrics.Widths[0] = FWidths[0] > 0 ? FWidths[0] : std::max(120, viewport()->width() / 4);
  for (int i = 1; i < 4; ++i) metrics.Widths[i] = FWidths[i];
  const QFontMetrics fm(font());
  // The font metrics are captured by value, because the function outlives this call inside the
  // returned metrics.
  metrics.TextWidth = [fm](const QString& text) { return fm.horizontalAdvance(text); };
  return metrics;
}

// The larger of the text height plus 6 and 20 pixels scaled from 96 dpi. It is above zero for any
// font, which the divisions in RowAt and UpdateScrollRange need.
int TColorElementListView::RowHeight() const {
  const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  return std::max(QFontMetrics(font()).height() + 6, static_cast<int>(std::lround(dpi * 20 / 96)));
}

// The index is not checked. Scrolled to row 3 with a height of 20, row 5 starts at 40, and rows
// above the first visible one get a negative top.
QRect TColorElementListView::RowRect(int index) const {
  const int h = RowHeight();
  return QRect(0, index * h - verticalScrollBar()->value() * h, viewport()->width(), h);
}

int TColorElementListView::RowAt(const QPoint& viewportPoint) const {
  const int h = RowHeight();
  // Integer division rounds towards zero, so without this test a point at -5 would count as the
  // first visible row.
  if (viewportPoint.y() < 0) return -1;
  const int index = viewportPoint.y() / h + verticalScrollBar()->value();
  return index >= 0 && index < static_cast<int>(FRows.size()) ? index : -1;
}

QPoint TColorElementListView::ControlCentre(int index, int code) const {
  // The same (-1, -1) answers a bad index and a code the row does not carry. The centre of a row
  // scrolled out of view is still returned and may lie outside the viewport.
  if (index < 0 || index >= static_cast<int>(FRows.size())) return {-1, -1};
  for (const TElementControl& control : ElementControls(FRows[static_cast<std::size_t>(index)], RowRect(index), Metrics(), FLabels, FHighlighterChosen)) {
    if (control.Code == code) return control.Area.center();
  }
  return {-1, -1};
}

void TColorElementListView::UpdateRow(int index) { viewport()->update(RowRect(index)); }

void TColorElementListView::UpdateScrollRange() {
  const int h = RowHeight();
  // Counts rows that fit completely, so the last row can be scrolled fully into view. With 30 rows
  // of 20 pixels in a height of 210, 10 are visible and the bar runs from 0 to 20. The minimum of
  // 1 covers a viewport lower than one row.
  const int visible = std::max(1, viewport()->height() / h);
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(FRows.size()) - visible));
}

void TColorElementListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
}

void TColorElementListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  painter.fillRect(event->rect(), pal.color(QPalette::Base));
  const int h = RowHeight();
  const int first = verticalScrollBar()->value();
  for (int index = first; index < static_cast<int>(FRows.size()); ++index) {
    const QRect rect = RowRect(index);
    if (rect.top() > viewport()->height()) break;
    // Rows outside the area to repaint are skipped, so UpdateRow costs the drawing of one row.
    if (!rect.intersects(event->rect())) continue;
    DrawRow(painter, index, rect);
  }
  Q_UNUSED(h);
}

// Draws the caption, then the controls from ElementControls, and last the middle part of the line
// and fold selectors, which is no control and has to be placed here from the same column widths.
void TColorElementListView::DrawRow(QPainter& painter, int index, const QRect& rect) {
  using Look = TElementControl::Look;
  const TColorElement& row = FRows[static_cast<std::size_t>(index)];
  const QPalette& pal = palette();
  const QColor bk = pal.color(QPalette::Base);
  const QColor fg = pal.color(QPalette::Text);
  const QColor frame = pal.color(QPalette::Mid);
  const QColor swatchFrame = blendPercent(bk, QColor(160, 160, 164), 60);
  const QColor dim = blendPercent(fg, bk, 60);
  const QColor window = qcolour(colors::clWindow);
  const TElementListMetrics metrics = Metrics();
  const int G = metrics.GlyphSize;
  const int S = metrics.BoxSize;
  const int col2 = rect.left() + metrics.Widths[0] + metrics.Widths[1];
  const int w2 = metrics.Widths[2];
  painter.setPen(fg);
  painter.setFont(font());

  // The caption, after the marker column when a highlighter is chosen.
  const int captionLeft = rect.left() + (FHighlighterChosen ? G + 4 : 4);
  painter.save();
  // Keeps a long caption out of the colour column.
  painter.setClipRect(QRect(rect.left(), rect.top(), metrics.Widths[0] - 2, rect.height()));
  painter.drawText(QRect(captionLeft, rect.top(), metrics.Widths[0] - captionLeft - 2, rect.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, row.Caption);
  painter.restore();

  const std::vector<TElementControl> controls = ElementControls(row, rect, metrics, FLabels, FHighlighterChosen);
  for (const TElementControl& control : controls) {
    switch (control.Kind) {
      case Look::Marker: {
        // A dot: the row has values of the highlighter's own (greyed when not).
        const QRect cell(rect.left() + 2, rect.top() + (rect.height() - G) / 2, G, G);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor faint = blendPercent(fg, bk, 30);
        painter.setPen(QPen(row.Individual ? pal.color(QPalette::Highlight) : faint, 1));
        painter.setBrush(row.Individual ? QBrush(pal.color(QPalette::Highlight)) : QBrush(Qt::NoBrush));
        // A quarter of the cell stays free on each side: a 16-pixel cell holds a dot 8 pixels
        // across.
        painter.drawEllipse(QRectF(cell).adjusted(G / 4.0, G / 4.0, -G / 4.0, -G / 4.0));
        painter.restore();
        break;
      }
      case Look::Swatch:
        painter.fillRect(control.Area, qcolour(row.Color));
        painter.setPen(swatchFrame);
        // With a one-pixel pen drawRect reaches one pixel beyond the rectangle's width and height,
        // so the frame is made one smaller to stay inside the control's area.
        painter.drawRect(control.Area.adjusted(0, 0, -1, -1));
        break;
      case Look::BackgroundSwatch: {
        QColor fill = window;
        QColor edge = swatchFrame;
        const E kind = row.ElementType;
        if (kind == E::elmColorSelection) {
          // With transparency on, the transparent-selection colour is shown if there is one;
          // otherwise the normal background. If the result is no colour, the window colour stays.
          const TColor value = row.ColorTransparent && row.ColorBkT != colors::clNone ? row.ColorBkT : row.ColorBk;
          if (value != colors::clNone) fill = qcolour(value);
        } else if (row.EnableColorBk || kind == E::elmBackground || kind == E::elmColor || kind == E::elmColorX ||
                   kind == E::elmGutter || kind == E::elmColorXX) {
          // Kinds named in the condition show their background without a switch; the others need
          // EnableColorBk. No colour leaves the swatch in the window colour.
          if (row.ColorBk != colors::clNone) fill = qcolour(row.ColorBk);
        } else {
          edge = QColor(192, 192, 192);  // a switched-off background
        }
        painter.fillRect(control.Area, fill);
        painter.setPen(edge);
        painter.drawRect(control.Area.adjusted(0, 0, -1, -1));
        break;
      }
      case Look::CheckBox: DrawElementCheckBox(painter, control.Area, control.Checked, bk, frame, fg); break;
      case Look::Radio: DrawElementRadio(painter, control.Area, control.Checked, bk, frame, fg); break;
      // Style -1 is the bare sign: open draws the minus of the step back, collapsed the plus of
      // the step forward.
      case Look::StepBack: DrawFoldGlyph(painter, control.Area, -1, false, dim, dim); break;
      case Look::StepForward: DrawFoldGlyph(painter, control.Area, -1, true, dim, dim); break;
    }
    if (!control.Label.isEmpty() && !control.LabelArea.isEmpty()) {
      painter.save();
      painter.setClipRect(control.LabelArea);
      painter.setPen(fg);
      painter.drawText(control.LabelArea, Qt::AlignVCenter | Qt::AlignLeft, control.Label);
      painter.restore();
    }
  }

  // The selectors' middle: a line of the row's style, or two glyphs of its fold style.
  const QRect middle(QPoint(col2 + S + 6, rect.top() + 1), QPoint(col2 + w2 - 4, rect.bottom() - 1));
  if (row.ElementType == E::elmGutterLine || row.ElementType == E::elmMarginLine || row.ElementType == E::elmCursorLine) {
    painter.setPen(swatchFrame);
    painter.drawRect(middle.adjusted(0, 0, -1, -1));
    // Style 0 leaves the frame empty; 1 is dotted and higher values are solid.
    if (row.LineStyle > 0) {
      painter.setPen(QPen(fg, 1, row.LineStyle == 1 ? Qt::DotLine : Qt::SolidLine));
      painter.drawLine(middle.left() + 2, middle.center().y(), middle.right() - 2, middle.center().y());
    }
  } else if (row.ElementType == E::elmGutterFold) {
    painter.setPen(swatchFrame);
    painter.drawRect(middle.adjusted(0, 0, -1, -1));
    // The centre between the two glyphs. With S 14, G 16 and a column of 80 it is 46 from the
    // column's left; the collapsed glyph starts at 25 and the open one at 51, leaving a gap of 10.
    const int m = col2 + S + 4 + (w2 - S - 10) / 2;
    const QColor own = qcolour(row.Color);
    // Averaging twice gives about three quarters button text and one quarter button colour.
    const QColor themed = average(pal.color(QPalette::ButtonText), average(pal.color(QPalette::ButtonText), pal.color(QPalette::Button)));
    const int top = rect.top() + (rect.height() - G) / 2;
    DrawFoldGlyph(painter, QRect(m - 4 * G / 3, top, G, G), row.NodeStyle, true, own, themed);
    DrawFoldGlyph(painter, QRect(m + G / 3, top, G, G), row.NodeStyle, false, own, themed);
    painter.setPen(dim);
    const QString text = QStringLiteral("( %1 / %2 )").arg(row.NodeStyle).arg(kFoldGlyphStyleMax);
    painter.drawText(QRect(col2 + w2 + 10 + G, rect.top(), 200, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
}

void TColorElementListView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int index = RowAt(point);
  if (index < 0) return;
  // The position is in viewport coordinates, as RowAt and RowRect expect. The row itself is not
  // changed here; the signal's receiver decides what the code does.
  const int code = HitTestElement(FRows[static_cast<std::size_t>(index)], RowRect(index), point, Metrics(), FLabels, FHighlighterChosen);
  if (code != 0) emit ElementClicked(index, code);
}

void TColorElementListView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int index = RowAt(point);
  const int code = index < 0 ? 0 : HitTestElement(FRows[static_cast<std::size_t>(index)], RowRect(index), point, Metrics(), FLabels, FHighlighterChosen);
  // The hint depends on the code alone, so moving to the same control of another row keeps it, and
  // the language lookup runs only when the code changes.
  if (code == FHintCode) return;
  FHintCode = code;
  static const char16_t* kHintDefaults[] = {
      u"", u"Text color", u"Background color", u"Use a background color", u"Bold", u"Italic", u"Underline",
      u"Gradient", u"Line style", u"Line style", u"Line style", u"Line style", u"Use the colors of all languages",
  };
  const QString key = ElementHintKey(code);
  QString hint;
  if (!key.isEmpty()) {
    // The table ends at index 12. Higher codes use the blank entry 0 unless the fold or line cases
    // below give them a text.
    const int keyIndex = code <= 12 ? code : 0;
    const std::u16string fallback = code == 17 || code == 18 ? u"Fold glyph style"
                                    : code == 23 || code == 24 ? u"Line style"
                                                               : kHintDefaults[keyIndex];
    hint = LangString(u"Hints", key.toStdU16String(), fallback);
  }
  // A tip already on screen would keep its old text, since setToolTip affects the next one shown.
  QToolTip::hideText();
  viewport()->setToolTip(hint);
}

}  // namespace wexo::app
