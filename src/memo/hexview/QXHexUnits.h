/** @file QXHexUnits.h
 *  The hex view's unit stream over the line store: bytes in binary mode, else UTF-16 units with
 *  one unit per line break; offsets and text positions both ways, the row buffer a hex row is
 *  drawn and printed from, and the layout arithmetic of the hex area. Nothing here draws. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wexo {

class TQXMemoStrings;

namespace hexview {

/** Row widths the view has ruler strings and buffers for. */
inline constexpr int kHexRowWidths[] = {16, 24, 32};

/** A row width the view supports: below 16 gives 16, others the next allowed width (at most 32). */
[[nodiscard]] int SupportedBytesPerRow(int value) noexcept;

/** The hex area's layout: units per row, digits per unit (2 or 4), and the mode. */
struct THexLayout {
  int BytesPerRow = 16;
  int HexChars = 2;
  bool Binary = true;
};

/** Width of a full row's hex area, in cells. */
[[nodiscard]] int HexAreaWidth(const THexLayout& layout) noexcept;
/** Cell of the first digit of unit column u inside the hex area. */
[[nodiscard]] int HexColumnFromUnit(const THexLayout& layout, int u) noexcept;
/** Unit column of a cell c inside the hex area (a cell on a separator goes to the next unit). */
[[nodiscard]] int UnitFromHexColumn(const THexLayout& layout, int c) noexcept;
/** The ruler above the hex area; `previous` stays for a width that has no string of its own. */
[[nodiscard]] std::u16string RulerString(const THexLayout& layout, std::u16string_view previous);
/** Upper-case hex digits of v, at least `width` of them. */
[[nodiscard]] std::u16string HexDigits(std::uint64_t v, int width);
/** The visible glyph of a unit in the text area (breaks and tabs as markers in text mode). */
[[nodiscard]] char16_t UnitGlyph(char16_t unit, bool bAscii, bool bBinary);

/** Where the last collected unit ended, so the next row continues without walking the rows. */
struct THexRowCursor {
  int Row = -1;  // negative: not placed yet
  int Column = 0;  // units of the row already taken (its break unit counts after its length)
};

/** One built row: the display text (address, hex area, two blanks, text area), the raw units. */
struct THexRow {
  std::u16string Display;
  std::u16string Units;
  int Filled = 0;  // m: units present
};

/** The unit stream of one line store. Cheap to make; holds a reference only. */
class TQXHexUnits {
public:
  TQXHexUnits(const TQXMemoStrings& store, bool bBinaryMode) noexcept : FStore(store), FBinary(bBinaryMode) {}

  /** Number of units. */
  [[nodiscard]] std::int64_t Count() const;
  /** Offset of text position (column x of row y); rows past the end count as the end. */
  [[nodiscard]] std::int64_t GetHexPos(int y, int x) const;
  /** Text position of an offset: 2 when it lies just after a line-break unit, else 1. An offset
   *  on a break unit is the end of the row before it; one past the end is the end. */
  int GetTextPosFromHexPos(std::int64_t pos, int& x, int& y) const;
  /** The unit that stands before row `row` (13, 10, 12 or a separator); 0 when none. */
  [[nodiscard]] char16_t BreakUnit(int row) const;
  /** Appends up to `len` units from offset `start` (or from `cursor` when placed) to `out`;
   *  returns the number appended and leaves `cursor` after the last. */
  int Collect(std::int64_t start, int len, THexRowCursor& cursor, std::u16string& out) const;
  /** Builds hex row `row` (offset row x BytesPerRow); `cursor` as for Collect. */
  [[nodiscard]] THexRow BuildRow(std::int64_t row, const THexLayout& layout, bool bAscii, THexRowCursor& cursor) const;

  [[nodiscard]] bool Binary() const noexcept { return FBinary; }

private:
  [[nodiscard]] int RowUnits(int row) const;

  const TQXMemoStrings& FStore;
  bool FBinary;
};

/** The display text of a row of units (as THexRow::Display) starting at offset `start`. */
[[nodiscard]] std::u16string HexRowDisplay(std::int64_t start, std::u16string_view units, const THexLayout& layout,
                                           bool bAscii);

/** Whether `unit` may be typed into the view: no lone surrogate, nothing over 255 in binary mode. */
[[nodiscard]] bool IsTypableUnit(char16_t unit, bool bBinary) noexcept;

}  // namespace hexview
}  // namespace wexo
