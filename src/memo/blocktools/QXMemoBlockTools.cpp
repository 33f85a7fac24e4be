/** @file QXMemoBlockTools.cpp
 *  Block comments, indentation and case conversion. */
#include "memo/blocktools/QXMemoBlockTools.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

// Carries out the editor's block commands: commenting, indenting and changing case. A command
// reads the selection as line positions, collects edits in an undo record, with columns measured
// in the text before any of them, works out where the selection will land and hands this to
// Commit, which applies and stores the record. Comment strings the caller leaves empty come from
// ChooseStrings, which may move the selection, so it is read again afterwards. UnIndentFromCursor
// instead deletes through the editor's own selection. The editor's members at the end check modes
// and pass the work on.
[[nodiscard]] bool IsIndentBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

/** The part of a line-comment string before its first "|". */
[[nodiscard]] std::u16string_view CutAtBar(std::u16string_view s) noexcept {
  // "//|x" gives "//", and a string that begins with a bar gives an empty one, which the callers
  // treat as having no comment string.
  const std::size_t bar = s.find(u'|');
  return bar == std::u16string_view::npos ? s : s.substr(0, bar);
}

[[nodiscard]] int FirstNonBlank(std::u16string_view text) noexcept {
  std::size_t k = 0;
  while (k < text.size() && (text[k] == u' ' || text[k] == u'\t')) ++k;
  return static_cast<int>(k);
}

/** Leading characters of the first selected line that count for the indent unit: the row's last
 *  character never counts, and a character outside `blanks` ends the run. */
template <typename Blank>
[[nodiscard]] int LeadCount(std::u16string_view text, Blank&& blank) noexcept {
  // Stops one short of the end even on a line of blanks: four spaces give 3, not 4. An empty line
  // gives 0.
  int lead = 0;
  while (static_cast<std::size_t>(lead) + 1 < text.size() && blank(text[static_cast<std::size_t>(lead)])) ++lead;
  return lead;
}

/** A position after `length` characters at `column` of `line` were taken out. */
[[nodiscard]] TUndoPos AfterRemoval(TUndoPos pos, int line, int column, int length) noexcept {
  if (pos.Y != line || pos.X <= column) return pos;
  // A position inside the removed piece moves to its start, one behind it moves left by the full
  // length: with 2 characters taken out at column 2, X = 3 becomes 2 and X = 5 becomes 3.
  pos.X -= std::min(length, pos.X - column);
  return pos;
}

}  // namespace

// ---- Lines, selection and strings -------------------------------------------------------------------

int TQXMemoBlockTools::LineCount() const { return M.UndoEditor().UndoLineCount(); }

// The view may rest on `scratch`, so treat it as valid only until the next call with the same
// buffer; a caller that needs two lines at once copies the first.
std::u16string_view TQXMemoBlockTools::LineText(int line, std::u16string& scratch) const {
  return M.UndoEditor().UndoLineView(line, scratch);
}

// The attribute is read from the line's head row, since under word wrap a line can take several
// rows.
bool TQXMemoBlockTools::Enabled(int line) const {
  return M.Lines().GetLineAttribute(M.UndoEditor().HeadRow(line)).Enabled;
}

// Gives line positions, start before end. With nothing to copy both ends are the caret, and the
// commands test for that with Empty() to act on the caret alone.
TQXMemoBlockTools::TSel TQXMemoBlockTools::Selection() const {
  if (!M.CanCopy()) {
    const TUndoPos caret = M.UndoPosOf(M.CurX(), M.CurY());
    return TSel{caret, caret};
  }
  int sx = 0, sy = 0, ex = 0, ey = 0;
  M.OrderedSelection(sx, sy, ex, ey);
  return TSel{M.UndoPosOf(sx, sy), M.UndoPosOf(ex, ey)};
}

void TQXMemoBlockTools::Select(TUndoPos start, TUndoPos end) {
  TQXMemoUndo& undo = M.UndoEditor();
  if (start == end) {
    M.ClearSelection(true);
    undo.SetTextCursor(end, false);
  } else {
    undo.SetUndoSelection(start, end, false);
  }
}

const TQXCustomMemoStyles* TQXMemoBlockTools::GetCaretLineStyles() const {
  if (!M.HasSyntax()) return nullptr;
  const int row = std::clamp(M.CurY(), 0, std::max(0, M.Lines().Count() - 1));
  TStyle state;
  // A row without a style of its own falls back to the main syntax, which can be null as well, so
  // callers check the result.
  if (const TQXCustomMemoStyles* d = M.LineStyles().GetStyleAt(0, row, state)) return d;
  return M.Syntax().Main();
}

