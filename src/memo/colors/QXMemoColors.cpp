/** @file QXMemoColors.cpp
 *  Colour literals in the editor: recogniser, swatches and the colour hint; see QXMemoColors.h. */
#include "memo/colors/QXMemoColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <optional>

#include "common/ColorMath.h"
#include "memo/colors/ColorHint.h"
#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoTokenizerResume.h"
#include "platform/qt/Canvas.h"
#include "syntax/QXMemoStyles.h"
#include "text/linestore/QXLexerState.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

// A swatch row scan that starts this far left of the first visible column finds every literal
// that reaches into the view; columns further left are not scanned on long rows.
constexpr int kSwatchLookBack = 256;

bool LatinWithoutTabs(std::u16string_view row) noexcept {
  // Branch-free per block so that the compiler can vectorise the pass over a long row.
  std::size_t i = 0;
  for (; i + 64 <= row.size(); i += 64) {
    unsigned bad = 0;
    for (std::size_t k = 0; k < 64; ++k) {
      const char16_t c = row[i + k];
      bad |= static_cast<unsigned>(c > 0xFF) | static_cast<unsigned>(c == u'\t');
    }
    if (bad != 0) return false;
  }
  for (; i < row.size(); ++i)
    if (row[i] > 0xFF || row[i] == u'\t') return false;
  return true;
}

/** A box with corners rounded by one pixel (as a 5 × 5 corner ellipse draws at this size), from
 *  lines and fills rather than a path: the box is drawn for every literal of every frame. */
void DrawRoundedBox(QPainter& painter, const QRect& box, const QColor& outline, const QColor& fill) {
  const int l = box.left();
  const int t = box.top();
  const int r = box.right();
  const int b = box.bottom();
  if (r - l < 4 || b - t < 4) {
    painter.fillRect(box, fill);
    return;
  }
  painter.fillRect(QRect(QPoint(l + 1, t + 1), QPoint(r - 1, b - 1)), fill);
  painter.setPen(outline);
  painter.drawLine(l + 2, t, r - 2, t);
  painter.drawLine(l + 2, b, r - 2, b);
  painter.drawLine(l, t + 2, l, b - 2);
  painter.drawLine(r, t + 2, r, b - 2);
  const QPoint corners[] = {{l + 1, t + 1}, {r - 1, t + 1}, {l + 1, b - 1}, {r - 1, b - 1}};
  painter.drawPoints(corners, 4);
}

TColorNameLookUp LookUpOf(const TQXCustomMemo& memo) {
  if (!memo.OnGetHTMLColor) return {};
  return [&memo](std::u16string_view name) {
    std::u16string value;
    memo.OnGetHTMLColor(nullptr, std::u16string(name), value);
    return value;
  };
}

/** The lexer state before 0-based character `column` of `row`. */
TStyle ColorStateBefore(TQXCustomMemo& memo, int row, int column) {
  TStyle state = row == 0 ? StartOfDocumentStyle() : memo.GetUpStyle(row - 1, false);
  static_cast<void>(memo.GetUpLineStyle(row, 0, std::max(column, 0), state, false));
  return state;
}

}  // namespace

TQXMemoColors::TQXMemoColors(TQXCustomMemo& memo) : M(memo) {}

TQXMemoColors::~TQXMemoColors() = default;

TColorValue TQXMemoColors::GetColorAtXY(int X, int Y, TColorHintInfo& info) {
  if (M.Closing() || Y < 0 || Y >= M.Lines().Count()) return kNoColorValue;
  FLookUp = LookUpOf(M);
  const TQXCustomMemoStyles* styles = M.Hints().StyleAt(X - 1, Y);
  TColorPointContext context;
  context.HasSyntax = styles != nullptr;
  if (styles != nullptr) {
    context.SyntaxName = styles->SyntaxName;
    if (!styles->HexIdentifier.empty()) context.HexPrefix = styles->HexIdentifier;
    if (styles->SyntaxName == u"Html") context.InTag = ColorStateBefore(M, Y, X - 1).Properties.InTag();
  }
  context.LookUp = &FLookUp;
  try {
    return ColorAtPoint(M.Lines().GetLineView(Y), X, Y, info, context);
  } catch (const std::exception&) {
    return kNoColorValue;
  }
}

