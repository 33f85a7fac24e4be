/** @file QXMemoLineTools.cpp
 *  The whole-line and line-set commands. */
#include "memo/linetools/QXMemoLineTools.h"

#include <algorithm>
#include <deque>
#include <string>
#include <functional>
#include <utility>

#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"

namespace wexo {

namespace {

using TLooseRow = TQXMemoStrings::TLooseRow;

// The most of a line's leading blanks that its hard-wrapped lines take over (as typing does).
constexpr std::size_t kHardWrapIndent = 8;

// Everything up to the space counts, tabs and control characters included; a no-break space does
// not.
[[nodiscard]] bool IsTrimmable(char16_t c) noexcept { return c <= u' '; }
/** Trailing blanks of a join: spaces and no-break spaces (tabs stay). */
[[nodiscard]] bool IsTrailingBlank(char16_t c) noexcept { return c == u' ' || c == u'\u00A0'; }

// The result looks into the caller's text and is valid only as long as that text is unchanged.
[[nodiscard]] std::u16string_view TrimBoth(std::u16string_view s) noexcept {
  while (!s.empty() && IsTrimmable(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmable(s.back())) s.remove_suffix(1);
  return s;
}

void TrimTrailingBlanks(std::u16string& s) {
  while (!s.empty() && IsTrailingBlank(s.back())) s.pop_back();
}

// An empty text counts as blank too, since all_of holds for an empty range.
[[nodiscard]] bool IsUnicodeBlankText(std::u16string_view s) noexcept {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000' || (c >= u'\u2000' && c <= u'\u200A') || c == u'\f' || c == u'\v'; });
}

[[nodiscard]] std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

/** For every text, the index of the first earlier text equal to it, or -1 (empty texts are
 *  never equal to anything): one hash per text into an open-addressed table of indices, so a
 *  million lines cost no node allocations. */
[[nodiscard]] std::vector<int> FirstEqualTexts(const std::vector<std::u16string_view>& texts) {
  // A power of two at least twice the number of texts: 20 texts need 40 cells and get 64. The mask
  // then replaces a division, and at least half the cells stay free, so every probe below comes to
  // an end.
  std::size_t capacity = 16;
  while (capacity < texts.size() * 2) capacity *= 2;
  const std::size_t mask = capacity - 1;
  std::vector<std::uint32_t> table(capacity, 0);  // index + 1; 0: free
  std::vector<int> first(texts.size(), -1);
  const std::hash<std::u16string_view> hasher;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::u16string_view text = texts[k];
    if (text.empty()) continue;
    std::size_t at = hasher(text) & mask;
    // A cell taken by a different text sends the search to the next cell, round the end of the
    // table by the mask, until the same text or a free cell turns up.
    while (table[at] != 0) {
      const std::size_t other = table[at] - 1;
      if (texts[other] == text) {
        first[k] = static_cast<int>(other);
        break;
      }
      at = (at + 1) & mask;
    }
    // Only the first occurrence enters the table, so later ones all point to it: "a", "b", "a",
    // "a" gives -1, -1, 0, 0.
    if (first[k] < 0) table[at] = static_cast<std::uint32_t>(k + 1);
  }
  return first;
}

}  // namespace

// ---- Lines and rows ------------------------------------------------------------------------------

bool TQXMemoLineTools::Blocked() const { return M.ReadOnly() || M.TextDiffMode() || M.HexView(); }

// With soft wrap a line can take several rows. The caret and the selection count in rows, while
// runs and undo positions count in lines, so the commands convert with this and HeadRow.
int TQXMemoLineTools::LineOfRow(int row) const { return M.UndoEditor().LogicalPos({0, row}).Y; }

int TQXMemoLineTools::HeadRow(int line) const { return M.UndoEditor().HeadRow(line); }

int TQXMemoLineTools::LineCount() const { return M.UndoEditor().UndoLineCount(); }

// The view may look into scratch, so the next call with the same scratch can overwrite it. Copy
// the text if it must last longer.
std::u16string_view TQXMemoLineTools::LineText(int line, std::u16string& scratch) const {
  return M.UndoEditor().UndoLineView(line, scratch);
}

// Without a selection both ends are the caret's line.
void TQXMemoLineTools::SelectedLines(int& first, int& last) const {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  if (M.CanCopy()) M.OrderedSelection(sx, sy, ex, ey);
  else sy = ey = M.CurY();
  first = LineOfRow(std::max(sy, 0));
  last = LineOfRow(std::max(ey, 0));
}

// The range comes from the first that applies: the rows nFrom to nTo when nFrom is not negative, a
// selection over more than one row, or the whole text. A selection within one row counts as none.
// With nFrom 5 and nTo -1 the larger of the two is taken, so the range is the line of row 5 alone.
void TQXMemoLineTools::CommandLines(int nFrom, int nTo, int& first, int& last, bool& fromSelection) const {
  fromSelection = false;
  const int lines = LineCount();
  if (nFrom >= 0) {
    first = LineOfRow(nFrom);
    last = LineOfRow(std::max(nFrom, nTo));
  } else {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    M.OrderedSelection(sx, sy, ex, ey);
    if (M.CanCopy() && sy != ey) {
      first = LineOfRow(sy);
      last = LineOfRow(ey);
      fromSelection = true;
    } else {
      first = 0;
      last = lines - 1;
    }
  }
  // The clamp needs at least one line, as its upper bound must not fall below 0; the callers leave
  // early with fewer than two rows.
  first = std::clamp(first, 0, lines - 1);
  last = std::clamp(last, first, lines - 1);
}

std::vector<TLooseRow> TQXMemoLineTools::CopyLines(int first, int last) const {
  std::vector<TLooseRow> rows;
  const TQXMemoStrings& store = M.Lines();
  // The head row of the line after the last is one past the rows to copy, so the soft rows of the
  // last line come along.
  const int end = HeadRow(last + 1);
  for (int row = HeadRow(first); row < end; ++row) rows.push_back(store.CopyLooseRow(row));
  return rows;
}

std::vector<TLineRun> TQXMemoLineTools::DeletionRuns(int first, const std::vector<char>& remove) {
  std::vector<TLineRun> runs;
  for (std::size_t k = 0; k < remove.size(); ++k) {
    if (remove[k] == 0) continue;
    const int line = first + static_cast<int>(k);
    if (!runs.empty() && runs.back().Line + runs.back().Count == line) ++runs.back().Count;
    else runs.push_back(TLineRun{line, 1, {}});
  }
  return runs;
}

namespace linetools {

void OpenFoldsOver(TQXCustomMemo& memo, int first, int last) {
  const int rows = memo.Lines().Count();
  memo.OpenNodesInRange(first, last);
  // The range includes last. Both ends may lie past the store, as when lines are inserted after
  // the last one, so the row count bounds the loop.
  for (int r = first; r <= last && r < rows; ++r) {
    if (memo.IsClosedNode(r)) memo.ToggleNode(r, false, false);
    if (memo.IsClosedRegion(r)) memo.ToggleRegion(r, false, false);
  }
}

}  // namespace linetools

void TQXMemoLineTools::OpenFoldsAt(std::vector<TLineRun>& runs) {
  // Rows taken out of a closed fold, or put into one, would leave rows hidden by no fold or shown
  // inside one; a closed head taken out would leave its body hidden. Such folds open first, and
  // the rows that come in (copied while hidden, maybe) are shown.
  for (TLineRun& run : runs) {
    for (TQXMemoStrings::TLooseRow& row : run.Rows) row.ClearHidden();
    const int first = HeadRow(run.Line);
    // A run that only inserts has count 0 and covers no rows; the row at its insertion point is
    // checked instead, since that one may lie inside a closed fold.
    const int last = run.Count > 0 ? HeadRow(run.Line + run.Count) - 1 : first;
    linetools::OpenFoldsOver(M, first, last);
  }
}

// Folds open before the rows change, while the run's line numbers still fit the text. What comes
// back is read against the changed text: callers look up HeadRow(run.Line) in it and then give the
// runs to the undo record.
std::vector<TLineRun> TQXMemoLineTools::Apply(std::vector<TLineRun> runs) {
  OpenFoldsAt(runs);
  TLineRunsUndo::ApplyRuns(M.UndoEditor(), M.Lines(), runs);
  return runs;
}

// The last step of a command that changed text. The caret or selection must already be in its
// final place, because the position after the change is read here, while before has to be taken by
// the caller ahead of the change. The record passes to the undo list and can't be used afterwards.
void TQXMemoLineTools::Finish(std::unique_ptr<TLineRunsUndo> record, TUndoPos before, int firstChangedRow) {
  // A selection end placed on a row of a closed fold would leave the caret where no one sees it.
  if (M.IsLineHidden(M.CurY())) M.OpenNodesInRange(M.CurY(), M.CurY());
  record->SetBefore(before);
  record->SetAfter(M.UndoPosOf(M.CurX(), M.CurY()));
  M.InternalUndoList().Add(std::move(record));
  // Styles are dropped from one row above the first changed row, but not from below row 0.
  M.ClearLineStylesFrom(std::max(0, firstChangedRow - 1));
  M.SetSyntaxUpdate(true);
  M.SetUpdateFolding(true);
  M.SetLetRefresh(true);
  M.LinesChanged(true, false, true);
}

// ---- Join -------------------------------------------------------------------------------------------

void TQXMemoLineTools::JoinLines(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces,
                                 bool bRemoveLeadingSpacesFromFirstLine) {
  const int lines = LineCount();
  const bool hadSelection = M.CanCopy();
  int first = 0, last = lines - 1;
  if (!bAll) {
    SelectedLines(first, last);
    // Within a single line the command takes in the line below it, if there is one.
    if (first == last && last < lines - 1) ++last;
  }
  std::u16string scratch;
  const int caretLine = first;
  // After the step above the range is a single line only when nothing follows it; the caret then
  // goes to that line's end, otherwise to column 0. This is used only when there was a selection.
  const int caretCol = first == last ? static_cast<int>(LineText(first, scratch).size()) : 0;
  if (bSkipBlankLines) {
    while (first < last && LineText(first, scratch).empty()) ++first;
  }
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const TUndoPos selStart{0, first};
  const TUndoPos selEnd{static_cast<int>(LineText(last, scratch).size()), last};

  // The quick way needs rows that are lines and texts that aren't trimmed. When it returns false
  // it has changed nothing, so the general way can start from the same text.
  if (!bRemoveLeadingSpaces && !M.UndoEditor().Wrapping() &&
      JoinInPlace(first, last, bNoSpace, bSkipBlankLines, bAll, hadSelection, caretLine, caretCol, before, selStart, selEnd)) {
    return;
  }

  // Groups of original lines that become one line each.
  std::vector<TLineRun> runs;
  std::u16string cur;
  int group = first;
  // Closes the group of lines from group to end. The joined line is a copy of the first line's row
  // with new text, so it keeps that row's other data. A single line whose text didn't change
  // yields no run.
  auto finishGroup = [&](int end, bool changed) {
    if (!changed && end == group) return;
    TLooseRow row = M.Lines().CopyLooseRow(HeadRow(group));
    row.Text = std::move(cur);
    std::vector<TLooseRow> rows;
    rows.push_back(std::move(row));
    runs.push_back(TLineRun{group, end - group + 1, std::move(rows)});
  };
  cur = std::u16string(LineText(first, scratch));
  // Here i is the line the group has reached. A join moves i alone, skipping blank lines moves i
  // and p together, so the two agree on the last line only when no join came before it.
  int i = first, p = first, skipped = 0;
  bool changed = false;
  std::u16string nextScratch;
  while (i <= last - 1 || (i == last && p == last)) {
    if (i + 1 >= lines) {
      // Nothing follows the document's last line: only its trailing blanks go.
      const std::size_t size = cur.size();
      TrimTrailingBlanks(cur);
      finishGroup(i, changed || cur.size() != size);
      cur.clear();
      // Marks the group as closed, so that the call after the loop does not close it a second
      // time.
      group = -1;
      break;
    }
    if (bRemoveLeadingSpaces && bRemoveLeadingSpacesFromFirstLine) {
      const std::u16string_view trimmed = TrimBoth(cur);
      // The trimmed view looks into cur, so a new string is built from it before cur is replaced.
      if (trimmed.size() != cur.size()) cur = std::u16string(trimmed), changed = true;
    }
    const std::u16string_view next = LineText(i + 1, nextScratch);
    if (bSkipBlankLines && (cur.empty() || next.empty())) {
      do {
        finishGroup(i, changed);
        ++i, ++p, ++skipped;
        group = i;
        changed = false;
        cur = std::u16string(LineText(i, scratch));
      } while (i < lines - 1 && cur.empty() && i < last);
      continue;
    }
    // "a  " and "   b " become "a b". A next line that is empty after trimming adds no separator,
    // and tabs at the end of cur stay.
    if (bRemoveLeadingSpaces) {
      const std::u16string_view trimmed = TrimBoth(next);
      TrimTrailingBlanks(cur);
      if (!bNoSpace && !trimmed.empty()) cur += u' ';
      cur += trimmed;
    } else {
      // Without trimming the separator is added even before an empty line: "a" and "" become "a ".
      if (!bNoSpace) cur += u' ';
      cur += next;
    }
    changed = true;
    ++i;
  }
  if (group >= 0) finishGroup(i, changed);
  if (runs.empty()) return;

  // The worker stays halted until the command returns, Finish included; a join that changes
  // nothing has left before this point.
  const TQXCustomMemo::HaltScope halt(M);
  // Taken before the runs are moved away. Rows above the first run don't change, so the number
  // still holds afterwards.
  const int firstRow = HeadRow(runs.front().Line);
  // The second position is only a placeholder: Finish sets the real one.
  auto record = std::make_unique<TJoinLinesUndo>(&M.UndoEditor(), before, before);
  record->SetSelection(selStart, selEnd);
  record->SetAllLines(bAll);
  record->FNoSpace = bNoSpace;
  record->FSkipBlankLines = bSkipBlankLines;
  record->FRemoveLeadingSpaces = bRemoveLeadingSpaces;
  record->FNumLines = skipped;
  std::vector<TLineRun> done = Apply(std::move(runs));
  for (const TLineRun& run : done) M.ChangeLineHistory(HeadRow(run.Line));
  record->SetRuns(std::move(done));
  const int lastRow = M.Lines().Count() - 1;
  M.RewrapEdited(firstRow, lastRow);
  M.ClearSelection(false);
  // After a selection the caret goes to the line where the range began, otherwise back to its
  // earlier position, turned into a row of the new text. Both are held within the text, which now
  // has fewer lines.
  if (hadSelection) {
    const int row = HeadRow(std::min(caretLine, LineCount() - 1));
    M.SetTextCursor(std::min(caretCol, M.Lines().GetLineLength(row)), row, true);
  } else {
    const TUndoPos at = M.UndoEditor().RowPos(before);
    M.SetTextCursor(at.X, std::min(at.Y, lastRow), true);
  }
  Finish(std::move(record), before, firstRow);
}

// Finds the groups first and decides last, so each return of false comes before the first change
// and leaves the text to JoinLines.
bool TQXMemoLineTools::JoinInPlace(int first, int last, bool bNoSpace, bool bSkipBlankLines, bool bAll, bool hadSelection,
                                   int caretLine, int caretCol, TUndoPos before, TUndoPos selStart, TUndoPos selEnd) {
  // The groups of the join, found from the rows' lengths alone: rows are lines here, and
  // without trimming a group's text is its rows' texts with the separator between them.
  TQXMemoStrings& store = M.Lines();
  const int lines = store.Count();
  // Only lengths are added up, because all the loop needs to know of a text is whether it is
  // empty.
  const std::size_t separator = bNoSpace ? 0 : 1;
  std::vector<TQXMemoStrings::TJoinRun> runs;
  int joinedRows = 0;
  int group = first;
  bool changed = false;
  auto finishGroup = [&](int end) {
    // Only true joins count here; a group of one line can't change, since nothing is trimmed.
    if (!changed || end == group) return;
    runs.push_back(TQXMemoStrings::TJoinRun{group, end - group + 1, {}});
    joinedRows += end - group + 1;
  };
  std::size_t cur = static_cast<std::size_t>(store.GetLineLength(first));
  int i = first, p = first, skipped = 0;
  while (i <= last - 1 || (i == last && p == last)) {
    if (i + 1 >= lines) {
      // The document's last line alone loses its trailing blanks: a change of text.
      const std::u16string_view row = store.GetLineView(i);
      // Removing blanks from the last line is a change of text that runs of whole rows can't
      // express, so the general way has to do it.
      if (!row.empty() && IsTrailingBlank(row.back())) return false;
      group = -1;
      break;
    }
    const std::size_t next = static_cast<std::size_t>(store.GetLineLength(i + 1));
    if (bSkipBlankLines && (cur == 0 || next == 0)) {
      do {
        finishGroup(i);
        ++i, ++p, ++skipped;
        group = i;
        changed = false;
        cur = static_cast<std::size_t>(store.GetLineLength(i));
      } while (i < lines - 1 && cur == 0 && i < last);
      continue;
    }
    // Lengths of 3 and 4 with a space between them give 8. With a separator a joined group is
    // never empty again.
    cur += separator + next;
    changed = true;
    ++i;
  }
  if (group >= 0) finishGroup(i);
  // A few rows go the ordinary way: the pass over every row pays off for many.
  if (runs.empty() || joinedRows < TQXMemoStrings::kBulkRowsOneByOne) return false;

  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TJoinLinesUndo>(&M.UndoEditor(), before, before);
  record->SetSelection(selStart, selEnd);
  record->SetAllLines(bAll);
  record->FNoSpace = bNoSpace;
  record->FSkipBlankLines = bSkipBlankLines;
  record->FRemoveLeadingSpaces = false;
  record->FNumLines = skipped;
  const std::u16string separatorText = bNoSpace ? std::u16string() : std::u16string(u" ");
  store.JoinRowRuns(runs, separatorText);
  M.UndoEditor().UndoRowsReplaced(runs.front().Row, runs.back().Row);
  for (const TQXMemoStrings::TJoinRun& run : runs) M.ChangeLineHistory(run.Row);
  // Read before the runs move into the record on the next line.
  const int firstRow = runs.front().Row;
  // The record gets the joined runs and the separator instead of replaced rows, unlike the general
  // way.
  record->SetJoinedRuns(std::move(runs), separatorText);
  const int lastRow = store.Count() - 1;
  M.RewrapEdited(firstRow, lastRow);
  M.ClearSelection(false);
  if (hadSelection) {
    const int row = std::min(caretLine, store.Count() - 1);
    M.SetTextCursor(std::min(caretCol, store.GetLineLength(row)), row, true);
  } else {
    M.SetTextCursor(before.X, std::min(before.Y, lastRow), true);
  }
  Finish(std::move(record), before, firstRow);
  return true;
}

// ---- Split ------------------------------------------------------------------------------------------

void TQXMemoLineTools::SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap) {
  // At least one column, so that each row takes some text.
  const int columns = std::max(nColumn, 1);
  // The number that fits is the same for every row, so characters are counted here and not
  // measured.
  Split(bAll, bIndentWrap, [columns](std::u16string_view) { return columns; });
}