bool TQXMemoBlockTools::CanUseBlockComment() const { return !M.SyncEdit() && M.HasSyntax() && M.Syntax().Main() != nullptr; }

// The result is one-based so that 0 can mean "not there": for "//" in "  // x" it is 3 when blanks
// are skipped and 0 when they are not. An empty `sub` is never found, which lets callers pass an
// unset comment string.
int TQXMemoBlockTools::PosAfterIndent(std::u16string_view sub, std::u16string_view str, bool bSkipBlanks) noexcept {
  if (sub.empty()) return 0;
  std::size_t k = 0;
  if (bSkipBlanks) {
    while (k < str.size() && IsIndentBlank(str[k])) ++k;
  }
  return str.substr(k, sub.size()) == sub ? static_cast<int>(k) + 1 : 0;
}

// Fills `start` and `end`; an empty `end` tells the caller to work with line comments. It may
// change the editor's selection on the way, so a selection read before the call can be out of
// date.
bool TQXMemoBlockTools::ChooseStrings(const TQXCustomMemoStyles& d, bool bToggle, bool bWiden, std::u16string& start,
                                      std::u16string& end) {
  start.clear();
  end.clear();
  const TSel sel = Selection();
  std::u16string scratch;
  if (d.ScriptType == TScriptType::scHtml || M.XML()) {
    start = d.CommentStartA;
    end = d.CommentEndA;
    // Stretches the selection from the first non-blank of its first line to the end of its last
    // line, so the block strings enclose whole lines.
    if (bWiden && !start.empty()) {
      const int first = FirstNonBlank(LineText(sel.Start.Y, scratch));
      const int last = static_cast<int>(LineText(sel.End.Y, scratch).size());
      Select({first, sel.Start.Y}, {last, sel.End.Y});
    }
    return !start.empty();
  }
  const bool css = d.ScriptType == TScriptType::scCSS || d.SyntaxName == u"css";
  // Toggling in CSS passes over the line-comment strings and goes on to the block pair; a plain
  // comment command still prefers them.
  if (!(bToggle && css)) {
    if (!d.LineCommentA.empty()) start = CutAtBar(d.LineCommentA);
    else if (!d.LineCommentB.empty()) start = CutAtBar(d.LineCommentB);
    if (!start.empty()) return true;
  }
  if (!sel.Empty()) {
    start = d.CommentStartA;
    end = d.CommentEndA;
    return !start.empty();
  }
  if (d.CommentStartA.empty()) return false;
  start = d.CommentStartA;
  end = d.CommentEndA;
  const std::u16string_view text = LineText(sel.Start.Y, scratch);
  // With only a caret, the text of its line becomes the selection that the block strings go
  // around. On a blank line both ends meet and the selection stays empty.
  Select({FirstNonBlank(text), sel.Start.Y}, {static_cast<int>(text.size()), sel.Start.Y});
  return true;
}

// Applies the record as one undo step, then places the selection and stores the record. Returns
// false, with no undo entry added, when there are no edits or an EUndoError is thrown; any other
// exception closes the step and goes on to the caller. `before` must be the selection as it was
// prior to the command.
bool TQXMemoBlockTools::Commit(std::unique_ptr<TBlockEditUndo> record, TSel before, TUndoPos startAfter, TUndoPos endAfter) {
  if (record->EditCount() == 0) return false;
  TQXMemoUndo& undo = M.UndoEditor();
  record->SetMasterMemo(&undo);
  // Must be read before Apply, as undo needs the caret from before the edits.
  record->SetBefore(undo.CaretPos());
  undo.BeginUndoStep();
  try {
    record->Apply(undo);
    // A new edit: each edited line's history steps once (a fresh line only gets its flag).
    TQXMemoStrings& store = M.Lines();
    for (const int line : record->EditedLines()) {
      const int row = undo.HeadRow(line);
      store.MarkFreshRowsChanged(row, row, [this](int r) { M.ChangeLineHistory(r); });
    }
  } catch (const EUndoError&) {
    undo.EndUndoStep();
    return false;
  } catch (...) {
    undo.EndUndoStep();
    throw;
  }
  undo.EndUndoStep();
  {
    // The command places the caret: leaving an edited row here cuts no trailing blanks (that
    // would be a step of its own inside this one).
    const bool keep = M.KeepTrailing();
    M.SetKeepTrailing(true);
    const struct Restore {
      TQXMemo& Memo;
      bool Keep;
      ~Restore() { Memo.SetKeepTrailing(Keep); }
    } restore{M, keep};
    // Runs while trailing blanks are kept; the guard above puts the old setting back on leaving
    // the block, also when this throws.
    Select(startAfter, endAfter);
  }
  // Read only after Select has moved the caret. These calls also have to come before the record is
  // moved into the undo list.
  record->SetAfter(undo.CaretPos());
  record->SetSelections(before.Start, before.End, startAfter, endAfter);
  M.InternalUndoList().Add(std::move(record));
  M.SetModified(true);
  return true;
}

