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

[[nodiscard]] bool IsTrimmable(char16_t c) noexcept { return c <= u' '; }
/** Trailing blanks of a join: spaces and no-break spaces (tabs stay). */
[[nodiscard]] bool IsTrailingBlank(char16_t c) noexcept { return c == u' ' || c == u'\u00A0'; }

[[nodiscard]] std::u16string_view TrimBoth(std::u16string_view s) noexcept {
  while (!s.empty() && IsTrimmable(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmable(s.back())) s.remove_suffix(1);
  return s;
}

void TrimTrailingBlanks(std::u16string& s) {
  while (!s.empty() && IsTrailingBlank(s.back())) s.pop_back();
}

[[nodiscard]] bool IsBlankText(std::u16string_view s) noexcept {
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
    while (table[at] != 0) {
      const std::size_t other = table[at] - 1;
      if (texts[other] == text) {
        first[k] = static_cast<int>(other);
        break;
      }
      at = (at + 1) & mask;
    }
    if (first[k] < 0) table[at] = static_cast<std::uint32_t>(k + 1);
  }
  return first;
}

}  // namespace

// ---- Lines and rows ------------------------------------------------------------------------------

bool TQXMemoLineTools::Blocked() const { return M.ReadOnly() || M.TextDiffMode() || M.HexView(); }

int TQXMemoLineTools::LineOfRow(int row) const { return M.UndoEditor().LogicalPos({0, row}).Y; }

int TQXMemoLineTools::HeadRow(int line) const { return M.UndoEditor().HeadRow(line); }

int TQXMemoLineTools::LineCount() const { return M.UndoEditor().UndoLineCount(); }

std::u16string_view TQXMemoLineTools::LineText(int line, std::u16string& scratch) const {
  return M.UndoEditor().UndoLineView(line, scratch);
}

void TQXMemoLineTools::SelectedLines(int& first, int& last) const {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  if (M.CanCopy()) M.OrderedSelection(sx, sy, ex, ey);
  else sy = ey = M.CurY();
  first = LineOfRow(std::max(sy, 0));
  last = LineOfRow(std::max(ey, 0));
}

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
  first = std::clamp(first, 0, lines - 1);
  last = std::clamp(last, first, lines - 1);
}

std::vector<TLooseRow> TQXMemoLineTools::CopyLines(int first, int last) const {
  std::vector<TLooseRow> rows;
  const TQXMemoStrings& store = M.Lines();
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

std::vector<TLineRun> TQXMemoLineTools::Apply(std::vector<TLineRun> runs) {
  TLineRunsUndo::ApplyRuns(M.UndoEditor(), M.Lines(), runs);
  return runs;
}

void TQXMemoLineTools::Finish(std::unique_ptr<TLineRunsUndo> record, TUndoPos before, int firstChangedRow) {
  record->SetBefore(before);
  record->SetAfter(M.UndoPosOf(M.CurX(), M.CurY()));
  M.InternalUndoList().Add(std::move(record));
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
    if (first == last && last < lines - 1) ++last;
  }
  std::u16string scratch;
  const int caretLine = first;
  const int caretCol = first == last ? static_cast<int>(LineText(first, scratch).size()) : 0;
  if (bSkipBlankLines) {
    while (first < last && LineText(first, scratch).empty()) ++first;
  }
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  const TUndoPos selStart{0, first};
  const TUndoPos selEnd{static_cast<int>(LineText(last, scratch).size()), last};

  // Groups of original lines that become one line each.
  std::vector<TLineRun> runs;
  std::u16string cur;
  int group = first;
  auto finishGroup = [&](int end, bool changed) {
    if (!changed && end == group) return;
    TLooseRow row = M.Lines().CopyLooseRow(HeadRow(group));
    row.Text = std::move(cur);
    std::vector<TLooseRow> rows;
    rows.push_back(std::move(row));
    runs.push_back(TLineRun{group, end - group + 1, std::move(rows)});
  };
  cur = std::u16string(LineText(first, scratch));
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
      group = -1;
      break;
    }
    if (bRemoveLeadingSpaces && bRemoveLeadingSpacesFromFirstLine) {
      const std::u16string_view trimmed = TrimBoth(cur);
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
    if (bRemoveLeadingSpaces) {
      const std::u16string_view trimmed = TrimBoth(next);
      TrimTrailingBlanks(cur);
      if (!bNoSpace && !trimmed.empty()) cur += u' ';
      cur += trimmed;
    } else {
      if (!bNoSpace) cur += u' ';
      cur += next;
    }
    changed = true;
    ++i;
  }
  if (group >= 0) finishGroup(i, changed);
  if (runs.empty()) return;

  const TQXCustomMemo::HaltScope halt(M);
  const int firstRow = HeadRow(runs.front().Line);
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
  if (hadSelection) {
    const int row = HeadRow(std::min(caretLine, LineCount() - 1));
    M.SetTextCursor(std::min(caretCol, M.Lines().GetLineLength(row)), row, true);
  } else {
    const TUndoPos at = M.UndoEditor().RowPos(before);
    M.SetTextCursor(at.X, std::min(at.Y, lastRow), true);
  }
  Finish(std::move(record), before, firstRow);
}