bool TQXMemoColors::NextColorLiteral(int row, int start, std::u16string& value, int& first, int& after) {
  const TQXCustomMemoStyles* styles = M.HasSyntaxStyles() ? M.Syntax().Main() : nullptr;
  if (styles == nullptr) return false;
  FLookUp = LookUpOf(M);
  const std::u16string_view text = M.Lines().GetLineView(row);
  TColorRowScan scan;
  scan.Row = text;
  scan.LookUp = &FLookUp;
  scan.IsTokenSeparator = [this](char16_t c) { return M.IsTokenSeparator(c); };
  const bool names = static_cast<bool>(FLookUp);
  if (names && IsStyleSheetSyntax(styles->SyntaxName)) {
    const std::size_t colonAt = text.find(u':');
    int C = colonAt == std::u16string_view::npos ? 0 : static_cast<int>(colonAt) + 1;
    scan.Mode = TColorScanMode::scmStyleSheet;
    if (C == 0) {
      // Inside a rule block "#" literals count anywhere. A row where even that finds nothing
      // needs no lexer state (the costly part): without the block nothing more is found.
      scan.InValueBlock = true;
      if (!FindColorLiteral(scan, start, value, first, after)) return false;
      return ColorStateBefore(M, row, start - 1).Block.Id > 0;
    }
    if (start != 1 && start <= C) return false;
    return FindColorLiteral(scan, std::max(C, start), value, first, after);
  }
  if (names && styles->SyntaxName == u"Html") {
    scan.Mode = TColorScanMode::scmHtml;
    scan.InTagOrBlock = [this, row](int column) { return M.IsInTagOrBlock(column - 1, row, true); };
  }
  return FindColorLiteral(scan, start, value, first, after);
}

