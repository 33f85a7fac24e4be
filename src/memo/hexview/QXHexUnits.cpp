/** @file QXHexUnits.cpp
 *  The hex view's unit stream, row buffer and hex-area arithmetic. */
#include "memo/hexview/QXHexUnits.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "text/linestore/QXMemoStrings.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::hexview {

namespace {

// One width for all four kinds of break: nothing in binary, one unit in text, even for CR LF.
// Count, GetHexPos and GetTextPosFromHexPos all measure with these widths, and Collect has to emit
// break units to match, or offsets and contents drift apart.
linestore::BreakWidths hexBreakWidths(bool bBinary) noexcept {
  const int w = bBinary ? 0 : 1;
  return linestore::BreakWidths{w, w, w, w};
}

// The three ruler layouts, each a label per group, continued to the widest row.
std::u16string rulerOf(int hexChars, bool bBinary, int n) {
  // Each label fills the columns of its cell with the blank after it (3 for two digits, 5 for a
  // pair of bytes or a four-digit unit), which keeps the labels in step with HexColumnFromUnit.
  std::u16string out;
  if (hexChars == 2) {
    for (int i = 0; i < n; ++i) out += HexDigits(static_cast<std::uint64_t>(i), 2) + u" ";
  } else if (bBinary) {
    for (int i = 0; i < n; i += 2) out += HexDigits(static_cast<std::uint64_t>(i), 2) + u"   ";
  } else {
    for (int i = 0; i < n; ++i) out += u" " + HexDigits(static_cast<std::uint64_t>(i), 2) + u"  ";
  }
  return out;
}

}  // namespace

// Rounds up to the next supported width; above the last one, the last is used. The scan relies on
// kHexRowWidths being in ascending order.
int SupportedBytesPerRow(int value) noexcept {
  for (const int width : kHexRowWidths) {
    if (value <= width) return width;
  }
  return kHexRowWidths[std::size(kHexRowWidths) - 1];
}

// The row's last cell has no blank after it. For 16 units: 5 * 16 - 1 = 79 in text, 32 + 7 = 39
// for bytes in pairs, 3 * 16 - 1 = 47 for single bytes.
int HexAreaWidth(const THexLayout& layout) noexcept {
  const int n = layout.BytesPerRow;
  if (!layout.Binary) return 5 * n - 1;
  if (layout.HexChars == 4) return 2 * n + (n - 1) / 2;
  return 3 * n - 1;
}

// A pair of bytes takes five columns, four digits and a blank: unit 3 is the second of pair 1, so
// 5 + 2 = 7.
int HexColumnFromUnit(const THexLayout& layout, int u) noexcept {
  if (layout.Binary && layout.HexChars == 4) return (u / 2) * 5 + (u % 2 == 0 ? 0 : 2);
  return u * (layout.HexChars + 1);
}

// A blank belongs to the unit after it: among pairs, column 4 gives unit 2; with two-digit cells,
// column 5 gives 5 / 3 + 1 = 2.
int UnitFromHexColumn(const THexLayout& layout, int c) noexcept {
  if (layout.Binary && layout.HexChars == 4) {
    if (c <= 0) return c;
    switch (c % 5) {
      case 0: return (c / 5) * 2;
      case 4: return (c / 5) * 2 + 2;
      default: return (c / 5) * 2 + 1;
    }
  }
  const int cell = layout.HexChars + 1;
  return c / cell + (c % cell == layout.HexChars ? 1 : 0);
}

std::u16string RulerString(const THexLayout& layout, std::u16string_view previous) {
  const int n = layout.BytesPerRow;
  if (layout.HexChars == 2) return rulerOf(2, layout.Binary, n == 16 || n == 24 ? n : 32);
  // With four-digit cells, a width without a ruler keeps the one already shown.
  if (n != 16 && n != 24 && n != 32) return std::u16string(previous);
  return rulerOf(4, layout.Binary, n);
}

