/** @file LineToolsUndo.cpp
 *  The whole-line tools' records: one exchange of row runs serves undo and redo. */
#include "text/undo/LineToolsUndo.h"

#include <algorithm>
#include <string>
#include <utility>

namespace wexo {

namespace {

using TLooseRow = TQXMemoStrings::TLooseRow;

[[nodiscard]] int HeadRowsOf(const std::vector<TLooseRow>& rows) noexcept {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const TLooseRow& row) { return !row.Wrapped(); }));
}

[[nodiscard]] std::vector<TLooseRow> CopyRows(const std::vector<TLooseRow>& rows) {
  std::vector<TLooseRow> copy;
  copy.reserve(rows.size());
  for (const TLooseRow& row : rows) {
    std::unique_ptr<TAttribute> attr;
    if (row.Attr) attr.reset(static_cast<TAttribute*>(row.Attr->Clone().release()));
    copy.push_back(TLooseRow{row.Text, row.Bits, std::move(attr)});
  }
  return copy;
}

/** The logical lines of held rows: each head row with the continuation rows after it. */
[[nodiscard]] std::vector<std::u16string> HeldLinesOf(const std::vector<TLooseRow>& rows) {
  std::vector<std::u16string> lines;
  for (const TLooseRow& row : rows) {
    if (row.Wrapped() && !lines.empty()) lines.back() += row.Text;
    else lines.push_back(row.Text);
  }
  return lines;
}

}  // namespace

TLineRunsUndo::TLineRunsUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after) : TSelUndo(aMemo, before, after, false) {}

void TLineRunsUndo::ApplyRuns(IUndoEditor& memo, TQXMemoStrings& store, std::vector<TLineRun>& runs) {
  if (runs.empty()) return;
  const int lines = memo.UndoLineCount();
  std::vector<TQXMemoStrings::TRowRun> rowRuns;
  rowRuns.reserve(runs.size());
  std::vector<int> headsIn;
  headsIn.reserve(runs.size());
  int previousEnd = 0;
  for (TLineRun& run : runs) {
    if (run.Line < previousEnd || run.Count < 0 || run.Line + run.Count > lines) {
      // Put back what was moved into the row runs so far: the record stays whole.
      for (std::size_t k = 0; k < rowRuns.size(); ++k) runs[k].Rows = std::move(rowRuns[k].Rows);
      throw EUndoError("a line run lies outside the document");
    }
    previousEnd = run.Line + run.Count;
    const int row = memo.UndoHeadRow(run.Line);
    const int end = run.Count == 0 ? row : memo.UndoHeadRow(run.Line + run.Count);
    headsIn.push_back(HeadRowsOf(run.Rows));
    rowRuns.push_back(TQXMemoStrings::TRowRun{row, end - row, std::move(run.Rows)});
  }
  store.ReplaceRowRuns(rowRuns);
  int delta = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    TLineRun& run = runs[k];
    const int tookOut = run.Count;
    run.Line += delta;
    run.Count = headsIn[k];
    run.Rows = std::move(rowRuns[k].Rows);
    delta += headsIn[k] - tookOut;
  }
  const TQXMemoStrings::TRowRun& first = rowRuns.front();
  const TQXMemoStrings::TRowRun& last = rowRuns.back();
  memo.UndoRowsReplaced(first.Row, std::max(first.Row, last.Row + last.Count - 1));
}

void TLineRunsUndo::Exchange(IUndoEditor& memo) {
  TQXMemoStrings* store = memo.UndoRowStore();
  if (store == nullptr) throw EUndoError("the line record needs the document's rows");
  ApplyRuns(memo, *store, FRuns);
}

std::size_t TLineRunsUndo::HeldLines() const noexcept {
  std::size_t lines = 0;
  for (const TLineRun& run : FRuns) lines += static_cast<std::size_t>(HeadRowsOf(run.Rows));
  return lines;
}

std::size_t TLineRunsUndo::MemoryBytes() const {
  std::size_t bytes = TUndo::MemoryBytes() + FRuns.capacity() * sizeof(TLineRun);
  for (const TLineRun& run : FRuns) {
    bytes += run.Rows.capacity() * sizeof(TLooseRow);
    for (const TLooseRow& row : run.Rows) {
      if (row.Text.size() > 7) bytes += row.Text.capacity() * sizeof(char16_t);
      if (row.Attr) bytes += sizeof(TAttribute);
    }
  }
  return bytes;
}

