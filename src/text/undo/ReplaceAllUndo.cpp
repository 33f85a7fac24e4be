/** @file ReplaceAllUndo.cpp
 *  The replace-all record: checked, line-wise replay of a whole pass. */
#include "text/undo/ReplaceAllUndo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/LargeMemory.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

// ---------------------------------------------------------------------------------------------
// Line breaks as the store cuts text

namespace {

/** The first unit at or after `from` that is CR, LF, U+2028 or U+2029 (n: none), eight units a
 *  step: a replace pass counts the lines of the whole text with it. */
std::size_t findBreakUnit(const char16_t* text, std::size_t from, std::size_t n) noexcept {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi16(u'\n');
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i separators = _mm_set1_epi16(0x2028);
  const __m128i pairMask = _mm_set1_epi16(static_cast<short>(0xFFFE));
  for (; i + 8 <= n; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)),
                                     _mm_cmpeq_epi16(_mm_and_si128(units, pairMask), separators));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
  }
#endif
  for (; i < n; ++i) {
    const char16_t c = text[i];
    if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) return i;
  }
  return n;
}

}  // namespace

std::size_t FindUndoBreak(std::u16string_view text, std::size_t from, int& breaks, std::size_t& length) noexcept {
  const std::size_t n = text.size();
  for (std::size_t i = from < n ? findBreakUnit(text.data(), from, n) : n; i < n; ++i) {
    const char16_t c = text[i];
    // One compare rejects nearly every character.
    if (c > u'\r' && c < 0x2028) continue;
    if (c == u'\n' || c == 0x2028) {
      breaks = 1;
      length = 1;
      return i;
    }
    if (c == u'\r') {
      breaks = 1;
      length = i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
      return i;
    }
    if (c == 0x2029) {
      breaks = 2;
      length = 1;
      return i;
    }
  }
  breaks = 0;
  length = 0;
  return std::u16string_view::npos;
}

int CountUndoBreaks(std::u16string_view text, std::size_t* tailUnits, bool atEnd) noexcept {
  int total = 0;
  std::size_t lineStart = 0;
  int breaks = 0;
  std::size_t length = 0;
  for (std::size_t at = FindUndoBreak(text, 0, breaks, length); at != std::u16string_view::npos;
       at = FindUndoBreak(text, lineStart, breaks, length)) {
    total += breaks;
    lineStart = at + length;
  }
  if (tailUnits != nullptr) *tailUnits = text.size() - lineStart;
  if (atEnd && !text.empty() && text.back() == 0x2029) --total;
  return total;
}