// ---- Comments ---------------------------------------------------------------------------------------

void TQXMemoBlockTools::ToggleCommentBlock() {
  if (M.ReadOnly() || M.SyncEdit()) return;
  const TQXCustomMemoStyles* d = GetCaretLineStyles();
  if (d == nullptr) return;
  std::u16string scratch;
  if (!M.CanCopy()) {
    const std::u16string text(LineText(Selection().Start.Y, scratch));
    // With only a caret, either line-comment string after the indent means the line is commented,
    // and just that string is taken out. This is tried before ChooseStrings, which would offer
    // only one of the two.
    for (const std::u16string* comment : {&d->LineCommentA, &d->LineCommentB}) {
      const std::u16string_view s = CutAtBar(*comment);
      if (PosAfterIndent(s, text, true) > 0) {
        UnCommentBlock(s, u"");
        return;
      }
    }
  }
  std::u16string start, end;
  if (!ChooseStrings(*d, true, !M.CanCopy(), start, end)) return;
  // Read again because ChooseStrings may have widened the selection.
  const TSel sel = Selection();
  const std::u16string_view text = LineText(sel.Start.Y, scratch);
  // The first line decides for the whole selection. Blanks are not skipped here, matching the
  // column 0 where CommentBlock puts line comments: an indented "//" under a selection gets a
  // second one in front.
  if (PosAfterIndent(start, text, false) == 1) {
    UnCommentBlock(start, end);
  } else if (!end.empty()) {
    // For block strings, a start string anywhere from the selection's start to the end of that
    // line counts as already commented.
    const bool found = text.find(start, static_cast<std::size_t>(std::min<int>(sel.Start.X, static_cast<int>(text.size())))) != std::u16string_view::npos;
    if (found) UnCommentBlock(start, end);
    else CommentBlock(start, end);
  } else {
    CommentBlock(start, end);
  }
}

void TQXMemoBlockTools::CommentBlock(std::u16string_view Value, std::u16string_view value2) {
  if (M.ReadOnly() || M.SyncEdit()) return;
  std::u16string start(CutAtBar(Value)), end(value2);
  // With no usable string from the caller, the pair comes from the syntax, and whatever was passed
  // in `value2` is replaced.
  if (start.empty()) {
    const TQXCustomMemoStyles* d = GetCaretLineStyles();
    if (d == nullptr || !ChooseStrings(*d, false, true, start, end)) return;
  }
  const TSel sel = Selection();
  std::u16string scratch;
  auto record = std::make_unique<TBlockCommentUndo>(&M.UndoEditor(), sel.Start, sel.End);
  record->FStartString = start;
  record->FEndString = end;
  const int startLength = static_cast<int>(start.size());
  TUndoPos from = sel.Start, to = sel.End;
  if (!end.empty()) {
    // Block comment: the start string before the selection, the end string after it.
    const bool startOn = Enabled(sel.Start.Y);
    const bool endOn = Enabled(sel.End.Y);
    if (startOn) record->AddEdit(sel.Start.Y, sel.Start.X, u"", start);
    // The column is not shifted for the start string, because both edits refer to the line before
    // the change.
    if (endOn) record->AddEdit(sel.End.Y, sel.End.X, u"", end);
    if (endOn) to.X += static_cast<int>(end.size());
    if (startOn && sel.Start.Y == sel.End.Y) to.X += startLength;
  } else if (sel.Empty()) {
    // The caret's line gets the comment, and the caret goes on to the next line.
    const int line = sel.Start.Y;
    if (!Enabled(line)) return;
    record->AddEdit(line, 0, u"", start);
    if (line + 1 < LineCount()) {
      const int length = static_cast<int>(LineText(line + 1, scratch).size());
      // The column is kept but limited to the next line's length, so repeating the command
      // comments line after line.
      from = to = TUndoPos{std::min(sel.Start.X, length), line + 1};
    } else {
      from = to = TUndoPos{sel.Start.X + startLength, line};
    }
  } else {
    const bool stopAtEnd = sel.End.Y > sel.Start.Y && sel.End.X == 0;
    // Both texts are stored in the record once and shared by the edits of the loop, rather than
    // kept again for each line.
    const TBlockText none = record->AddText(u"");
    const TBlockText comment = record->AddText(start);
    for (int line = sel.Start.Y; line <= sel.End.Y; ++line) {
      if (line == sel.End.Y && stopAtEnd) break;
      if (Enabled(line)) record->AddEdit(line, 0, none, comment);
    }
    from = TUndoPos{0, sel.Start.Y};
    const int endLength = static_cast<int>(LineText(sel.End.Y, scratch).size());
    // Edits are added in line order, so the last one alone tells whether the end line was
    // commented; a disabled line is not, and its length then stays as it was.
    const bool endEdited = record->EditCount() > 0 && record->Edit(record->EditCount() - 1).Line == sel.End.Y;
    to = TUndoPos{stopAtEnd ? 0 : endLength + (endEdited ? startLength : 0), sel.End.Y};
  }
  Commit(std::move(record), sel, from, to);
}

