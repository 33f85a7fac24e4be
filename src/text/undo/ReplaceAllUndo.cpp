/** @file ReplaceAllUndo.cpp
 *  The replace-all record: checked, line-wise replay of a whole pass. */
#include "text/undo/ReplaceAllUndo.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/LargeMemory.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {

// ---------------------------------------------------------------------------------------------
// Line breaks as the store cuts text

std::size_t FindUndoBreak(std::u16string_view text, std::size_t from, int& breaks, std::size_t& length) noexcept {
  const std::size_t n = text.size();
  for (std::size_t i = from; i < n; ++i) {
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
  copy->FLineDelta = FLineDelta;
  copy->FSwaps.reserve(FSwaps.size());
  for (const auto& swap : FSwaps) copy->FSwaps.push_back(std::make_unique<TSwapTexts>(TSwapTexts{swap->Held.Clone()}));
  return copy;
}

std::u16string TReplaceAllUndo::UndoText() const {
  return FPieces.empty() ? std::u16string() : std::u16string(NewText(FPieces.front()));
}

std::size_t TReplaceAllUndo::MemoryBytes() const {
  std::size_t bytes = sizeof(*this) + ExtrasBytes() + FPieces.capacity() * sizeof(TReplaceAllPiece) +
                      FTexts.capacity() * sizeof(char16_t) + FMarks.capacity() * sizeof(TLineMarks);
  for (const auto& swap : FSwaps) bytes += sizeof(TSwapTexts) + swap->Held.HeapBytes();
  return bytes;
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
  const int oldBreaks = CountUndoBreaks(oldText, nullptr, atEnd);
  const int newBreaks = CountUndoBreaks(newText, nullptr, atEnd);
  if (CountUndoBreaks(oldText) != 0 || CountUndoBreaks(newText) != 0) {
    piece.Swap = static_cast<std::int32_t>(FSwaps.size());
    FSwaps.push_back(std::make_unique<TSwapTexts>(TSwapTexts{undoTextOf(newText, atEnd)}));
  }
  FLineDelta += newBreaks - oldBreaks;
  FTexts.append(oldText);
  FTexts.append(newText);
  FPieces.push_back(piece);
}

void TReplaceAllUndo::CollectLineMarks() {
  FMarks.clear();
  for (const TReplaceAllPiece& piece : FPieces) {
    // A line once: a line-breaking replacement may put the rest of its line on a new line.
    if (!FMarks.empty() && (FMarks.back().OldLine == piece.OldLine || FMarks.back().NewLine == piece.NewLine)) continue;
    FMarks.push_back(TLineMarks{piece.OldLine, piece.NewLine, {}});
  }
}

std::vector<int> TReplaceAllUndo::ChangedLines() const {
  std::vector<int> lines;
  lines.reserve(FPieces.size());
  for (const TReplaceAllPiece& piece : FPieces) {
    const int last = piece.NewLine + CountUndoBreaks(NewText(piece), nullptr, piece.AtEnd);
    for (int line = std::max(piece.NewLine, lines.empty() ? piece.NewLine : lines.back() + 1); line <= last; ++line)
      lines.push_back(line);
  }
  return lines;
}

void TReplaceAllUndo::Check(IUndoEditor& memo, TDirection direction) const {
  const bool undo = direction == TDirection::Undo;
  const int lineCount = memo.UndoLineCount();
  std::u16string scratch;
  int viewLine = -1;
  std::u16string_view view;
  const auto lineView = [&](int line) {
    if (line != viewLine) {
      view = memo.UndoLineView(line, scratch);
      viewLine = line;
    }
    return view;
  };
  for (const TReplaceAllPiece& piece : FPieces) {
    const int line = undo ? piece.NewLine : piece.OldLine;
    const auto column = static_cast<std::size_t>(undo ? piece.NewColumn : piece.OldColumn);
    const std::u16string_view expected = undo ? NewText(piece) : OldText(piece);
    if (piece.Swap < 0) {
      if (line < 0 || line >= lineCount) refuse();
      const std::u16string_view chars = lineView(line);
      if (column > chars.size() || chars.substr(column, expected.size()) != expected) refuse();
      continue;
    }
    const int breaks = CountUndoBreaks(expected, nullptr, piece.AtEnd);
    if (line < 0 || line + breaks >= lineCount) refuse();
    forEachLine(expected, piece.AtEnd, [&](int k, std::u16string_view segment) {
      const std::u16string_view chars = lineView(line + k);
      if (k == 0) {
        if (column > chars.size()) refuse();
        const std::u16string_view from = chars.substr(column);
        if (breaks == 0 ? from.substr(0, segment.size()) != segment : from != segment) refuse();
      } else if (k < breaks ? chars != segment : chars.substr(0, segment.size()) != segment) {
        refuse();
      }
    });
  }
}

void TReplaceAllUndo::Apply(IUndoEditor& memo) { Run(memo, TDirection::Apply); }

void TReplaceAllUndo::PerformUndo(IUndoEditor& memo) { Run(memo, TDirection::Undo); }

void TReplaceAllUndo::PerformRedo(IUndoEditor& memo) { Run(memo, TDirection::Redo); }

void TReplaceAllUndo::Run(IUndoEditor& memo, TDirection direction) {
  if (FPieces.empty()) return;
  Check(memo, direction);
  const bool undo = direction == TDirection::Undo;
  if (direction == TDirection::Apply) {
    CollectLineMarks();
    for (TLineMarks& entry : FMarks) entry.Marks = memo.UndoLineMarks(entry.OldLine);
  }
  // From the last replacement back: the places of the earlier ones stay where the record has
  // them, in the document before the pass (apply, redo) or after it (undo).
  std::u16string scratch;
  std::u16string line;
  std::size_t end = FPieces.size();
  while (end > 0) {
    const TReplaceAllPiece& last = FPieces[end - 1];
    if (last.Swap >= 0) {
      const std::u16string_view inDocument = undo ? NewText(last) : OldText(last);
      const TUndoPos at{undo ? last.NewColumn : last.OldColumn, undo ? last.NewLine : last.OldLine};
      std::size_t tail = 0;
      const int breaks = CountUndoBreaks(inDocument, &tail, last.AtEnd);
      const TUndoPos to{breaks == 0 ? at.X + static_cast<int>(tail) : static_cast<int>(tail), at.Y + breaks};
      TSwapTexts& swap = *FSwaps[static_cast<std::size_t>(last.Swap)];
      TUndoText taken = memo.DeleteUndoRange(at, to);
      memo.InsertUndoText(at, swap.Held);
      swap.Held = std::move(taken);
      --end;
      continue;
    }
    // The replacements of one line that no line-breaking replacement interrupts: one write.
    const int lineIndex = undo ? last.NewLine : last.OldLine;
    std::size_t first = end - 1;
    while (first > 0) {
      const TReplaceAllPiece& before = FPieces[first - 1];
      if (before.Swap >= 0 || (undo ? before.NewLine : before.OldLine) != lineIndex) break;
      --first;
    }
    const std::u16string_view chars = memo.UndoLineView(lineIndex, scratch);
    line.clear();
    std::size_t pos = 0;
    for (std::size_t k = first; k < end; ++k) {
      const TReplaceAllPiece& piece = FPieces[k];
      const auto column = static_cast<std::size_t>(undo ? piece.NewColumn : piece.OldColumn);
      line.append(chars.substr(pos, column - pos));
      line.append(undo ? OldText(piece) : NewText(piece));
      pos = column + (undo ? piece.NewLength : piece.OldLength);
    }
    line.append(chars.substr(pos));
    memo.PutUndoLine(lineIndex, line);
    end = first;
  }
  if (direction == TDirection::Apply) return;
  // The marks the lines had before this step become the ones the next step puts back.
  for (TLineMarks& entry : FMarks) {
    const int target = undo ? entry.OldLine : entry.NewLine;
    const TUndoLineMarks present = memo.UndoLineMarks(target);
    memo.SetUndoLineMarks(target, entry.Marks);
    entry.Marks = present;
  }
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