// ---- Split ------------------------------------------------------------------------------------------

void TQXMemoLineTools::SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap) {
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
      if (end - head < 2) continue;
      const std::u16string indent = indentWrap ? store.GetMainLineIndentString(head) : std::u16string();
      for (int row = head; row < end; ++row) {
        TLooseRow copy = store.CopyLooseRow(row);
        if (row > head) {
          entry(line + added, static_cast<int>(rows.back().Text.size()) + 1);
          ++added;
          copy = store.NewLooseRow(indent + copy.Text);
        }
        rows.push_back(std::move(copy));
      }
    } else {
      const int fit = std::max(nColumn, 1);
      std::u16string text(LineText(line, scratch));
      if (static_cast<int>(text.size()) <= fit) continue;
      std::u16string indent;
      if (bIndentWrap) {
        std::size_t k = 0;
        while (k < text.size() && (text[k] == u' ' || text[k] == u'\t')) ++k;
        // An indent as wide as the margin would leave no room for text on the new rows.
        if (static_cast<int>(k) + 1 < fit) indent = text.substr(0, k);
      }
      rows.push_back(store.CopyLooseRow(HeadRow(line)));
      int localLine = line + added;
      while (static_cast<int>(text.size()) > fit) {
        // Positions are 1-based: the new line begins at p; c is where the fit ends.
        const int c = fit + 1;
        auto at = [&text](int pos) { return text[static_cast<std::size_t>(pos - 1)]; };
        auto isBreak = [](char16_t ch) {
          return ch == u' ' || ch == u'\t' || std::u16string_view(u",.:;=)}]>({[<").find(ch) != std::u16string_view::npos;
        };
        int p = c;
        while (p >= 9 && p > c - 15 && !isBreak(at(p))) --p;
        if (std::u16string_view(u"({[<").find(at(p)) != std::u16string_view::npos) --p;
        if (at(p) == u' ' || at(p) == u'\t') ++p;
        // Every cut keeps more than the indent, so that the rest gets shorter each time.
        if (p <= c - 15 || p < 2 || p - 1 <= static_cast<int>(indent.size())) p = c;
        entry(localLine, p);
        rows.back().Text = text.substr(0, static_cast<std::size_t>(p - 1));
        text = indent + text.substr(static_cast<std::size_t>(p - 1));
        rows.push_back(store.NewLooseRow(text));
        ++localLine;
        ++added;
        if (static_cast<int>(text.size()) <= static_cast<int>(indent.size()) + 1) break;
      }
    }
    runs.push_back(TLineRun{line, 1, std::move(rows)});
  }
  if (runs.empty()) return;
  const TQXCustomMemo::HaltScope halt(M);
  const int firstRow = HeadRow(runs.front().Line);
  auto record = std::make_unique<TSplitLinesUndo>(&M.UndoEditor(), before, before);
  record->FHardWrap = M.HardWrapAtRightMargin();
  record->FHardWrapIndent = indentWrap;
  record->FSplitList = std::move(splitList);
  std::vector<TLineRun> done = Apply(std::move(runs));
  for (const TLineRun& run : done) {
    const int head = HeadRow(run.Line);
    for (int k = 0; k < run.Count; ++k) M.ChangeLineHistory(head + k);
  }
  record->SetRuns(std::move(done));
  const int lastLine = last + added;
  if (M.CanCopy() && first != last) {
    const int row = HeadRow(std::min(lastLine, LineCount() - 1));
    M.SetSelection(0, HeadRow(first), M.Lines().GetLineLength(row), row);
  } else {
    const TUndoPos at = M.UndoEditor().RowPos(before);
    M.SetTextCursor(at.X, std::min(at.Y, M.Lines().Count() - 1), true);
  }
  Finish(std::move(record), before, firstRow);
}