namespace {

/** Plain text cut into lines as the store cuts it, with the breaks' kinds. */
[[nodiscard]] TUndoText undoTextOf(std::u16string_view text, bool atEnd) {
  TUndoText result;
  std::size_t start = 0;
  int breaks = 0;
  std::size_t length = 0;
  for (std::size_t at = FindUndoBreak(text, 0, breaks, length); at != std::u16string_view::npos;
       at = FindUndoBreak(text, start, breaks, length)) {
    result.AppendChars(text.substr(start, at - start));
    const char16_t c = text[at];
    if (c == 0x2029) {
      result.AppendBreak(TLineBreak::ParagraphSeparator);
      if (!atEnd || at + 1 < text.size()) result.AppendBreak(TLineBreak::AfterParagraph);
    } else if (c == 0x2028) {
      result.AppendBreak(TLineBreak::LineSeparator);
    } else if (c == u'\n') {
      result.AppendBreak(TLineBreak::LF);
    } else {
      result.AppendBreak(length == 2 ? TLineBreak::CRLF : TLineBreak::CR);
    }
    start = at + length;
  }
  result.AppendChars(text.substr(start));
  return result;
}

/** Calls `line(k, chars)` for each line of text as the store cuts it. */
template <typename Line>
void forEachLine(std::u16string_view text, bool atEnd, Line&& line) {
  std::size_t start = 0;
  int k = 0;
  int breaks = 0;
  std::size_t length = 0;
  for (std::size_t at = FindUndoBreak(text, 0, breaks, length); at != std::u16string_view::npos;
       at = FindUndoBreak(text, start, breaks, length)) {
    line(k, text.substr(start, at - start));
    if (atEnd && at + length == text.size() && text[at] == 0x2029) {
      line(k + 1, std::u16string_view());
      return;
    }
    if (breaks == 2) line(k + 1, std::u16string_view());
    k += breaks;
    start = at + length;
  }
  line(k, text.substr(start));
}

/** Appends a copy of `text` to `to`, a break at a time (a run of thousands of pieces grows the
 *  breaks by doubling, not once per piece). */
void appendUndoText(TUndoText& to, const TUndoText& text) {
  const std::u16string_view chars = text.Chars();
  std::size_t at = 0;
  for (const TUndoBreak& brk : text.Breaks()) {
    to.AppendChars(chars.substr(at, brk.Offset - at));
    at = brk.Offset;
    to.AppendBreak(brk.Row.Clone());
  }
  to.AppendChars(chars.substr(at));
}

[[noreturn]] void refuse() { throw EUndoError("Undo: the document does not hold the replaced texts"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TReplaceAllUndo

/** The undo text of a replacement that takes out or puts in a line break: the text that is out
 *  of the document now (the next replay puts it in and keeps what it takes out instead). */
struct TReplaceAllUndo::TSwapTexts {
  TUndoText Held;
};

TReplaceAllUndo::TReplaceAllUndo() = default;

TReplaceAllUndo::TReplaceAllUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after)
    : TUndo(aMemo, before, after, false) {}

TReplaceAllUndo::~TReplaceAllUndo() = default;

std::unique_ptr<TUndo> TReplaceAllUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TReplaceAllUndo>(AMemo, Before(), After());
  copy->AssignBase(*this, AMemo);
  copy->FPieces = FPieces;
  copy->FTexts = FTexts;
  copy->FMarks = FMarks;
  copy->FGroups = FGroups;
  copy->FRuns = FRuns;
  copy->FGrowTo = FGrowTo;
  copy->FLineDelta = FLineDelta;
  copy->FSwaps.reserve(FSwaps.size());
  for (const auto& swap : FSwaps) {
    copy->FSwaps.push_back(std::make_unique<TSwapTexts>(TSwapTexts{swap->Held.Clone()}));
    copy->FSwapBytes += copy->FSwaps.back()->Held.HeapBytes();
  }
  return copy;
}

std::u16string TReplaceAllUndo::UndoText() const {
  return FPieces.empty() ? std::u16string() : std::u16string(NewText(FPieces.front()));
}

std::size_t TReplaceAllUndo::MemoryBytes() const {
  std::size_t bytes = sizeof(*this) + ExtrasBytes() + FPieces.capacity() * sizeof(TReplaceAllPiece) +
                      FTexts.capacity() * sizeof(char16_t) + FMarks.capacity() * sizeof(TLineMarks) +
                      (FGroups.capacity() + FRuns.capacity()) * sizeof(TGroup) + FGrowTo.capacity() * sizeof(std::int64_t);
  // Kept as the swaps change: a pass of millions of joins is not walked again for its size.
  return bytes + FSwaps.size() * sizeof(TSwapTexts) + FSwapBytes;
}

void TReplaceAllUndo::Reserve(std::size_t pieces, std::size_t units) {
  // The pass writes these right after: whole 2 MB pages come much cheaper than 4 KB ones.
  if (pieces > FPieces.capacity()) {
    FPieces.reserve(pieces);
    platform::adviseHugePages(FPieces.data() + FPieces.size(), (FPieces.capacity() - FPieces.size()) * sizeof(TReplaceAllPiece));
  }
  if (units > FTexts.capacity()) {
    FTexts.reserve(units);
    platform::adviseHugePages(FTexts.data() + FTexts.size(), (FTexts.capacity() - FTexts.size()) * sizeof(char16_t));
  }
}

std::u16string_view TReplaceAllUndo::OldText(const TReplaceAllPiece& piece) const noexcept {
  return std::u16string_view(FTexts).substr(piece.TextAt, piece.OldLength);
}

std::u16string_view TReplaceAllUndo::NewText(const TReplaceAllPiece& piece) const noexcept {
  return std::u16string_view(FTexts).substr(piece.TextAt + piece.OldLength, piece.NewLength);
}

void TReplaceAllUndo::AddPiece(std::int32_t oldLine, std::int32_t oldColumn, std::int32_t newLine,
                               std::int32_t newColumn, std::u16string_view oldText, std::u16string_view newText,
                               bool atEnd) {
  if (oldText.size() > std::numeric_limits<std::uint32_t>::max() ||
      newText.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Replacement too long");
  TReplaceAllPiece piece;
  piece.OldLine = oldLine;
  piece.OldColumn = oldColumn;
  piece.NewLine = newLine;
  piece.NewColumn = newColumn;
  piece.TextAt = FTexts.size();
  piece.OldLength = static_cast<std::uint32_t>(oldText.size());
  piece.NewLength = static_cast<std::uint32_t>(newText.size());
  piece.AtEnd = atEnd;
  // Each text counted once: at the document's end a final U+2029 makes no line of its own.
  const int oldAll = CountUndoBreaks(oldText);
  const int newAll = CountUndoBreaks(newText);
  const auto finalParagraph = [atEnd](std::u16string_view text) { return atEnd && !text.empty() && text.back() == 0x2029 ? 1 : 0; };
  const int oldBreaks = oldAll - finalParagraph(oldText);
  const int newBreaks = newAll - finalParagraph(newText);
  if (oldAll != 0 || newAll != 0) {
    piece.Swap = static_cast<std::int32_t>(FSwaps.size());
    FSwaps.push_back(std::make_unique<TSwapTexts>(TSwapTexts{undoTextOf(newText, atEnd)}));
    FSwapBytes += FSwaps.back()->Held.HeapBytes();
  }
  FLineDelta += newBreaks - oldBreaks;
  FTexts.append(oldText);
  FTexts.append(newText);
  FPieces.push_back(piece);
  FGroups.clear();
  FRuns.clear();
  FGrowTo.clear();
}

void TReplaceAllUndo::CollectLineMarks() {
  FMarks.clear();
  for (const TReplaceAllPiece& piece : FPieces) {
    // A line once: a line-breaking replacement may put the rest of its line on a new line.
    if (!FMarks.empty() && (FMarks.back().OldLine == piece.OldLine || FMarks.back().NewLine == piece.NewLine)) continue;
    FMarks.push_back(TLineMarks{piece.OldLine, piece.NewLine, {}});
  }
}

namespace {

// A part of a long run of joined lines, a step of its own: at most so many replacements, and
// about so many units of text.
constexpr std::size_t kJoinedPieces = 2048;
constexpr std::size_t kJoinedUnits = std::size_t{1} << 17;

}  // namespace

std::int64_t TReplaceAllUndo::LinesAdded(const TReplaceAllPiece& piece) const noexcept {
  if (piece.Swap < 0) return 0;
  return CountUndoBreaks(NewText(piece), nullptr, piece.AtEnd) - CountUndoBreaks(OldText(piece), nullptr, piece.AtEnd);
}

void TReplaceAllUndo::MakeGroups() {
  if (!FGroups.empty() || FPieces.empty()) return;
  FRuns.clear();
  FGrowTo.clear();
  const std::size_t n = FPieces.size();
  for (std::size_t i = 0; i < n;) {
    TGroup group{i, i + 1, FPieces[i].Swap >= 0, i};
    std::int64_t lastLine = FPieces[i].OldLine + CountUndoBreaks(OldText(FPieces[i]), nullptr, FPieces[i].AtEnd);
    // A piece that begins on a line the group reaches joins it. Growing runs are compared in the
    // text before the pass; the same runs come out in the text after it.
    for (std::size_t j = i + 1; j < n && FPieces[j].OldLine <= lastLine; ++j) {
      const TReplaceAllPiece& piece = FPieces[j];
      group.End = j + 1;
      group.Joined = group.Joined || piece.Swap >= 0;
      lastLine = std::max<std::int64_t>(lastLine, piece.OldLine + CountUndoBreaks(OldText(piece), nullptr, piece.AtEnd));
    }
    FRuns.push_back(group);
    i = group.End;
  }
  // Applying in steps, a long run of joined lines is cut into parts of a bounded size, each a
  // step of its own, that go in from the run's start on: each part adds its lines to the end of
  // the line the parts before it made, which the line store lengthens in place. So a step costs
  // what its part holds, whatever the length of the run.
  FGroups.reserve(FRuns.size());
  std::vector<TGroup> parts;
  for (const TGroup& run : FRuns) {
    if (!run.Joined || run.End - run.First <= 1) {
      FGroups.push_back(run);
      continue;
    }
    parts.clear();
    for (std::size_t start = run.First; start < run.End;) {
      std::size_t end = start;
      std::size_t units = 0;
      std::int64_t endColumn = 0;  // where the piece before ended, on the line the next begins
      while (end < run.End && end - start < kJoinedPieces && units < kJoinedUnits) {
        const TReplaceAllPiece& piece = FPieces[end];
        if (end > start) units += static_cast<std::size_t>(std::max<std::int64_t>(piece.OldColumn - endColumn, 0));
        units += piece.OldLength + piece.NewLength;
        std::size_t tail = 0;
        const int breaks = CountUndoBreaks(OldText(piece), &tail, piece.AtEnd);
        endColumn = breaks == 0 ? piece.OldColumn + static_cast<std::int64_t>(piece.OldLength) : static_cast<std::int64_t>(tail);
        ++end;
      }
      parts.push_back(TGroup{start, end, true, run.First});
      start = end;
    }
    // The line a part begins on grows to where a later replacement of the run breaks it, or,
    // the run's last line, to the end of its last replacement and the rest of its old line.
    std::vector<std::int64_t> lineEnds(parts.size());
    std::int64_t lineEnd = 0;
    bool addsRest = false;
    std::size_t part = parts.size();
    for (std::size_t j = run.End; j-- > run.First && part > 0;) {
      const TReplaceAllPiece& piece = FPieces[j];
      int breaks = 0;
      std::size_t length = 0;
      const std::size_t at = piece.Swap >= 0 ? FindUndoBreak(NewText(piece), 0, breaks, length) : std::u16string_view::npos;
      if (at != std::u16string_view::npos) {
        lineEnd = piece.NewColumn + static_cast<std::int64_t>(at);
        addsRest = false;
      } else if (j + 1 == run.End) {
        lineEnd = piece.NewColumn + static_cast<std::int64_t>(piece.NewLength);
        addsRest = true;
      }
      if (parts[part - 1].First == j) lineEnds[--part] = addsRest ? -1 - lineEnd : lineEnd;
    }
    FGrowTo.resize(FGroups.size(), 0);
    FGroups.insert(FGroups.end(), parts.rbegin(), parts.rend());
    FGrowTo.insert(FGrowTo.end(), lineEnds.rbegin(), lineEnds.rend());
  }
  if (!FGrowTo.empty()) FGrowTo.resize(FGroups.size(), 0);
}

std::int64_t TReplaceAllUndo::GrowToOf(IUndoEditor& memo, std::size_t groupIndex) {
  if (groupIndex >= FGrowTo.size() || FGrowTo[groupIndex] == 0) return 0;
  const TGroup& group = FGroups[groupIndex];
  if (group.First == group.RunFirst) {
    // The run's first part: the run's last old line is as it was; what follows its last
    // replacement there ends the joined line.
    std::size_t first = groupIndex;
    while (first > 0 && FGroups[first - 1].RunFirst == group.RunFirst) --first;
    const TReplaceAllPiece& last = FPieces[FGroups[first].End - 1];
    std::size_t tail = 0;
    const int breaks = CountUndoBreaks(OldText(last), &tail, last.AtEnd);
    const std::int64_t end = breaks == 0 ? last.OldColumn + static_cast<std::int64_t>(last.OldLength) : static_cast<std::int64_t>(tail);
    FRunRest = std::max<std::int64_t>(memo.UndoLineLength(last.OldLine + breaks) - end, 0);
  }
  const std::int64_t end = FGrowTo[groupIndex];
  return end < 0 ? -1 - end + FRunRest : end;
}

int TReplaceAllUndo::LastNewLine(const TReplaceAllPiece& piece) const noexcept {
  return piece.NewLine + CountUndoBreaks(NewText(piece), nullptr, piece.AtEnd);
}

std::vector<int> TReplaceAllUndo::ChangedLines() const {
  std::vector<int> lines;
  lines.reserve(FPieces.size());
  for (const TReplaceAllPiece& piece : FPieces) {
    const int last = LastNewLine(piece);
    for (int line = std::max(piece.NewLine, lines.empty() ? piece.NewLine : lines.back() + 1); line <= last; ++line)
      lines.push_back(line);
  }
  return lines;
}

/** One line of the document at a time, kept while the next piece looks at the same line. */
class TReplaceAllUndo::TLineCache {
public:
  explicit TLineCache(IUndoEditor& memo) : FMemo(memo) {}
  std::u16string_view operator()(int line) {
    if (line != FLine) {
      FView = FMemo.UndoLineView(line, FScratch);
      FLine = line;
    }
    return FView;
  }

private:
  IUndoEditor& FMemo;
  std::u16string FScratch;
  int FLine = -1;
  std::u16string_view FView;
};

void TReplaceAllUndo::CheckPiece(const TReplaceAllPiece& piece, bool undo, int lineCount, TLineCache& lines) const {
  const int line = undo ? piece.NewLine : piece.OldLine;
  const auto column = static_cast<std::size_t>(undo ? piece.NewColumn : piece.OldColumn);
  const std::u16string_view expected = undo ? NewText(piece) : OldText(piece);
  if (piece.Swap < 0) {
    if (line < 0 || line >= lineCount) refuse();
    const std::u16string_view chars = lines(line);
    if (column > chars.size() || chars.substr(column, expected.size()) != expected) refuse();
    return;
  }
  const int breaks = CountUndoBreaks(expected, nullptr, piece.AtEnd);
  if (line < 0 || line + breaks >= lineCount) refuse();
  forEachLine(expected, piece.AtEnd, [&](int k, std::u16string_view segment) {
    const std::u16string_view chars = lines(line + k);
    if (k == 0) {
      if (column > chars.size()) refuse();
      const std::u16string_view from = chars.substr(column);
      if (breaks == 0 ? from.substr(0, segment.size()) != segment : from != segment) refuse();
    } else if (k < breaks ? chars != segment : chars.substr(0, segment.size()) != segment) {
      refuse();
    }
  });
}

void TReplaceAllUndo::Check(IUndoEditor& memo, TDirection direction) const {
  const bool undo = direction == TDirection::Undo;
  const int lineCount = memo.UndoLineCount();
  TLineCache lines(memo);
  for (const TReplaceAllPiece& piece : FPieces) CheckPiece(piece, undo, lineCount, lines);
}

void TReplaceAllUndo::Apply(IUndoEditor& memo) { Run(memo, TDirection::Apply); }

void TReplaceAllUndo::PerformUndo(IUndoEditor& memo) {
  if (!EndsSteppedReplay(true)) Run(memo, TDirection::Undo);
}

void TReplaceAllUndo::PerformRedo(IUndoEditor& memo) {
  if (!EndsSteppedReplay(false)) Run(memo, TDirection::Redo);
}

void TReplaceAllUndo::ReplayEnded(bool undo, std::string error) {
  FReplayError = std::move(error);
  FReplayed = !FReplayError.empty() ? TReplayed::Failed : undo ? TReplayed::Undone : TReplayed::Redone;
}

bool TReplaceAllUndo::EndsSteppedReplay(bool undo) {
  const TReplayed replayed = std::exchange(FReplayed, TReplayed::None);
  if (replayed == TReplayed::None) return false;
  if (replayed == TReplayed::Failed) throw EUndoError(std::exchange(FReplayError, std::string()));
  if (replayed != (undo ? TReplayed::Undone : TReplayed::Redone)) refuse();
  return true;
}

std::size_t TReplaceAllUndo::RunJoined(IUndoEditor& memo, const TGroup& group, bool undo, TShift shift,
                                       std::int64_t growTo) {
  const auto placeOf = [&](const TReplaceAllPiece& piece) {
    const std::int32_t line = undo ? piece.NewLine : piece.OldLine;
    const std::int64_t column = (undo ? piece.NewColumn : piece.OldColumn) + (line == shift.ColumnsLine ? shift.Columns : 0);
    return TUndoPos{static_cast<int>(column), static_cast<int>(line + shift.Lines)};
  };
  const auto inDocument = [&](const TReplaceAllPiece& piece) { return undo ? NewText(piece) : OldText(piece); };
  // The whole run out at once: from the first replacement's start to the last one's end.
  const TUndoPos from = placeOf(FPieces[group.First]);
  // A line that grows long part by part gets its room once, while it is short: it is never
  // copied whole again.
  constexpr std::int64_t kRoomFromUnits = 65536;
  if (growTo >= kRoomFromUnits) memo.ReserveUndoLine(from, static_cast<std::size_t>(growTo));
  const TReplaceAllPiece& last = FPieces[group.End - 1];
  const TUndoPos lastAt = placeOf(last);
  std::size_t tail = 0;
  const int lastBreaks = CountUndoBreaks(inDocument(last), &tail, last.AtEnd);
  const TUndoPos to{lastBreaks == 0 ? lastAt.X + static_cast<int>(tail) : static_cast<int>(tail), lastAt.Y + lastBreaks};
  TUndoText taken = memo.DeleteUndoRange(from, to);

  // What goes in instead: the texts between the replacements as they were (each within one
  // line), and each replacement's other text; each line-breaking replacement keeps the part it
  // took out, with the states of its rows, for the next replay.
  const std::u16string_view chars = taken.Chars();
  const auto breaks = taken.Breaks();
  std::size_t c = 0;  // characters of `taken` used
  std::size_t b = 0;  // and breaks
  TUndoText put;
  TUndoPos at = from;  // where the previous replacement ended, in the document as it was
  for (std::size_t k = group.First; k < group.End; ++k) {
    const TReplaceAllPiece& piece = FPieces[k];
    const TUndoPos place = placeOf(piece);
    if (k > group.First) {
      const auto between = static_cast<std::size_t>(std::max(place.X - at.X, 0));
      put.AppendChars(chars.substr(c, between));
      c += between;
    }
    const std::u16string_view text = inDocument(piece);
    std::size_t textTail = 0;
    const int textBreaks = CountUndoBreaks(text, &textTail, piece.AtEnd);
    at = textBreaks == 0 ? TUndoPos{place.X + static_cast<int>(text.size()), place.Y}
                         : TUndoPos{static_cast<int>(textTail), place.Y + textBreaks};
    if (piece.Swap < 0) {
      c += text.size();
      put.AppendChars(undo ? OldText(piece) : NewText(piece));
      continue;
    }
    TUndoText out;
    for (int i = 0; i < textBreaks && b < breaks.size(); ++i, ++b) {
      const TUndoBreak& brk = breaks[b];
      out.AppendChars(chars.substr(c, brk.Offset - c));
      c = brk.Offset;
      out.AppendBreak(brk.Row.Clone());
    }
    const std::size_t rest = textBreaks == 0 ? text.size() : textTail;
    out.AppendChars(chars.substr(c, rest));
    c += rest;
    TSwapTexts& swap = *FSwaps[static_cast<std::size_t>(piece.Swap)];
    appendUndoText(put, swap.Held);
    FSwapBytes += out.HeapBytes();
    FSwapBytes -= std::min(FSwapBytes, swap.Held.HeapBytes());
    swap.Held = std::move(out);
  }
  memo.InsertUndoText(from, put);
  return chars.size() + put.Chars().size() + breaks.size();
}

std::size_t TReplaceAllUndo::RunGroup(IUndoEditor& memo, const TGroup& group, bool undo, TShift shift,
                                      std::u16string& scratch, std::u16string& line, std::int64_t growTo) {
  if (group.Joined) return RunJoined(memo, group, undo, shift, growTo);
  // The replacements of one line: one write.
  const TReplaceAllPiece& first = FPieces[group.First];
  const auto lineIndex = static_cast<int>((undo ? first.NewLine : first.OldLine) + shift.Lines);
  const std::u16string_view chars = memo.UndoLineView(lineIndex, scratch);
  line.clear();
  std::size_t pos = 0;
  for (std::size_t k = group.First; k < group.End; ++k) {
    const TReplaceAllPiece& piece = FPieces[k];
    const std::int32_t pieceLine = undo ? piece.NewLine : piece.OldLine;
    const auto column =
        static_cast<std::size_t>((undo ? piece.NewColumn : piece.OldColumn) + (pieceLine == shift.ColumnsLine ? shift.Columns : 0));
    line.append(chars.substr(pos, column - pos));
    line.append(undo ? OldText(piece) : NewText(piece));
    pos = column + (undo ? piece.NewLength : piece.OldLength);
  }
  line.append(chars.substr(pos));
  memo.PutUndoLine(lineIndex, line);
  return line.size();
}

void TReplaceAllUndo::Run(IUndoEditor& memo, TDirection direction) {
  if (FPieces.empty()) return;
  Check(memo, direction);
  const bool undo = direction == TDirection::Undo;
  if (direction == TDirection::Apply) {
    CollectLineMarks();
    for (TLineMarks& entry : FMarks) entry.Marks = memo.UndoLineMarks(entry.OldLine);
  }
  MakeGroups();
  // From the last run back: the places of the earlier ones stay where the record has them, in
  // the document before the pass (apply, redo) or after it (undo). A run goes in whole: one
  // deletion and one insertion, whatever its length.
  std::u16string scratch;
  std::u16string line;
  for (std::size_t g = FRuns.size(); g-- > 0;) RunGroup(memo, FRuns[g], undo, {}, scratch, line);
  if (direction == TDirection::Apply) return;
  // The marks the lines had before this step become the ones the next step puts back.
  for (TLineMarks& entry : FMarks) {
    const int target = undo ? entry.OldLine : entry.NewLine;
    const TUndoLineMarks present = memo.UndoLineMarks(target);
    memo.SetUndoLineMarks(target, entry.Marks);
    entry.Marks = present;
  }
}

bool TReplaceAllUndo::ApplyGroups(IUndoEditor& memo, const std::function<bool()>& expired) {
  std::u16string scratch;
  std::u16string line;
  while (FStepAt > 0) {
    const TGroup& group = FGroups[FStepAt - 1];
    if (group.First == group.RunFirst) FApplyShift = TShift{};
    // Room for the line a run makes is asked for once, at its start: asked again after the
    // store compacted its texts (which leaves no room behind any), it would move the long
    // line each time; the line then grows by doubling its room.
    RunGroup(memo, group, false, FApplyShift, scratch, line, group.First == group.RunFirst ? GrowToOf(memo, FStepAt - 1) : 0);
    if (FStepAt > 1 && FGroups[FStepAt - 2].RunFirst == group.RunFirst) {
      // The next part of the run begins where this one ended: its lines moved by what this
      // part added, and the rest of the line it ended on by what its last replacement put in
      // there instead of what it took out.
      for (std::size_t k = group.First; k < group.End; ++k) FApplyShift.Lines += LinesAdded(FPieces[k]);
      const TReplaceAllPiece& last = FPieces[group.End - 1];
      std::size_t oldTail = 0;
      std::size_t newTail = 0;
      const int oldBreaks = CountUndoBreaks(OldText(last), &oldTail, last.AtEnd);
      const int newBreaks = CountUndoBreaks(NewText(last), &newTail, last.AtEnd);
      const std::int64_t oldEnd = oldBreaks == 0 ? last.OldColumn + static_cast<std::int64_t>(last.OldLength) : static_cast<std::int64_t>(oldTail);
      const std::int64_t newEnd = newBreaks == 0 ? last.NewColumn + static_cast<std::int64_t>(last.NewLength) : static_cast<std::int64_t>(newTail);
      FApplyShift.ColumnsLine = last.OldLine + oldBreaks;
      FApplyShift.Columns = newEnd - oldEnd;
    }
    --FStepAt;
    if (FStepAt > 0 && expired()) return false;
  }
  return true;
}

bool TReplaceAllUndo::ApplySome(IUndoEditor& memo, const std::function<bool()>& expired) {
  constexpr std::size_t kCheckBatch = 256;
  if (FPieces.empty()) FStepPhase = TStepPhase::Done;
  if (FStepPhase == TStepPhase::Idle) {
    MakeGroups();
    FMarks.clear();
    FStepAt = 0;
    FStepPhase = TStepPhase::Checking;
  }
  if (FStepPhase == TStepPhase::Checking) {
    // The whole check, and the marks of the lines to change, before the first change.
    const int lineCount = memo.UndoLineCount();
    TLineCache lines(memo);
    while (FStepAt < FPieces.size()) {
      const std::size_t end = std::min(FPieces.size(), FStepAt + kCheckBatch);
      for (; FStepAt < end; ++FStepAt) {
        const TReplaceAllPiece& piece = FPieces[FStepAt];
        CheckPiece(piece, false, lineCount, lines);
        if (FMarks.empty() || (FMarks.back().OldLine != piece.OldLine && FMarks.back().NewLine != piece.NewLine))
          FMarks.push_back(TLineMarks{piece.OldLine, piece.NewLine, memo.UndoLineMarks(piece.OldLine)});
      }
      if (FStepAt < FPieces.size() && expired()) return false;
    }
    FStepAt = FGroups.size();
    FStepPhase = TStepPhase::Changing;
  }
  if (FStepPhase == TStepPhase::Changing) {
    if (!ApplyGroups(memo, expired)) return false;
    FStepPhase = TStepPhase::Done;
  }
  return FStepPhase == TStepPhase::Done;
}

void TReplaceAllUndo::BeginRollBack() {
  FRollAt = FStepAt;
  FRollShift = 0;
  FRollRunFirst = FRollAt < FGroups.size() ? FGroups[FRollAt].RunFirst : FPieces.size();
  for (std::size_t k = 0; k < FRollRunFirst; ++k) FRollShift -= LinesAdded(FPieces[k]);
}

bool TReplaceAllUndo::RollBackGroups(IUndoEditor& memo, const std::function<bool()>& expired) {
  std::u16string scratch;
  std::u16string line;
  while (FRollAt < FGroups.size()) {
    const TGroup& group = FGroups[FRollAt];
    for (; FRollRunFirst < group.RunFirst; ++FRollRunFirst) FRollShift -= LinesAdded(FPieces[FRollRunFirst]);
    RunGroup(memo, group, true, TShift{FRollShift, -1, 0}, scratch, line);
    ++FRollAt;
    if (FRollAt < FGroups.size() && expired()) return false;
  }
  return true;
}

bool TReplaceAllUndo::RollBackSome(IUndoEditor& memo, const std::function<bool()>& expired) {
  if (FStepPhase == TStepPhase::Idle || FStepPhase == TStepPhase::Checking) {
    // Nothing was changed yet.
    FStepPhase = TStepPhase::Idle;
    FMarks.clear();
    return true;
  }
  if (FStepPhase == TStepPhase::Changing || FStepPhase == TStepPhase::Done) {
    // Groups [FStepAt, end) are in. They come out in the reverse of the order they went in: the
    // parts in of the run under way from its last one back, then the runs after it in text
    // order. Each then stands where the record has it after the pass but for the runs before
    // its own, none of which is in: its lines move up by what those add.
    BeginRollBack();
    FStepPhase = TStepPhase::RollingBack;
  }
  if (!RollBackGroups(memo, expired)) return false;
  FStepPhase = TStepPhase::Idle;
  FMarks.clear();
  return true;
}

bool TReplaceAllUndo::ReplaySome(IUndoEditor& memo, bool undo, const std::function<bool()>& expired) {
  constexpr std::size_t kCheckBatch = 256;
  constexpr std::size_t kMarksBatch = 4096;
  if (FPieces.empty()) return true;
  if (FStepPhase != TStepPhase::ReplayChecking && FStepPhase != TStepPhase::ReplayChanging &&
      FStepPhase != TStepPhase::ReplayMarking) {
    MakeGroups();
    FReplayUndo = undo;
    FReplayAt = 0;
    FStepPhase = TStepPhase::ReplayChecking;
  }
  if (FStepPhase == TStepPhase::ReplayChecking) {
    // The whole document against the record before the first change: a refusal changes nothing.
    const int lineCount = memo.UndoLineCount();
    TLineCache lines(memo);
    try {
      while (FReplayAt < FPieces.size()) {
        const std::size_t end = std::min(FPieces.size(), FReplayAt + kCheckBatch);
        for (; FReplayAt < end; ++FReplayAt) CheckPiece(FPieces[FReplayAt], FReplayUndo, lineCount, lines);
        if (FReplayAt < FPieces.size() && expired()) return false;
      }
    } catch (...) {
      FStepPhase = TStepPhase::Done;
      throw;
    }
    // Undo takes the groups out as a roll-back of the whole pass does; redo puts them in as the
    // pass went in.
    FStepAt = FReplayUndo ? 0 : FGroups.size();
    if (FReplayUndo) BeginRollBack();
    FApplyShift = TShift{};
    FStepPhase = TStepPhase::ReplayChanging;
    if (expired()) return false;
  }
  if (FStepPhase == TStepPhase::ReplayChanging) {
    if (!(FReplayUndo ? RollBackGroups(memo, expired) : ApplyGroups(memo, expired))) return false;
    FReplayAt = 0;
    FStepPhase = TStepPhase::ReplayMarking;
    if (expired()) return false;
  }
  // The marks the lines had before this step become the ones the next step puts back.
  while (FReplayAt < FMarks.size()) {
    const std::size_t end = std::min(FMarks.size(), FReplayAt + kMarksBatch);
    for (; FReplayAt < end; ++FReplayAt) {
      TLineMarks& entry = FMarks[FReplayAt];
      const int target = FReplayUndo ? entry.OldLine : entry.NewLine;
      const TUndoLineMarks present = memo.UndoLineMarks(target);
      memo.SetUndoLineMarks(target, entry.Marks);
      entry.Marks = present;
    }
    if (FReplayAt < FMarks.size() && expired()) return false;
  }
  FStepPhase = TStepPhase::Done;
  return true;
}

double TReplaceAllUndo::StepProgress() const noexcept {
  const auto part = [](std::size_t done, std::size_t all) {
    return all == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(all);
  };
  switch (FStepPhase) {
    case TStepPhase::Idle: return 0.0;
    case TStepPhase::Checking: return 0.3 * part(FStepAt, FPieces.size());
    case TStepPhase::Changing: return 0.3 + 0.7 * part(FGroups.size() - FStepAt, FGroups.size());
    case TStepPhase::Done: return 1.0;
    case TStepPhase::RollingBack: return part(FRollAt - FStepAt, FGroups.size() - FStepAt);
    case TStepPhase::ReplayChecking: return 0.1 * part(FReplayAt, FPieces.size());
    case TStepPhase::ReplayChanging:
      return 0.1 + 0.8 * (FReplayUndo ? part(FRollAt, FGroups.size()) : part(FGroups.size() - FStepAt, FGroups.size()));
    case TStepPhase::ReplayMarking: return 0.9 + 0.1 * part(FReplayAt, FMarks.size());
  }
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// Change marks on a line store

TUndoLineMarks ReadLineMarks(const TQXMemoStrings& store, int row) {
  const TAttribute& a = store.GetLineAttribute(row);
  return TUndoLineMarks{a.ChangeHistory, a.ChangeSaved()};
}

void WriteLineMarks(TQXMemoStrings& store, int row, const TUndoLineMarks& marks) {
  if (row < 0 || row >= store.Count()) return;
  // A row without an object of its own keeps such marks in its record: no object copied.
  if (store.SetPlainRowMarks(row, marks.ChangeHistory, marks.ChangeSaved)) return;
  if (TAttribute* own = store.OwnLineAttribute(row)) {
    own->ChangeHistory = marks.ChangeHistory;
    own->SetChanged(marks.ChangeHistory != 0);
    own->SetChangeSaved(marks.ChangeSaved);
    return;
  }
  const TAttribute& shared = store.GetLineAttribute(row);
  if (shared.ChangeHistory == marks.ChangeHistory && shared.ChangeSaved() == marks.ChangeSaved) return;
  if (!marks.ChangeSaved && (marks.ChangeHistory == 0 || marks.ChangeHistory == 1)) {
    // What the row's record can hold: the row stays without an object of its own.
    const std::unique_ptr<TAttribute> plain = store.GetLineAttributeObject(row);
    plain->ChangeHistory = marks.ChangeHistory;
    plain->SetChanged(marks.ChangeHistory != 0);
    plain->SetChangeSaved(false);
    store.SetLineAttribute(row, *plain);
    return;
  }
  TAttribute* made = store.GetMutableLineAttribute(row);
  made->ChangeHistory = marks.ChangeHistory;
  made->SetChanged(marks.ChangeHistory != 0);
  made->SetChangeSaved(marks.ChangeSaved);
}

}  // namespace wexo