void TLineRunsUndo::AssignRuns(const TLineRunsUndo& from, IUndoEditor* AMemo) {
  AssignSel(from, AMemo);
  FRuns.clear();
  FRuns.reserve(from.FRuns.size());
  for (const TLineRun& run : from.FRuns) FRuns.push_back(TLineRun{run.Line, run.Count, CopyRows(run.Rows)});
}

std::vector<int> TLineRunsUndo::DeletedLineNumbers() const {
  std::vector<int> numbers;
  int deletedBefore = 0;
  for (const TLineRun& run : FRuns) {
    if (!run.Rows.empty() || run.Count == 0) {
      // Applied: the run stands where its lines were, every one deleted there in turn.
      numbers.insert(numbers.end(), static_cast<std::size_t>(HeadRowsOf(run.Rows)), run.Line);
    } else {
      // Undone: the lines are back, counted from before the deletions.
      for (int k = 0; k < run.Count; ++k) numbers.push_back(run.Line - deletedBefore);
      deletedBefore += run.Count;
    }
  }
  return numbers;
}

std::u16string TLineRunsUndo::DeletedLineList() const {
  std::u16string list;
  for (const int line : DeletedLineNumbers()) {
    const std::string number = std::to_string(line);
    list.append(number.begin(), number.end());
    list += u'|';
  }
  return list;
}

#define WEXO_LINE_RUNS_CLONE(Name, ...)                              \
  std::unique_ptr<TUndo> Name::Clone(IUndoEditor* AMemo) const {     \
    auto copy = std::make_unique<Name>(AMemo, Before(), After());    \
    copy->AssignRuns(*this, AMemo);                                  \
    __VA_ARGS__                                                      \
    return copy;                                                     \
  }

WEXO_LINE_RUNS_CLONE(TMoveLinesUpUndo)
WEXO_LINE_RUNS_CLONE(TMoveLinesDownUndo)
WEXO_LINE_RUNS_CLONE(TSplitLinesUndo, copy->FHardWrap = FHardWrap; copy->FHardWrapIndent = FHardWrapIndent;
                     copy->FSplitList = FSplitList;)
WEXO_LINE_RUNS_CLONE(TJoinLinesUndo, copy->FNumLines = FNumLines; copy->FNoSpace = FNoSpace;
                     copy->FRemoveLeadingSpaces = FRemoveLeadingSpaces; copy->FSkipBlankLines = FSkipBlankLines;)
WEXO_LINE_RUNS_CLONE(TDeleteBlankLinesUndo)
WEXO_LINE_RUNS_CLONE(TCompressLinesUndo, copy->FPreserveOneBlankLine = FPreserveOneBlankLine;)
WEXO_LINE_RUNS_CLONE(TDuplicateLinesExUndo, copy->FCount = FCount;)
WEXO_LINE_RUNS_CLONE(TDelBookmarkedLinesUndo)
WEXO_LINE_RUNS_CLONE(TDeleteTrailingBlankLinesUndo)
WEXO_LINE_RUNS_CLONE(TDeleteLinesUndo)

#undef WEXO_LINE_RUNS_CLONE

namespace {

void AppendNumber(std::u16string& out, int value) {
  const std::string number = std::to_string(value);
  out.append(number.begin(), number.end());
}

}  // namespace

std::u16string TDelBookmarkedLinesUndo::UndoText() const {
  std::u16string text;
  for (const TLineRun& run : Runs()) {
    for (const std::u16string& line : HeldLinesOf(run.Rows)) {
      if (!text.empty()) text += u"\r\n";
      AppendNumber(text, run.Line);
      text += u"\r\n";
      text += line;
    }
  }
  return text;
}

std::u16string TDeleteTrailingBlankLinesUndo::UndoText() const {
  int count = 0;
  for (const TLineRun& run : Runs()) count += run.Rows.empty() ? run.Count : HeadRowsOf(run.Rows);
  std::u16string text;
  AppendNumber(text, count);
  return text;
}

std::vector<std::u16string> TDeleteLinesUndo::wStrings() const {
  std::vector<std::u16string> entries;
  for (const TLineRun& run : Runs()) {
    for (const std::u16string& line : HeldLinesOf(run.Rows)) {
      std::u16string entry;
      AppendNumber(entry, run.Line);
      entry += u'=';
      entry += line;
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

std::u16string TDeleteLinesUndo::UndoText() const {
  std::u16string text;
  for (const std::u16string& entry : wStrings()) {
    text += entry;
    text += u"\r\n";
  }
  return text;
}

}  // namespace wexo