void TQXMemoBlockTools::UnCommentBlock(std::u16string_view Value, std::u16string_view value2) {
  if (M.ReadOnly() || M.SyncEdit()) return;
  std::u16string start(Value), end(value2);
  if (start.empty()) {
    const TQXCustomMemoStyles* d = GetCaretLineStyles();
    if (d == nullptr || !ChooseStrings(*d, false, true, start, end)) return;
  }
  const TSel sel = Selection();
  std::u16string scratch;
  auto record = std::make_unique<TBlockUnCommentUndo>(&M.UndoEditor(), sel.Start, sel.End);
  record->FStartString = start;
  record->FEndString = end;
  const int startLength = static_cast<int>(start.size());
  TUndoPos from = sel.Start, to = sel.End;
  if (!end.empty()) {
    // Block comment: the start string at or after the selection's start, the end string at or
    // after where it would end at the selection's end; both must be there, apart.
    const std::u16string startText(LineText(sel.Start.Y, scratch));
    const std::u16string_view endText = LineText(sel.End.Y, scratch);
    const std::size_t s = startText.find(start, static_cast<std::size_t>(std::min<int>(sel.Start.X, static_cast<int>(startText.size()))));
    const int endFrom = std::clamp(sel.End.X - static_cast<int>(end.size()), 0, static_cast<int>(endText.size()));
    std::size_t e = endText.find(end, static_cast<std::size_t>(endFrom));
    if (sel.Start.Y == sel.End.Y && e != std::u16string_view::npos && s != std::u16string_view::npos && e < s + start.size())
      e = endText.find(end, s + start.size());
    if (s == std::u16string_view::npos || e == std::u16string_view::npos) return;
    if (!Enabled(sel.Start.Y) || !Enabled(sel.End.Y)) return;
    const int si = static_cast<int>(s), ei = static_cast<int>(e);
    record->AddEdit(sel.Start.Y, si, start, u"");
    record->AddEdit(sel.End.Y, ei, end, u"");
    to = AfterRemoval(sel.End, sel.End.Y, ei, static_cast<int>(end.size()));
    to = AfterRemoval(to, sel.Start.Y, si, startLength);
    from = TUndoPos{si, sel.Start.Y};
    if (to < from) to = from;
  } else if (sel.Empty()) {
    const int line = sel.Start.Y;
    const int f = PosAfterIndent(start, LineText(line, scratch), true);
    // `f` is one-based, so the string sits at f - 1; the indent before it stays.
    if (f < 1 || !Enabled(line)) return;
    record->AddEdit(line, f - 1, start, u"");
    if (line + 1 < LineCount()) {
      const int length = static_cast<int>(LineText(line + 1, scratch).size());
      from = to = TUndoPos{std::min(sel.Start.X, length), line + 1};
    } else {
      from = to = AfterRemoval(sel.Start, line, f - 1, startLength);
    }
  } else {
    const bool stopAtEnd = sel.End.Y > sel.Start.Y && sel.End.X == 0;
    const TBlockText comment = record->AddText(start);
    const TBlockText none = record->AddText(u"");
    bool endEdited = false;
    for (int line = sel.Start.Y; line <= sel.End.Y; ++line) {
      if (line == sel.End.Y && stopAtEnd) break;
      // Under a selection only a string at column 0 is removed, the place where CommentBlock puts
      // it. Other lines are passed over without stopping the command.
      if (PosAfterIndent(start, LineText(line, scratch), false) != 1 || !Enabled(line)) continue;
      record->AddEdit(line, 0, comment, none);
      endEdited = line == sel.End.Y;
    }
    from = TUndoPos{0, sel.Start.Y};
    const int endLength = static_cast<int>(LineText(sel.End.Y, scratch).size());
    to = TUndoPos{stopAtEnd ? 0 : endLength - (endEdited ? startLength : 0), sel.End.Y};
  }
  Commit(std::move(record), sel, from, to);
}