void TQXMemoLineTools::SplitLines(bool bAll, int nRightMargin, bool bIndentWrap) {
  // The margin in pixels: the given cells, the right margin when wrapping at it, else the
  // columns in view less one; never below 8 cells.
  const int cell = std::max(1, M.CellWidth());
  // A given margin below 1 means that none was given. A margin of 5 with cells 7 pixels wide is
  // raised to 8 cells and gives 56 pixels.
  int columns = nRightMargin;
  if (columns < 1) columns = M.WrapAtRightMargin() ? M.RightMargin() : M.VisiblePosCount() - 1;
  const int pixels = std::max(columns, 8) * cell;
  Split(bAll, bIndentWrap, [this, pixels](std::u16string_view row) { return M.TextFit(row, pixels); });
}

namespace {

/** A row being cut: the indent of the rows cut off before it, then the rest of the line. */
class TCutRow {
public:
  // Holds views only: the line and the prefix must outlive the object and stay unchanged while it
  // is in use.
  TCutRow(std::u16string_view line, std::size_t offset, std::u16string_view prefix) noexcept
      : FLine(line), FOffset(offset), FPrefix(prefix) {}
  [[nodiscard]] std::size_t Size() const noexcept { return FPrefix.size() + FLine.size() - FOffset; }
  /** The character at 1-based position pos. */
  [[nodiscard]] char16_t At(int pos) const noexcept {
    // With a prefix of 2 characters and an offset of 10, position 3 is the first one past the
    // prefix and reads FLine[10].
    const std::size_t k = static_cast<std::size_t>(pos - 1);
    return k < FPrefix.size() ? FPrefix[k] : FLine[FOffset + k - FPrefix.size()];
  }
  /** The first n characters (n at least the prefix). */
  [[nodiscard]] std::u16string Head(std::size_t n) const {
    std::u16string head(FPrefix);
    head.append(FLine.substr(FOffset, n - FPrefix.size()));
    return head;
  }
  /** At most n leading characters, for measuring. */
  [[nodiscard]] std::u16string Window(std::size_t n) const { return Head(std::min(n, Size())); }
  // Turns a count of characters in this row into an index in the whole line: with offset 20, a
  // prefix of 4 and n 14 the next row starts at 30.
  [[nodiscard]] std::size_t LineOffsetOf(std::size_t n) const noexcept { return FOffset + n - FPrefix.size(); }

private:
  std::u16string_view FLine;
  std::size_t FOffset;
  std::u16string_view FPrefix;
};

[[nodiscard]] bool IsSplitBreak(char16_t ch) noexcept {
  return ch == u' ' || ch == u'\t' || std::u16string_view(u",.:;=)}]>({[<").find(ch) != std::u16string_view::npos;
}

[[nodiscard]] bool IsLowSurrogate(char16_t ch) noexcept { return ch >= 0xDC00 && ch <= 0xDFFF; }

}  // namespace

