/** @file QXAnnotationBar.cpp
 *  The annotation panel and the painting of its marks. */
#include "memo/annotation/QXAnnotationBar.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <exception>

#include "memo/control/QXCustomMemo.h"

namespace wexo {

namespace {

constexpr int kMarkLines = 3;  // a row's mark: three one-pixel lines

/** The box layout under `layout` that holds `widget` directly; nullptr when none does. */
QBoxLayout* BoxHolding(QLayout* layout, QWidget* widget) {
  if (layout == nullptr) return nullptr;
  auto* box = qobject_cast<QBoxLayout*>(layout);
  if (box != nullptr && box->indexOf(widget) >= 0) return box;
  for (int i = 0; i < layout->count(); ++i) {
    if (QBoxLayout* inner = BoxHolding(layout->itemAt(i)->layout(), widget)) return inner;
  }
  return nullptr;
}

/** Fills x in [left, right) over `height` pixel rows from y; nothing when empty. */
void Band(QPainter& p, int left, int right, int y, int height, const QColor& color) {
  if (right > left && height > 0) p.fillRect(QRect(left, y, right - left, height), color);
}

}  // namespace

// ---- Panel ------------------------------------------------------------------------------------

TQXAnnotationPanel::TQXAnnotationPanel(QWidget* parent, TQXCustomMemo& memo) : QWidget(parent), FMemo(memo) {
  setObjectName(QStringLiteral("AnnotationPanel"));
  // Every paint fills what it covers with the editor's background.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQXAnnotationPanel::paintEvent(QPaintEvent* event) {
  FPaintClip = event->rect();
  try {
    FMemo.AnnotationBarPaint();
  } catch (const std::exception&) {
    // A failed paint leaves the bar as it was; the next one tries again.
  }
  FPaintClip = QRect();
}

void TQXAnnotationPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  try {
    FMemo.AnnotationPanelBarClick(event->position().toPoint().y());
  } catch (const std::exception&) {
    // The click moves nothing when the caret cannot be placed.
  }
}

// ---- Bar --------------------------------------------------------------------------------------

TQXAnnotationBar::TQXAnnotationBar(TQXCustomMemo& memo) : FMemo(memo) {}

TQXAnnotationBar::~TQXAnnotationBar() { FreePanel(); }

void TQXAnnotationBar::CreatePanel(QWidget* sheet, int width) {
  QWidget* parent = sheet != nullptr ? sheet : FMemo.parentWidget();
  if (parent == nullptr) return;
  if (FPanel.isNull()) {
    auto* panel = new TQXAnnotationPanel(parent, FMemo);
    FPanel = panel;
    if (QBoxLayout* box = BoxHolding(parent->layout(), &FMemo)) {
      const int at = box->indexOf(&FMemo);
      if (box->direction() == QBoxLayout::LeftToRight) {
        box->insertWidget(at + 1, panel);
      } else {
        // The sheet stacks its widgets: editor and bar go into one row at the editor's place.
        const int stretch = box->stretch(at);
        box->removeWidget(&FMemo);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(&FMemo);
        row->addWidget(panel);
        box->insertLayout(at, row, stretch);
      }
    } else {
      panel->setGeometry(FMemo.geometry().right() + 1, FMemo.y(), width, FMemo.height());
    }
    FMarksDirty = true;
  }
  FPanel->setFixedWidth(std::max(width, 1));
  FPanel->show();
}

void TQXAnnotationBar::FreePanel() {
  delete FPanel.data();  // leaves its layout as it goes
  FPanel = nullptr;
  FCache.Clear();
  FMarksDirty = true;
}

TAnnotationGeometry TQXAnnotationBar::Geometry() const {
  TAnnotationLayoutInput in;
  in.PanelHeight = FPanel.isNull() ? 0 : FPanel->height();
  in.RowCount = FMemo.Lines().Count();
  in.VisibleRows = FMemo.VisibleRowMax();
  in.ScrollBarVisible = FMemo.VertScrollBarVisible();
  in.GreedyVerticalScroll = FMemo.GreedyVerticalScroll();
  in.PageRows = FMemo.VertScrollPage();
  in.EditorHeight = FMemo.height();
  return TAnnotationGeometry::From(in);
}

void TQXAnnotationBar::RowMarksChanged(int row) {
  if (!FMarksDirty && FCache.RowDiffers(FMemo.Lines(), row)) FMarksDirty = true;
}

bool TQXAnnotationBar::CacheStale(const TAnnotationGeometry& geometry) const {
  return FMarksDirty || FCache.Geometry() != geometry || FBuiltRowCount != FMemo.Lines().Count() ||
         FBuiltModified != FMemo.Modified();
}

