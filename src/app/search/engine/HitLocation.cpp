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

TLineTracker::TLineTracker(std::u16string_view text, std::size_t from, int line) noexcept
    : FText(text), FStartPos(std::min(from, text.size())), FStartLine(line) {
  FPos = FStartPos;
  FLine = FStartLine;
  FLineStart = FStartPos;
  // The start may lie inside a line: its first unit is after the break before it.
  while (FLineStart > 0 && FText[FLineStart - 1] != u'\n' &&
         !(FText[FLineStart - 1] == u'\r' && (FLineStart >= FText.size() || FText[FLineStart] != u'\n')))
    --FLineStart;
}

void TLineTracker::moveTo(std::size_t at) noexcept {
  if (at < FPos) {
    *this = TLineTracker(FText, FStartPos, FStartLine);
    if (at < FPos) return;  // before the start: the start's line
  }
  if (at == FPos) return;
  // Up to the known end of the line (or onto the LF of its CR LF) no line ends.
  const bool sameLine = FLineEndKnown && (at <= FLineEnd || (at == FLineEnd + 1 && FText[FLineEnd] == u'\r' &&
                                                             at < FText.size() && FText[at] == u'\n'));
  if (!sameLine) {
    const detail::TBreakCount breaks = detail::CountLineBreaks(FText.data(), FText.size(), FPos, at);
    if (breaks.Count > 0) {
      FLine += static_cast<int>(breaks.Count);
      FLineStart = breaks.LastEnd;
      FLineEndKnown = false;
    }
  }
  FPos = at;
}

std::size_t TLineTracker::lineEnd() noexcept {
  if (!FLineEndKnown) {
    FLineEnd = detail::FindEitherUnit(FText.data(), FLineStart, FText.size(), u'\r', u'\n');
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
  if (at > FText.size()) {
    location.Line = FLine;
    return location;
  }
  moveTo(at);
  location.Line = FLine;
  const std::size_t end = lineEnd();
  const std::size_t posX = at - FLineStart;
  location.PosX = static_cast<int>(posX);
  location.LineText = CutHitLine(FText.substr(FLineStart, end - FLineStart), posX, location.TextOffset);
  return location;
}

std::u16string CutHitLine(std::u16string_view line, std::size_t posX, int& textOffset) {
  textOffset = 0;
  if (line.size() <= kHitLineTextMax) return std::u16string(line);
  std::u16string result;
  std::size_t start = 0;
  if (posX > kHitLineLead) {
    start = std::min(posX - kHitLineLead, line.size());
    if (start > 0 && start < line.size() && isTrailSurrogate(line[start]) && isLeadSurrogate(line[start - 1])) --start;
    result.reserve(kHitLineTextMax + 2 * kCutMark.size() + 1);
    result += kCutMark;
    textOffset = static_cast<int>(posX) - static_cast<int>(posX - start + kCutMark.size());
  }
  const std::size_t rest = line.size() - start;
  if (rest <= kHitLineTextMax) {
    result += line.substr(start);
    return result;
  }
  std::size_t take = kHitLineTextMax;
  if (isLeadSurrogate(line[start + take - 1]) && isTrailSurrogate(line[start + take])) ++take;
  result += line.substr(start, take);
  result += kCutMark;
  return result;
}

THitLocation LocateBinary(std::u16string_view text, std::size_t at, std::size_t bytesPerRow) {
  THitLocation location;
  if (at > text.size()) return location;
  location.PosX = static_cast<int>(at);
  if (bytesPerRow == 0) return location;
  const std::size_t rowStart = at - at % bytesPerRow;
  location.LineText = std::u16string(text.substr(std::min(rowStart, text.size()), bytesPerRow));
  return location;
}

}  // namespace wexo::search
