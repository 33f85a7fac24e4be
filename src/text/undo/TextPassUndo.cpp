/** @file TextPassUndo.cpp
 *  The text-pass record: checked, line-wise exchange of the changed middles of lines. */
#include "text/undo/TextPassUndo.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

namespace {

// Undoes and redoes a text pass by exchanging only the part of each line that differs. AddLine
// appends to two parallel stores, an entry in FLines and its middles in FTexts. No entry keeps its
// text offset, so Exchange walks both in recording order and adds up the lengths. It goes over the
// entries twice, first to check and then to write, and swaps the change marks so that the next
// call can go the other way. A line pass has to be set before the first AddLine, as it decides
// whether new middles are stored.
[[noreturn]] void refusePass() { throw EUndoError("Undo: the document does not hold the lines of the text pass"); }

}  // namespace

TTextPassUndo::TTextPassUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after, TTextPassKind kind)
    : TUndo(aMemo, before, after, false), FKind(kind) {}

std::unique_ptr<TUndo> TTextPassUndo::Clone(IUndoEditor* AMemo) const {
  auto copy = std::make_unique<TTextPassUndo>(AMemo, Before(), After(), FKind);
  copy->AssignBase(*this, AMemo);
  copy->FCode = FCode;
  copy->FLinePass = FLinePass;
  copy->FLines = FLines;
  copy->FTexts = FTexts;
  return copy;
}

std::u16string TTextPassUndo::UndoText() const {
  std::u16string text(1, static_cast<char16_t>(FKind));
  if (FKind == TTextPassKind::RemoveCharacter) text += FCode;
  return text;
}

std::size_t TTextPassUndo::MemoryBytes() const {
  return sizeof(*this) + ExtrasBytes() + FLines.capacity() * sizeof(TLine) + FTexts.capacity() * sizeof(char16_t) +
         FCode.capacity() * sizeof(char16_t);
}

void TTextPassUndo::Reserve(std::size_t lines, std::size_t units) {
  FLines.reserve(lines);
  FTexts.reserve(units);
}

void TTextPassUndo::Trim() {
  // Slack of up to an eighth is left alone, to spare a reallocation for little gain: 800 lines
  // keep a capacity of 900 but not one of 901.
  if (FLines.capacity() > FLines.size() + FLines.size() / 8) FLines.shrink_to_fit();
  if (FTexts.capacity() > FTexts.size() + FTexts.size() / 8) FTexts.shrink_to_fit();
}

