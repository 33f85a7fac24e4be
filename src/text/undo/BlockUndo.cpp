/** @file BlockUndo.cpp
 *  The block commands' records: edits within lines, replayed a line at a time. */
#include "text/undo/BlockUndo.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace wexo {

namespace {

// Rewrites whole lines from a list of in-line edits whose old and new texts lie in one pool.
// Commands fill the pool and the edit list through AddText and AddEdit, then call Apply, which
// takes the lines' change marks; undo and redo go through the same Run. Run has Check compare the
// edits with the document before the first line is written, so a mismatch throws with nothing
// changed. Edits must arrive ordered by line and column, because Check, Run and EditedLines walk
// the list once and never sort it.
[[noreturn]] void refuse() { throw EUndoError("the document does not hold the block edit's text"); }

void AppendNumber(std::u16string& out, long long value) {
  const std::string number = std::to_string(value);
  out.append(number.begin(), number.end());
}

}  // namespace

TBlockEditUndo::TBlockEditUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after) : TUndo(aMemo, before, after, false) {}

TBlockText TBlockEditUndo::AddText(std::u16string_view text) {
  // Offsets and lengths are kept as 32-bit numbers, so the pool must stay below that limit for the
  // casts on the next line to lose nothing. The test comes before the append, so a refused text
  // leaves the pool as it was.
  if (FPool.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("block edit too large");
  const TBlockText ref{static_cast<std::uint32_t>(FPool.size()), static_cast<std::uint32_t>(text.size())};
  FPool.append(text);
  return ref;
}

void TBlockEditUndo::AddEdit(int line, int column, TBlockText oldText, TBlockText newText) {
  FEdits.push_back(TBlockEdit{line, column, oldText.At, oldText.Length, newText.At, newText.Length});
}

// The old text enters the pool before the new one, and neither is looked up among texts already
// there. For a text that repeats over many lines, call AddText once and pass its reference to the
// other overload.
void TBlockEditUndo::AddEdit(int line, int column, std::u16string_view oldText, std::u16string_view newText) {
  const TBlockText o = AddText(oldText);
  const TBlockText n = AddText(newText);
  AddEdit(line, column, o, n);
}

void TBlockEditUndo::SetSelections(TUndoPos startBefore, TUndoPos endBefore, TUndoPos startAfter, TUndoPos endAfter) noexcept {
  FSel[0] = startBefore, FSel[1] = endBefore, FSel[2] = startAfter, FSel[3] = endAfter;
}

// The view points into FPool, so a later AddText may leave it dangling when the pool grows.
std::u16string_view TBlockEditUndo::OldText(const TBlockEdit& edit) const noexcept {
  return std::u16string_view(FPool).substr(edit.OldAt, edit.OldLength);
}

std::u16string_view TBlockEditUndo::NewText(const TBlockEdit& edit) const noexcept {
  return std::u16string_view(FPool).substr(edit.NewAt, edit.NewLength);
}

std::vector<int> TBlockEditUndo::EditedLines() const {
  std::vector<int> lines;
  for (const TBlockEdit& edit : FEdits) {
    if (lines.empty() || lines.back() != edit.Line) lines.push_back(edit.Line);
  }
  return lines;
}

std::size_t TBlockEditUndo::MemoryBytes() const {
  return sizeof(*this) + ExtrasBytes() + FPool.capacity() * sizeof(char16_t) + FEdits.capacity() * sizeof(TBlockEdit) +
         FMarks.capacity() * sizeof(TUndoLineMarks);
}

void TBlockEditUndo::AssignEdits(const TBlockEditUndo& from, IUndoEditor* AMemo) {
  AssignBase(from, AMemo);
  FPool = from.FPool;
  FEdits = from.FEdits;
  FMarks = from.FMarks;
  std::copy(std::begin(from.FSel), std::end(from.FSel), std::begin(FSel));
}

// For undo the document holds the new texts, so columns must be shifted by what earlier edits of
// the same line added. If "//" was inserted at columns 0 and 5, undo looks for the second at 5 + 2
// = 7. Apply and redo look for the old texts at the recorded columns.
void TBlockEditUndo::Check(IUndoEditor& memo, bool undo) const {
  const int lineCount = memo.UndoLineCount();
  std::u16string scratch;
  std::u16string_view chars;
  int viewLine = -1;
  long long delta = 0;  // what the earlier edits of the line added, in the document after
  int previousLine = -1;
  int previousEnd = 0;
  for (const TBlockEdit& edit : FEdits) {
    if (edit.Line < 0 || edit.Line >= lineCount) refuse();
    if (edit.Line != viewLine) {
      // A line lower than the previous one means the list is out of order, and Run would then
      // rewrite that line in separate passes with wrong shifts.
      if (edit.Line < previousLine) refuse();
      chars = memo.UndoLineView(edit.Line, scratch);
      viewLine = edit.Line;
      delta = 0;
      previousEnd = 0;
    } else if (edit.Column < previousEnd) {
      refuse();
    }
    previousLine = edit.Line;
    previousEnd = edit.Column + static_cast<int>(edit.OldLength);
    const long long column = edit.Column + (undo ? delta : 0);
    const std::u16string_view expected = undo ? NewText(edit) : OldText(edit);
    // A column equal to the line's length passes, as for an insertion at the end. Near the end
    // substr returns a shorter piece, which compares unequal and is refused.
    if (column < 0 || static_cast<std::size_t>(column) > chars.size() ||
        chars.substr(static_cast<std::size_t>(column), expected.size()) != expected)
      refuse();
    delta += static_cast<long long>(edit.NewLength) - static_cast<long long>(edit.OldLength);
  }
}

void TBlockEditUndo::Apply(IUndoEditor& memo) { Run(memo, TDirection::Apply); }

void TBlockEditUndo::PerformUndo(IUndoEditor& memo) {
  Run(memo, TDirection::Undo);
  Select(memo, FSel[0], FSel[1]);
}

void TBlockEditUndo::PerformRedo(IUndoEditor& memo) { Run(memo, TDirection::Redo); }

// An empty selection needs both calls: the old one is cleared and the caret goes to the record's
// Before position. The start and end passed in are not used in that case.
void TBlockEditUndo::Select(IUndoEditor& memo, TUndoPos start, TUndoPos end) const {
  if (start == end) {
    memo.ClearSelection(false);
    memo.SetTextCursor(Before(), false);
  } else {
    memo.SetUndoSelection(start, end, false);
  }
}

void TBlockEditUndo::Run(IUndoEditor& memo, TDirection direction) {
  if (FEdits.empty()) return;
  const bool undo = direction == TDirection::Undo;
  // Must precede the writes below: the substr calls in the loop rely on columns that were found to
  // lie within their lines.
  Check(memo, undo);
  const std::vector<int> lines = EditedLines();
  if (direction == TDirection::Apply) {
    FMarks.clear();
    FMarks.reserve(lines.size());
    // Taken before any line is written, since these are the marks undo has to put back. Entry i
    // belongs to lines[i], a pairing the exchange at the end depends on.
    for (const int line : lines) FMarks.push_back(memo.UndoLineMarks(line));
  }
  std::u16string scratch;
  std::u16string text;
  std::size_t k = 0;
  while (k < FEdits.size()) {
    const int line = FEdits[k].Line;
    const std::u16string_view chars = memo.UndoLineView(line, scratch);
    text.clear();
    text.reserve(chars.size() + 16);
    std::size_t pos = 0;
    long long delta = 0;
    // Copies the untouched stretch before the edit, then the replacement, and moves pos past the
    // replaced text. Undoing "yy-a" to "x-az" (x to yy at 0, z removed at 3): the first edit gives
    // "x", pos 2, delta 1; the second is at 3 + 1 = 4, adding "-a" and "z".
    for (; k < FEdits.size() && FEdits[k].Line == line; ++k) {
      const TBlockEdit& edit = FEdits[k];
      const auto column = static_cast<std::size_t>(edit.Column + (undo ? delta : 0));
      text.append(chars.substr(pos, column - pos));
      text.append(undo ? OldText(edit) : NewText(edit));
      pos = column + (undo ? edit.NewLength : edit.OldLength);
      delta += static_cast<long long>(edit.NewLength) - static_cast<long long>(edit.OldLength);
    }
    text.append(chars.substr(pos));
    memo.PutUndoLine(line, text);
  }
  // After Apply, FMarks keeps the marks from before the command, ready for the first undo.
  if (direction == TDirection::Apply) return;
  // The marks the lines had before this step become the ones the next step puts back.
  for (std::size_t i = 0; i < lines.size() && i < FMarks.size(); ++i) {
    const TUndoLineMarks present = memo.UndoLineMarks(lines[i]);
    memo.SetUndoLineMarks(lines[i], FMarks[i]);
    FMarks[i] = present;
  }
}

// ---- The record classes ------------------------------------------------------------------------

#define WEXO_BLOCK_CLONE(Name, ...)                                  \
  std::unique_ptr<TUndo> Name::Clone(IUndoEditor* AMemo) const {     \
    auto copy = std::make_unique<Name>(AMemo, Before(), After());    \
    copy->AssignEdits(*this, AMemo);                                 \
    __VA_ARGS__                                                      \
    return copy;                                                     \
  }

// The extra arguments copy the fields a record class adds to the base. A new field has to be added
// here too, or clones silently lose it.
WEXO_BLOCK_CLONE(TBlockCommentUndo, copy->FStartString = FStartString; copy->FEndString = FEndString;)
WEXO_BLOCK_CLONE(TBlockIndentUndo)
WEXO_BLOCK_CLONE(TBlockUnCommentUndo, copy->FStartString = FStartString; copy->FEndString = FEndString;)
WEXO_BLOCK_CLONE(TBlockUnIndentUndo, copy->FProcessedLines = FProcessedLines;)
WEXO_BLOCK_CLONE(TCaseChangeUndo)
WEXO_BLOCK_CLONE(TAlignColumnsUndo, copy->FSeparatorString = FSeparatorString; copy->FUseTab = FUseTab;
                 copy->FRemoveString = FRemoveString; copy->FColMode = FColMode; copy->FaSize = FaSize;)

#undef WEXO_BLOCK_CLONE

std::u16string TBlockIndentUndo::UndoText() const {
  if (EditCount() == 0) return {};
  // The first edit stands for all, since one indent unit is used throughout. Four spaces give "4".
  const std::u16string_view unit = NewText(Edit(0));
  if (unit == u"\t") return u"$";
  std::u16string text;
  AppendNumber(text, static_cast<long long>(unit.size()));
  return text;
}

std::u16string TBlockUnCommentUndo::UndoText() const {
  // With an end string present the text is empty; only the line form lists its lines, for instance
  // "3.1|4.1|".
  if (!FEndString.empty()) return {};
  std::u16string text;
  for (const int line : EditedLines()) {
    AppendNumber(text, line);
    text += u".1|";
  }
  return text;
}

std::u16string TBlockUnIndentUndo::UndoText() const {
  std::u16string text;
  std::size_t k = 0;
  for (const std::int32_t line : FProcessedLines) {
    while (k < EditCount() && Edit(k).Line < line) ++k;
    if (k < EditCount() && Edit(k).Line == line) {
      const std::u16string_view removed = OldText(Edit(k));
      if (removed == u"\t") text += u'$';
      else AppendNumber(text, static_cast<long long>(removed.size()));
    } else {
      text += u'0';
    }
    text += u';';
  }
  return text;
}

std::u16string TCaseChangeUndo::UndoText() const {
  std::u16string text;
  for (std::size_t k = 0; k < EditCount(); ++k) {
    // One break separates edits of different lines, however far apart the lines are; edits of the
    // same line are joined with nothing between.
    if (k > 0 && Edit(k).Line != Edit(k - 1).Line) text += u"\r\n";
    text += OldText(Edit(k));
  }
  return text;
}

std::u16string TAlignColumnsUndo::UndoText() const {
  std::u16string text;
  for (const int line : EditedLines()) {
    AppendNumber(text, line);
    text += u'|';
  }
  return text;
}

}  // namespace wexo