// ---- Indentation ------------------------------------------------------------------------------------

void TQXMemoBlockTools::IndentSelectedBlock(bool bFullLines) {
  if (M.ReadOnly() || M.SyncEdit()) return;
  const TSel sel = Selection();
  std::u16string scratch;
  const int tabSize = std::max(1, M.TabSize());
  const std::u16string_view first = LineText(sel.Start.Y, scratch);
  const int lead = LeadCount(first, [](char16_t c) { return c == u' '; });
  // Fills the first line up to its next tab stop: with tab size 4 and two leading spaces the unit
  // is 2 wide, with four it is 4. The same unit goes to each edited line, so their indents keep
  // their distance from one another.
  const int width = first.empty() ? tabSize : tabSize - lead % tabSize;
  const std::u16string unit = M.TabAsSpaces() ? std::u16string(static_cast<std::size_t>(width), u' ') : std::u16string(u"\t");
  const int unitLength = static_cast<int>(unit.size());
  auto record = std::make_unique<TBlockIndentUndo>(&M.UndoEditor(), sel.Start, sel.End);
  const TBlockText none = record->AddText(u"");
  const TBlockText text = record->AddText(unit);
  // A selection that ends at column 0 of a later line leaves that line alone.
  const bool stopAtEnd = sel.End.Y > sel.Start.Y && sel.End.X == 0;
  bool startEdited = false, endEdited = false;
  for (int line = sel.Start.Y; line <= sel.End.Y; ++line) {
    if (line == sel.End.Y && stopAtEnd) break;
    // Empty lines get no indent, so the command adds no trailing blanks to them. If no line is
    // left to edit, Commit does nothing.
    if (!Enabled(line) || M.UndoEditor().UndoLineLength(line) == 0) continue;
    record->AddEdit(line, 0, none, text);
    if (line == sel.Start.Y) startEdited = true;
    if (line == sel.End.Y) endEdited = true;
  }
  // `bFullLines` moves a non-empty selection's start to column 0; otherwise the start moves along
  // with the text inserted before it.
  const TUndoPos from{bFullLines && !sel.Empty() ? 0 : sel.Start.X + (startEdited ? unitLength : 0), sel.Start.Y};
  const TUndoPos to{stopAtEnd ? 0 : sel.End.X + (endEdited ? unitLength : 0), sel.End.Y};
  // Without a selection both ends are the caret, so `to` is used twice and the selection stays
  // empty.
  Commit(std::move(record), sel, sel.Empty() ? to : from, to);
}

void TQXMemoBlockTools::UnIndentSelectedBlock(bool bFullLines) {
  if (M.ReadOnly() || M.SyncEdit()) return;
  const TSel sel = Selection();
  std::u16string scratch;
  const int tabSize = std::max(1, M.TabSize());
  const std::u16string_view first = LineText(sel.Start.Y, scratch);
  const int lead = LeadCount(first, [](char16_t c) { return c == u' ' || c == u'\u00A0'; });
  // Brings the first line back to the tab stop on its left: with tab size 4, a lead of 6 gives 2
  // and a lead of 8 gives 4. This is the most a line loses, and lines with fewer spaces lose what
  // they have.
  const int n = first.empty() || lead % tabSize == 0 ? tabSize : lead % tabSize;
  auto record = std::make_unique<TBlockUnIndentUndo>(&M.UndoEditor(), sel.Start, sel.End);
  const TBlockText none = record->AddText(u"");
  const TBlockText tab = record->AddText(u"\t");
  // Indexed by the number of spaces removed. An entry is added to the record when first needed,
  // and a length of 0 marks one that is not there yet.
  std::vector<TBlockText> spaces(static_cast<std::size_t>(n) + 1);
  const bool stopAtEnd = sel.End.Y > sel.Start.Y && sel.End.X == 0;
  TUndoPos from = sel.Start, to = sel.End;
  for (int line = sel.Start.Y; line <= sel.End.Y; ++line) {
    if (line == sel.End.Y && stopAtEnd) break;
    if (!Enabled(line)) continue;
    // Noted before looking at the text, so enabled lines that have nothing to remove are listed
    // too.
    record->FProcessedLines.push_back(line);
    const std::u16string_view text = LineText(line, scratch);
    int j = 0;
    const int most = std::min(n, static_cast<int>(text.size()));
    while (j < most && text[static_cast<std::size_t>(j)] == u' ') ++j;
    int removed = 0;
    if (j >= 1) {
      if (spaces[static_cast<std::size_t>(j)].Length == 0) spaces[static_cast<std::size_t>(j)] = record->AddText(std::u16string(static_cast<std::size_t>(j), u' '));
      record->AddEdit(line, 0, spaces[static_cast<std::size_t>(j)], none);
      removed = j;
    } else if (!text.empty() && text[0] == u'\t') {
      record->AddEdit(line, 0, tab, none);
      removed = 1;
    }
    // Both ends are offered each line's removal; AfterRemoval changes only a position on that line
    // and stops it at column 0.
    from = AfterRemoval(from, line, 0, removed);
    to = AfterRemoval(to, line, 0, removed);
  }
  if (bFullLines && !sel.Empty()) from.X = 0;
  if (stopAtEnd) to.X = 0;
  Commit(std::move(record), sel, sel.Empty() ? to : from, to);
}

