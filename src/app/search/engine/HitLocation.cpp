/** @file HitLocation.cpp */
#include "app/search/engine/HitLocation.h"

#include "app/search/engine/UnitScan.h"

#include <algorithm>

namespace wexo::search {

namespace {

constexpr bool isLeadSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isTrailSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

constexpr std::u16string_view kCutMark = u"...";

}  // namespace

// `line` is the number of the line that holds `from`, not of the text's first line. In "ab", LF,
// "cd" with `from` 4, the line start is walked back to 3, so that columns count from the real
// beginning of the line.
TLineTracker::TLineTracker(std::u16string_view text, std::size_t from, int line, bool separators) noexcept
    : FText(text), FStartPos(std::min(from, text.size())), FStartLine(line), FSeparators(separators) {
  FPos = FStartPos;
  FLine = FStartLine;
  FLineStart = FStartPos;
  // The start may lie inside a line: its first unit is after the break before it.
  while (FLineStart > 0 && !endsLineBefore(FLineStart)) --FLineStart;
}

// Tells whether a line begins at `at`, which must be above 0 as the unit before it is read. A CR
// followed by LF does not end the line yet; the LF does, so the pair counts once.
bool TLineTracker::endsLineBefore(std::size_t at) const noexcept {
  const char16_t c = FText[at - 1];
  if (c == u'\n') return true;
  if (c == u'\r') return at >= FText.size() || FText[at] != u'\n';
  return FSeparators && (c == u'\u2028' || c == u'\u2029');
}

void TLineTracker::moveTo(std::size_t at) noexcept {
  // Earlier line starts are not kept, so a step back begins again at the start position and counts
  // forward. Positions asked for in ascending order avoid that repeated work.
  if (at < FPos) {
    *this = TLineTracker(FText, FStartPos, FStartLine, FSeparators);
    if (at < FPos) return;  // before the start: the start's line
  }
  if (at == FPos) return;
  // Up to the known end of the line (or onto the LF of its CR LF) no line ends.
  const bool sameLine = FLineEndKnown && (at <= FLineEnd || (at == FLineEnd + 1 && FText[FLineEnd] == u'\r' &&
                                                             at < FText.size() && FText[at] == u'\n'));
  if (!sameLine && FSeparators) {
    for (std::size_t k = FPos; k < at; ++k) {
      if (!endsLineBefore(k + 1)) continue;
      // U+2029 moves the line number on by two, unlike the other breaks.
      FLine += FText[k] == u'\u2029' ? 2 : 1;
      FLineStart = k + 1;
      FLineEndKnown = false;
    }
  } else if (!sameLine) {
    const detail::TBreakCount breaks = detail::CountLineBreaks(FText.data(), FText.size(), FPos, at);
    if (breaks.Count > 0) {
      FLine += static_cast<int>(breaks.Count);
      FLineStart = breaks.LastEnd;
      // The remembered end belongs to the line just left; lineEnd must search again from the new
      // line start.
      FLineEndKnown = false;
    }
  }
  FPos = at;
}

std::size_t TLineTracker::lineEnd() noexcept {
  if (!FLineEndKnown) {
    FLineEnd = detail::FindEitherUnit(FText.data(), FLineStart, FText.size(), u'\r', u'\n');
    if (FSeparators) {
      // Only the part before the CR or LF found is searched, so whichever break comes first ends
      // the line.
      const std::size_t separator = FText.substr(0, FLineEnd).find_first_of(u"\u2028\u2029", FLineStart);
      if (separator != std::u16string_view::npos) FLineEnd = separator;
    }
    FLineEndKnown = true;
  }
  return FLineEnd;
}

int TLineTracker::LineOf(std::size_t at) noexcept {
  moveTo(std::min(at, FText.size()));
  return FLine;
}

THitLocation TLineTracker::Locate(std::size_t at) {
  THitLocation location;
  // A position past the text gives the line reached so far and no line text, and the tracker does
  // not move.
  if (at > FText.size()) {
    location.Line = FLine;
    return location;
  }
  // This must come before lineEnd, which searches from the line start set here. A hit on the LF of
  // a CR LF still belongs to the line the pair ends, so its column can lie past the line text.
  moveTo(at);
  location.Line = FLine;
  const std::size_t end = lineEnd();
  const std::size_t posX = at - FLineStart;
  location.PosX = static_cast<int>(posX);
  location.LineText = CutHitLine(FText.substr(FLineStart, end - FLineStart), posX, location.TextOffset);
  return location;
}

namespace {

/** Where the cut of a long line begins before the surrogate check: its "..." lead, or 0. */
[[nodiscard]] std::size_t cutStart(std::size_t lineLength, std::size_t posX) noexcept {
  // The minimum covers a column beyond the line's end, as a hit within the break can have.
  return posX > kHitLineLead ? std::min(posX - kHitLineLead, lineLength) : 0;
}

/** The cut of a line of `lineLength` units of which `window` holds the part from `first`. */
std::u16string cutLine(std::u16string_view window, std::size_t first, std::size_t lineLength, std::size_t posX,
                       int& textOffset) {
  textOffset = 0;
  // Unit k of the line (k within the window).
  const auto at = [&](std::size_t k) { return k - first < window.size() ? window[k - first] : u'\0'; };
  const auto part = [&](std::size_t from, std::size_t count) {
    return window.substr(std::min(from - first, window.size()), count);
  };
  if (lineLength <= kHitLineTextMax) return std::u16string(part(0, lineLength));
  std::u16string result;
  std::size_t start = 0;
  if (posX > kHitLineLead) {
    start = cutStart(lineLength, posX);
    // Starting on the second half of a surrogate pair would show a broken character, so the cut
    // begins one unit earlier.
    if (start > 0 && start < lineLength && isTrailSurrogate(at(start)) && isLeadSurrogate(at(start - 1))) --start;
    result.reserve(kHitLineTextMax + 2 * kCutMark.size() + 1);
    result += kCutMark;
    // The column cancels out, leaving `start` less the mark's 3 units. Subtracting the result from
    // a column in the line gives its place in the cut text: with `start` 100 it is 97, and column
    // 140 is shown at 43, after the mark and 40 units.
    textOffset = static_cast<int>(posX) - static_cast<int>(posX - start + kCutMark.size());
  }
  const std::size_t rest = lineLength - start;
  if (rest <= kHitLineTextMax) {
    result += part(start, rest);
    return result;
  }
  std::size_t take = kHitLineTextMax;
  // The last unit taken may be the first half of a pair; its other half is then taken too, one
  // unit over the maximum. More than the maximum remains here, so that unit exists in the line.
  if (isLeadSurrogate(at(start + take - 1)) && isTrailSurrogate(at(start + take))) ++take;
  result += part(start, take);
  result += kCutMark;
  return result;
}

}  // namespace

// Lets a caller read just the part of a long line that the cut needs. The second value is an end
// offset in the line, not a length.
THitLineWindow HitLineWindow(std::size_t lineLength, std::size_t posX) noexcept {
  if (lineLength <= kHitLineTextMax) return {0, lineLength};
  const std::size_t start = cutStart(lineLength, posX);
  // One unit either side, where the cut looks whether it would split a surrogate pair.
  return {start > 0 ? start - 1 : 0, std::min(lineLength, start + kHitLineTextMax + 1)};
}

std::u16string CutHitLine(std::u16string_view line, std::size_t posX, int& textOffset) {
  return cutLine(line, 0, line.size(), posX, textOffset);
}

std::u16string CutHitLine(std::u16string_view window, std::size_t lineLength, std::size_t posX, int& textOffset) {
  // The window must be the one HitLineWindow gives for the same length and column, since its first
  // offset is worked out again here rather than passed in.
  return cutLine(window, HitLineWindow(lineLength, posX).First, lineLength, posX, textOffset);
}

THitLocation LocateBinary(std::u16string_view text, std::size_t at, std::size_t bytesPerRow) {
  THitLocation location;
  if (at > text.size()) return location;
  location.PosX = static_cast<int>(at);
  // Checked before the remainder below, which would otherwise divide by zero; the position is
  // still reported.
  if (bytesPerRow == 0) return location;
  // Rounds down to the row's first unit: offset 35 at 16 per row gives 32. The last row may be
  // shorter, and is empty for a hit at the end of a text that fills its rows.
  const std::size_t rowStart = at - at % bytesPerRow;
  location.LineText = std::u16string(text.substr(std::min(rowStart, text.size()), bytesPerRow));
  return location;
}

}  // namespace wexo::search
