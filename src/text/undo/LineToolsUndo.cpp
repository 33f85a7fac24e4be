/** @file LineToolsUndo.cpp
 *  The whole-line tools' records: one exchange of row runs serves undo and redo. */
#include "text/undo/LineToolsUndo.h"

#include <algorithm>
#include <string>
#include <utility>

namespace wexo {

namespace {

using TLooseRow = TQXMemoStrings::TLooseRow;

// A head row is one that isn't a wrapped continuation, so this counts logical lines, not rows:
// head, continuation, head gives 2.
[[nodiscard]] int HeadRowsOf(const std::vector<TLooseRow>& rows) noexcept {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const TLooseRow& row) { return !row.Wrapped(); }));
}

// Each attribute is cloned because a row owns its own. The copy can then be exchanged into a
// document without taking anything from the source rows.
[[nodiscard]] std::vector<TLooseRow> CopyRows(const std::vector<TLooseRow>& rows) {
  std::vector<TLooseRow> copy;
  copy.reserve(rows.size());
  for (const TLooseRow& row : rows) {
    std::unique_ptr<TAttribute> attr;
    // Clone hands back an owning pointer of another type, so ownership is released and taken up
    // again after the cast. A row without an attribute keeps a null one.
    if (row.Attr) attr.reset(static_cast<TAttribute*>(row.Attr->Clone().release()));
    copy.push_back(TLooseRow{row.Text, row.Bits, std::move(attr)});
  }
  return copy;
}

/** The logical lines of held rows: each head row with the continuation rows after it. */
[[nodiscard]] std::vector<std::u16string> HeldLinesOf(const std::vector<TLooseRow>& rows) {
  std::vector<std::u16string> lines;
  for (const TLooseRow& row : rows) {
    // A continuation row with no line before it starts a line of its own, so its text is not lost.
    if (row.Wrapped() && !lines.empty()) lines.back() += row.Text;
    else lines.push_back(row.Text);
  }
  return lines;
}

}  // namespace

TLineRunsUndo::TLineRunsUndo(IUndoEditor* aMemo, TUndoPos before, TUndoPos after) : TSelUndo(aMemo, before, after, false) {}

// Works in three steps: turn every run into row numbers while the document is unchanged, swap all
// rows in one store call, then rewrite the runs for the way back. The runs must be in ascending
// order and must not overlap.
void TLineRunsUndo::ApplyRuns(IUndoEditor& memo, TQXMemoStrings& store, std::vector<TLineRun>& runs) {
  // The row range reported at the end reads the first and last run, so there must be at least one.
  if (runs.empty()) return;
  const int lines = memo.UndoLineCount();
  std::vector<TQXMemoStrings::TRowRun> rowRuns;
  rowRuns.reserve(runs.size());
  std::vector<int> headsIn;
  headsIn.reserve(runs.size());
  int previousEnd = 0;
  for (TLineRun& run : runs) {
    // Since previousEnd starts at 0, this also refuses a negative line. A run that begins exactly
    // where the previous one ended is accepted.
    if (run.Line < previousEnd || run.Count < 0 || run.Line + run.Count > lines) {
      // Put back what was moved into the row runs so far: the record stays whole.
      for (std::size_t k = 0; k < rowRuns.size(); ++k) runs[k].Rows = std::move(rowRuns[k].Rows);
      throw EUndoError("a line run lies outside the document");
    }
    previousEnd = run.Line + run.Count;
    const int row = memo.UndoHeadRow(run.Line);
    // The end is the head row of the line after the run, so UndoHeadRow is also asked for the line
    // just past the last one when a run reaches the document's end. A run of no lines is a pure
    // insertion and covers no rows.
    const int end = run.Count == 0 ? row : memo.UndoHeadRow(run.Line + run.Count);
    if (!memo.UndoRowsWrapped()) JoinContinuationRows(run.Rows);
    // Counted now because the next statement moves the rows away, and after the swap rowRuns holds
    // the rows that came out.
    headsIn.push_back(HeadRowsOf(run.Rows));
    rowRuns.push_back(TQXMemoStrings::TRowRun{row, end - row, std::move(run.Rows)});
  }
  memo.UndoLinesReplacing();
  store.ReplaceRowRuns(rowRuns);
  int delta = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    TLineRun& run = runs[k];
    const int tookOut = run.Count;
    run.Line += delta;
    run.Count = headsIn[k];
    run.Rows = std::move(rowRuns[k].Rows);
    delta += headsIn[k] - tookOut;
    memo.UndoLinesReplaced(run.Line, tookOut, run.Count);
  }
  const TQXMemoStrings::TRowRun& first = rowRuns.front();
  const TQXMemoStrings::TRowRun& last = rowRuns.back();
  // A last run with Count 0 would end one row before it starts: at row 4 that is 4 + 0 - 1 = 3.
  // The maximum keeps the reported range from running backwards.
  memo.UndoRowsReplaced(first.Row, std::max(first.Row, last.Row + last.Count - 1));
}