void TQXMemoBlockTools::UnIndentFromCursor() {
  if (M.ReadOnly() || M.SyncEdit()) return;
  const int row = M.CurY();
  if (row < 0 || row >= M.Lines().Count()) return;
  const std::u16string text(M.Lines().GetLineView(row));
  const int caret = M.CurX();
  // There must be a character to the left of the caret, and a caret past the end of the text has
  // none to work on.
  if (caret < 1 || caret > static_cast<int>(text.size())) return;
  const int tabSize = std::max(1, M.TabSize());
  // Display columns with tabs expanded: the blanks left of the caret go back one tab stop.
  std::vector<int> column(static_cast<std::size_t>(caret) + 1, 0);
  for (int k = 0; k < caret; ++k) {
    const int c = column[static_cast<std::size_t>(k)];
    // A tab runs to the next stop: with tab size 4, one that begins at column 5 ends at 5 + 4 - 1
    // = 8.
    column[static_cast<std::size_t>(k) + 1] = text[static_cast<std::size_t>(k)] == u'\t' ? c + tabSize - c % tabSize : c + 1;
  }
  // Can be negative close to the left edge; the loop then runs until column 0 or a non-blank.
  const int goal = column[static_cast<std::size_t>(caret)] - tabSize;
  int x = caret;
  while (x >= 1 && (text[static_cast<std::size_t>(x) - 1] == u' ' || text[static_cast<std::size_t>(x) - 1] == u'\t')) {
    const int p = column[static_cast<std::size_t>(x) - 1];
    if (p == goal) {
      --x;
      break;
    }
    // A tab that would lead past the goal stays. For a tab and two spaces with tab size 4, the
    // caret is at column 6 and the goal is 2: the spaces go, but the tab begins at 0 and is kept.
    if (p < goal) break;
    --x;
  }
  if (x == caret) return;
  M.SetSelection(x, row, caret, row);
  M.DeleteSelection(true, true, false, false);
}

// ---- Case -------------------------------------------------------------------------------------------

std::u16string TQXMemoBlockTools::CapitalizeText(std::u16string_view text, bool& wordStart) const {
  std::u16string out;
  out.reserve(text.size());
  std::size_t k = 0;
  while (k < text.size()) {
    // One character at a time, surrogate pairs whole.
    std::size_t n = 1;
    if (k + 1 < text.size() && text[k] >= 0xD800 && text[k] < 0xDC00 && text[k + 1] >= 0xDC00 && text[k + 1] < 0xE000) n = 2;
    const std::u16string_view c = text.substr(k, n);
    // Letters inside a word are lowered, not left as they are: "fOO" becomes "Foo".
    out += wordStart ? TQXUniUtils::QXWideUppercase(c) : TQXUniUtils::QXWideLowercase(c);
    const char16_t unit = text[k];
    // Handed back through the reference, so the next piece of the same line knows whether it
    // continues a word. A surrogate pair never counts as a separator.
    wordStart = unit == u'\r' || unit == u'\n' || (n == 1 && M.IsTokenSeparator(unit));
    k += n;
  }
  return out;
}