void TQXMemoColors::DrawColorValues(platform::qt::TCanvas& canvas, int row, const platform::TRect& band,
                                    bool bDocumentMap) {
  if (bDocumentMap || M.Closing() || !M.HighlightColorValues() || !M.HasSyntaxStyles() || row < 0 ||
      row >= M.Lines().Count())
    return;
  int sx = 0, sy = 0, ex = 0, ey = 0;
  const bool selected = M.CanCopy();
  if (selected) {
    M.OrderedSelection(sx, sy, ex, ey);
    if (M.ColumnMode() && sx > ex) std::swap(sx, ex);
    if (sy != ey && row > sy && row < ey && !M.ColumnMode()) return;
  }
  const int cell = std::max(M.CellSize().W, 1);
  const long long scrolled = static_cast<long long>(M.LeftCol()) * cell;
  const std::u16string_view text = M.Lines().GetLineView(row);
  const int length = static_cast<int>(text.size());
  // A row of Latin-1 without tabs in a fixed-pitch font is one cell a character: measured once
  // here instead of once a literal end (each measure reads the whole row), and on a long row
  // once while its text stands.
  const bool cells = M.MonospacedFont() && !M.FUseRTL && !M.BinaryMode() && PlainRow(row, text);
  const auto offset = [&](int column) -> long long {
    if (cells) return static_cast<long long>(column) * cell;
    if (column <= length) return M.TextLength(row, column, false, false);
    return static_cast<long long>(M.TextLength(row, length, false, false)) + static_cast<long long>(column - length) * cell;
  };
  const TColorValue background = platform::qt::colorToRGB(M.BkColor());
  QPainter& painter = canvas.Painter();
  int start = 1;
  // On a long row the scan starts a little left of the first visible column.
  if (cells && M.LeftCol() > kSwatchLookBack) start = M.LeftCol() - kSwatchLookBack;
  std::u16string value;
  int first = 0;
  int after = 0;
  std::optional<QFont> font;  // the row's font, measured at the first swatch
  qreal ascent = 0;
  while (NextColorLiteral(row, start, value, first, after)) {
    start = after;
    const int a = first - 1;
    const int b = after - 1;
    if (selected) {
      bool skip = false;
      if (sy == ey && sy == row)
        skip = (sx > a && sx < b) || (ex > a && ex < b) || (sx <= a && ex >= b);
      else if (sy == row && ey > row)
        skip = sx < b;
      else if (ey == row && sy < row)
        skip = ex > a;
      else if (M.ColumnMode() && row >= sy && row <= ey)
        skip = (sx > a && sx < b) || (ex > a && ex < b) || (sx <= a && ex >= b);
      if (skip) continue;
    }
    long long left = band.Left + offset(a) - scrolled;
    long long right = band.Left + offset(b) - scrolled;
    const long long beforeEnd = band.Left + offset(b - 1) - scrolled;
    if (beforeEnd < left && beforeEnd < right) right = beforeEnd;
    if (left > right) std::swap(left, right);
    if (right < band.Left) continue;
    if (band.Right < left) break;
    right += 2;
    if (value.size() < 7) continue;
    std::uint32_t rgb = 0;
    if (!colors::ReadHex(std::u16string_view(value).substr(1, 6), rgb)) continue;
    const int red = static_cast<int>(rgb >> 16);
    const int green = static_cast<int>((rgb >> 8) & 0xFF);
    const int blue = static_cast<int>(rgb & 0xFF);
    const TColorValue outline = colors::ColorOf(red, green, blue);
    TColorValue fill = outline;
    std::uint32_t alpha = 255;
    if (value.size() == 9 && colors::ReadHex(std::u16string_view(value).substr(7, 2), alpha))
      fill = BlendColorsByAlpha(outline, background, static_cast<int>(alpha));
    const QRect box(static_cast<int>(left), band.Top + 1, static_cast<int>(right - left), band.Height() - 2);
    std::u16string literal(text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(after - first)));
    if (M.ShowSpaces()) ShowWhitespace(literal, true, M.IsASCII(), false);
    // Drawn with the painter itself, saved once for the row and restored after its last swatch,
    // so that the canvas's record of what it last applied stays true.
    if (!font) {
      font = canvas.CurrentQFont();
      ascent = QFontMetricsF(*font).ascent();
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setFont(*font);
    }
    DrawRoundedBox(painter, box, QColor(red, green, blue), QColor(fill & 0xFF, (fill >> 8) & 0xFF, (fill >> 16) & 0xFF));
    if (!literal.empty()) {
      // A literal of one cell a character ends inside its box; others are cut at its edge.
      if (!cells) {
        painter.save();
        painter.setClipRect(QRect(box.left(), band.Top, box.width() + 1, band.Height()), Qt::IntersectClip);
      }
      painter.setPen(colors::WantsBlackText(red, green, blue) ? Qt::black : Qt::white);
      const qreal baseline = band.Top + M.TextLead() + ascent;
      painter.drawStaticText(QPointF(static_cast<qreal>(left) + 1, baseline - ascent), LiteralText(literal, *font));
      if (!cells) painter.restore();
    }
  }
  if (font) painter.restore();
}

bool TQXMemoColors::PlainRow(int row, std::u16string_view text) {
  if (text.size() >= static_cast<std::size_t>(TTokenizerResume::kCopiedRowLength)) {
    const std::uint64_t stamp = M.TextStamp();
    if (const TTokenizerResume::TRowCopy* copy = M.TokenizerResume().KeptCopy(row, text, stamp)) return copy->Plain;
  }
  return LatinWithoutTabs(text);
}

const QStaticText& TQXMemoColors::LiteralText(const std::u16string& literal, const QFont& font) {
  // The same literals are drawn frame after frame: their laid-out text is kept.
  if (font != FLiteralFont || FLiteralTexts.size() > 1024) {
    FLiteralTexts.clear();
    FLiteralFont = font;
  }
  auto [it, added] = FLiteralTexts.try_emplace(literal);
  if (added) {
    it->second.setText(QString::fromStdU16String(literal));
    it->second.setTextFormat(Qt::PlainText);
    it->second.setPerformanceHint(QStaticText::AggressiveCaching);
    it->second.prepare(QTransform(), font);
  }
  return it->second;
}