// Undo and redo can share this because ApplyRuns leaves FRuns describing the opposite change.
// Calls must therefore alternate between the two directions.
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
      // Texts of up to 7 units add nothing: short strings lie inside the string object, which
      // sizeof(TLooseRow) already covers.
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

namespace {

[[nodiscard]] std::vector<TQXMemoStrings::TJoinRun> CopyJoinRuns(const std::vector<TQXMemoStrings::TJoinRun>& runs) {
  std::vector<TQXMemoStrings::TJoinRun> copy;
  copy.reserve(runs.size());
  for (const TQXMemoStrings::TJoinRun& run : runs) {
    TQXMemoStrings::TJoinRun& to = copy.emplace_back();
    to.Row = run.Row;
    to.Count = run.Count;
    to.Rows.Lengths = run.Rows.Lengths;
    to.Rows.Bits = run.Rows.Bits;
    to.Rows.Attrs.reserve(run.Rows.Attrs.size());
    for (const std::unique_ptr<TAttribute>& attr : run.Rows.Attrs) {
      // Null entries are kept so that Attrs stays in step with Lengths and Bits, which are read
      // with the same index when a line is cut apart.
      to.Rows.Attrs.emplace_back(attr ? static_cast<TAttribute*>(attr->Clone().release()) : nullptr);
    }
  }
  return copy;
}

}  // namespace

// ---- Join: the joined text stands in for the lines' texts ---------------------------------------

void TJoinLinesUndo::SetJoinedRuns(std::vector<TQXMemoStrings::TJoinRun> runs, std::u16string separator) {
  // A non-empty FJoined is what sends undo and redo down the joined path; with an empty list they
  // exchange the ordinary line runs instead.
  FJoined = std::move(runs);
  FSeparator = std::move(separator);
}

// The form is looked up on every call, because one exchange under word wrap changes the record
// from joined runs to line runs for good.
void TJoinLinesUndo::PerformUndo(IUndoEditor& memo) {
  if (FJoined.empty()) Exchange(memo);
  else ExchangeJoined(memo, true);
}

void TJoinLinesUndo::PerformRedo(IUndoEditor& memo) {
  if (FJoined.empty()) Exchange(memo);
  else ExchangeJoined(memo, false);
}

std::size_t TJoinLinesUndo::MemoryBytes() const {
  std::size_t bytes = TLineRunsUndo::MemoryBytes() + FJoined.capacity() * sizeof(TQXMemoStrings::TJoinRun);
  for (const TQXMemoStrings::TJoinRun& run : FJoined) {
    bytes += run.Rows.Lengths.capacity() * sizeof(std::uint32_t) + run.Rows.Bits.capacity() * sizeof(std::uint16_t) +
             run.Rows.Attrs.capacity() * sizeof(void*);
    for (const std::unique_ptr<TAttribute>& attr : run.Rows.Attrs) bytes += attr ? sizeof(TAttribute) : 0;
  }
  return bytes;
}

void TJoinLinesUndo::ExchangeJoined(IUndoEditor& memo, bool bSplit) {
  TQXMemoStrings* store = memo.UndoRowStore();
  if (store == nullptr) throw EUndoError("the line record needs the document's rows");
  if (memo.UndoRowsWrapped()) {
    ExchangeJoinedAsLineRuns(memo, *store, bSplit);
    return;
  }
  // Rows and lines coincide.
  const int lines = memo.UndoLineCount();
  for (const TQXMemoStrings::TJoinRun& run : FJoined) {
    if (run.Row < 0 || run.Row + (bSplit ? 1 : run.Count) > lines) throw EUndoError("a joined line lies outside the document");
  }
  try {
    if (bSplit) store->SplitRowRuns(FJoined, FSeparator.size());
    else store->JoinRowRuns(FJoined, FSeparator);
  } catch (const std::out_of_range&) {
    throw EUndoError("a joined line does not match its lines");
  }
  const TQXMemoStrings::TJoinRun& last = FJoined.back();
  memo.UndoRowsReplaced(FJoined.front().Row, last.Row + last.Count - 1);
}