// ---- Move -------------------------------------------------------------------------------------------

void TQXMemoLineTools::MoveLines(bool bUp) {
  int first = 0, last = 0;
  SelectedLines(first, last);
  const int lines = LineCount();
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
  if (M.InternalUndoList().TextDiffInSync()) {
    record->SetDiffSyncChange(true);
    M.InternalUndoList().SetTextDiffInSync(false);
  }
  std::vector<TLineRun> done = Apply(std::move(runs));
  const int newFirst = bUp ? first - 1 : first + 1;
  const int newLast = newFirst + (last - first);
  M.ChangeLineHistory(HeadRow(bUp ? newLast + 1 : first));
  M.ChangeLineHistory(HeadRow(newFirst));
  record->SetRuns(std::move(done));
  const int lastRow = HeadRow(newLast + 1) - 1;
  const int firstRow = HeadRow(newFirst);
  record->SetSelection({M.Lines().GetLineLength(lastRow), newLast}, {0, newFirst});
  M.SetSelection(M.Lines().GetLineLength(lastRow), lastRow, 0, firstRow);
  Finish(std::move(record), before, HeadRow(runFirst));
}

// ---- Duplicate --------------------------------------------------------------------------------------

void TQXMemoLineTools::DuplicateLineTimes(int nr) {
  if (nr <= 0) return;
  const int line = LineOfRow(M.CurY());
  std::u16string scratch;
  const std::u16string text(LineText(line, scratch));
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  std::vector<TLooseRow> rows;
  rows.reserve(static_cast<std::size_t>(nr));
  for (int k = 0; k < nr; ++k) rows.push_back(M.Lines().NewLooseRow(text));
  std::vector<TLineRun> runs;
  runs.push_back(TLineRun{line + 1, 0, std::move(rows)});

  const TQXCustomMemo::HaltScope halt(M);
  auto record = std::make_unique<TDuplicateLinesExUndo>(&M.UndoEditor(), before, before);
  record->FCount = Decimal(nr);
  std::vector<TLineRun> done = Apply(std::move(runs));
  const int firstCopy = HeadRow(line + 1);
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
    if (kept > 1 && IsBlankText(LineText(line, scratch))) remove[static_cast<std::size_t>(line - first)] = 1, --kept;
  }
  std::vector<TLineRun> runs = DeletionRuns(first, remove);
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
  const int lastLine = std::max(first, last - deleted);
  const int endRow = HeadRow(lastLine + 1) - 1;
  M.ClearSelection(false);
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
  auto blank = [&](int line) { return IsBlankText(LineText(line, scratch)); };
  bool keepNext = false, inRun = false;
  int kept = lines;
  for (int line = first; line <= last; ++line) {
    if (!blank(line) || keepNext) {
      if (!blank(line)) keepNext = false;
      inRun = false;
      continue;
    }
    bool drop = false;
    if (line + 1 < lines && blank(line + 1)) {
      inRun = true;
      drop = true;
    } else {
      keepNext = true;
      if (inRun || bPreserveOneBlankLine) inRun = false;
      else drop = true;
    }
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
  std::deque<std::u16string> joined;  // texts of wrapped lines, which the store holds in pieces
  std::u16string scratch;
  for (int line = first; line <= last; ++line) {
    std::u16string_view text = LineText(line, scratch);
    if (!text.empty() && text.data() == scratch.data()) text = joined.emplace_back(scratch);
    texts.push_back(text);
  }
  const std::vector<int> firstEqual = FirstEqualTexts(texts);
  std::vector<char> remove(texts.size(), 0);
  for (std::size_t k = 0; k < texts.size(); ++k) remove[k] = firstEqual[k] >= 0 ? 1 : 0;
  std::vector<TLineRun> runs = DeletionRuns(first, remove);
  if (runs.empty()) {
    M.LinesChanged(true, false, true);
    return;
  }
  int deleted = 0;
  for (const TLineRun& run : runs) deleted += run.Count;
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
  Finish(std::move(record), before, nFrom < 0 ? 0 : firstRow);
}