// Works in one of two ways: under soft wrap the rows as they stand become lines, otherwise each
// line is cut where fitOf says the text no longer fits. Given a text, fitOf returns how many of
// its leading characters fit. Both ways fill the runs and a list of the cuts for the undo record.
void TQXMemoLineTools::Split(bool bAll, bool bIndentWrap, const std::function<int(std::u16string_view)>& fitOf) {
  const int lines = LineCount();
  int first = 0, last = lines - 1;
  if (!bAll) SelectedLines(first, last);
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const bool wrapping = M.UndoEditor().Wrapping();
  const bool indentWrap = bIndentWrap || (M.HardWrapAtRightMargin() && M.IndentWrappedLines());
  std::vector<TLineRun> runs;
  std::u16string splitList;
  std::u16string scratch;
  const TQXMemoStrings& store = M.Lines();
  auto entry = [&splitList](int line, int position) {
    splitList += Decimal(line) + u'|' + Decimal(position) + u'|';
  };
  int added = 0;
  for (int line = first; line <= last; ++line) {
    std::vector<TLooseRow> rows;
    if (wrapping) {
      // The soft breaks become real ones.
      const int head = HeadRow(line);
      const int end = HeadRow(line + 1);
      // A line on a single row has no soft break to turn into a real one.
      if (end - head < 2) continue;
      const std::u16string indent = indentWrap ? store.GetMainLineIndentString(head) : std::u16string();
      for (int row = head; row < end; ++row) {
        TLooseRow copy = store.CopyLooseRow(row);
        if (row > head) {
          entry(line + added, static_cast<int>(rows.back().Text.size()) + 1);
          ++added;
          // The rows after the first are made new from their text, so only the head row carries
          // over the line's own data.
          copy = store.NewLooseRow(indent + copy.Text);
        }
        rows.push_back(std::move(copy));
      }
    } else {
      const std::u16string_view text = LineText(line, scratch);
      std::u16string indent;
      if (bIndentWrap) {
        std::size_t k = 0;
        while (k < text.size() && (text[k] == u' ' || text[k] == u'\t')) ++k;
        indent = text.substr(0, k);
      }
      // An indent that leaves no room for text beside it is given up.
      if (!indent.empty() && static_cast<std::size_t>(fitOf(indent + u"xx")) <= indent.size() + 1) indent.clear();
      // The offset is how much of the line earlier rows have taken. The first row has no prefix,
      // since its indent is still part of the text; the rows after it get the indent put in front.
      std::size_t offset = 0;
      std::u16string prefix;
      int localLine = line + added;
      for (;;) {
        const TCutRow cur(text, offset, prefix);
        const std::size_t size = cur.Size();
        // Measure a window a little wider than any row can be, widened while it all fits
        // (characters of no width), so that a long line costs its rows and not its length
        // again for every row.
        std::size_t window = 256;
        int fit = 0;
        for (;;) {
          const std::u16string measured = cur.Window(window);
          fit = fitOf(measured);
          // The window goes 256, 1024, 4096 and on. The loop ends once something did not fit or
          // the whole rest has been measured.
          if (static_cast<std::size_t>(fit) < measured.size() || measured.size() == size) break;
          window *= 4;
        }
        // What is left fits, so no more cuts.
        if (static_cast<std::size_t>(fit) >= size) break;
        // A character wider than the margin still takes a row of its own.
        fit = std::max(fit, 1);
        // Positions are 1-based: the new line begins at p; c is where the fit ends.
        const int c = fit + 1;
        // The search for a break goes back from c. With a fit of 80, c is 81 and positions 81 down
        // to 67 can serve; reaching 66, which is c - 15, puts the cut back at 81. In narrow rows
        // the search stops at position 8.
        int p = c;
        while (p >= 9 && p > c - 15 && !IsSplitBreak(cur.At(p))) --p;
        if (!IsSplitBreak(cur.At(p))) {
          // No break character near the margin: the row is cut where the margin ends.
          p = c;
        } else {
          // In "one, two (three" with p on the bracket at 10, p steps back to the blank at 9 and
          // the next line moves it to 10 again: the blank ends the upper row and the bracket opens
          // the new one.
          if (std::u16string_view(u"({[<").find(cur.At(p)) != std::u16string_view::npos) --p;
          if (cur.At(p) == u' ' || cur.At(p) == u'\t') ++p;
        }
        // Breaks too far from the margin are not used, and a p below 2 would leave the upper row
        // empty.
        if (p <= c - 15 || p < 2) p = c;
        // Every cut keeps more than the indent, so that the rest gets shorter each time; an
        // indent as wide as the margin is given up.
        if (p - 1 <= static_cast<int>(prefix.size())) {
          // First the full width is tried. If even that is no wider than the indent, later rows go
          // without one. The current row already has its prefix, so it takes one character beyond
          // it: a prefix of 8 gives p 10, a row of 9 characters.
          p = c;
          if (p - 1 <= static_cast<int>(indent.size())) {
            indent.clear();
            if (p - 1 <= static_cast<int>(prefix.size())) p = static_cast<int>(prefix.size()) + 2;
          }
        }
        // Never between the halves of a surrogate pair.
        if (static_cast<std::size_t>(p) <= size && IsLowSurrogate(cur.At(p))) {
          // The cut moves one back if the row still holds more than its prefix, otherwise one
          // forward. Without a prefix, p 11 becomes 10, but p 2 becomes 3, as going back would
          // leave nothing in the row.
          p = p - 2 > static_cast<int>(prefix.size()) ? p - 1 : p + 1;
        }
        // The corrections above can push the cut past the end; then nothing remains for a new row.
        if (static_cast<std::size_t>(p) > size) break;
        // The first cut copies the line's head row, so the upper part keeps the line's data; a
        // line that needs no cut never gets here.
        if (rows.empty()) rows.push_back(store.CopyLooseRow(HeadRow(line)));
        entry(localLine, p);
        rows.back().Text = cur.Head(static_cast<std::size_t>(p - 1));
        // Must be read before prefix changes on the next line, because cur looks into prefix.
        offset = cur.LineOffsetOf(static_cast<std::size_t>(p - 1));
        prefix = indent;
        rows.push_back(store.NewLooseRow(std::u16string()));
        ++localLine;
        ++added;
      }
      // A line without a cut yields no run and stays untouched.
      if (rows.empty()) continue;
      // The rest of the line, with its indent, fills the empty row that the last cut added.
      rows.back().Text = TCutRow(text, offset, prefix).Head(prefix.size() + text.size() - offset);
    }
    runs.push_back(TLineRun{line, 1, std::move(rows)});
  }
  if (runs.empty()) return;
  // Each cut adds one line, so last + added is the last line of the range in the new text.
  PushSplit(std::move(runs), std::move(splitList), before, first, last + added, indentWrap);
}