// Checks every run first, then builds line runs and applies them. The check has to come first
// because building a split moves the attributes out of FJoined.
void TJoinLinesUndo::ExchangeJoinedAsLineRuns(IUndoEditor& memo, TQXMemoStrings& store, bool bSplit) {
  std::vector<TLineRun> runs;
  runs.reserve(FJoined.size());
  std::u16string scratch;
  const int lines = memo.UndoLineCount();
  for (const TQXMemoStrings::TJoinRun& run : FJoined) {
    if (run.Row < 0 || run.Row + (bSplit ? 1 : run.Count) > lines) throw EUndoError("a joined line lies outside the document");
    if (!bSplit) continue;
    // Lengths 3, 4 and 2 with a one-unit separator must match a joined line of 9 + 2 = 11 units.
    // With no lengths the unsigned subtraction wraps, but the empty test below rejects the run
    // before total is looked at.
    std::size_t total = FSeparator.size() * (run.Rows.Lengths.size() - 1);
    for (const std::uint32_t length : run.Rows.Lengths) total += length;
    if (run.Rows.Lengths.empty() || total != memo.UndoLineView(run.Row, scratch).size()) {
      throw EUndoError("a joined line does not match its lines");
    }
  }
  for (TQXMemoStrings::TJoinRun& run : FJoined) {
    TLineRun& line = runs.emplace_back();
    line.Line = run.Row;
    if (bSplit) {
      // The joined line cut into its lines again.
      const std::u16string text(memo.UndoLineView(run.Row, scratch));
      line.Count = 1;
      std::size_t at = 0;
      // Cuts by length and never searches for the separator, so lines that contain it come back
      // intact. For "ab, cde" with lengths 2 and 3, the second cut starts at 2 + 2 = 4.
      for (std::size_t r = 0; r < run.Rows.Lengths.size(); ++r) {
        if (r > 0) at += FSeparator.size();
        line.Rows.push_back(TLooseRow{text.substr(at, run.Rows.Lengths[r]), run.Rows.Bits[r], std::move(run.Rows.Attrs[r])});
        at += run.Rows.Lengths[r];
      }
    } else {
      // The lines joined into one, with the first line's marks.
      std::u16string joined;
      for (int k = 0; k < run.Count; ++k) {
        if (k > 0) joined += FSeparator;
        joined += memo.UndoLineView(run.Row + k, scratch);
      }
      TLooseRow head = store.CopyLooseRow(memo.UndoHeadRow(run.Row));
      head.Text = std::move(joined);
      line.Count = run.Count;
      line.Rows.push_back(std::move(head));
    }
  }
  // ApplyRuns turns runs into the way back, which is what SetRuns then stores for the next undo or
  // redo.
  ApplyRuns(memo, store, runs);
  // From here on the record holds rows like the other line records.
  FJoined.clear();
  SetRuns(std::move(runs));
}

// The second argument copies the fields a record class adds to the runs. A new field in such a
// class must be added there, or clones will carry its default.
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
                     copy->FRemoveLeadingSpaces = FRemoveLeadingSpaces; copy->FSkipBlankLines = FSkipBlankLines;
                     copy->FSeparator = FSeparator; copy->FJoined = CopyJoinRuns(FJoined);)
WEXO_LINE_RUNS_CLONE(TDeleteBlankLinesUndo)
WEXO_LINE_RUNS_CLONE(TCompressLinesUndo, copy->FPreserveOneBlankLine = FPreserveOneBlankLine;)
WEXO_LINE_RUNS_CLONE(TDuplicateLinesExUndo, copy->FCount = FCount;)
WEXO_LINE_RUNS_CLONE(TDelBookmarkedLinesUndo)
WEXO_LINE_RUNS_CLONE(TDeleteTrailingBlankLinesUndo)
WEXO_LINE_RUNS_CLONE(TDeleteLinesUndo)
WEXO_LINE_RUNS_CLONE(TMultiPasteUndo)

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
  // While the deletion is undone a run holds no rows and Count tells its lines; while it is
  // applied the held head rows do. The total is the same both ways.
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

// Every entry ends with CR LF, the last one included.
std::u16string TDeleteLinesUndo::UndoText() const {
  std::u16string text;
  for (const std::u16string& entry : wStrings()) {
    text += entry;
    text += u"\r\n";
  }
  return text;
}

}  // namespace wexo
