/** @file QXMemoGeometry.cpp
 *  Where the text area lies inside the control, how rows and pixels map onto each other, and
 *  how the editor scrolls by wheel and scroll bar.
 *
 *  Client coordinates are the viewport's: the scroll bars are the scroll area's own, so the
 *  viewport already excludes a bar that shows. The vertical bar counts unhidden rows; when their
 *  number does not fit the bar's int range with room to spare, one bar unit stands for several
 *  rows (VertScrollScale) while the editor keeps the exact row position itself. */
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

#include "memo/control/QXCustomMemo.h"
#include "memo/hexview/QXHexView.h"

namespace wexo {

namespace {

/** Bar units kept below this, so that page and position arithmetic never overflows an int. */
constexpr int kMaxBarUnits = 1 << 28;

// Sums of rows, columns and pixels are formed in 64 bits and narrowed here. A result outside the
// int range sticks at its nearest end instead of wrapping to the other sign.
int clampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/** Hands the pointer's entering and leaving of a scroll bar to the editor (auto-hiding bars). */
class TBarHoverFilter : public QObject {
public:
  // The memo is the QObject parent, so it deletes the filter with itself and FMemo stays valid as
  // long as the filter exists.
  TBarHoverFilter(TQXCustomMemo* memo, bool vertical) : QObject(memo), FMemo(memo), FVertical(vertical) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter) {
      if (FVertical) FMemo->VertScrollBarMouseEnter();
      else FMemo->HorzScrollBarMouseEnter();
    } else if (event->type() == QEvent::Leave) {
      if (FVertical) FMemo->VertScrollBarMouseLeave();
      else FMemo->HorzScrollBarMouseLeave();
    }
    // The base class returns false, so the bar still receives the event and its own hover drawing
    // goes on.
    return QObject::eventFilter(watched, event);
  }

private:
  TQXCustomMemo* FMemo;
  bool FVertical;
};

// Expects num >= 0 and den > 0, because the quotient is cut towards zero and only ever corrected
// upwards. With den 96, 102 × 120 = 12240 gives 127 rest 48, a half beside an odd quotient, so
// 128. 106 × 120 = 12720 gives 132 rest 48 and stays 132.
int roundHalfEvenDiv(long long num, long long den) {
  // v × DPI / 96, halves to the even neighbour.
  long long q = num / den;
  const long long r = num % den;
  if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
  return static_cast<int>(q);
}

}  // namespace

// ---- Visible rows ------------------------------------------------------------------------------

bool TQXCustomMemo::FoldingActive() const { return !FHexView && AllowNodes() && FRegionNodes; }

// Without a line store the wanted row comes back unchanged, so callers need no null check of their
// own.
int TQXCustomMemo::GetNextVisibleLine(int from, int line) const {
  if (!FLines) return line;
  return FLines->GetNextVisibleLine(from, line);
}

int TQXCustomMemo::GetPrevVisibleLine(int from, int line) const {
  if (!FLines) return line;
  return FLines->GetPrevVisibleLine(from, line);
}

// This is the number the vertical bar's range is built from. Hidden rows are left out only while
// folding is active, so in the hex view the store's full count is used.
int TQXCustomMemo::GetVisibleRowCount() const {
  if (!FLines) return 0;
  return FoldingActive() ? FLines->VisibleCount() : FLines->Count();
}