bool TTextPassUndo::AddLine(int line, std::u16string_view oldLine, std::u16string_view newLine,
                            const TUndoLineMarks& marks) {
  if (oldLine == newLine) return false;
  // Entries hold lengths in 32 bits. The test comes before anything is appended, so a throw leaves
  // the two stores in step.
  if (oldLine.size() > std::numeric_limits<std::uint32_t>::max() || newLine.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Line too long");
  // Only the part between the common start and the common end is kept.
  const std::size_t shorter = std::min(oldLine.size(), newLine.size());
  std::size_t start = 0;
  while (start < shorter && oldLine[start] == newLine[start]) ++start;
  // The common end may not reach into the common start. For "aa" to "aaa" the start is 2 and the
  // end stays 0, giving lengths 0 and 1; without that bound the end would be 2 and the old length
  // would wrap below zero.
  std::size_t end = 0;
  while (end < shorter - start && oldLine[oldLine.size() - 1 - end] == newLine[newLine.size() - 1 - end]) ++end;
  TLine entry;
  entry.Line = line;
  entry.Start = static_cast<std::uint32_t>(start);
  entry.OldLength = static_cast<std::uint32_t>(oldLine.size() - start - end);
  entry.NewLength = static_cast<std::uint32_t>(newLine.size() - start - end);
  entry.ChangeHistory = marks.ChangeHistory;
  entry.ChangeSaved = marks.ChangeSaved;
  FTexts.append(oldLine.substr(start, entry.OldLength));
  // NewLength is recorded even when the new text is not, because undo needs it to know how many
  // units to take out.
  if (!FLinePass) FTexts.append(newLine.substr(start, entry.NewLength));
  FLines.push_back(entry);
  return true;
}

void TTextPassUndo::Exchange(IUndoEditor& memo, bool undo) {
  if (FLines.empty()) return;
  const std::u16string_view texts(FTexts);
  const bool keepsNew = !FLinePass;
  // The units an entry takes in FTexts; both loops must advance by it for every entry, or the
  // later middles are read from the wrong place.
  const auto stride = [keepsNew](const TLine& entry) { return entry.OldLength + (keepsNew ? entry.NewLength : 0); };
  std::u16string scratch;
  // Every line first: a document that no longer holds what the record expects stays as it is.
  const int lineCount = memo.UndoLineCount();
  std::size_t at = 0;
  for (const TLine& entry : FLines) {
    if (entry.Line < 0 || entry.Line >= lineCount) refusePass();
    const std::u16string_view chars = memo.UndoLineView(entry.Line, scratch);
    // With a line pass the new middle was not kept, so undo can only check that the line is long
    // enough to hold it.
    if (undo && !keepsNew) {
      if (entry.Start + std::size_t{entry.NewLength} > chars.size()) refusePass();
    } else {
      // The new middle lies right after the old one in FTexts. The start is compared with the
      // line's size first, since substr throws beyond the end; a line that ends too early yields a
      // shorter piece and so fails the comparison.
      const std::u16string_view expected = texts.substr(undo ? at + entry.OldLength : at, undo ? entry.NewLength : entry.OldLength);
      if (entry.Start > chars.size() || chars.substr(entry.Start, expected.size()) != expected) refusePass();
    }
    at += stride(entry);
  }

  TQXMemoStrings* store = memo.UndoRowStore();
  // Many lines of a wrapped document: each line goes into its first row, its other rows are
  // emptied and the document is cut again once when the step ends.
  const bool recutOnce = store != nullptr && memo.UndoRowsWrapped() && FLines.size() > kRecutOnceLines;
  std::u16string line;
  at = 0;
  for (TLine& entry : FLines) {
    const std::u16string_view oldMiddle = texts.substr(at, entry.OldLength);
    const std::u16string_view chars = memo.UndoLineView(entry.Line, scratch);
    // Undo can splice from the stored old middle. Only a redo with a line pass has to work the
    // line out again, and then its length must fit the record: 10 units with a middle going from 1
    // to 4 must give 13.
    if (undo || keepsNew) {
      const std::u16string_view newMiddle = keepsNew ? texts.substr(at + entry.OldLength, entry.NewLength) : std::u16string_view();
      const std::size_t tail = entry.Start + (undo ? entry.NewLength : entry.OldLength);
      line.assign(chars.substr(0, entry.Start));
      line.append(undo ? oldMiddle : newMiddle);
      line.append(chars.substr(tail));
    } else if (!FLinePass(chars, line) || line.size() + entry.OldLength != chars.size() + entry.NewLength) {
      // The line was checked above, so the same pass gives the same line; this only guards.
      refusePass();
    }
    at += stride(entry);
    // Read before the line is written, so that the record receives the marks the document had,
    // whatever the write does to them.
    const TUndoLineMarks present = memo.UndoLineMarks(entry.Line);
    if (recutOnce) {
      // The line's rows run from its head up to the head of the next line.
      const int head = memo.UndoHeadRow(entry.Line);
      const int end = memo.UndoHeadRow(entry.Line + 1);
      store->SetAt(head, line);
      for (int row = head + 1; row < end; ++row) store->SetAt(row, std::u16string_view());
    } else {
      memo.PutUndoLine(entry.Line, line);
    }
    memo.SetUndoLineMarks(entry.Line, TUndoLineMarks{entry.ChangeHistory, entry.ChangeSaved});
    // The record now holds the marks just replaced, ready for the opposite direction.
    entry.ChangeHistory = present.ChangeHistory;
    entry.ChangeSaved = present.ChangeSaved;
  }
  if (recutOnce) memo.UndoRowsReplaced(0, store->Count() - 1);
}

}  // namespace wexo
