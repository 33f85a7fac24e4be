/** @file QXMacroPlayer.cpp
 *  The player's dispatch table: one editor command per step kind. */
#include "memo/macro/QXMacroPlayer.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>

#include <exception>
#include <vector>

#include "memo/control/QXMemo.h"
#include "memo/macro/QXMacroHolder.h"
#include "text/undo/GroupUndo.h"

namespace wexo {

namespace {

using C = TMacroCmd;

/** What one step does; false ends the playback (an exit step). */
bool RunStep(TQXMemo& m, const TMacroStep& step, TMacroPlayerHost* host, TMacroPlayResult& result) {
  const int n = step.Nr;
  // The key steps count a missing or zero number as one press: keyLeft with 0 moves by -1, with 3
  // by -3. A negative number turns the direction round. cmdCaretMoveX and cmdCaretMoveY take n
  // itself, so a 0 there moves nothing.
  const int n1 = n == 0 ? 1 : n;
  const std::u16string& value = step.Value;
  const TShiftState none{};
  switch (step.Cmd) {
    case C::cmdInsertChar:
      // Length counts UTF-16 units, so a character stored as a surrogate pair has size 2 and goes
      // through InsertText as a whole instead of being cut to its first half. An empty text takes
      // that way too.
      if (value.size() == 1) m.InsertChar(value[0]);
      else m.InsertText(value, false);
      break;
    case C::cmdInsertString: m.InsertText(value, false); break;
    case C::cmdDeleteChar:
      // The number chooses the direction: -1 deletes before the caret, any other value, 0
      // included, deletes forward.
      if (n == -1) m.Backspace();
      else m.DeleteChar(-1, -1);
      break;
    case C::cmdInsertTab: m.InsertTab(); break;
    case C::cmdNewLine: m.EnterPress(); break;
    case C::cmdCaretMoveX: m.MoveCursor(n, 0, none, false, false, false); break;
    case C::cmdCaretMoveY: m.MoveCursor(0, n, none, false, false, false); break;
    // The home and end commands follow the editor's setting for soft breaks, while keyHome and
    // keyEnd below pass a fixed true. The two pairs can therefore stop at different columns of a
    // wrapped line.
    case C::cmdGoHome: m.GoHome(none, m.HomeEndKeysIgnoreSoftBreaks()); break;
    case C::cmdGoEnd: m.GoEnd(none, m.HomeEndKeysIgnoreSoftBreaks()); break;
    case C::cmdDuplicateLine: m.DuplicateCurrentLine(); break;
    case C::cmdDeleteLine: m.DeleteCurrentLine(); break;
    case C::cmdInsertTag: m.InsertTagShortcut(value, n, static_cast<int>(C::cmdInsertTag)); break;
    case C::cmdInsertIndentedText: m.InsertIndentedText(value); break;
    case C::cmdInsertTime:
      // The time is taken at playback and in the default locale's short format; the step's own
      // text is not used.
      m.InsertText(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdU16String(), false);
      break;
    case C::showColorDlg:
      if (host != nullptr) host->MacroColorDialog(m);
      break;
    case C::cmdSelectUp: m.acnSelectUp(); break;
    case C::cmdSelectDn: m.acnSelectDown(); break;
    case C::cmdSelectLeft: m.acnSelectLeft(); break;
    case C::cmdSelectRight: m.acnSelectRight(); break;
    case C::cmdSelectWordLeft: m.acnSelectPreviousWord(false, true); break;
    case C::cmdSelectWordRight: m.acnSelectNextWord(false, false, false); break;
    case C::cmdSelectPageUp: m.acnSelectPageUp(); break;
    case C::cmdSelectPageDn: m.acnSelectPageDown(); break;
    case C::cmdSelectHome: m.acnSelectHome(); break;
    case C::cmdSelectEnd: m.acnSelectEnd(); break;
    case C::cmdSelectLineHome: m.acnSelectToBOL(); break;
    case C::cmdSelectLineEnd: m.acnSelectToEOL(); break;
    case C::cmdDeleteSelection: m.DeleteSelection(true, true, false, false); break;
    case C::cmdGoDocHome: m.acnDocumentBeginning(); break;
    case C::cmdGoDocEnd: m.acnDocumentEnd(); break;
    case C::cmdGoWordNext: m.acnNextWord(false, false); break;
    case C::cmdGoWordPrevious: m.acnPreviousWord(false, false); break;
    case C::cmdCopyToClipboard: m.CopyToClipboard(); break;
    case C::cmdPasteFromClipboard: m.PasteFromClipboard(false); break;
    case C::cmdOverwriteChar:
      if (value.size() == 1) m.OverwriteChar(value[0]);
      else m.InsertText(value, false);
      break;
    case C::cmdFindNext:
    case C::cmdFindPrevious:
      // Without a host LastFindFound keeps its value, which starts as true, so a skipped search
      // does not end a repeat to the end of the document.
      if (host != nullptr) {
        // The recorded text is searched, not whatever the window's find text is now.
        result.LastFindFound = host->MacroFind(m, value, n, step.Cmd == C::cmdFindPrevious, false);
      }
      break;
    case C::cmdDuplicateLineNTimes: m.acnDuplicateLineTimes(n); break;
    case C::cmdMoveLinesUp: m.acnMoveLinesUp(); break;
    case C::cmdMoveLinesDown: m.acnMoveLinesDown(); break;
    case C::cmdSplitLines: m.acnSplitLines(); break;
    case C::cmdJoinLines: m.acnJoinLines(false); break;
    case C::cmdDeleteBlankLines: m.acnDeleteBlankLines(); break;
    case C::cmdSelectSentence: m.acnSelectSentence(); break;
    case C::cmdSelectSentenceHome: m.acnSelectSentenceHome(); break;
    case C::cmdSelectSentenceEnd: m.acnSelectSentenceEnd(); break;
    case C::cmdSelectScreenLineHome: m.acnSelectToBeginOfScreenLine(); break;
    case C::cmdSelectScreenLineEnd: m.acnSelectToEndOfScreenLine(); break;
    case C::cmdGotoNextBookmark: m.NextBookmark(); break;
    case C::cmdGotoPrevBookmark: m.PreviousBookmark(); break;
    case C::cmdGotoNumberedBookmark: m.GotoBookmark(n); break;
    case C::cmdSelectAll: m.SelectAll(false); break;
    case C::cmdGoLine:
      // Line numbers start at 1 here; 0 or a negative number asks the user through the host, and
      // without a host the step does nothing.
      if (n < 1) {
        if (host != nullptr) host->MacroGotoDialog(m);
      } else {
        m.acnGotoLine(n, 0, false);
      }
      break;
    // The low byte alone carries the flag: 1 gives true, 256 gives false.
    case C::cmdCompressLines: m.acnCompressLines((n & 0xFF) != 0); break;
    case C::cmdReplaceAll:
      if (host != nullptr) {
        // One text holds both parts, split at its first space: "foo bar baz" searches "foo" and
        // puts in "bar baz". Without a space, find returns npos, the whole text is the search text
        // and the replacement is empty.
        const std::size_t space = value.find(u' ');
        const std::u16string_view all(value);
        host->MacroReplaceAll(m, all.substr(0, space),
                              space == std::u16string::npos ? std::u16string_view{} : all.substr(space + 1), n);
      }
      break;
    case C::cmdCapitalize: m.acnCapitalize(); break;
    case C::cmdLowerCase: m.acnLowerCase(); break;
    case C::cmdUpperCase: m.acnUpperCase(); break;
    case C::cmdInvertCase: m.acnInvertCase(); break;
    case C::cmdCopyAndAppendToClipboard: m.acnCopyAndAppend(); break;
    case C::cmdDeleteDuplicateLines: m.acnDeleteDuplicateLines(); break;
    case C::cmdSortAsc: m.acnSortSelectedLines(); break;
    case C::cmdSortDesc: m.acnSortSelectedLinesDesc(); break;
    case C::cmdSortNumericAsc: m.acnSortSelectedLinesNumeric(); break;
    case C::cmdSortNumericDesc: m.acnSortSelectedLinesNumericDesc(); break;
    case C::cmdSelectParagraph: m.acnSelectParagraph(); break;
    case C::cmdBackspace: m.Backspace(); break;
    case C::cmdCutToClipboard: m.CutToClipboard(); break;
    case C::cmdCutAndAppendToClipboard: m.acnCutAndAppend(); break;
    case C::cmdClearClipboard:
      if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString());
      break;
    case C::cmdSmartPasteFromClipboard: {
      // Smart paste is switched on for this one paste. The user's setting has to come back on both
      // ways out, and the exception is passed on so that PlayMacro ends the playback and reports
      // it.
      const bool smart = m.SmartPaste();
      m.SetSmartPaste(true);
      try {
        m.PasteFromClipboard(false);
      } catch (...) {
        m.SetSmartPaste(smart);
        throw;
      }
      m.SetSmartPaste(smart);
      break;
    }
    case C::opt_SelectionModeOn: m.SetSelectionMode(true); break;
    case C::opt_SelectionModeOff: m.SetSelectionMode(false); break;
    case C::cmdClearSelection: m.ClearSelection(true); break;
    case C::opt_ColumnModeOn: m.SetColumnMode(true); break;
    case C::opt_ColumnModeOff: m.SetColumnMode(false); break;
    case C::opt_InsertMode: m.SetOverwrite(false); break;
    case C::opt_OverwriteMode: m.SetOverwrite(true); break;
    case C::cmdColumnInsert: m.SetColSelText(value, true, true, false, false, false); break;
    case C::cmdColumnDelete: m.DeleteColSelection(true, true, false, false); break;
    case C::keyLeft: m.MoveCursor(-n1, 0, none, false, false, false); break;
    case C::keyRight: m.MoveCursor(n1, 0, none, false, false, false); break;
    case C::keyUp: m.MoveCursor(0, -n1, none, false, false, false); break;
    case C::keyDown: m.MoveCursor(0, n1, none, false, false, false); break;
    case C::keyPageUp: m.MovePage(-n1, none); break;
    case C::keyPageDown: m.MovePage(n1, none); break;
    case C::keyEnd: m.GoEnd(none, true); break;
    case C::keyHome: m.GoHome(none, true); break;
    case C::keyCtrlEnd: m.GoEnd(Qt::ControlModifier, true); break;
    case C::keyCtrlHome: m.GoHome(Qt::ControlModifier, true); break;
    case C::_exitMacro: return false;
    case C::cmdFindString:
      // Unlike cmdFindNext, this step passes true for keepAsFindText, so its text stays as the
      // window's find text for later searches.
      if (host != nullptr) result.LastFindFound = host->MacroFind(m, value, n, false, true);
      break;
    case C::cmdReplaceWith: m.SetSelectionText(value); break;
    case C::showInsertAscNumbersInColumns:
      if (host != nullptr) {
        const bool column = m.ColumnMode();
        if (!column) m.SetColumnMode(true);
        host->MacroColumnFill(m);
        m.SetColumnMode(column);
      }
      break;
    default:
      // The HTML dialogs, find all, and the variable, loop and condition steps: nothing.
      break;
  }
  return true;
}

}  // namespace