std::u16string HexDigits(std::uint64_t v, int width) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  // Digits come lowest first and are reversed at the end; the loop runs once even for 0. `width`
  // is a minimum, so longer values are not cut.
  do {
    out.push_back(kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  while (static_cast<int>(out.size()) < width) out.push_back(u'0');
  std::reverse(out.begin(), out.end());
  return out;
}

char16_t UnitGlyph(char16_t unit, bool bAscii, bool bBinary) {
  char16_t c = unit;
  if (bAscii) {
    ShowControlChars(std::span<char16_t>(&c, 1), !bBinary, 0);
  } else {
    ShowControlCharsAnsi(std::span<char16_t>(&c, 1), !bBinary);
  }
  return c;
}

bool IsTypableUnit(char16_t unit, bool bBinary) noexcept {
  if (bBinary) return unit <= 0xFF;
  // Half of a surrogate pair is no character by itself.
  return unit < 0xD800 || unit > 0xDFFF;
}

// ---- The unit stream ----------------------------------------------------------------------------

std::int64_t TQXHexUnits::Count() const {
  const int rows = FStore.Count();
  if (rows == 0) return 0;
  return FStore.RowStartOffset(rows - 1, hexBreakWidths(FBinary)) + FStore.GetLineLength(rows - 1);
}

// Column x may equal the row's length, which is the place of the break after it; rows past the end
// give Count().
std::int64_t TQXHexUnits::GetHexPos(int y, int x) const {
  const int rows = FStore.Count();
  if (rows == 0 || y < 0) return 0;
  if (y >= rows) return Count();
  return FStore.RowStartOffset(y, hexBreakWidths(FBinary)) + std::clamp(x, 0, FStore.GetLineLength(y));
}

// Returns 2 when `pos` is the first column of a row that follows a break with a unit of its own,
// otherwise 1. An empty store leaves x and y untouched.
int TQXHexUnits::GetTextPosFromHexPos(std::int64_t pos, int& x, int& y) const {
  if (FStore.Count() == 0) return 1;
  pos = std::clamp<std::int64_t>(pos, 0, Count());
  FStore.PlaceOfOffset(pos, hexBreakWidths(FBinary), x, y);
  if (y > 0 && x == 0 && BreakUnit(y) != 0 && FStore.RowStartOffset(y, hexBreakWidths(FBinary)) == pos) return 2;
  return 1;
}

// 0 means that no unit stands between the rows. Only the first character of a recorded break
// counts, in line with the width of one.
char16_t TQXHexUnits::BreakUnit(int row) const {
  if (FBinary || row <= 0 || row >= FStore.Count()) return 0;
  const std::u16string_view b = FStore.HexBreakBefore(row);
  return b.empty() ? char16_t{0} : b.front();
}

int TQXHexUnits::Collect(std::int64_t start, int len, THexRowCursor& cursor, std::u16string& out) const {
  const int rows = FStore.Count();
  if (len <= 0 || rows == 0) return 0;
  // `start` matters only while the cursor is unplaced (Row < 0); later calls go on from where the
  // last one stopped, without a new search.
  if (cursor.Row < 0) {
    if (start < 0 || start >= Count()) return 0;
    int x = 0;
    int y = 0;
    static_cast<void>(GetTextPosFromHexPos(start, x, y));
    cursor = {y, x};
  }
  int taken = 0;
  while (taken < len && cursor.Row < rows) {
    const std::u16string_view row = FStore.GetLineView(cursor.Row);
    const int length = static_cast<int>(row.size());
    if (cursor.Column < length) {
      const int k = std::min(len - taken, length - cursor.Column);
      out.append(row.substr(static_cast<std::size_t>(cursor.Column), static_cast<std::size_t>(k)));
      cursor.Column += k;
      taken += k;
      continue;
    }
    if (cursor.Row + 1 >= rows) break;
    if (cursor.Column == length) {
      if (const char16_t b = BreakUnit(cursor.Row + 1); b != 0) {
        out.push_back(b);
        ++taken;
        // One past the length records that the break has been taken. With "ab", a break and "c", a
        // call for 3 units stops here, and the next call moves on to "c" instead of repeating the
        // break.
        cursor.Column = length + 1;
        continue;
      }
    }
    ++cursor.Row;
    cursor.Column = 0;
  }
  return taken;
}

THexRow TQXHexUnits::BuildRow(std::int64_t row, const THexLayout& layout, bool bAscii, THexRowCursor& cursor) const {
  THexRow out;
  const std::int64_t start = row * layout.BytesPerRow;
  // A cursor already placed must stand at this row's first unit, since the address is computed
  // from `row` but the units come from the cursor.
  out.Filled = Collect(start, layout.BytesPerRow, cursor, out.Units);
  out.Display = HexRowDisplay(start, out.Units, layout, bAscii);
  return out;
}

std::u16string HexRowDisplay(std::int64_t start, std::u16string_view units, const THexLayout& layout, bool bAscii) {
  const int n = layout.BytesPerRow;
  const int m = std::min(static_cast<int>(units.size()), n);
  const bool pairs = layout.Binary && layout.HexChars == 4;
  std::u16string s;
  s.reserve(static_cast<std::size_t>(16 + HexAreaWidth(layout) + n));
  s += u" " + HexDigits(static_cast<std::uint64_t>(start), 8) + u" ";
  for (int k = 0; k < m; ++k) {
    const char16_t u = units[static_cast<std::size_t>(k)];
    // The tags are four characters wide, like the digits they replace, so the columns hold.
    if (!layout.Binary && (u == 13 || u == 10 || u == 12)) {
      s += u == 13 ? u"<CR>" : u == 10 ? u"<LF>" : u"<BR>";
    } else {
      s += HexDigits(u, layout.Binary ? 2 : layout.HexChars);
    }
    const bool last = k == n - 1;
    if (!last && (!pairs || k % 2 == 1)) s += u' ';
  }
  // Blanks stand in for the missing cells, so the glyphs of a short last row start in the same
  // column as elsewhere. Here k counts from 1: in pairs, an even k closes a pair and adds its
  // blank, except at the row's end.
  for (int k = m + 1; k <= n; ++k) {
    int blanks = 0;
    if (pairs) blanks = k < n && k % 2 == 0 ? 3 : 2;
    else blanks = k < n ? layout.HexChars + 1 : layout.HexChars;
    s.append(static_cast<std::size_t>(blanks), u' ');
  }
  s += u"  ";
  for (int k = 0; k < m; ++k) s += UnitGlyph(units[static_cast<std::size_t>(k)], bAscii, layout.Binary);
  s.append(static_cast<std::size_t>(n - m), u' ');
  return s;
}

}  // namespace wexo::hexview