void TQXMemoLineTools::DeleteTrailingBlankLines(bool bKeepOne) {
  const TQXMemoStrings& store = M.Lines();
  const int count = store.Count();
  int from = count;
  while (from - 1 > 0) {
    const int row = from - 1;
    if (!store.GetLineAttribute(row).Enabled || store.GetLineLength(row) != 0) break;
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
  if (M.CurY() >= M.Lines().Count()) {
    const int row = M.Lines().Count() - 1;
    M.SetTextCursor(0, row, true);
  }
  Finish(std::move(record), before, firstRow);
}

// ---- The editor's members ---------------------------------------------------------------------------

void TQXMemo::JoinLines(bool bAll, bool bNoSpace, bool bSkipBlankLines, bool bRemoveLeadingSpaces,
                        bool bRemoveLeadingSpacesFromFirstLine) {
  TQXMemoLineTools(*this).JoinLines(bAll, bNoSpace, bSkipBlankLines, bRemoveLeadingSpaces,
                                    bRemoveLeadingSpacesFromFirstLine);
}

void TQXMemo::JoinAllLines(bool bSkipBlankLines) { JoinLines(true, false, bSkipBlankLines, false, false); }

void TQXMemo::acnJoinLines(bool bNoSpace) {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  JoinLines(false, bNoSpace, false, true, false);
}

void TQXMemo::acnSplitLines() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  SplitLines(false, 0, false);
}

void TQXMemo::SplitLines(bool bAll, int nRightMargin, bool bIndentWrap) {
  // The margin in character cells: the given one, the right margin when wrapping at it, else
  // the columns in view; never below 8.
  int columns = nRightMargin;
  if (columns < 1) columns = WrapAtRightMargin() ? RightMargin() : std::max(1, (viewport()->width() - GutterWidth()) / CellWidth() - 1);
  SplitLinesAtColumn(bAll, std::max(columns, 8), bIndentWrap);
}

void TQXMemo::SplitLinesAtColumn(bool bAll, int nColumn, bool bIndentWrap) {
  TQXMemoLineTools(*this).SplitLinesAtColumn(bAll, nColumn, bIndentWrap);
}

void TQXMemo::MoveLinesUp() { TQXMemoLineTools(*this).MoveLines(true); }
void TQXMemo::MoveLinesDown() { TQXMemoLineTools(*this).MoveLines(false); }

void TQXMemo::acnMoveLinesUp() {
  if (HexView() || ReadOnly()) return;
  if (HasMultiCarets()) MultiEditMoveLinesUp();
  else MoveLinesUp();
}

void TQXMemo::acnMoveLinesDown() {
  if (HexView() || ReadOnly()) return;
  if (HasMultiCarets()) MultiEditMoveLinesDown();
  else MoveLinesDown();
}

void TQXMemo::DuplicateLineTimes(int nr) { TQXMemoLineTools(*this).DuplicateLineTimes(nr); }

void TQXMemo::acnDuplicateLineTimes(int nr) {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  DuplicateLineTimes(nr);
}

void TQXMemo::acnDuplicateLine() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  TQXMemoLineTools(*this).DuplicateCurrentLine();
}

void TQXCustomMemo::DuplicateCurrentLine() {
  if (auto* memo = dynamic_cast<TQXMemo*>(this); memo != nullptr && !HexView()) TQXMemoLineTools(*memo).DuplicateCurrentLine();
}

void TQXMemo::DeleteBlankLines(int nFrom, int nTo) { TQXMemoLineTools(*this).DeleteBlankLines(nFrom, nTo); }

void TQXMemo::acnDeleteBlankLines() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  DeleteBlankLines(-1, -1);
}

void TQXMemo::CompressLines(bool bPreserveOneBlankLine) { TQXMemoLineTools(*this).CompressLines(bPreserveOneBlankLine); }

void TQXMemo::acnCompressLines(bool bPreserveOneBlankLine) {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  CompressLines(bPreserveOneBlankLine);
}

void TQXMemo::DeleteDuplicateLines(int nFrom, int nTo) { TQXMemoLineTools(*this).DeleteDuplicateLines(nFrom, nTo); }

void TQXMemo::acnDeleteDuplicateLines() {
  if (TQXMemoLineTools(*this).Blocked()) return;
  ExitMultiEditMode();
  DeleteDuplicateLines(-1, -1);
}

void TQXMemo::DeleteTrailingBlankLines(bool bKeepOne) { TQXMemoLineTools(*this).DeleteTrailingBlankLines(bKeepOne); }

void TQXMemo::BookmarkDuplicatedLines() { TQXMemoLineTools(*this).BookmarkDuplicatedLines(); }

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