// Shared by Split and HardWrapAll. A caret passed in wins over everything else; next, a selection
// over several lines is set again over the whole lines from first to lastLine; otherwise the caret
// goes back to where it was. The line lastLine is counted in the text after the split.
void TQXMemoLineTools::PushSplit(std::vector<TLineRun> runs, std::u16string splitList, TUndoPos before, int first,
                                 int lastLine, bool indentWrap, const TUndoPos* caretAfter) {
  const TQXCustomMemo::HaltScope halt(M);
  const int firstRow = HeadRow(runs.front().Line);
  auto record = std::make_unique<TSplitLinesUndo>(&M.UndoEditor(), before, before);
  record->FHardWrap = M.HardWrapAtRightMargin();
  record->FHardWrapIndent = indentWrap;
  record->FSplitList = std::move(splitList);
  std::vector<TLineRun> done = Apply(std::move(runs));
  // Each run now covers all the lines made from one, and every one of them is marked as changed.
  for (const TLineRun& run : done) {
    const int head = HeadRow(run.Line);
    for (int k = 0; k < run.Count; ++k) M.ChangeLineHistory(head + k);
  }
  record->SetRuns(std::move(done));
  if (caretAfter != nullptr) {
    M.SetTextCursor(caretAfter->X, std::clamp(caretAfter->Y, 0, M.Lines().Count() - 1), true);
  } else if (M.CanCopy() && first != lastLine) {
    const int row = HeadRow(std::min(lastLine, LineCount() - 1));
    M.SetSelection(0, HeadRow(first), M.Lines().GetLineLength(row), row);
  } else {
    const TUndoPos at = M.UndoEditor().RowPos(before);
    M.SetTextCursor(at.X, std::min(at.Y, M.Lines().Count() - 1), true);
  }
  Finish(std::move(record), before, firstRow);
}