void TQXMemoBlockTools::SelToCase(TCaseType ctype) {
  if (M.ReadOnly() || M.TextDiffMode()) return;
  const TQXMemoStrings& store = M.Lines();
  if (store.Count() == 0) return;
  // The pieces to convert: (line, column, length) in logical positions.
  struct TPiece {
    int Line, Column, Length;
  };
  std::vector<TPiece> pieces;
  std::u16string scratch;
  TSel sel = Selection();
  const bool column = M.ColumnMode() && M.CanCopy();
  if (column) {
    // Each row's part of the column block; under word wrap a row is a piece of its line, and
    // the pieces are kept as positions in lines like every other edit's.
    const TQXMemoUndo& undo = M.UndoEditor();
    const int last = store.Count() - 1;
    const int top = std::clamp(std::min(M.SelStartY(), M.SelEndY()), 0, last);
    const int bottom = std::clamp(std::max(M.SelStartY(), M.SelEndY()), 0, last);
    // The two corners are converted to a measure that holds across rows, and each row converts it
    // back to its own characters; equal character positions need not line up when rows hold tabs.
    const int c1 = M.FromRealCursorPos(std::max(M.SelStartX(), 0), std::clamp(M.SelStartY(), 0, last));
    const int c2 = M.FromRealCursorPos(std::max(M.SelEndX(), 0), std::clamp(M.SelEndY(), 0, last));
    const int left = std::min(c1, c2), right = std::max(c1, c2);
    for (int row = top; row <= bottom; ++row) {
      const int length = store.GetLineLength(row);
      const int a = std::min(M.ToRealCursorPos(left, row), length);
      const int b = std::min(M.ToRealCursorPos(right, row), length);
      // Rows too short to reach the block give no piece.
      if (b <= a) continue;
      const TUndoPos at = undo.LogicalPos({a, row});
      pieces.push_back(TPiece{at.Y, at.X, b - a});
    }
  } else if (sel.Empty()) {
    // The character at the caret, a surrogate pair whole.
    const std::u16string_view text = LineText(sel.Start.Y, scratch);
    const auto x = static_cast<std::size_t>(sel.Start.X);
    // At the end of the line there is no character to convert.
    if (x >= text.size()) return;
    int n = 1;
    if (x + 1 < text.size() && text[x] >= 0xD800 && text[x] < 0xDC00 && text[x + 1] >= 0xDC00 && text[x + 1] < 0xE000) n = 2;
    pieces.push_back(TPiece{sel.Start.Y, sel.Start.X, n});
    // Moves the end past the character, so that after the change the caret stands behind it and
    // repeating the command works along the line.
    sel.End.X += n;
  } else {
    for (int line = sel.Start.Y; line <= sel.End.Y; ++line) {
      const int length = static_cast<int>(LineText(line, scratch).size());
      const int a = line == sel.Start.Y ? std::min(sel.Start.X, length) : 0;
      const int b = line == sel.End.Y ? std::min(sel.End.X, length) : length;
      if (b > a) pieces.push_back(TPiece{line, a, b - a});
    }
  }
  auto record = std::make_unique<TCaseChangeUndo>(&M.UndoEditor(), sel.Start, sel.End);
  bool wordStart = true;
  int previousLine = -1;
  int endShift = 0;
  for (const TPiece& piece : pieces) {
    const std::u16string_view text = LineText(piece.Line, scratch).substr(static_cast<std::size_t>(piece.Column), static_cast<std::size_t>(piece.Length));
    if (previousLine >= 0 && piece.Line != previousLine) wordStart = true;  // a line break starts a word
    previousLine = piece.Line;
    std::u16string converted;
    switch (ctype) {
      case TCaseType::ctCapitalize: converted = CapitalizeText(text, wordStart); break;
      case TCaseType::ctLower: converted = TQXUniUtils::QXWideLowercase(text); break;
      case TCaseType::ctUpper: converted = TQXUniUtils::QXWideUppercase(text); break;
      default: converted = TQXUniUtils::QXWideInvertCase(text); break;
    }
    // A conversion may change the number of characters; the difference on the last line shifts the
    // final caret.
    if (piece.Line == sel.End.Y) endShift = static_cast<int>(converted.size()) - piece.Length;
    // Text already in the wanted case adds no edit. If that holds for every piece, Commit gets an
    // empty record, and neither the selection nor the undo list changes.
    if (converted != text) record->AddEdit(piece.Line, piece.Column, text, converted);
  }
  if (column) {
    // The block stays as it was: only letters changed.
    const int sx = M.SelStartX(), sy = M.SelStartY(), ex = M.SelEndX(), ey = M.SelEndY();
    if (Commit(std::move(record), sel, sel.Start, sel.End)) M.SetSelection(sx, sy, ex, ey);
    return;
  }
  // The converted text is not selected again: the caret goes to its end.
  const TUndoPos end{sel.End.X + endShift, sel.End.Y};
  // The selection is read afresh for the record, because `sel.End` was moved on in the
  // single-character case. Nothing has been applied yet, so this is still the state before the
  // command.
  Commit(std::move(record), Selection(), end, end);
}

