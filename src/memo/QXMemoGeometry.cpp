/** @file QXMemoGeometry.cpp
 *  Where the text area lies inside the control and how rows and pixels map onto each other. */
#include <algorithm>

#include "memo/QXCustomMemo.h"

namespace wexo {

// Maps between pixels of the viewport and rows and columns of the text. The text area starts right
// of the gutter and margin, or, without bMemoWindow, has the gutter's width taken off its right
// side. The other methods build on that rectangle, the cell size, TopLine() and FLeftCol, counting
// one row per line.
platform::TRect TQXCustomMemo::EditorRect(bool bMemoWindow, int /*line*/) const {
  const int width = viewport()->width();
  const int height = viewport()->height();
  if (bMemoWindow) return {FGutterWidth + FMargin, 0, width, height};
  return {FMargin, 0, std::max(FMargin, width - FGutterWidth), height};
}

// Counts whole cells only: a height of 205 with cells 20 high gives 10 rows. An unset cell size
// yields 0, which also prevents a division by zero.
int TQXCustomMemo::GetViewMetric(int index) const {
  if (FCellSize.W <= 0 || FCellSize.H <= 0) return 0;
  const platform::TRect r = EditorRect(true, -1);
  switch (index) {
    case 0: return std::max(0, r.Width() / FCellSize.W);
    case 1: return std::max(0, r.Height() / FCellSize.H);
    case 2: return FLeftCol + std::max(0, r.Width() / FCellSize.W);
    case 3: return GetLineFromRow(std::max(0, r.Height() / FCellSize.H - 1), true);
    default: return 0;
  }
}

int TQXCustomMemo::GetLastTopLine() const {
  const int count = FLines ? FLines->Count() : 0;
  return std::max(0, count - std::max(1, GetViewMetric(1)));
}

int TQXCustomMemo::GetRowFromLine(int line) const { return line - TopLine(); }

int TQXCustomMemo::GetLineFromRow(int row, bool bClamp) const {
  const int line = TopLine() + row;
  if (!bClamp) return line;
  const int count = FLines ? FLines->Count() : 0;
  return std::clamp(line, 0, std::max(0, count - 1));
}

TFullPos TQXCustomMemo::CharXYFromWindowPos(int x, int y, bool /*bPrinter*/, bool bClamp) const {
  const platform::TRect r = EditorRect(true, -1);
  const int w = FCellSize.W > 0 ? FCellSize.W : 1;
  const int h = FCellSize.H > 0 ? FCellSize.H : 1;
  const int row = std::max(0, GetLineFromRow((y - r.Top) / h, bClamp));
  // Adding half a cell picks the nearest column edge: with w = 10, an offset of 14 gives column 1
  // and 15 gives column 2.
  const int col = std::max(0, FLeftCol + (x - r.Left + w / 2) / w);
  return {col, row};
}

platform::TRect TQXCustomMemo::GetCharRect(int CharX, int line) const {
  const platform::TRect r = EditorRect(true, line);
  const int w = FCellSize.W, h = FCellSize.H;
  const int x = r.Left + (std::max(0, CharX) - FLeftCol) * w;
  const int top = r.Top + GetRowFromLine(std::max(0, line)) * h + 1;
  return {x, top, x + w, top + h};
}

}  // namespace wexo