void TQXMemoLineTools::HardWrapAll() {
  TQXMemoStrings& store = M.Lines();
  if (store.Count() == 0 || M.BinaryMode()) return;
  // Soft rows left from before hard wrap was on are lines again first (a pass, not an edit).
  for (int row = 1, count = store.Count(); row < count; ++row) {
    if (store.IsLineWrapped(row)) {
      M.UnWrap(false);
      break;
    }
  }
  // Taken after UnWrap, so this position and all the row numbers below are line numbers as well.
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const bool indentWrap = M.IndentWrappedLines();
  std::vector<TLineRun> runs;
  std::u16string splitList;
  int added = 0;
  const int lines = store.Count();
  // The caret stays on its character.
  TUndoPos caret{M.CurX(), M.CurY()};
  for (int line = 0; line < lines; ++line) {
    const std::u16string_view text = store.GetLineView(line);
    if (text.empty()) continue;
    const std::vector<std::size_t> starts = store.RowStartsOfLine(line, text);
    // Fewer than two starts means the line fits on one row.
    if (starts.size() < 2) continue;
    std::u16string indent;
    if (indentWrap) {
      std::size_t n = 0;
      while (n < text.size() && n < kHardWrapIndent && (text[n] == u' ' || text[n] == u'\t')) ++n;
      indent = text.substr(0, n);
    }
    // The caret's piece is the last one starting at or before x. With starts 0 and 80, an indent
    // of 4 and x 85, the caret lands in the second piece at column 4 + 85 - 80 = 9. The lines
    // added above are already counted in added.
    if (line == M.CurY()) {
      const std::size_t x = static_cast<std::size_t>(std::clamp(M.CurX(), 0, static_cast<int>(text.size())));
      std::size_t k = starts.size() - 1;
      while (k > 0 && starts[k] > x) --k;
      caret = {k == 0 ? static_cast<int>(x) : static_cast<int>(indent.size() + x - starts[k]), line + added + static_cast<int>(k)};
    } else if (line < M.CurY()) {
      caret.Y += static_cast<int>(starts.size()) - 1;
    }
    std::vector<TLooseRow> rows;
    rows.push_back(store.CopyLooseRow(line));
    rows.back().Text = std::u16string(text.substr(0, starts[1]));
    // The end of a piece is the start of the next one, or the end of the text for the last.
    for (std::size_t k = 1; k < starts.size(); ++k) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
      // The position in the row being cut at which the new line begins.
      splitList += Decimal(line + added) + u'|' + Decimal(static_cast<int>(rows.back().Text.size()) + 1) + u'|';
      ++added;
      rows.push_back(store.NewLooseRow(indent + std::u16string(text.substr(starts[k], end - starts[k]))));
    }
    runs.push_back(TLineRun{line, 1, std::move(rows)});
  }
  if (runs.empty()) return;
  const bool selection = M.CanCopy();
  // The selection's positions belong to the text before the split; the caret computed above is
  // used instead.
  if (selection) M.ClearSelection(false);
  // The two zeros have no effect, since a caret is passed.
  PushSplit(std::move(runs), std::move(splitList), before, 0, 0, indentWrap, &caret);
}

// ---- Move -------------------------------------------------------------------------------------------

void TQXMemoLineTools::MoveLines(bool bUp) {
  int first = 0, last = 0;
  SelectedLines(first, last);
  const int lines = LineCount();
  // A block already at the top or bottom edge stays, and no undo record is made.
  if (bUp ? first <= 0 : last >= lines - 1) return;
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const int other = bUp ? first - 1 : last + 1;
  std::vector<TLooseRow> rows;
  std::vector<TLooseRow> block = CopyLines(first, last);
  std::vector<TLooseRow> neighbour = CopyLines(other, other);
  auto append = [&rows](std::vector<TLooseRow>& from) {
    for (TLooseRow& row : from) rows.push_back(std::move(row));
  };
  if (bUp) append(block), append(neighbour);
  else append(neighbour), append(block);
  const int runFirst = std::min(first, other);
  std::vector<TLineRun> runs;
  runs.push_back(TLineRun{runFirst, last - first + 2, std::move(rows)});

  const TQXCustomMemo::HaltScope halt(M);
  std::unique_ptr<TLineRunsUndo> record;
  if (bUp) record = std::make_unique<TMoveLinesUpUndo>(&M.UndoEditor(), before, before);
  else record = std::make_unique<TMoveLinesDownUndo>(&M.UndoEditor(), before, before);
  // When this change ends the sync flag, the record notes that the flag was on.
  if (M.InternalUndoList().TextDiffInSync()) {
    record->SetDiffSyncChange(true);
    M.InternalUndoList().SetTextDiffInSync(false);
  }
  std::vector<TLineRun> done = Apply(std::move(runs));
  const int newFirst = bUp ? first - 1 : first + 1;
  const int newLast = newFirst + (last - first);
  // One mark goes to the neighbour in its new place, below the block after a move up and at the
  // block's old start after a move down. The other goes to the first line of the block.
  M.ChangeLineHistory(HeadRow(bUp ? newLast + 1 : first));
  M.ChangeLineHistory(HeadRow(newFirst));
  record->SetRuns(std::move(done));
  const int lastRow = HeadRow(newLast + 1) - 1;
  const int firstRow = HeadRow(newFirst);
  record->SetSelection({M.Lines().GetLineLength(lastRow), newLast}, {0, newFirst});
  // The moved block is selected from its end back to its start. The same command given again
  // therefore finds the same lines.
  M.SetSelection(M.Lines().GetLineLength(lastRow), lastRow, 0, firstRow);
  Finish(std::move(record), before, HeadRow(runFirst));
}