// ---- The editor's members ---------------------------------------------------------------------------

void TQXMemo::ToggleCommentBlock() { TQXMemoBlockTools(*this).ToggleCommentBlock(); }

void TQXMemo::CommentBlock(std::u16string_view Value, std::u16string_view value2) {
  TQXMemoBlockTools(*this).CommentBlock(Value, value2);
}

void TQXMemo::UnCommentBlock(std::u16string_view Value, std::u16string_view value2) {
  TQXMemoBlockTools(*this).UnCommentBlock(Value, value2);
}

bool TQXMemo::CanUseBlockComment() { return TQXMemoBlockTools(*this).CanUseBlockComment(); }

void TQXMemo::acnIndent() {
  if (ReadOnly()) return;
  if (HasMultiCarets()) {
    MultiEditIndent();
    return;
  }
  // Checked after the multi-caret case, which has its own indent. In column mode a tab is typed
  // instead of shifting whole lines.
  if (ColumnMode()) {
    InsertChar(u'\t');
    return;
  }
  TQXMemoBlockTools(*this).IndentSelectedBlock(false);
}

void TQXMemo::acnUnIndent() {
  if (HexView() || ReadOnly()) return;
  if (HasMultiCarets()) {
    MultiEditUnindent();
    return;
  }
  if (ColumnMode()) {
    MoveCursor(-1, 0, Qt::ControlModifier, false, false, false);
    return;
  }
  TQXMemoBlockTools(*this).UnIndentSelectedBlock(false);
}

void TQXMemo::SelToCase(TCaseType ctype) { TQXMemoBlockTools(*this).SelToCase(ctype); }

// Non-empty text is converted in place and the document is not touched; an empty string means the
// editor's selection is to be capitalized.
void TQXMemo::Capitalize(std::u16string& AText) {
  TQXMemoBlockTools tools(*this);
  if (!AText.empty()) {
    bool wordStart = true;
    AText = tools.CapitalizeText(AText, wordStart);
    return;
  }
  tools.SelToCase(TCaseType::ctCapitalize);
}

void TQXMemo::CaseCommand(TCaseType ctype) {
  if (ReadOnly() || TextDiffMode() || HexView()) return;
  // The conversion records nothing of its own: the command is the one step.
  const bool recording = RecordMacro();
  SetRecordMacro(false);
  try {
    if (HasMultiCarets()) MultiEditChangeCase(ctype);
    else SelToCase(ctype);
  } catch (...) {
    // Recording is switched back on failure as well, and the macro step below is then not reached.
    SetRecordMacro(recording);
    throw;
  }
  SetRecordMacro(recording);
  // Indexed by the value of `ctype`, so the order here has to follow that of TCaseType.
  static constexpr TMacroCmd kSteps[] = {TMacroCmd::cmdUpperCase, TMacroCmd::cmdLowerCase, TMacroCmd::cmdInvertCase,
                                         TMacroCmd::cmdCapitalize};
  RecordMacroStep(kSteps[static_cast<int>(ctype)]);
}

void TQXMemo::acnUpperCase() { CaseCommand(TCaseType::ctUpper); }
void TQXMemo::acnLowerCase() { CaseCommand(TCaseType::ctLower); }
void TQXMemo::acnInvertCase() { CaseCommand(TCaseType::ctInvert); }
void TQXMemo::acnCapitalize() { CaseCommand(TCaseType::ctCapitalize); }

// The argument arrives as `bFullLines`: it decides whether the selection starts at column 0
// afterwards, while the undo record is made either way. An editor that is not a TQXMemo does
// nothing.
void TQXCustomMemo::IndentSelectedBlock(bool bUndo) {
  if (auto* memo = dynamic_cast<TQXMemo*>(this)) TQXMemoBlockTools(*memo).IndentSelectedBlock(bUndo);
}

void TQXCustomMemo::UnIndentSelectedBlock(bool bUndo) {
  if (auto* memo = dynamic_cast<TQXMemo*>(this)) TQXMemoBlockTools(*memo).UnIndentSelectedBlock(bUndo);
}

void TQXCustomMemo::UnIndentFromCursor() {
  if (auto* memo = dynamic_cast<TQXMemo*>(this)) TQXMemoBlockTools(*memo).UnIndentFromCursor();
}

}  // namespace wexo