// Playback runs in three stages: the lines are parsed into steps, the passes run between a start
// and an end entry in the undo list, and then the view settings are restored and the caret is
// shown. Both catch blocks swallow the exception, so a failing step still reaches the closing
// stage.
TMacroPlayResult PlayMacro(TQXMemo& memo, const TMacroHolder& holder, TMacroPlayerHost* host,
                           const TMacroPlayOptions& options) {
  TMacroPlayResult result;
  std::vector<TMacroStep> steps;
  steps.reserve(static_cast<std::size_t>(holder.ItemCount()));
  // Parsing happens once, before the first pass, so Skipped counts a bad line once however often
  // the macro repeats. Empty lines and comments are not counted. A step whose number did not read
  // still runs, with the 0 passed here.
  for (int i = 0; i < holder.ItemCount(); ++i) {
    TMacroStep step = holder.Item(i, 0);
    if (step.Kind == TMacroLineKind::Step) steps.push_back(std::move(step));
    else if (step.Kind != TMacroLineKind::NoStep) ++result.Skipped;
  }

  auto& undo = memo.InternalUndoList();
  // The position before the first step goes into both undo entries, so it has to be taken before
  // anything moves the caret.
  const TUndoPos caret = memo.UndoPosOf(memo.CurX(), memo.CurY());
  undo.Add(std::make_unique<TMacroStartUndo>(&memo.UndoEditor(), caret, caret, false));
  // The view follows once at the end, not after every step.
  const bool letRefresh = memo.LetRefresh();
  const bool doNotScroll = memo.DoNotScroll();
  memo.SetLetRefresh(false);
  memo.SetDoNotScroll(true);
  try {
    // A negative Times gives no pass at all. The repeat to the end ignores Times and is bounded by
    // MaxPasses.
    const int passes = options.ToEndOfDocument ? options.MaxPasses : std::max(0, options.Times);
    bool exited = false;
    for (int pass = 0; pass < passes && !exited; ++pass) {
      const int startX = memo.CurX(), startY = memo.CurY();
      const int startLines = memo.Lines().Count();
      for (const TMacroStep& step : steps) {
        // Counted before the step runs, so an exit step and a step that throws are included.
        ++result.StepsRun;
        if (!RunStep(memo, step, host, result)) {
          exited = true;
          break;
        }
      }
      // A pass cut short by an exit step counts as well; one that throws does not get here.
      ++result.Passes;
      if (options.ToEndOfDocument) {
        // The end is reached when the caret stands behind the last character of the last line:
        // with 10 lines, the last of length 4, that is row 9 and column 4 or more.
        const int last = memo.Lines().Count() - 1;
        const bool atEnd = memo.CurY() > last || (memo.CurY() == last && memo.CurX() >= memo.Lines().GetLineLength(last));
        // A pass that moved nothing would repeat for ever.
        const bool stuck = memo.CurX() == startX && memo.CurY() == startY && memo.Lines().Count() == startLines;
        // A failed search ends the repeat after its pass, not at once: the steps behind it in that
        // pass have already run. A macro without a find step leaves LastFindFound true and stops
        // by position alone.
        if (atEnd || stuck || !result.LastFindFound) break;
      }
    }
  } catch (const std::exception& error) {
    result.Failed = true;
    result.Message = QString::fromUtf8(error.what()).toStdU16String();
  } catch (...) {
    result.Failed = true;
    result.Message = u"A macro step failed.";
  }
  // The saved values go back before PlaceCaret and Invalidate, so that these two work with the
  // editor's own refresh and scroll settings.
  memo.SetLetRefresh(letRefresh);
  memo.SetDoNotScroll(doNotScroll);
  const TUndoPos after = memo.UndoPosOf(memo.CurX(), memo.CurY());
  // The closing entry is added after a failure too; otherwise the group opened by TMacroStartUndo
  // would stay open and later edits would follow it without an end.
  undo.Add(std::make_unique<TMacroEndUndo>(&memo.UndoEditor(), caret, after, false));
  memo.PlaceCaret(true);
  memo.Invalidate();
  return result;
}

}  // namespace wexo