// ---- Duplicate --------------------------------------------------------------------------------------

void TQXMemoLineTools::DuplicateLineTimes(int nr) {
  // Zero or a negative count does nothing and leaves no undo record.
  if (nr <= 0) return;
  const int line = LineOfRow(M.CurY());
  std::u16string scratch;
  const std::u16string text(LineText(line, scratch));
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  std::vector<TLooseRow> rows;
  rows.reserve(static_cast<std::size_t>(nr));
  // The copies are made from the text alone, so the original row's bookmark is not repeated.
  for (int k = 0; k < nr; ++k) rows.push_back(M.Lines().NewLooseRow(text));
  std::vector<TLineRun> runs;
  // Count 0 removes nothing: the rows are inserted ahead of line + 1, straight below the original.
  runs.push_back(TLineRun{line + 1, 0, std::move(rows)});

  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TDuplicateLinesExUndo>(&M.UndoEditor(), before, before);
  record->FCount = Decimal(nr);
  std::vector<TLineRun> done = Apply(std::move(runs));
  const int firstCopy = HeadRow(line + 1);
  // This has to come before RewrapEdited: until then every copy is exactly one row, so firstCopy +
  // k is copy number k.
  for (int k = 0; k < nr; ++k) M.ChangeLineHistory(firstCopy + k);
  record->SetRuns(std::move(done));
  M.RewrapEdited(firstCopy, firstCopy + nr - 1);
  if (!M.ChangeHistoryRedo()) {
    const TUndoPos at = M.UndoEditor().RowPos({before.X, line + nr});
    M.SetTextCursor(at.X, at.Y, true);
  }
  Finish(std::move(record), before, firstCopy);
}

void TQXMemoLineTools::DuplicateCurrentLine() {
  if (M.ReadOnly() || M.SyncEdit()) return;
  // The macro step is recorded here, so acnDuplicateLine doesn't record one of its own.
  M.RecordMacroStep(TMacroCmd::cmdDuplicateLine);
  if (!M.CanCopy()) {
    DuplicateLineTimes(1);
    return;
  }
  // A selection: its whole lines are copied below it (a selection that ends at column 0 of a
  // row stops before that row), and the copy is selected.
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  const int first = LineOfRow(sy);
  int last = LineOfRow(ey);
  // The logical position tells the start of a line from the start of a soft row. A selection
  // ending at column 0 of a continuation row does reach into that line, so the line is still
  // copied.
  if (ex == 0 && ey > sy && M.UndoEditor().LogicalPos({0, ey}).X == 0) last = std::max(first, last - 1);
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  std::vector<TLooseRow> rows;
  std::u16string scratch;
  for (int line = first; line <= last; ++line) rows.push_back(M.Lines().NewLooseRow(std::u16string(LineText(line, scratch))));
  std::vector<TLineRun> runs;
  runs.push_back(TLineRun{last + 1, 0, std::move(rows)});
  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TDuplicateLinesExUndo>(&M.UndoEditor(), before, before);
  record->FCount = u"1";
  std::vector<TLineRun> done = Apply(std::move(runs));
  const int copyFirst = last + 1;
  const int copyLast = copyFirst + (last - first);
  for (int line = copyFirst; line <= copyLast; ++line) M.ChangeLineHistory(HeadRow(line));
  record->SetRuns(std::move(done));
  M.RewrapEdited(HeadRow(copyFirst), HeadRow(copyLast + 1) - 1);
  const int endRow = HeadRow(copyLast + 1) - 1;
  M.SetSelection(0, HeadRow(copyFirst), M.Lines().GetLineLength(endRow), endRow);
  Finish(std::move(record), before, HeadRow(copyFirst));
}

// ---- Line sets --------------------------------------------------------------------------------------

void TQXMemoLineTools::DeleteBlankLines(int nFrom, int nTo) {
  if (M.Lines().Count() < 2) return;
  int first = 0, last = 0;
  bool fromSelection = false;
  CommandLines(nFrom, nTo, first, last, fromSelection);
  std::vector<char> remove(static_cast<std::size_t>(last - first + 1), 0);
  std::u16string scratch;
  int kept = LineCount();
  for (int line = first; line <= last; ++line) {
    // One line must remain in the whole text: of three blank lines and nothing else, two go and
    // the last stays.
    if (kept > 1 && IsUnicodeBlankText(LineText(line, scratch))) remove[static_cast<std::size_t>(line - first)] = 1, --kept;
  }
  std::vector<TLineRun> runs = DeletionRuns(first, remove);
  // With nothing to delete there is no undo record, only the notice to the editor.
  if (runs.empty()) {
    M.LinesChanged(true, false, true);
    return;
  }
  int deleted = 0;
  for (const TLineRun& run : runs) deleted += run.Count;
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TDeleteBlankLinesUndo>(&M.UndoEditor(), before, before);
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  record->SetSelection({sx, first}, {ex, last});
  const int firstRow = HeadRow(runs.front().Line);
  record->SetRuns(Apply(std::move(runs)));
  // What remains of the range: 10 to 20 with 4 lines deleted ends at 16. If all of it went, the
  // result is held at first.
  const int lastLine = std::max(first, last - deleted);
  const int endRow = HeadRow(lastLine + 1) - 1;
  M.ClearSelection(false);
  // A range taken from a selection is selected again in its whole lines; otherwise the caret goes
  // to the end of the range.
  if (fromSelection) M.SetSelection(0, HeadRow(first), M.Lines().GetLineLength(endRow), endRow);
  else M.SetTextCursor(M.Lines().GetLineLength(endRow), endRow, true);
  Finish(std::move(record), before, firstRow);
}

