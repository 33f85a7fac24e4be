// Wrapped positions: conversions between rows and logical lines, character offsets, and the
// word at a position.
#include <algorithm>
#include <string>

#include "memo/control/QXCustomMemo.h"

namespace wexo {

// Answers whether one row continues the row before it, and converts between rows, logical lines
// and character offsets by counting the rows that do not. The line conversions return their input
// unchanged when no wrapping is on. The word lookups work on a single row and grow outwards from a
// position until a delimiter or the row's edge.
bool TQXCustomMemo::GetWrapped(int index) const {
  return index >= 0 && index < Lines().Count() && Lines().IsLineWrapped(index);
}

void TQXCustomMemo::SetWrapped(int index, bool Value) {
  if (index < 0 || index >= Lines().Count()) return;
  Lines().SetLineWrapped(index, Value);
}

int TQXCustomMemo::GetWrapStartLine(int line) const {
  line = std::clamp(line, 0, std::max(0, Lines().Count() - 1));
  if (FHardWrapAtRightMargin || !(FWordWrap || FForceWrap)) return line;
  return Lines().GetWrappedMainLineNumber(line);
}

int TQXCustomMemo::GetRealLine(int line) const {
  if (line <= 0) return 0;
  return Lines().GetRealLine(line);
}

int TQXCustomMemo::FindRealLine(int line, int OffReal, int OffWrap) const {
  if (!(FWordWrap || FForceWrap)) return line;
  int real = OffReal;
  int row = OffWrap;
  const int count = Lines().Count();
  while (real <= line && row < count) {
    if (!GetWrapped(row)) ++real;
    ++row;
  }
  return row <= 0 ? 0 : row - 1;
}

int TQXCustomMemo::GetUnwrappedLine(int line, int OffsetReal, int OffsetWrapped) const {
  if (FHardWrapAtRightMargin || !(FWordWrap || FForceWrap)) return line;
  for (int row = std::max(OffsetWrapped, 0); row <= line && row < Lines().Count(); ++row) {
    if (!GetWrapped(row)) ++OffsetReal;
  }
  return OffsetReal <= 0 ? 0 : OffsetReal - 1;
}

void TQXCustomMemo::LinePosFromCharOffset(std::int64_t offset, int startRow, int& x, int& row) const {
  const TQXMemoStrings& store = Lines();
  const int count = store.Count();
  x = static_cast<int>(offset);
  row = startRow;
  std::int64_t sum = 0;
  std::int64_t rest = offset;
  while (sum <= offset && row < count) {
    std::int64_t step = store.GetLineLength(row);
    // A break counts as two characters whatever its kind, and only where the next row starts a new
    // line. For lines "abc" and "de", offset 5 uses up 3 + 2 and lands at column 0 of row 1.
    if (row + 1 < count && !GetWrapped(row + 1)) step += 2;
    sum += step;
    if (offset < sum) {
      x = static_cast<int>(rest);
      return;
    }
    rest -= step;
    ++row;
  }
  // Reached when the offset is not inside any row, such as the very end of the text: the position
  // becomes the end of the last row.
  row = std::max(0, count - 1);
  x = store.GetLineLength(row);
}

std::u16string TQXCustomMemo::WordAtCursor(bool bSetSelection) {
  int pos = 0;
  return WordAtCursorPos(pos, bSetSelection);
}

std::u16string TQXCustomMemo::WordAtCursorPos(int& Pos, bool bSetSelection) {
  const TQXMemoStrings& store = Lines();
  if (store.Count() == 0) return {};
  if (FCurY >= store.Count()) SetCurY(store.Count() - 1);
  const int y = std::max(FCurY, 0);
  const std::u16string_view row = store.GetLineView(y);
  const int len = static_cast<int>(row.size());
  const int cx = std::max(FCurX, 0);
  if (cx > len) return {};
  auto delimiter = [this](char16_t c) { return FSyncEdit ? IsWordSeparator(c) : IsBlankChar(c); };
  // e: the last character of the run from the caret rightwards (0-based, exclusive end).
  int e = cx;
  while (e < len && !delimiter(row[static_cast<std::size_t>(e)])) ++e;
  int s = cx;
  while (s > 0 && !delimiter(row[static_cast<std::size_t>(s) - 1])) --s;
  // Pos is 1-based. In "foo bar" with the caret at 5 and the space as delimiter, s is 4, e is 7
  // and Pos is 5. It is left untouched by the early returns above.
  Pos = s + 1;
  // This also runs when no word was found, giving an empty selection at the caret. Otherwise the
  // caret moves to the word's end.
  if (bSetSelection) {
    FSelStartX = s, FSelStartY = y, FSelEndX = e, FSelEndY = y;
    FCurX = e;
    FPrevSelX = e, FPrevSelY = y;
  }
  if (e <= s) return {};
  return std::u16string(row.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
}

// Always splits at blanks, even during sync editing, and leaves caret and selection alone. A
// position just behind a word still finds it, because the scan also runs left.
std::u16string TQXCustomMemo::WordAtXY(int x, int Y) const {
  const TQXMemoStrings& store = Lines();
  if (Y < 0 || Y >= store.Count() || x < 0) return {};
  const std::u16string_view row = store.GetLineView(Y);
  const int len = static_cast<int>(row.size());
  if (len < x) return {};
  int e = x;
  while (e < len && !IsBlankChar(row[static_cast<std::size_t>(e)])) ++e;
  int s = x;
  while (s > 0 && !IsBlankChar(row[static_cast<std::size_t>(s) - 1])) --s;
  if (e <= s) return {};
  return std::u16string(row.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
}

std::u16string TQXCustomMemo::GetStringAt(int line, int index, int len, bool bTrim) const {
  return Lines().GetStringAt(line, index, len, bTrim);
}

}  // namespace wexo
