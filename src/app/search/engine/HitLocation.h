/** @file HitLocation.h
 *  Where a hit lies in its text: its 0-based line and column and the text the result list shows
 *  for it. A line break is CR LF, a lone CR or a lone LF. Hits arrive in text order, so the
 *  tracker only moves forward and a whole pass over a text stays linear, also over one very long
 *  line. */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wexo::search {

/** Lines longer than this are cut around the hit. */
inline constexpr std::size_t kHitLineTextMax = 257;
/** A cut line text starts this many characters before the hit, after the "..." mark. */
inline constexpr std::size_t kHitLineLead = 80;

struct THitLocation {
  int Line = 0;
  int PosX = 0;
  std::u16string LineText;
  int TextOffset = 0;  // PosX less the hit's index in LineText
};

class TLineTracker {
public:
  /** Lines are counted from `from`, which lies on line `line`. With `separators` a U+2028 ends
   *  a line too, and a U+2029 ends its line and the empty one that is its own, as the editor
   *  cuts lines. */
  explicit TLineTracker(std::u16string_view text, std::size_t from = 0, int line = 0, bool separators = false) noexcept;

  /** The 0-based line of `at`; the LF of a CR LF belongs to the CR's line. A position before
   *  the last one asked for restarts the count from the tracker's start. */
  [[nodiscard]] int LineOf(std::size_t at) noexcept;
  /** Line, column and line text of a hit at `at` (empty for a hit beyond the text). */
  [[nodiscard]] THitLocation Locate(std::size_t at);

  [[nodiscard]] std::u16string_view Text() const noexcept { return FText; }

private:
  void moveTo(std::size_t at) noexcept;
  [[nodiscard]] std::size_t lineEnd() noexcept;
  [[nodiscard]] bool endsLineBefore(std::size_t at) const noexcept;

  std::u16string_view FText;
  std::size_t FStartPos = 0;
  int FStartLine = 0;
  std::size_t FPos = 0;        // lines are counted up to here
  int FLine = 0;               // the line of FPos
  std::size_t FLineStart = 0;  // the first unit of that line
  std::size_t FLineEnd = 0;    // its break (or the text's end), once known
  bool FLineEndKnown = false;
  bool FSeparators = false;
};

/** The line text of a hit at column `posX` of `line`: whole up to kHitLineTextMax units, else cut
 *  around the hit with "..." marks; `textOffset` receives posX less the hit's index in it. A
 *  surrogate pair is never split by a cut. */
[[nodiscard]] std::u16string CutHitLine(std::u16string_view line, std::size_t posX, int& textOffset);

/** The part [First, Last) of a line of `lineLength` units that the cut of a hit at `posX` looks
 *  at: a long line need not be read whole to be cut. */
struct THitLineWindow {
  std::size_t First = 0;
  std::size_t Last = 0;
};
[[nodiscard]] THitLineWindow HitLineWindow(std::size_t lineLength, std::size_t posX) noexcept;
/** CutHitLine of a line of which `window` holds the part HitLineWindow named. */
[[nodiscard]] std::u16string CutHitLine(std::u16string_view window, std::size_t lineLength, std::size_t posX,
                                        int& textOffset);

/** Binary mode: line 0, the column is the hit's offset, and the line text is the hex view's row
 *  of `bytesPerRow` characters that holds the hit. */
[[nodiscard]] THitLocation LocateBinary(std::u16string_view text, std::size_t at, std::size_t bytesPerRow);

}  // namespace wexo::search