void TQXAnnotationBar::RebuildMarks(const TAnnotationGeometry& geometry) {
  FCache.Rebuild(FMemo.Lines(), geometry);
  FBuiltRowCount = FMemo.Lines().Count();
  // Saving turns every changed row into a saved one and only repaints: the Modified state is
  // what tells it.
  FBuiltModified = FMemo.Modified();
  FMarksDirty = false;
  ++FRebuilds;
}

void TQXAnnotationBar::Refresh() {
  if (FPanel.isNull()) return;
  const TAnnotationGeometry geometry = Geometry();
  if (CacheStale(geometry)) RebuildMarks(geometry);
  FPanel->update();
}

void TQXAnnotationBar::PaintPanel(const TAnnotationState& state, bool workerRuns) {
  if (FPanel.isNull() || state.SuspendPainting) return;
  const TAnnotationGeometry geometry = Geometry();
  // A new layout needs new marks now; changed marks wait for the worker's refresh, which comes
  // at most once per cycle.
  if (FCache.Geometry() != geometry || (!workerRuns && CacheStale(geometry))) RebuildMarks(geometry);
  QPainter painter(FPanel.data());
  const QRect clip = FPanel->PaintClip().isEmpty() ? FPanel->rect() : FPanel->PaintClip();
  Paint(painter, clip, FPanel->width(), state);
}

int TQXAnnotationBar::RowAtClick(int y) const {
  const int row = Geometry().RowAt(y);
  return std::clamp(row, 0, std::max(FMemo.Lines().Count() - 1, 0));
}

void TQXAnnotationBar::Paint(QPainter& p, const QRect& clip, int width, const TAnnotationState& s) {
  p.fillRect(clip, s.Background);
  const TAnnotationGeometry& g = FCache.Geometry();
  if (!g.Drawable() || FCache.Empty()) return;
  const int rows = std::min(FBuiltRowCount, g.Rows);
  if (rows <= 0) return;
  const int w = width / 3;
  const int top = std::max(clip.top(), g.Top);
  const int bottom = std::min(clip.bottom() + 1, g.Bottom);
  const int first = std::max(0, g.RowAt(top));
  const int last = std::min(rows - 1, g.RowAt(bottom));
  const auto inRows = [&](int row) { return row >= first && row <= last; };
  const auto rowMark = [&](int row, int left, int right, const QColor& color) {
    if (row >= 0 && row < rows) Band(p, left, right, g.RowY(row), kMarkLines, color);
  };

  for (const auto& [from, to] : s.Selections) {
    const int lo = std::max(std::min(from, to), first);
    const int hi = std::min(std::max(from, to), last);
    if (lo <= hi) Band(p, w, 2 * w + 1, g.RowY(lo), g.RowY(static_cast<long long>(hi) + 1) - g.RowY(lo), s.Selection);
  }

  // Change runs and the attribute marks, from the cache: one pass over the clip's pixel rows.
  const int pixelFrom = std::max(clip.top(), g.Top) - g.Top;
  const int pixelTo = std::min(clip.bottom() + 1 - g.Top, FCache.PixelRows());
  for (int y = pixelFrom; y < pixelTo;) {
    const TAnnotationChange kind = FCache.ChangeAt(y);
    int end = y + 1;
    while (end < pixelTo && FCache.ChangeAt(end) == kind) ++end;
    if (kind != TAnnotationChange::None) {
      Band(p, 1, w, g.Top + y, end - y, kind == TAnnotationChange::Saved ? s.LineChangedSaved : s.LineChanged);
    }
    y = end;
  }
  if (inRows(s.CaretRow)) Band(p, 0, width, g.RowY(s.CaretRow), 2, s.SearchHighlight);
  for (int y = pixelFrom; y < pixelTo; ++y) {
    const std::uint8_t flags = FCache.FlagsAt(y);
    if ((flags & arfBookmark) != 0) Band(p, 2 * w + 1, width - 1, g.Top + y, 1, s.Bookmark);
    if ((flags & arfSearchHit) != 0) Band(p, w, 2 * w, g.Top + y, 1, s.SearchHighlight);
  }
  for (const int row : s.FoldRows) {
    if (inRows(row)) rowMark(row, w, 2 * w, s.Selection);
  }
  if (inRows(s.LeftBraceRow)) rowMark(s.LeftBraceRow, w - 1, w + w / 2, s.BraceText);
  if (inRows(s.RightBraceRow)) rowMark(s.RightBraceRow, w + w / 2 + 2, 2 * w + 1, s.BraceText);
  for (const int row : s.TagRows) {
    if (row >= 0) rowMark(row, w, 2 * w, s.Selection);
  }
}

}  // namespace wexo