void TQXMemoLineTools::CompressLines(bool bPreserveOneBlankLine) {
  const int lines = LineCount();
  int first = 0, last = lines - 1;
  const bool selection = M.CanCopy();
  if (selection) SelectedLines(first, last);
  std::vector<char> remove(static_cast<std::size_t>(last - first + 1), 0);
  std::u16string scratch;
  auto blank = [&](int line) { return IsUnicodeBlankText(LineText(line, scratch)); };
  // In a run of blank lines all but the last are dropped, and the last one stays. A blank line
  // standing alone is dropped unless bPreserveOneBlankLine is set. So "a", "", "", "", "b" always
  // becomes "a", "", "b", while "a", "", "b" becomes "a", "b" without that option.
  bool keepNext = false, inRun = false;
  int kept = lines;
  for (int line = first; line <= last; ++line) {
    if (!blank(line) || keepNext) {
      if (!blank(line)) keepNext = false;
      inRun = false;
      continue;
    }
    bool drop = false;
    // The look ahead is bounded by the text, not by the range, so a blank line just below a
    // selection counts as part of the run.
    if (line + 1 < lines && blank(line + 1)) {
      inRun = true;
      drop = true;
    } else {
      keepNext = true;
      if (inRun || bPreserveOneBlankLine) inRun = false;
      else drop = true;
    }
    // As in DeleteBlankLines, the last line of the text is never removed.
    if (drop && kept > 1) remove[static_cast<std::size_t>(line - first)] = 1, --kept;
  }
  std::vector<TLineRun> runs = DeletionRuns(first, remove);
  int deleted = 0;
  for (const TLineRun& run : runs) deleted += run.Count;
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TCompressLinesUndo>(&M.UndoEditor(), before, before);
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  record->SetSelection(M.UndoPosOf(sx, sy), M.UndoPosOf(ex, ey));
  record->FPreserveOneBlankLine = bPreserveOneBlankLine;
  // There may be no runs here, and front() is valid only when there are some.
  const int firstRow = runs.empty() ? HeadRow(first) : HeadRow(runs.front().Line);
  record->SetRuns(Apply(std::move(runs)));
  const int lastLine = std::max(first, last - deleted);
  const int endRow = HeadRow(lastLine + 1) - 1;
  M.SetSelection(0, HeadRow(first), M.Lines().GetLineLength(endRow), endRow);
  Finish(std::move(record), before, firstRow);
}

void TQXMemoLineTools::DeleteDuplicateLines(int nFrom, int nTo) {
  if (M.Lines().Count() < 2) return;
  int first = 0, last = 0;
  bool fromSelection = false;
  CommandLines(nFrom, nTo, first, last, fromSelection);
  // The first occurrence of each text stays: one hash look-up per line.
  std::vector<std::u16string_view> texts;
  texts.reserve(static_cast<std::size_t>(last - first + 1));
  // A deque doesn't move its elements when one is added at the end, so the views into earlier
  // texts stay valid. In a vector, growth would move short strings and leave their views dangling.
  std::deque<std::u16string> joined;  // texts of wrapped lines, which the store holds in pieces
  std::u16string scratch;
  for (int line = first; line <= last; ++line) {
    std::u16string_view text = LineText(line, scratch);
    // A view that starts where scratch starts would be overwritten by the next line, so its text
    // is copied first.
    if (!text.empty() && text.data() == scratch.data()) text = joined.emplace_back(scratch);
    texts.push_back(text);
  }
  const std::vector<int> firstEqual = FirstEqualTexts(texts);
  std::vector<char> remove(texts.size(), 0);
  // Empty lines are never equal to anything, so they stay: of "a", "", "b", "a", "" only the
  // fourth line goes.
  for (std::size_t k = 0; k < texts.size(); ++k) remove[k] = firstEqual[k] >= 0 ? 1 : 0;
  std::vector<TLineRun> runs = DeletionRuns(first, remove);
  if (runs.empty()) {
    M.LinesChanged(true, false, true);
    return;
  }
  int deleted = 0;
  for (const TLineRun& run : runs) deleted += run.Count;
  // The views look into the store's own rows and must not be used once Apply changes them, so they
  // are dropped before it.
  texts.clear();
  joined.clear();
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TDeleteLinesUndo>(&M.UndoEditor(), before, before);
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  record->SetSelection({sx, first}, {ex, last});
  if (M.InternalUndoList().TextDiffInSync()) {
    record->SetDiffSyncChange(true);
    M.InternalUndoList().SetTextDiffInSync(false);
  }
  const int firstRow = HeadRow(runs.front().Line);
  record->SetRuns(Apply(std::move(runs)));
  const int lastLine = std::max(first, last - deleted);
  const int endRow = HeadRow(lastLine + 1) - 1;
  M.ClearSelection(false);
  if (fromSelection) M.SetSelection(0, HeadRow(first), M.Lines().GetLineLength(endRow), endRow);
  else M.SetTextCursor(M.Lines().GetLineLength(endRow), endRow, true);
  // Without given rows the styles are dropped from the top of the text, whatever line was deleted
  // first.
  Finish(std::move(record), before, nFrom < 0 ? 0 : firstRow);
}

void TQXMemoLineTools::DeleteTrailingBlankLines(bool bKeepOne) {
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  // Here from is the first row to delete, so from equal to count means none.
  int from = count;
  // Row 0 is never reached, so one row always remains.
  while (from - 1 > 0) {
    const int row = from - 1;
    // Only rows without any character count; one holding a single space ends the search, unlike in
    // DeleteBlankLines.
    if (!store.GetLineAttribute(row).Enabled || store.GetLineLength(row) != 0) break;
    // Needs the editor's own option as well as bKeepOne. For "a", "", "" the last row goes; the
    // one before it stands right below text, so the search stops and it is kept.
    if (bKeepOne && M.AllowTrailingBlankLineAtSave() && store.GetLineLength(row - 1) != 0) break;
    from = row;
  }
  if (from >= count) return;
  const int firstLine = LineOfRow(from);
  const int lines = LineCount();
  std::vector<TLineRun> runs;
  runs.push_back(TLineRun{firstLine, lines - firstLine, {}});
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TDeleteTrailingBlankLinesUndo>(&M.UndoEditor(), before, before);
  record->SetRuns(Apply(std::move(runs)));
  // The caret moves only if its row is gone.
  if (M.CurY() >= M.Lines().Count()) {
    const int row = M.Lines().Count() - 1;
    M.SetTextCursor(M.Lines().GetLineLength(row), row, true);
  }
  Finish(std::move(record), before, from);
}

void TQXMemoLineTools::BookmarkDuplicatedLines() {
  TQXMemoStrings& store = M.Lines();
  if (store.Count() < 2) return;
  int first = 0, last = 0;
  bool fromSelection = false;
  // Negative rows leave the choice to CommandLines: a selection over several rows, or the whole
  // text.
  CommandLines(-1, -1, first, last, fromSelection);
  std::vector<std::u16string_view> texts;
  std::deque<std::u16string> joined;
  std::u16string scratch;
  for (int line = first; line <= last; ++line) {
    std::u16string_view text = LineText(line, scratch);
    if (!text.empty() && text.data() == scratch.data()) text = joined.emplace_back(scratch);
    texts.push_back(text);
  }
  const std::vector<int> firstEqual = FirstEqualTexts(texts);
  std::vector<char> marked(texts.size(), 0);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (firstEqual[k] < 0) continue;
    marked[k] = 1;
    marked[static_cast<std::size_t>(firstEqual[k])] = 1;
  }
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (marked[k] == 0) continue;
    // A line's mark belongs on its head row, where DeleteBookmarkedLines looks for it.
    const int row = HeadRow(first + static_cast<int>(k));
    if (TAttribute* a = store.GetMutableLineAttribute(row)) a->SetLinemark(true);
    M.DrawAnnotationLine(row);
  }
  M.InvalidateNodes(true, -1, -1);
}