// ---- The colour hint ----------------------------------------------------------------------------

bool TQXMemoColors::ShowColorHint() {
  if (M.Closing()) return false;
  if (FColorHint && FColorHint->isVisible()) return true;
  if (!M.EnableColorHint()) return false;
  const platform::TRect area = M.EditorRect(true, -1);
  if (!(M.FX >= area.Left && M.FX <= area.Right && M.FY >= area.Top && M.FY <= area.Bottom)) return false;
  if (M.FLeftButtonDown || !M.HasFocus()) return false;
  const int rowHeight = std::max(M.CellSize().H, 1);
  const int screenRow = std::min((M.FY - area.Top) / rowHeight, std::max(M.Lines().Count() - 1, 0));
  int row = M.GetLineFromRow(screenRow, false);
  row = std::min(row, M.Lines().Count() - 1);
  if (row < 0) return false;
  const TFullPos at = M.CharXYFromWindowPos(M.FX, M.FY, false, false);
  int column = at.x;
  if (column > 0 && M.GetCharRect(column, row).Left > M.FX) --column;
  const TColorValue color = GetColorAtXY(column + 1, row, FColorHintInfo);
  if (color == kNoColorValue) return false;
  if (!FColorHint) {
    FColorHint = std::make_unique<TColorHintForm>(&M);
    FColorHint->OnApplyNotation = [this](const QString& text) { ConvertColorUnderCursor(text.toStdU16String()); };
    FColorHint->OnOpenDialog = [this] { OpenColorDialog(); };
    FColorHint->OnLeave = [this] { HideColorHint(); };
  }
  const TColorValue fill = FColorHintInfo.Alpha >= 255
                               ? color
                               : BlendColorsByAlpha(color, platform::qt::colorToRGB(M.BkColor()), FColorHintInfo.Alpha);
  FColorHint->Fill(color, fill, FColorHintInfo);
  FColorHint->ShowAt(M.viewport()->mapToGlobal(QPoint(M.FX, M.FY)));
  return true;
}

void TQXMemoColors::HideColorHint() {
  if (FColorHint && FColorHint->isVisible()) FColorHint->hide();
}

void TQXMemoColors::ConvertColorUnderCursor(std::u16string_view text) {
  HideColorHint();
  const TColorHintInfo& info = FColorHintInfo;
  if (info.PosLen <= 0 || info.PosY < 0 || info.PosY >= M.Lines().Count()) return;
  M.SetSelection(info.PosX - 1, info.PosY, info.PosX - 1 + info.PosLen, info.PosY);
  M.SetSelectionText(text);
  M.SetFocus();
}

void TQXMemoColors::OpenColorDialog() {
  HideColorHint();
  const TColorHintInfo& info = FColorHintInfo;
  if (info.PosLen <= 0 || info.PosY < 0 || info.PosY >= M.Lines().Count()) return;
  M.SetSelection(info.PosX - 1, info.PosY, info.PosX - 1 + info.PosLen, info.PosY);
  M.SetFocus();
  if (M.OnShowColorDialog) M.OnShowColorDialog(&M);
}

}  // namespace wexo

// ---- The control's members ------------------------------------------------------------------------

namespace wexo {

void TQXCustomMemo::DrawColorValues(platform::qt::TCanvas& Canvas, int Line, const platform::TRect& Band,
                                    bool bDocumentMap) {
  FColorValues->DrawColorValues(Canvas, Line, Band, bDocumentMap);
}

TColorValue TQXCustomMemo::GetColorAtXY(int X, int Y, TColorHintInfo& info) { return FColorValues->GetColorAtXY(X, Y, info); }

void TQXCustomMemo::HideColorHint() {
  if (FColorValues) FColorValues->HideColorHint();
}

}  // namespace wexo