int TQXCustomMemo::VisibleRowsBetween(int a, int b) const {
  // Unhidden rows r with a <= r < b, for 0 <= a <= b <= count. The store's walk finds the k-th
  // unhidden row at or after a in logarithmic time; a binary search over k counts them.
  const int count = FLines ? FLines->Count() : 0;
  a = std::clamp(a, 0, count);
  b = std::clamp(b, a, count);
  if (a >= b) return 0;
  // With nothing hidden the distance is the plain difference, and the search below is skipped.
  if (!FoldingActive() || FLines->VisibleCount() >= count) return b - a;
  // The last row is judged by its own hidden flag, so the search runs with b at most count - 1.
  // The recursion goes one level deep, since the inner call no longer has b == count.
  if (b == count) return VisibleRowsBetween(a, count - 1) + (FLines->GetHiddenLine(count - 1) ? 0 : 1);
  int lo = 0, hi = b - a;  // the answer lies in lo..hi
  // Example with rows 12 and 13 hidden, a = 10, b = 16: the range 0..6 tries the 3rd unhidden row
  // (14, below 16, so lo = 3), the 5th (16 or later, so hi = 4), then the 4th (15, so lo = 4). The
  // answer 4 stands for rows 10, 11, 14 and 15.
  while (lo < hi) {
    // The middle is rounded up because lo is set to mid itself. Rounded down, lo = 0 and hi = 1
    // would give mid = 0 again and the loop would not end.
    const int mid = lo + (hi - lo + 1) / 2;
    // The walk starts one row before a, so that a itself counts as the first step when it is
    // unhidden.
    if (FLines->GetNextVisibleLine(a - 1, a - 1 + mid, true) < b) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// A signed distance: the unhidden rows r with nFrom <= r < nTo, negative when the ends are given
// in reverse. The scrolling code relies on the sign for its direction.
int TQXCustomMemo::GetVisibleLines(int nFrom, int nTo) const {
  if (nFrom > nTo) return -GetVisibleLines(nTo, nFrom);
  const int count = FLines ? FLines->Count() : 0;
  if (!FoldingActive()) return nTo - nFrom;
  // Places outside the document count one each.
  long long n = 0;
  // With nFrom = -3 and nTo = 2 this adds 3, and rows 0 and 1 are left for the count below.
  if (nFrom < 0) n += std::min(nTo, 0) - nFrom;
  // With 10 rows, nFrom = 4 and nTo = 15 this adds 5, for the places 10 to 14.
  if (nTo > count) n += nTo - std::max(nFrom, count);
  n += VisibleRowsBetween(std::max(nFrom, 0), std::min(nTo, count));
  return clampToInt(n);
}

int TQXCustomMemo::GetVisibleRowDistance(int a, int b) const { return std::abs(GetVisibleLines(a, b)); }

// Turns a row of the view, where 0 is the top line, into a line of the document. GetRowFromLine
// goes the other way.
int TQXCustomMemo::GetLineFromRow(int row, bool bClamp) const {
  const int count = FLines ? FLines->Count() : 0;
  const int top = TopLine();
  long long line;
  // Plain addition is enough when no row is hidden. It is also the path for row 0, for rows above
  // the top and for a top line outside the document.
  if (!FoldingActive() || row <= 0 || FLines->VisibleCount() >= count || top >= count) {
    line = static_cast<long long>(top) + row;
  } else {
    // The row-th unhidden row below the top; rows beyond the document count one each.
    const int reached = FLines->GetNextVisibleLine(top, clampToInt(static_cast<long long>(top) + row), true);
    // A result before the last row is exact. At the last row it is not yet known whether the walk
    // had steps left over, so those are worked out below.
    if (reached < count - 1) {
      line = reached;
    } else {
      // With 100 rows, top 95 and nothing hidden below it, toLast is 4. Row 7 then gives 99 + 3 =
      // 102, which bClamp brings back to 99.
      const int toLast = GetVisibleLines(top + 1, count);  // steps that reach the last row
      line = static_cast<long long>(count - 1) + std::max(0, row - toLast);
    }
  }
  // Clamped results stay inside the document, so a point below the text maps to the last row.
  if (bClamp) line = std::clamp<long long>(line, 0, std::max(0, count - 1));
  return clampToInt(line);
}

int TQXCustomMemo::GetRowFromLine(int line) const {
  const int count = FLines ? FLines->Count() : 0;
  if (count == 0) return 0;
  // In the hex view the line is handed back as it is, without taking off the top line.
  if (FHexView) return line;
  const int top = TopLine();
  if (!FoldingActive() || FLines->VisibleCount() >= count) return clampToInt(static_cast<long long>(line) - top);
  if (line == top) return 0;
  if (line > top) return GetVisibleLines(top, line);
  // Above the top: unhidden rows r with line < r <= top.
  return -GetVisibleLines(line + 1, top + 1);
}

// ---- The text area -------------------------------------------------------------------------------

int TQXCustomMemo::DocumentMapStripWidth() {
  const int dpi = FCurrentDPI > 0 ? FCurrentDPI : platform::kDefaultDpi;
  // The stored width is in pixels at 96 DPI and is scaled to the current DPI before the limits are
  // applied.
  int w = roundHalfEvenDiv(static_cast<long long>(FDocumentMapWidth) * dpi, 96);
  // Keeps the strip between 100 and 500 pixels at 96 DPI, comparing by cross-multiplication so
  // that no rounding enters the test. At 144 DPI a setting of 60 gives 90, and 14400 > 8640 raises
  // it to 150.
  if (100LL * dpi > static_cast<long long>(w) * 96) w = roundHalfEvenDiv(100LL * dpi, 96);
  if (static_cast<long long>(w) * 96 > 500LL * dpi) w = roundHalfEvenDiv(500LL * dpi, 96);
  // Added after the limits, so the strip with a visible bar may be wider than the upper limit.
  if (VertScrollBarVisible()) w += verticalScrollBar()->width();
  // GetViewMetric and DoMouseWheel read this stored width, so it has to be refreshed whenever the
  // strip is measured.
  if (!Closing()) FDocumentMapInfo.Width = w;
  return w;
}

// With bMemoWindow false the result is the viewport less the map strip; with true it is the text
// area below the ruler and right of the gutter. A line of -1 means no particular row, hence no
// wrap indent. The call also has side effects: it refreshes the stored map width and
// FLineWrapIndent.
platform::TRect TQXCustomMemo::EditorRect(bool bMemoWindow, int line) const {
  platform::TRect r{0, 0, viewport()->width(), viewport()->height()};
  if (Closing()) return r;
  if (FShowDocumentMap) r.Right -= const_cast<TQXCustomMemo*>(this)->DocumentMapStripWidth();
  if (bMemoWindow) {
    // Undoes the subtraction of the map strip: the text rectangle reaches the viewport's right
    // edge, and GetViewMetric takes the strip off itself when it counts columns.
    r.Right = viewport()->width();
    if (FRuler && FRuler->FVisible) r.Top = FRuler->FHeight + 1;
    // A gutter narrower than 3 pixels takes no room from the text.
    r.Left = FGutterWidth >= 3 ? FGutterWidth : 0;
  }
  // Wrap continuation rows are indented like their logical line's first row.
  int indent = 0;
  if (!BinaryMode() && FIndentWrappedLines && FLines && line >= 0 && line < FLines->Count() &&
      FLines->IsLineWrapped(line)) {
    try {
      const int w = std::max(1, FCellSize.W);
      // The indent is limited to eight cells, so a deeply indented line still leaves room for its
      // continuation. With 8-pixel cells a main indent of 33 gives 32, and one of 200 gives 64.
      indent = std::clamp(FLines->GetMainLineIndent(line) - 1, 0, 8 * w);
    } catch (...) {
      indent = 0;
    }
  }
  // Written on each call that gets this far, also with 0 for line -1. The field therefore
  // describes the row asked for last, not a fixed one.
  const_cast<TQXCustomMemo*>(this)->FLineWrapIndent = indent;
  r.Left += indent;
  r.Left += FMargin;
  return r;
}

int TQXCustomMemo::GetViewMetric(int index) const {
  // Until a font has been measured the cell size may be zero. Returning 0 here keeps the divisions
  // below defined, and callers treat 0 as no room.
  if (FCellSize.W <= 0 || FCellSize.H <= 0) return 0;
  const platform::TRect r = EditorRect(true, -1);
  switch (index) {
    case 0:
      if (FShowDocumentMap)
        return std::max(0, (r.Width() + FGutterWidth - FDocumentMapInfo.Width) / FCellSize.W);
      // One column is held back from the whole cells that fit: 805 pixels at 8 per cell give 99,
      // not 100.
      return std::max(0, r.Width() / FCellSize.W - 1);
    case 1: return std::max(0, r.Height() / FCellSize.H);
    case 2: return CharXYFromWindowPos(r.Right - 1, r.Bottom - 1, false, true).x - 1;
    // The last row that fits completely, as a document line. A height of 400 with 20-pixel rows
    // asks for row 19 below the top.
    case 3: return GetLineFromRow(r.Height() / FCellSize.H - 1, true);
    default: return 0;
  }
}

int TQXCustomMemo::VisiblePosCount() const { return GetViewMetric(0); }

int TQXCustomMemo::GetLastTopLine() const {
  const int count = FLines ? FLines->Count() : 0;
  long long last;
  // Greedy scrolling lets the last row rise to the top of the view. Otherwise one blank row may
  // show under the text: 100 rows in a 20-row view give 81, so rows 81 to 99 fill 19 places.
  if (FGreedyVerticalScroll) last = count - 1;
  else last = static_cast<long long>(count) - GetViewMetric(1) + 1;
  if (last <= 0) return 0;
  return GetPrevVisibleLine(count, clampToInt(last));
}

void TQXCustomMemo::ResetTopLine() {
  // The wanted top has to be read before the next statement clears the fields that hold it.
  const int wanted = TopLine();
  FTopLine = FRealTopLine = FPrevTopLine = 0;
  const int top = std::clamp(wanted, 0, GetLastTopLine());
  const int above = GetVisibleLines(0, top);
  FTopLine = top;
  FRealTopLine = top > 0 ? GetRealLine(top) : 0;
  // The range is widened before the position is set, because SetVertScrollPosition cuts its
  // argument at FVertMax.
  if (VertScrollMax() < top) {
    int m = GetVisibleRowCount();
    // Chosen so that the bar's last position is the last row: 100 rows and a 20-row view give 118,
    // and 118 - 20 + 1 = 99.
    if (FGreedyVerticalScroll) m += GetViewMetric(1) - 2;
    SetVertScrollRange(m, FVertPage);
  }
  // The bar counts unhidden rows, so it gets the number of those above the top line rather than
  // the line number.
  SetVertScrollPosition(std::min(VertScrollMax(), above));
}

// ---- Pixels and characters ---------------------------------------------------------------------

namespace {

// The options shared by the pixel-to-column conversions below. The tab stop is worked out from the
// present tab size and cell width, for example 4 × 8 = 32 pixels.
TMeasureOptions measureOptions(const TQXCustomMemo& memo, bool useRtl, bool showSpaces, int cellWidth) {
  TMeasureOptions options;
  options.UseRTL = useRtl;
  options.BinaryMode = memo.BinaryMode();
  options.ShowSpaces = showSpaces;
  options.IsASCII = memo.IsASCII();
  options.TabInt = memo.TabSize() * cellWidth;
  return options;
}

}  // namespace

// Here x is measured from the start of the text, without gutter, margin or horizontal scroll, and
// Y from the top of the view. A non-empty ws is measured in place of the row's own text.
TFullPos TQXCustomMemo::CharXYFromPos(int x, int Y, bool bPrinter, std::u16string_view ws) const {
  const int W = FCellSize.W, H = FCellSize.H;
  if (W <= 0 || H <= 0) return {0, 0};
  int row = Y / H;
  // For the printer Y / H is already the line itself, so neither the top line nor hidden rows are
  // applied.
  if (!bPrinter) row = GetLineFromRow(row, true);
  const int count = FLines ? FLines->Count() : 0;
  const TMeasureOptions options = measureOptions(*this, FUseRTL, FShowSpaces, W);
  if (x <= 0) return {0, row};
  // Blanks appended after the text let a point right of its end map to a column beyond it.
  const long long blanks = ws.empty() ? x / W : 5;
  if (row < 0 || row >= count) {
    const long long column = x / W + (x % W > W / 2 ? 1 : 0);
    return {clampToInt(std::min(column, blanks)), row};
  }
  const std::u16string_view text = ws.empty() ? FLines->GetLineView(row) : ws;
  long long width = 0;
  // Text handed in by the caller is measured under -1, so that it does not pass for the document
  // row at that position.
  const int rowKey = ws.empty() ? row : -1;
  const int column = FMemoFonts.CharFromX(rowKey, text, x, options, width);
  // Inside the text the measured column stands. An empty row has nothing to hit and goes on to the
  // blanks below.
  if (x < width || text.empty()) {
    if (!text.empty()) return {column, row};
  }
  const int blank = std::max(1, FMemoFonts.BlankWidth());
  const long long excess = x - width;
  // Rounds to the nearest blank. A text of 10 characters and 80 pixels, with x = 93 and blanks of
  // 8, has an excess of 13; (13 + 4) / 8 = 2, so the column is 12.
  const long long extra = std::min<long long>(blanks, (excess + blank / 2) / blank);
  return {clampToInt(static_cast<long long>(text.size()) + std::max(0LL, extra)), row};
}

// CharXYFromPos counts rows from the top of the view, so the line is first turned into a view row
// and then into a Y. Only the column of the answer is used.
int TQXCustomMemo::CharXFromPos(int line, int x, std::u16string_view ws) const {
  return CharXYFromPos(x, GetRowFromLine(line) * FCellSize.H, false, ws).x;
}

// Takes viewport coordinates, unlike CharXYFromPos: the ruler, gutter, margin, wrap indent and
// horizontal scroll are all accounted for here.
TFullPos TQXCustomMemo::CharXYFromWindowPos(int x, int y, bool /*bPrinter*/, bool bClamp) const {
  const int W = FCellSize.W, H = FCellSize.H;
  if (W <= 0 || H <= 0) return {0, 0};
  const int top = EditorRect(true, -1).Top;
  const int row = std::max(0, GetLineFromRow((y - top) / H, bClamp));
  const int count = FLines ? FLines->Count() : 0;
  // The rectangle is fetched a second time, now for the row that was found, because a continuation
  // row starts further right by its own indent.
  const platform::TRect r = EditorRect(true, row);
  // The distance from the start of the text. With x = 100, FLeftCol = 5, 8-pixel cells and r.Left
  // = 52 it is 100 + 40 - 52 = 88.
  const long long d = static_cast<long long>(x) + static_cast<long long>(FLeftCol) * W - r.Left;
  const std::u16string_view text = row < count ? FLines->GetLineView(row) : std::u16string_view{};
  if (text.empty() || BinaryMode()) {
    if (d <= 0) return {0, row};
    // Without measured text the columns are plain cells, and a point past the middle of a cell
    // belongs to the next column: 29 pixels at 8 per cell give 3 rest 5, so column 4.
    return {clampToInt(d / W + (d % W > W / 2 ? 1 : 0)), row};
  }
  if (d <= 0) return {0, row};
  long long width = 0;
  const TMeasureOptions options = measureOptions(*this, FUseRTL, FShowSpaces, W);
  const int column = FMemoFonts.CharFromX(row, text, d, options, width);
  if (d < width) return {column, row};
  // Right of the text only whole blanks count: 15 pixels past the end with 8-pixel blanks add one
  // column. The lower bound of 1 keeps the division defined.
  const long long extra = (d - width) / std::max(1, FMemoFonts.BlankWidth());
  return {clampToInt(static_cast<long long>(text.size()) + extra), row};
}

// Measures the text before CharX and leaves the placing to CharRectAtTextX. Column 0 and lines
// below the document need no measuring.
platform::TRect TQXCustomMemo::GetCharRect(int CharX, int line) const {
  CharX = std::max(0, CharX);
  line = std::max(0, line);
  const int count = FLines ? FLines->Count() : 0;
  const long long x =
      CharX > 0 && line < count ? const_cast<TQXCustomMemo*>(this)->TextLength(line, CharX, false, false) : 0;
  return CharRectAtTextX(x, CharX, line);
}

// For callers that already know the text width x before CharX. It is replaced by plain cells where
// the line has no text, and by 0 at column 0.
platform::TRect TQXCustomMemo::CharRectAtTextX(long long x, int CharX, int line) const {
  CharX = std::max(0, CharX);
  line = std::max(0, line);
  const platform::TRect r = EditorRect(true, line);
  const int W = FCellSize.W, H = FCellSize.H;
  const int count = FLines ? FLines->Count() : 0;
  int rowForY = line;
  if (CharX <= 0) {
    x = 0;
  } else if (line < count) {
    // Widths past the int range are only reached by fixed-pitch cells: count them exactly.
    if (x >= INT_MAX) x = static_cast<long long>(CharX) * W;
  } else {
    x = static_cast<long long>(CharX) * W;
    // Lines below the document are placed at the height of the last row.
    rowForY = std::max(0, count - 1);
  }
  const long long left = x + r.Left - static_cast<long long>(FLeftCol) * W;
  const long long rowIndex = GetRowFromLine(rowForY);
  // Top and bottom both carry one extra pixel, so the height stays one cell: r.Top = 0, 20-pixel
  // rows and row index 2 give 41 to 61.
  const long long top = r.Top + rowIndex * H + 1;
  return {clampToInt(left), clampToInt(top), clampToInt(left + W), clampToInt(r.Top + (rowIndex + 1) * H + 1)};
}

// Returns the code unit at the caret, or a negative number that cannot clash with one: -13 for a
// CR break, -10 for LF, -20 for any other row end, and -1 where there is nothing, such as the end
// of the document.
int TQXCustomMemo::CharValueAtCursor() const {
  if (FCurX < 0 || FCurY < 0 || !FLines) return -1;
  const int count = FLines->Count();
  if (FCurY >= count) return -1;
  const std::u16string_view row = FLines->GetLineView(FCurY);
  if (static_cast<int>(row.size()) > FCurX) return row[static_cast<std::size_t>(FCurX)];
  if (FCurY >= count - 1) return -1;
  // The break that ends a row is recorded with the row after it, hence FCurY + 1. The check above
  // guarantees that this row exists.
  const bool cr = FLines->GetLinefeedCR(FCurY + 1), lf = FLines->GetLinefeedLF(FCurY + 1);
  if (cr && !lf) return -13;
  if (lf && !cr) return -10;
  // Reached when both flags are set or neither is, so a CR LF pair and a row end without a break
  // look the same to the caller.
  return -20;
}

char16_t TQXCustomMemo::CharBeforeCursor() const { return FLines ? FLines->GetCharAt(FCurY, FCurX) : 0; }

char16_t TQXCustomMemo::CharAtPosX(int x) const { return FLines ? FLines->GetCharAt(FCurY, x) : 0; }

platform::TRect TQXCustomMemo::GetGutterRect(const platform::TRect& R) const {
  return {R.Left - FGutterWidth, R.Top, R.Left - FMargin - FCellSize.H + 2, R.Bottom};
}

// ---- Layout ------------------------------------------------------------------------------------

void TQXCustomMemo::UpdateRulerSize() {
  if (Closing() || !FRuler) return;
  FRuler->FWidth = width() - (FRuler->FVisible && VertScrollBarVisible() ? verticalScrollBar()->width() : 0);
  if (!FRuler->FVisible) return;
  const std::u16string fontName = FFont.family().toStdU16String();
  // The height depends on the family alone, since the size is fixed at 8 points. The stored name
  // therefore serves as the key, and the metrics are taken again only when it changes.
  if (FRuler->FFontName != fontName) {
    QFont font = FFont;
    font.setPointSize(8);
    FRuler->FHeight = QFontMetrics(font).height() + 8;
    FRuler->FFontName = fontName;
  }
}

void TQXCustomMemo::UpdateGutterBounds() {
  if (Closing() || !FGutter) return;
  // Reads the ruler's height, so UpdateRulerSize has to run first, as it does in ResizeEditor.
  const int top = FRuler && FRuler->FVisible ? FRuler->FHeight + 1 : 1;
  FGutter->FTop = top;
  FGutter->FHeight = EditorRect(false, -1).Bottom - top;
}

void TQXCustomMemo::GrowBackBuffers() { GrowBackBuffers(viewport()->width(), viewport()->height()); }

void TQXCustomMemo::GrowBackBuffers(int width, int height) {
  try {
    const int w = std::max(1, width), h = std::max(1, height);
    if (!FBmpOut) FBmpOut = std::make_unique<platform::qt::TBitmap>(w, h);
    if (!FBmpOutTemp) FBmpOutTemp = std::make_unique<platform::qt::TBitmap>(w, h);
    // Grow only, so that resizing back and forth does not reallocate.
    if (FBmpOut->Width() < w || FBmpOut->Height() < h)
      FBmpOut->SetSize(std::max(FBmpOut->Width(), w), std::max(FBmpOut->Height(), h));
    // The second buffer follows the size of the first, not the requested one, so it is at least as
    // large in both directions.
    if (FBmpOutTemp->Width() < FBmpOut->Width() || FBmpOutTemp->Height() < FBmpOut->Height())
      FBmpOutTemp->SetSize(FBmpOut->Width(), FBmpOut->Height());
  } catch (...) {
    // The old buffers stay.
  }
}

void TQXCustomMemo::ResizeEditor() {
  if (Closing()) return;
  // The order matters: the gutter starts below the ruler, the bars count the rows left under it,
  // and the back buffers come after the bars because showing or hiding a bar changes the viewport.
  UpdateRulerSize();
  UpdateGutterBounds();
  ResizeScrollBars(false, 0);
  GrowBackBuffers();
  FRepositionCaret = true;
  if (!FSizeMove) Invalidate();
}

// ---- Scroll bars -------------------------------------------------------------------------------

bool TQXCustomMemo::VertScrollBarVisible() const {
  // The policy is what counts as visible, since the editor switches its bars between AlwaysOn and
  // AlwaysOff. The answer therefore holds even while the control itself is not shown.
  return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

bool TQXCustomMemo::HorzScrollBarVisible() const {
  return horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

// Position, maximum and page are exact numbers of rows. The bar's own values may be coarser, by
// FVScrollScale.
int TQXCustomMemo::VertScrollPosition() const { return FVertPos; }
int TQXCustomMemo::VertScrollMax() const { return FVertMax; }
int TQXCustomMemo::VertScrollPage() const { return FVertPage; }

// A page of -1 stands for a document that fits the view. The bar's thumb is placed from the old
// FVertPos, so callers set the position afterwards.
void TQXCustomMemo::SetVertScrollRange(int maximum, int page) {
  FVertMax = std::max(0, maximum);
  FVertPage = page;
  // The bar's last position is maximum - page + 1, as the top row's is.
  const long long last = std::max<long long>(0, static_cast<long long>(FVertMax) - std::max(page, 0) + (page > 0 ? 1 : 0));
  // Division rounded up, so that the bar's range stays within kMaxBarUnits. A last position of
  // 600,000,000 gives a scale of 3 and a bar range of 0 to 200,000,000; ordinary documents get 1.
  FVScrollScale = static_cast<int>(std::max<long long>(1, (last + kMaxBarUnits - 1) / kMaxBarUnits));
  QScrollBar* bar = verticalScrollBar();
  const QSignalBlocker block(bar);
  // ResizeScrollBars calls this with the flag already set, so the former value is put back instead
  // of false.
  const bool was = FInScrollBarUpdate;
  FInScrollBarUpdate = true;
  bar->setRange(0, static_cast<int>(last / FVScrollScale));
  bar->setPageStep(std::max(1, page > 0 ? page / FVScrollScale : 1));
  bar->setSingleStep(1);
  bar->setValue(FVertPos / FVScrollScale);
  FInScrollBarUpdate = was;
}

void TQXCustomMemo::SetVertScrollPosition(int rows) {
  // Cut at the maximum and not at the last page's position; VertScrollBarChange makes that
  // stricter correction.
  FVertPos = std::clamp(rows, 0, std::max(0, FVertMax));
  QScrollBar* bar = verticalScrollBar();
  const QSignalBlocker block(bar);
  bar->setValue(FVertPos / FVScrollScale);
}

void TQXCustomMemo::SetLeftCol(int Value) {
  if (Value < 0) return;  // a negative column leaves the view where it is
  if (Value == FLeftCol) return;
  FLeftCol = Value;
  FHorzPos = Value;
  QScrollBar* bar = horizontalScrollBar();
  const QSignalBlocker block(bar);
  // Only the thumb is held to the bar's range. The editor keeps the wanted column even when the
  // range has not grown to it yet.
  bar->setValue(std::min(Value, bar->maximum()));
  Invalidate();
}

// Recomputes both ranges, the pages and the visibility of the bars from the rows and the widest
// text, and pulls the view back inside them. AMaxLen, in columns, can raise the horizontal range
// above what the measured width gives.
void TQXCustomMemo::ResizeScrollBars(bool bRedraw, int AMaxLen) {
  if (Closing()) return;
  if (FHexView && FHexViewer) {
    FHexViewer->UpdateScrollBars();
    if (bRedraw) Invalidate();
    return;
  }
  // Changing a policy or range can lead back here through a resize. The inner call just leaves a
  // note, and the running loop makes another pass for it.
  if (FInScrollBarUpdate) {
    FScrollBarsPending = true;
    return;
  }
  if (FInPaint) {  // geometry changes wait until the paint has ended
    // The flag also tells that a call is already queued, so many requests during one paint lead to
    // a single update after it.
    if (!FScrollBarsPending) {
      FScrollBarsPending = true;
      QMetaObject::invokeMethod(this, [this] { ApplyPendingScrollBars(); }, Qt::QueuedConnection);
    }
    return;
  }
  const bool vertAllowed = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
  const bool horzAllowed = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
  FInScrollBarUpdate = true;
  // Showing or hiding a bar changes the viewport, and with it the rows and columns in view:
  // a second pass settles the ranges for the new size.
  for (int pass = 0; pass < 3; ++pass) {
    // Cleared at the start of each pass, so that the test at the end sees only requests made
    // during this pass.
    FScrollBarsPending = false;
    const QSize before = viewport()->size();
    if (!vertAllowed) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!horzAllowed) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // While refreshing is locked, resizing is off or a file is still being opened, the ranges are
    // left alone. The code after the loop still runs and releases the update flag.
    if (!(FLetRefresh && !FNoResize && (FHasLoaded || !FOpeningFile))) break;
    const int rowsInView = GetViewMetric(1);
    if (vertAllowed) {
      long long m = GetVisibleRowCount();
      if (FGreedyVerticalScroll) m += rowsInView - 2;
      const int mi = clampToInt(m);
      // A document of 19 rows in a 20-row view hides the bar. One of 20 rows does not, because its
      // last top line is 20 - 20 + 1 = 1.
      if (rowsInView < 1 || m < rowsInView) {
        SetVertScrollRange(mi, -1);
        FTopLine = 0;
        FRealTopLine = 0;
        SetVertScrollPosition(0);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FCanShowVScrollbar = false;
      } else {
        SetVertScrollRange(mi, std::min(rowsInView, mi));
        const int last = GetLastTopLine();
        // After rows were removed or folded, or the view grew, the top may lie past the last
        // allowed one. It is corrected before the bar's position is derived from it.
        if (FTopLine > last) {
          FTopLine = last;
          FRealTopLine = last > 0 ? GetRealLine(last) : 0;
        }
        SetVertScrollPosition(std::min(GetVisibleLines(0, TopLine()), mi));
        FCanShowVScrollbar = true;
        // The hex view shows the bar, and beside the document map a setting decides. Otherwise an
        // auto-hiding bar keeps its present state, so a recount does not make it appear here.
        bool show;
        if (FHexView) show = true;
        else if (FShowDocumentMap) show = !FDocumentmapHideScrollbar;
        else show = VertScrollBarVisible() || !FAutoHideVertScrollBar;
        setVerticalScrollBarPolicy(show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      }
    }
    if (horzAllowed) {
      const int v = GetViewMetric(0);
      // The widest row in whole cells plus four spare columns: 805 pixels at 8 per cell give 104.
      long long w = FCellSize.W < 1 ? 0 : static_cast<long long>(FMaxTextWidth) / FCellSize.W + 4;
      w = std::max<long long>(w, AMaxLen);
      const int wi = clampToInt(w);
      QScrollBar* bar = horizontalScrollBar();
      const QSignalBlocker block(bar);
      // Text wrapped at the window's edge has nothing to scroll sideways, so the bar is off
      // whatever the widest row is.
      if (FWordWrap && !FWrapAtRightMargin && !FWordWrapHScroll && !FHexView) {
        FHorzPage = -1;
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      } else if (0 < v && v < w) {
        FHorzMax = wi;
        // With 104 columns and v = 60 the page is 61 and the bar ends at 104 - 61 + 1 = 44, the
        // first column at which the end of the text is in view.
        FHorzPage = v + 1;
        bar->setRange(0, std::max(0, FHorzMax - FHorzPage + 1));
        bar->setPageStep(FHorzPage);
        bar->setSingleStep(1);
        bar->setValue(FLeftCol);
        // The bar limits the value to its range. HorzScrollBarChange later copies this corrected
        // position back to FLeftCol.
        FHorzPos = bar->value();
        if (!FAutoHideHorzScrollBar || HorzScrollBarVisible()) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      } else if (FCurX < v) {
        // Everything fits and the caret is in view too, so the view returns to column 0. With the
        // caret beyond v columns this branch is not taken and the scroll position stays.
        FHorzPage = -1;
        FHorzMax = std::max(FHorzMax, v);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (FLeftCol != 0) {
          FLeftCol = 0;
          FHorzPos = 0;
          bar->setValue(0);
        }
      }
    }
    // Done once the viewport has kept its size and nothing was requested meanwhile. The limit of
    // three passes ends the case in which a bar's coming and going keeps changing the answer.
    if (viewport()->size() == before && !FScrollBarsPending) break;
  }
  FInScrollBarUpdate = false;
  FBarsRowCount = FLines ? FLines->Count() : 0;
  if (bRedraw) Invalidate();
  VertScrollBarChange();
  HorzScrollBarChange();
}

void TQXCustomMemo::ApplyPendingScrollBars() {
  // Another ResizeScrollBars may have done the work before the queued call arrives; then the flag
  // is already false.
  if (!FScrollBarsPending || Closing()) return;
  // Cleared before the call: if a paint is running again, ResizeScrollBars queues a new update
  // only when it finds the flag false.
  FScrollBarsPending = false;
  if (FHexView) {
    ResizeScrollBars(true, 0);
    return;
  }
  // A bar's new range moves no row (a row typed wider asks for one at every few keys): the text
  // is drawn again only when the view moved or a bar came or went.
  const QSize size = viewport()->size();
  const int top = TopLine();
  const int left = FLeftCol;
  const bool horz = HorzScrollBarVisible();
  const bool vert = VertScrollBarVisible();
  ResizeScrollBars(false, 0);
  if (viewport()->size() != size || TopLine() != top || FLeftCol != left || HorzScrollBarVisible() != horz ||
      VertScrollBarVisible() != vert)
    Invalidate();
}

void TQXCustomMemo::VertScrollBarChange() {
  if (Closing()) return;
  if (FAutoHideVertScrollBar && !FShowDocumentMap && FCanShowVScrollbar) {
    if (!VertScrollBarVisible()) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Stopped and started again, so that each change of the scroll state gives the auto-hiding bar
    // a fresh interval before it disappears.
    FScrollVTimerOff.SetEnabled(false);
    FScrollVTimerOff.SetInterval(3000);
    FScrollVTimerOff.SetEnabled(true);
  }
  if (FAutoHideVertScrollBar || VertScrollBarVisible()) {
    if (FVertPage > 0) {
      // The position of the last page: a maximum of 100 and a page of 20 give 81.
      // SetVertScrollPosition alone would let the position run up to 100.
      const int limit = std::max(0, FVertMax - FVertPage + 1);
      if (FVertPos >= limit && FVertPos != limit) SetVertScrollPosition(limit);
    }
  }
}

void TQXCustomMemo::HorzScrollBarChange() {
  if (Closing()) return;
  if (FAutoHideHorzScrollBar && !HorzScrollBarVisible() && FHorzPage > 0)
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (FAutoHideHorzScrollBar || HorzScrollBarVisible()) {
    if (FHorzPage > 0 && FHorzPos > FHorzMax - FHorzPage + 1) FHorzPos = FHorzMax - FHorzPage + 1;
    // This is where the limited position reaches the text. With no page and the view at column 0
    // there is nothing to carry over.
    if (FHorzPage > 0 || FLeftCol != 0) FLeftCol = std::max(0, FHorzPos);
  }
}

void TQXCustomMemo::VertScrollBarMouseEnter() {
  // ResizeScrollBars clears FCanShowVScrollbar when all rows fit, so hovering does not bring up a
  // bar that has nothing to scroll.
  if (FAutoHideVertScrollBar && !FShowDocumentMap && FCanShowVScrollbar) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TQXCustomMemo::VertScrollBarMouseLeave() {
  // A countdown that is already running is not restarted by the pointer leaving.
  if (FAutoHideVertScrollBar && !FShowDocumentMap && VertScrollBarVisible() && !FScrollVTimerOff.Enabled()) {
    FScrollVTimerOff.SetInterval(3000);
    FScrollVTimerOff.SetEnabled(true);
  }
}

void TQXCustomMemo::HorzScrollBarMouseEnter() {
  if (FAutoHideHorzScrollBar && FHorzPage > 0) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TQXCustomMemo::HorzScrollBarMouseLeave() {
  if (FAutoHideHorzScrollBar && HorzScrollBarVisible() && !FScrollHTimerOff.Enabled()) {
    FScrollHTimerOff.SetInterval(3000);
    FScrollHTimerOff.SetEnabled(true);
  }
}

void TQXCustomMemo::VertScrollBarHideTimerTick() {
  if (FAutoHideVertScrollBar && !FShowDocumentMap) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollVTimerOff.SetEnabled(false);
}

void TQXCustomMemo::HorzScrollBarHideTimerTick() {
  // The bar stays while the view is scrolled sideways. The timer stops in either case, so each
  // start gives one tick.
  if (FAutoHideHorzScrollBar && FLeftCol == 0) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollHTimerOff.SetEnabled(false);
}

// ---- Scrolling -----------------------------------------------------------------------------------

void TQXCustomMemo::DoScroll(Qt::Orientation ScrollBar, int n) {
  // n is a signed number of rows or columns. Vertical steps skip hidden rows; horizontal ones are
  // limited to the bar's last position.
  if (n == 0 || Closing()) return;
  if (ScrollBar == Qt::Vertical) {
    if (FOffsetScrollMode == TOffsetScrollMode::osmNone) FOffsetScrollMode = TOffsetScrollMode::osmAllow;
    const int top = TopLine();
    if (n > 0) SetTopLine(GetNextVisibleLine(top, clampToInt(static_cast<long long>(top) + n)));
    else if (top > 1) SetTopLine(GetPrevVisibleLine(top, clampToInt(static_cast<long long>(top) + n)));
    else SetTopLine(0);
    if (FLinePanel && FLinePanel->isVisible()) UpdateLinePanelText();
    if (OnVScrollChange) OnVScrollChange(this, VertScrollPosition());
    if (!(FCurX < FLeftCol && FCurY < TopLine()) && FDocMapDrawType != TDocumentMapRedrawType::dmrDocMapOnly)
      PlaceCaret(true);
    return;
  }
  const int maximum = std::max(0, FHorzPage > 0 ? FHorzMax - FHorzPage + 1 : FHorzMax);
  const int col = clampToInt(std::clamp<long long>(static_cast<long long>(FLeftCol) + n, 0, maximum));
  // At either end nothing moves, so neither the event nor a redraw follows.
  if (col == FLeftCol) return;
  FLeftCol = col;
  FHorzPos = col;
  {
    QScrollBar* bar = horizontalScrollBar();
    const QSignalBlocker block(bar);
    bar->setValue(col);
  }
  if (OnHScrollChange) OnHScrollChange(this, FHorzPos);
  if (FRuler && FRuler->FVisible) FRuler->FInvalidate = true;
  const platform::TRect r = EditorRect(true, -1);
  // Only the text rectangle is redrawn, as the gutter does not move sideways. The ruler does, and
  // is marked for itself above.
  viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
  if (FCurX >= FLeftCol) PlaceCaret(true);
  else PlaceCaret(false);
}

void TQXCustomMemo::DoScrollPage(Qt::Orientation ScrollBar, int n) {
  const long long per = ScrollBar == Qt::Vertical ? GetViewMetric(1) : GetViewMetric(0);
  DoScroll(ScrollBar, clampToInt(per * n));
}

namespace {

bool overDocumentMap(const TQXCustomMemo& memo, QPoint pos, int mapWidth, bool vertVisible, int barWidth) {
  if (!memo.ShowDocumentMap()) return false;
  const int right = memo.EditorRect(true, -1).Right;
  int left = right + memo.GutterWidth() - mapWidth;
  if (vertVisible) left += barWidth + 3;
  return pos.x() >= left && pos.x() < right;
}

}  // namespace

bool TQXCustomMemo::DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos) { return DoMouseWheel(1, Shift, MousePos); }

bool TQXCustomMemo::DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos) { return DoMouseWheel(-1, Shift, MousePos); }

bool TQXCustomMemo::DoMouseWheel(int direction, Qt::KeyboardModifiers Shift, QPoint MousePos) {
  FDocumentMapScroll = false;
  int lines = FWheelScrollLines;
  const bool overMap = overDocumentMap(*this, MousePos, FDocumentMapInfo.Width, VertScrollBarVisible(),
                                       verticalScrollBar()->width());
  if (overMap) {
    // Over the document map the wheel moves three times as far. With Ctrl the turn is marked as a
    // scroll of the map only, and the host's wheel events are not raised there.
    lines *= 3;
    if (Shift & Qt::ControlModifier) {
      FDocumentMapScroll = true;
      FDocMapDrawType = TDocumentMapRedrawType::dmrDocMapOnly;
    }
  } else {
    const TMemoMouseWheelEvent& event = direction > 0 ? OnMouseWheelDown : OnMouseWheelUp;
    if (event) event(nullptr, Shift, lines);
    if (Shift & Qt::ControlModifier) return true;  // the host zooms
  }
  if (lines > 0) {
    if (FOffsetScrollMode == TOffsetScrollMode::osmNone) FOffsetScrollMode = TOffsetScrollMode::osmAllow;
    const int top = TopLine();
    if (direction > 0) {
      if (top < GetLastTopLine()) SetTopLine(GetNextVisibleLine(top, clampToInt(static_cast<long long>(top) + lines)));
    } else if (top < 2) {
      SetTopLine(0);
    } else {
      SetTopLine(GetPrevVisibleLine(top, clampToInt(static_cast<long long>(top) - lines)));
    }
  } else if (lines == -1) {
    // A line setting of -1 stands for one page per turn; 0 and other negative values move nothing.
    DoScrollPage(Qt::Vertical, direction);
  }
  PlaceCaret(FCurX >= FLeftCol);
  PlaceCaret(!FDocumentMapScroll && FCurY >= TopLine());
  if (OnVScrollChange) OnVScrollChange(this, VertScrollPosition());
  return true;
}

void TQXCustomMemo::DoMouseWheelLeft(Qt::KeyboardModifiers /*Shift*/, QPoint /*MousePos*/) {
  DoScroll(Qt::Horizontal, -FWheelScrollLines);
  FHorzPos = FLeftCol;
  // Raised with a null sender also when the view could not move, in addition to the event DoScroll
  // raises for a real move.
  if (OnHScrollChange) OnHScrollChange(nullptr, FHorzPos);
}

void TQXCustomMemo::DoMouseWheelRight(Qt::KeyboardModifiers /*Shift*/, QPoint /*MousePos*/) {
  DoScroll(Qt::Horizontal, FWheelScrollLines);
  FHorzPos = FLeftCol;
  if (OnHScrollChange) OnHScrollChange(nullptr, FHorzPos);
}

// Proposed comes in bar units and matters for dragging. Steps and pages start from the editor's
// own exact position, so with a scale of 3 a line step still moves one row and not three.
void TQXCustomMemo::ScrollBarScroll(Qt::Orientation ScrollBar, TScrollCode Code, int Proposed) {
  if (Closing()) return;
  if (isVisible() && !hasFocus()) {
    // A failure while taking the focus does not stop the scroll.
    try {
      setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
  }
  if (ScrollBar == Qt::Vertical) {
    const int scale = FVScrollScale;
    // The bar's units are rows times the scale; the exact position is the editor's own.
    long long proposed = static_cast<long long>(Proposed) * scale;
    const int pos = VertScrollPosition();
    switch (Code) {
      case TScrollCode::LineUp: proposed = pos - 1LL; break;
      case TScrollCode::LineDown: proposed = pos + 1LL; break;
      case TScrollCode::PageUp: proposed = static_cast<long long>(pos) - GetViewMetric(1); break;
      case TScrollCode::PageDown: proposed = static_cast<long long>(pos) + GetViewMetric(1); break;
      case TScrollCode::Top: SetTopLine(0); return;
      case TScrollCode::Bottom: SetTopLine(FVertMax); return;
      default: break;
    }
    if (Code == TScrollCode::PageUp || Code == TScrollCode::PageDown || Code == TScrollCode::Track)
      FOffsetScrollMode = FOffsetScrollMode == TOffsetScrollMode::osmNone ? TOffsetScrollMode::osmAllow : FOffsetScrollMode;
    // The thumb cannot express rows inside one bar unit. With a scale of 3 and position 100, a
    // thumb at 33 proposes 99, but 99 / 3 equals 100 / 3, so the exact position is kept.
    if (Code == TScrollCode::Track && proposed / scale == static_cast<long long>(pos) / scale) return;
    // The bar's maximum was rounded down by the scale, so the end has to be mapped by hand. A last
    // position of 600,000,001 with scale 3 would otherwise stop at 600,000,000.
    if (Code == TScrollCode::Track && proposed >= static_cast<long long>(verticalScrollBar()->maximum()) * scale)
      proposed = std::max(0, FVertMax - std::max(FVertPage, 0) + 1);  // the thumb at its end shows the last page
    SetTopRow(clampToInt(proposed));
    return;
  }
  long long proposed = Proposed;
  switch (Code) {
    case TScrollCode::LineUp: proposed = FLeftCol - 1LL; break;
    case TScrollCode::LineDown: proposed = FLeftCol + 1LL; break;
    case TScrollCode::PageUp: proposed = static_cast<long long>(FLeftCol) - GetViewMetric(0); break;
    case TScrollCode::PageDown: proposed = static_cast<long long>(FLeftCol) + GetViewMetric(0); break;
    case TScrollCode::Top: proposed = 0; break;
    // Lies past the last valid column; DoScroll cuts it to the end of the range.
    case TScrollCode::Bottom: proposed = FHorzMax; break;
    default: break;
  }
  DoScroll(Qt::Horizontal, clampToInt(proposed - FLeftCol));
}

void TQXCustomMemo::ConnectScrollBars() {
  FWheelScrollLines = QApplication::wheelScrollLines();
  // Paint covers every pixel; input methods talk to the control.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Moves without a button reach the control: the pointer's shape and the hover queries need them.
  viewport()->setMouseTracking(true);
  ConnectAccessibility();
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    const Qt::Orientation orientation = bar == verticalScrollBar() ? Qt::Vertical : Qt::Horizontal;
    bar->setTracking(true);
    bar->installEventFilter(new TBarHoverFilter(this, orientation == Qt::Vertical));
    // Qt emits this signal after the slider position was set for the action but before the value
    // follows it, so the handler can still redirect the move through setSliderPosition.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, orientation](int action) {
      if (Closing()) return;
      TScrollCode code = TScrollCode::Position;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = TScrollCode::LineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: code = TScrollCode::LineDown; break;
        case QAbstractSlider::SliderPageStepSub: code = TScrollCode::PageUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = TScrollCode::PageDown; break;
        case QAbstractSlider::SliderToMinimum: code = TScrollCode::Top; break;
        case QAbstractSlider::SliderToMaximum: code = TScrollCode::Bottom; break;
        case QAbstractSlider::SliderMove: code = TScrollCode::Track; break;
        default: break;
      }
      if (FHexView && FHexViewer && orientation == Qt::Vertical) {
        FHexViewer->SetTopRow(bar->sliderPosition());
        // The viewer's row is 64 bits wide and is cut to the int range before it goes to the bar.
        // Reading it back shows the row the viewer really took.
        bar->setSliderPosition(std::clamp(static_cast<int>(std::min<std::int64_t>(FHexViewer->TopRow(), INT32_MAX)), bar->minimum(), bar->maximum()));
        return;
      }
      try {
        if (orientation == Qt::Vertical && code == TScrollCode::Track) ShowLinePanel();
        ScrollBarScroll(orientation, code, bar->sliderPosition());
      } catch (...) {
        // A failed scroll leaves the view where it was.
      }
      // The action's own move follows this handler: it goes where the editor went.
      const int value = orientation == Qt::Vertical ? VertScrollPosition() / FVScrollScale : FLeftCol;
      bar->setSliderPosition(std::clamp(value, bar->minimum(), bar->maximum()));
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this] {
      if (FLinePanel) FLinePanel->hide();
    });
  }
}

// ---- Drag auto-scroll ----------------------------------------------------------------------------

void TQXCustomMemo::ScrollTimerTick() {
  // Each tick finds the pointer's place in text pixels, picks a speed by its distance from the
  // view, moves the caret by at most that step, extends the selection and lets the view follow. It
  // needs the left button down and a document with rows.
  if (!FLeftButtonDown || Closing() || !FLines || FLines->Count() == 0) return;
  const int W = FCellSize.W, H = FCellSize.H;
  if (W <= 0 || H <= 0) return;
  const int count = FLines->Count();
  const platform::TRect text = EditorRect(true, -1);
  // Where the pointer is, in text pixels.
  int r = (FY - text.Top) / H;
  // Below the end of the text the pointer counts as being on the last row.
  r = std::min(r, std::max(0, count - 1 - TopLine()));
  long long yv = r < 1 ? (static_cast<long long>(r) + TopLine()) * H : static_cast<long long>(GetLineFromRow(r, true)) * H;
  const int pointerRow = std::clamp(static_cast<int>(yv / H), 0, count - 1);
  const platform::TRect rowRect = EditorRect(true, pointerRow);
  // A selection made in the gutter takes whole rows, so the horizontal position is fixed at the
  // start of the text.
  long long xv = FGutterSelection ? 0 : static_cast<long long>(FLeftCol) * W + FX - rowRect.Left;
  bool clamped = false;
  const int caretRow = std::clamp(FCurY, 0, count - 1);
  const long long rowWidth = TextLength(caretRow, FLines->GetLineLength(caretRow), false, false);
  // An ordinary selection cannot go past the end of the caret's row, while column mode and
  // dragging can. The flag remembers the cut, because it hides that the pointer is further right.
  if (!FColumnMode && !FSelectionDrag && xv > rowWidth) {
    xv = rowWidth;
    clamped = true;
  }
  // The edges of the view in the same text pixels as xv and yv, so the distances below can be
  // compared directly.
  const long long left = static_cast<long long>(FLeftCol) * W;
  const long long right = (static_cast<long long>(FLeftCol) + GetViewMetric(0)) * W;
  const long long top = static_cast<long long>(TopLine()) * H;
  const long long bottom = (static_cast<long long>(LastVisibleLine()) + 1) * H;
  const bool mouseRight = FX >= text.Right;
  const bool mouseLeft = FX < text.Left;
  int s = 1;
  int interval = FTimerInterval;
  // The sideways bands are tested first and win over the vertical ones. With left = 80, xv = 65
  // lies within 20 pixels and gives step 1 and interval 20, while xv = 50 gives step 2 and
  // interval 40. From 40 pixels on the step is 4.
  if ((left - 20 < xv && xv < left) || (right < xv && xv < right + 20)) {
    s = 1;
    interval = 20;
  } else if ((left - 40 < xv && xv <= left - 20) || (right + 20 <= xv && xv < right + 40)) {
    s = 2;
    interval = 40;
  } else if ((top - 20 < yv && yv <= top) || (bottom <= yv && yv < bottom + 20)) {
    s = 1;
    interval = 100;
  } else if ((top - 40 < yv && yv <= top - 20) || (bottom + 20 <= yv && yv < bottom + 40)) {
    s = 2;
    interval = 80;
  } else if (xv <= left - 40 || xv >= right + 40 || yv <= top - 40 || yv >= bottom + 40) {
    s = 4;
    interval = 40;
  }
  // Outside the view the real distance is replaced by s cells: left = 80, 8-pixel cells and s = 2
  // give 64, however far away the pointer is.
  if (xv < left) xv = left - static_cast<long long>(s) * W;
  else if (xv > right) xv = right + static_cast<long long>(s) * W;
  if (yv < top) yv = top - static_cast<long long>(s) * H;
  else if (yv > bottom) yv = bottom + static_cast<long long>(s) * H;
  // The target row, at most s unhidden rows from the caret's.
  int target = clampToInt(std::clamp<long long>(yv / H, 0, count - 1));
  if (target > caretRow) target = std::min(target, GetNextVisibleLine(caretRow, caretRow + s));
  else if (target < caretRow) target = std::max(target, GetPrevVisibleLine(caretRow, caretRow - s));
  int column = FCurX;
  if (xv < 0) {
    column = 0;
    SetLeftCol(0);
  } else {
    // With xv cut to the row's end the caret no longer pulls the view along, so a pointer right of
    // the text scrolls it directly.
    if (clamped && left + 20 < rowWidth && mouseRight && target == caretRow) DoScroll(Qt::Horizontal, s);
    long long width = 0;
    const std::u16string_view rowText = FLines->GetLineView(target);
    const TMeasureOptions options = measureOptions(*this, FUseRTL, FShowSpaces, W);
    column = FMemoFonts.CharFromX(target, rowText, xv, options, width);
    if (xv > width) column = clampToInt(static_cast<long long>(rowText.size()) + (xv - width) / std::max(1, FMemoFonts.BlankWidth()));
    // A resting pointer would give the same column at each tick. Two columns are added or taken
    // off so that the selection keeps moving while the pointer is held outside.
    if (column == FCurX) {
      if (mouseRight) column += 2;
      else if (mouseLeft) column = std::max(0, column - 2);
    }
  }
  FTimerInterval = interval;
  SetCurY(target);
  SetCurX(column);
  // When the selected text itself is being dragged, the caret marks the drop place and the
  // selection must stay as it is.
  if (!FSelectionDrag) ExpandSelection(true, true, true, false);
  // The view follows the caret while the pointer is outside it.
  if (target < TopLine()) DoScroll(Qt::Vertical, GetVisibleLines(TopLine(), target));
  else if (target > LastVisibleLine()) DoScroll(Qt::Vertical, GetVisibleLines(LastVisibleLine(), target));
  const int columns = GetViewMetric(0);
  // Scrolls by just the columns the caret lies outside: column 50 with FLeftCol = 60 gives -10,
  // and column 150 with 80 columns in view gives 150 - 60 - 80 = 10.
  if (column < FLeftCol) DoScroll(Qt::Horizontal, column - FLeftCol);
  else if (columns > 0 && column > FLeftCol + columns) DoScroll(Qt::Horizontal, column - FLeftCol - columns);
}

}  // namespace wexo