void TQXMemoLineTools::DeleteBookmarkedLines() {
  const TQXMemoStrings& store = M.Lines();
  const int lines = LineCount();
  std::vector<char> remove(static_cast<std::size_t>(lines), 0);
  int kept = lines;
  for (int line = 0; line < lines; ++line) {
    const TAttribute& a = store.GetLineAttribute(HeadRow(line));
    // A numbered bookmark and a line mark count alike. If every line is marked, the last one
    // stays, since a text needs a line.
    if ((a.Bookmark >= 0 || a.Linemark()) && kept > 1) remove[static_cast<std::size_t>(line)] = 1, --kept;
  }
  std::vector<TLineRun> runs = DeletionRuns(0, remove);
  // With no bookmarked line there is nothing to undo: no record.
  if (runs.empty()) return;
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TDelBookmarkedLinesUndo>(&M.UndoEditor(), before, before);
  const int firstRow = HeadRow(runs.front().Line);
  record->SetRuns(Apply(std::move(runs)));
  // The caret moves only when its row no longer exists, and then to the start of the last row.
  if (M.CurY() >= M.Lines().Count()) {
    const int row = M.Lines().Count() - 1;
    M.SetTextCursor(0, row, true);
  }
  Finish(std::move(record), before, firstRow);
}

// ---- The editor's members ---------------------------------------------------------------------------

void TQXMemo::JoinLines(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces,
                        bool bRemoveLeadingSpacesFromFirstLine) {
  // The tools object lives for this one call. Neither it nor this method asks Blocked; that is
  // done in the acn commands.
  TQXMemoLineTools(*this).JoinLines(bAll, bNoSpace, bSkipBlankLines, bRemoveLeadingSpaces,
                                    bRemoveLeadingSpacesFromFirstLine);
}

// A space goes between the lines and nothing is trimmed, so without soft wrap a long text can take
// the quick way of JoinInPlace.
void TQXMemo::JoinAllLines(bool bSkipBlankLines) { JoinLines(true, false, bSkipBlankLines, false, false); }

// Like most commands below: a blocked editor does nothing, several carets are given up before the
// text changes, and the macro step is recorded after it. The flags trim the blanks where lines
// meet but keep the first line's indent.
void TQXMemo::acnJoinLines(bool bNoSpace) {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  JoinLines(false, bNoSpace, false, true, false);
  RecordMacroStep(TMacroCmd::cmdJoinLines);
}

void TQXMemo::acnSplitLines() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  // A margin of 0 leaves the width to the editor: its right margin when it wraps there, otherwise
  // the columns in view.
  SplitLines(false, 0, false);
  RecordMacroStep(TMacroCmd::cmdSplitLines);
}

void TQXMemo::SplitLines(bool bAll, int nRightMargin, bool bIndentWrap) {
  TQXMemoLineTools(*this).SplitLines(bAll, nRightMargin, bIndentWrap);
}

void TQXMemo::SplitAllLinesAtMargin(int nMargin, bool bIndentWrap) { SplitLines(true, nMargin, bIndentWrap); }

void TQXMemo::HardWrapAll() { TQXMemoLineTools(*this).HardWrapAll(); }

void TQXMemo::SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap) {
  TQXMemoLineTools(*this).SplitLinesAtColumn(bAll, nColumn, bIndentWrap);
}

void TQXMemo::MoveLinesUp() { TQXMemoLineTools(*this).MoveLines(true); }
void TQXMemo::MoveLinesDown() { TQXMemoLineTools(*this).MoveLines(false); }

void TQXMemo::acnMoveLinesUp() {
  // Text diff mode doesn't stop the move, unlike the commands that ask Blocked; MoveLines notes
  // the diff flag in its record.
  if (HexView() || ReadOnly()) return;
  // Several carets are kept here and have their own move, where other commands give them up.
  if (HasMultiCarets()) MultiEditMoveLinesUp();
  else MoveLinesUp();
  RecordMacroStep(TMacroCmd::cmdMoveLinesUp);
}

void TQXMemo::acnMoveLinesDown() {
  if (HexView() || ReadOnly()) return;
  if (HasMultiCarets()) MultiEditMoveLinesDown();
  else MoveLinesDown();
  RecordMacroStep(TMacroCmd::cmdMoveLinesDown);
}

void TQXMemo::DuplicateLineTimes(int nr) { TQXMemoLineTools(*this).DuplicateLineTimes(nr); }

void TQXMemo::acnDuplicateLineTimes(int nr) {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  DuplicateLineTimes(nr);
  // The count goes with the macro step, so that playing it back can make the same number of
  // copies.
  RecordMacroStep(TMacroCmd::cmdDuplicateLineNTimes, nr);
}

// Several carets aren't given up here, and the macro step is left to DuplicateCurrentLine.
void TQXMemo::acnDuplicateLine() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  TQXMemoLineTools(*this).DuplicateCurrentLine();
}

void TQXCustomMemo::DuplicateCurrentLine() {
  // Declared on the base editor, while the tools need a TQXMemo: on another kind of editor, or in
  // hex view, the call does nothing.
  if (auto* memo = dynamic_cast<TQXMemo*>(this); memo != nullptr && !HexView()) TQXMemoLineTools(*memo).DuplicateCurrentLine();
}

void TQXMemo::DeleteBlankLines(int nFrom, int nTo) { TQXMemoLineTools(*this).DeleteBlankLines(nFrom, nTo); }

void TQXMemo::acnDeleteBlankLines() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  // Negative rows mean the selection if it spans several rows, otherwise the whole text.
  DeleteBlankLines(-1, -1);
  RecordMacroStep(TMacroCmd::cmdDeleteBlankLines);
}

void TQXMemo::CompressLines(bool bPreserveOneBlankLine) { TQXMemoLineTools(*this).CompressLines(bPreserveOneBlankLine); }

void TQXMemo::acnCompressLines(bool bPreserveOneBlankLine) {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  CompressLines(bPreserveOneBlankLine);
  // The option is recorded as 1 or 0 along with the step.
  RecordMacroStep(TMacroCmd::cmdCompressLines, bPreserveOneBlankLine ? 1 : 0);
}

void TQXMemo::DeleteDuplicateLines(int nFrom, int nTo) { TQXMemoLineTools(*this).DeleteDuplicateLines(nFrom, nTo); }

void TQXMemo::acnDeleteDuplicateLines() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  DeleteDuplicateLines(-1, -1);
  RecordMacroStep(TMacroCmd::cmdDeleteDuplicateLines);
}

void TQXMemo::DeleteTrailingBlankLines(bool bKeepOne) { TQXMemoLineTools(*this).DeleteTrailingBlankLines(bKeepOne); }

void TQXMemo::BookmarkDuplicatedLines() { TQXMemoLineTools(*this).BookmarkDuplicatedLines(); }

// Only marks change here, not text, so there is no undo record; no macro step is recorded either.
void TQXMemo::acnBookmarkDuplicatedLines() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  BookmarkDuplicatedLines();
}

void TQXMemo::DeleteBookmarkedLines() { TQXMemoLineTools(*this).DeleteBookmarkedLines(); }

void TQXMemo::acnDelBookmarkedLines() {
  if (ReadOnly() || TextDiffMode()) return;
  ExitMultiEditMode();
  DeleteBookmarkedLines();
}

}  // namespace wexo
