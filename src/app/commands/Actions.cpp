/** @file Actions.cpp
 *  The action list: the editor command table, the update rules and the QActions. */
#include "app/commands/Actions.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <exception>

#include "app/commands/EditorMoves.h"
#include "app/program/Main.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFolding.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {

// An editor command written against the editor's interface: when the editor control has the
// member the expression names, the command calls it; when it has not (yet), the action stays
// disabled and its keys are left to the editor. A null memo only asks which of the two holds.
#define WEXO_MEMO_COMMAND(...)                                   \
  [](TQXMemo* memo, const TCommandArgs& args) -> bool {          \
    (void)args;                                                  \
    return [&](auto* m) -> bool {                                \
      if constexpr (requires { __VA_ARGS__; }) {                 \
        if (m != nullptr) { __VA_ARGS__; }                       \
        return true;                                             \
      } else {                                                   \
        return false;                                            \
      }                                                          \
    }(memo);                                                     \
  }

// Delete: synchronised block, every caret, the column block, the hex view, or the selection.
template <class Memo>
bool deleteCommand(Memo* m) {
  // A null memo is the availability question asked by the TActions constructor. The answer is true
  // without touching an editor, so Del is always taken by this action.
  if (m == nullptr) return true;
  // The modes are tested in a fixed order and the first match wins: with sync edit and column mode
  // both on, only the synchronised block is handled. Each branch returns even when the editor
  // lacks the member it would call, so the plain deletion at the end never runs inside one of
  // these modes.
  if (m->SyncEdit()) {
    if constexpr (requires { m->SyncDeleteSelection(); }) m->SyncDeleteSelection();
    return true;
  }
  // Multi-edit mode alone is not enough: with an empty cursor list the code goes on to the column,
  // hex and plain cases.
  if (m->MultiEditMode() && !m->MultiCursorList().empty()) {
    if constexpr (requires { m->MultiEditDelete(); }) m->MultiEditDelete();
    return true;
  }
  if (m->ColumnMode()) {
    if constexpr (requires { m->DeleteColSelection(true, true, false, false); }) {
      // The third argument depends on the selection: it is true when CanCopy() is false and false
      // when there is something to copy. The plain deletion below passes false there in every
      // case.
      m->DeleteColSelection(true, true, !m->CanCopy(), false);
    }
    return true;
  }
  if (m->HexView()) {
    if constexpr (requires { m->HexViewer()->DeleteSelection(true); }) m->HexViewer()->DeleteSelection(true);
    return true;
  }
  // Reached only when none of the special modes above applied.
  m->DeleteSelection(true, true, false, false);
  // Only the plain deletion records a macro step in this function; the special modes have returned
  // before it. The step comes after the deletion, so a deletion that throws leaves no step behind.
  m->RecordMacroStep(TMacroCmd::cmdDeleteSelection);
  return true;
}

// Smart paste: paste with the editor's smart paste on, then put its own setting back.
template <class Memo>
bool smartPasteCommand(Memo* m) {
  // The test works only because Memo is a template parameter: for a concrete type a missing member
  // would be a compile error instead of a false answer. This is why these commands are templates
  // although they are called with one editor type.
  if constexpr (requires { m->PasteFromClipboard(false); }) {
    if (m == nullptr) return true;
    // Smart paste is a setting of the editor that other pastes read as well, so the value found
    // here must be restored on every way out, be it true or false.
    const bool previous = m->SmartPaste();
    m->SetSmartPaste(true);
    try {
      m->PasteFromClipboard(false);
    } catch (...) {
      // The setting is restored before the exception travels on to TActions::Run, which reports
      // it. Without this, one failed paste would leave smart paste switched on for ordinary
      // pastes.
      m->SetSmartPaste(previous);
      throw;
    }
    m->SetSmartPaste(previous);
    return true;
  } else {
    return false;
  }
}

// Refresh: unfold everything with fresh fold data, scan again from the top, repaint.
template <class Memo>
bool refreshCommand(Memo* m) {
  // Both members are required together. If either is missing the function returns false, and the
  // constructor then leaves the action disabled and without keys.
  if constexpr (requires {
                  m->OpenAllNodes(false, true);
                  m->CheckForNodes(0);
                }) {
    if (m == nullptr) return true;
    // The same call as UnfoldAllAction. It comes before the scan so that CheckForNodes starts from
    // line position 0 with everything unfolded, and the repaint comes last so that it shows the
    // result of both.
    m->OpenAllNodes(false, true);
    m->CheckForNodes(0);
    m->Invalidate();
    return true;
  } else {
    return false;
  }
}

// Answers only whether the editor type has both members. A requires expression is never executed,
// so nothing is switched on here, whatever memo is passed. The work is done in
// TActions::SyncEditModeExecute, which Run picks by the SyncEdit rule; that method tests the same
// two calls, so a change to one list of members has to be made in the other too.
template <class Memo>
bool hasSyncEditCommand(Memo* m) {
  return requires {
    m->SetSyncEdit(true);
    m->DrawSyncBlock();
  };
}

// A command the action list builds on the editor (EditorMoves.h); nothing in the hex view.
#define WEXO_MOVE_COMMAND(...)                            \
  [](TQXMemo* memo, const TCommandArgs& args) -> bool {   \
    (void)args;                                           \
    if (memo != nullptr && !memo->HexView()) { __VA_ARGS__; } \
    return true;                                          \
  }

// The two actions of numbered bookmark N: set or remove it on the caret's line, and go to it.
#define WEXO_NUMBERED_BOOKMARK(N, setKeys, gotoKeys)                                                      \
  {"SetBookmark" #N "Action", "Search", setKeys, kText, WEXO_MEMO_COMMAND(m->SetBookmark(m->CurY(), N))}, \
  {                                                                                                     \
    "GotoBookmark" #N "Action", "Search", gotoKeys, kText, WEXO_MEMO_COMMAND(m->GotoBookmark(N))        \
  }

// A command whose editor member is still an empty seam: its action stays disabled and its keys
// stay with the editor, which ignores them, rather than an enabled item that does nothing.
[[maybe_unused]] constexpr TMemoCommand kComesLater = [](TQXMemo*, const TCommandArgs&) { return false; };

// Short names that keep the rows of the table readable. A kNone row has no command of its own and
// stays disabled until its owner calls TActions::Bind. A kAlways row is enabled even without an
// active editor; Run then finds a null memo and does nothing.
constexpr TUpdateRule kText = TUpdateRule::TextMemo;
constexpr TUpdateRule kAlways = TUpdateRule::Always;
constexpr TUpdateRule kNone = TUpdateRule::Unbound;

}  // namespace

// The table is built at the first call and shared from then on. Each row gives the name, the
// group, the keys separated by "|", the update rule and the command. TActions keeps pointers to
// the rows for its whole life, so the vector must not be changed or rebuilt. Names have to be
// unique, because they are the keys of the TActions map: on a repeated name the map would keep the
// first entry, and that entry's action would be connected twice and run its command twice per
// click.
const std::vector<TActionDef>& ActionDefs() {
  static const std::vector<TActionDef> defs = {
      // Edit
      {"UndoAction", "Edit", "Ctrl+Z", TUpdateRule::Undo, WEXO_MEMO_COMMAND(m->Undo())},
      {"RedoAction", "Edit", "Shift+Ctrl+Z", TUpdateRule::Redo, WEXO_MEMO_COMMAND(m->Redo())},
      {"CutAction", "Edit", "Ctrl+X|Shift+Del", TUpdateRule::CutCopy, WEXO_MEMO_COMMAND(m->CutToClipboard())},
      {"CopyAction", "Edit", "Ctrl+C|Ctrl+Ins", TUpdateRule::CutCopy, WEXO_MEMO_COMMAND(m->CopyToClipboard())},
      {"PasteAction", "Edit", "Ctrl+V|Shift+Ins", TUpdateRule::Paste, WEXO_MEMO_COMMAND(m->PasteFromClipboard(false))},
      {"SmartPasteAction", "Edit", "Shift+Ctrl+V", TUpdateRule::SmartPaste,
       [](TQXMemo* memo, const TCommandArgs&) { return smartPasteCommand(memo); }},
      {"DeleteAction", "Edit", "Del", TUpdateRule::Delete,
       [](TQXMemo* memo, const TCommandArgs&) { return deleteCommand(memo); }},
      {"DupLineAction", "Edit", "Ctrl+L", kText, WEXO_MEMO_COMMAND(m->acnDuplicateLine())},
      {"DelLineAction", "Edit", "Shift+Ctrl+L", kText, WEXO_MEMO_COMMAND(m->DeleteCurrentLine())},
      {"SplitLinesAction", "Edit", "Ctrl+I", kText, WEXO_MEMO_COMMAND(m->acnSplitLines())},
      {"JoinLinesAction", "Edit", "Ctrl+J", kText, WEXO_MEMO_COMMAND(m->acnJoinLines(false))},
      {"CompressLinesAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnCompressLines(false))},
      {"DeleteRedundantBlankLinesAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnCompressLines(true))},
      {"MoveLineUpAction", "Edit", "Shift+F11", kText, WEXO_MEMO_COMMAND(m->acnMoveLinesUp())},
      {"MoveLineDownAction", "Edit", "Shift+F12", kText, WEXO_MEMO_COMMAND(m->acnMoveLinesDown())},
      {"DeleteBlankLinesAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnDeleteBlankLines())},
      {"DeleteDuplicateLinesAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnDeleteDuplicateLines())},
      {"SelectAllAction", "Edit", "Ctrl+A", kText, WEXO_MEMO_COMMAND(m->SelectAll(false))},
      {"SelectWordAction", "Edit", "Shift+Alt+W", kText, WEXO_MEMO_COMMAND(m->AcnSelectCurrentWord())},
      {"SelectBraceEnclosedAction", "Edit", "Shift+Alt+B", kText, WEXO_MEMO_COMMAND(m->AcnSelectBraceEnclosed(false))},
      {"SelectBraceEnclosed2Action", "Edit", "Shift+Alt+X", kText, WEXO_MEMO_COMMAND(m->AcnSelectBraceEnclosed(true))},
      {"SelectLineAction", "Edit", "Shift+Alt+L", kText, WEXO_MEMO_COMMAND(m->AcnSelectCurrentLine())},
      {"SelectParagraphAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnSelectParagraph())},
      {"SelectTagAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->AcnSelectTag(true))},
      {"SelectToBeginOfLineAction", "Edit", "Shift+Home", kText,
       WEXO_MEMO_COMMAND(m->acnSelectToBOL())},
      {"SelectToEndOfLineAction", "Edit", "Shift+End", kText,
       WEXO_MEMO_COMMAND(m->acnSelectToEOL())},
      {"SelectToBeginOfSentenceAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnSelectSentenceHome())},
      {"SelectToEndOfSentenceAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnSelectSentenceEnd())},
      {"SelectSentenceAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnSelectSentence())},
      {"MultiAddAndFindNextAction", "Edit", "Ctrl+D", kText, WEXO_MEMO_COMMAND(m->acnMultiSelectionAddWord())},
      {"MultiSkipAndFindNextAction", "Edit", "Ctrl+F3", kText, WEXO_MEMO_COMMAND(m->acnMultiSelectionSkipWord())},
      {"MultiUndoSelectionAction", "Edit", "Shift+Ctrl+D", kText, WEXO_MEMO_COMMAND(m->acnMultiSelectionUndoAddWord())},
      {"SyncEditModeAction", "Edit", "", TUpdateRule::SyncEdit,
       [](TQXMemo* memo, const TCommandArgs&) { return hasSyncEditCommand(memo); }},
      {"ColumnModeAction", "Edit", "Alt+C", TUpdateRule::ColumnMode, WEXO_MEMO_COMMAND(m->SetColumnMode(!m->ColumnMode()))},
      {"InsertModeAction", "Edit", "Ins", kText, WEXO_MOVE_COMMAND(ToggleInsertMode(*memo))},
      {"DeleteWordAction", "Edit", "Ctrl+Del", kText,
       WEXO_MEMO_COMMAND(m->acnDeleteWord(args.WordDeleteIgnoreSymbols, args.WordDeleteBegin))},
      // Ctrl+Backspace stops at word beginnings whatever the option says.
      {"DeletePreviousWordAction", "Edit", "Ctrl+Backspace", kText,
       WEXO_MEMO_COMMAND(m->acnDeletePreviousWord(args.WordDeleteIgnoreSymbols, true))},
      {"RefreshMemoAction", "Edit", "", kText, [](TQXMemo* memo, const TCommandArgs&) { return refreshCommand(memo); }},
      // Ctrl+Space is the editor's own key for the completion list; the command serves the menu.
      {"AutoCompleteAction", "Edit", "", kText, WEXO_MEMO_COMMAND(m->acnAutoComplete())},
      {"WordCompleteAction", "Edit", "Ctrl+Alt+Space", kText, WEXO_MEMO_COMMAND(m->acnShowWordComplete())},
      // Cursor
      {"CursorHomeAction", "Cursor", "Home", kAlways,
       WEXO_MEMO_COMMAND(m->acnHome())},
      {"CursorEndAction", "Cursor", "End", kAlways,
       WEXO_MEMO_COMMAND(m->acnEnd())},
      {"CursorDocHomeAction", "Cursor", "Ctrl+Home", kAlways,
       WEXO_MEMO_COMMAND(m->acnDocumentBeginning())},
      {"CursorDocEndAction", "Cursor", "Ctrl+End", kAlways,
       WEXO_MEMO_COMMAND(m->acnDocumentEnd())},
      {"NextWordAction", "Cursor", "Ctrl+Right", kText,
       WEXO_MEMO_COMMAND(m->acnNextWord(args.WordCursorIgnoreSymbols, args.WordCursorBeginOnly))},
      {"PreviousWordAction", "Cursor", "Ctrl+Left", kText,
       WEXO_MEMO_COMMAND(m->acnPreviousWord(args.WordCursorIgnoreSymbols, args.WordCursorBeginOnly))},
      {"SelectNextWordAction", "Cursor", "Shift+Ctrl+Right", kText,
       WEXO_MEMO_COMMAND(m->acnSelectNextWord(args.WordCursorIgnoreSymbols, args.WordCursorBeginOnly, false))},
      {"SelectPreviousWordAction", "Cursor", "Shift+Ctrl+Left", kText,
       WEXO_MEMO_COMMAND(m->acnSelectPreviousWord(args.WordCursorIgnoreSymbols, args.WordCursorBeginOnly))},
      // Folding
      {"FoldNearestAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->CloseNearestNode())},
      {"FoldNearestRegionAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->CloseNearestRegion())},
      {"FoldNestedAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->acnCloseCurrentNestedNodes())},
      {"FoldNestedRegionsAction", "Folding", "", kAlways, WEXO_MEMO_COMMAND(m->acnCloseCurrentNestedRegions())},
      {"FoldFromSelectionAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->acnAddSelectionFold())},
      {"RemoveSelectionFoldAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->acnRemoveSelectionFold())},
      {"FoldAllAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->CloseAllNodes())},
      {"UnfoldNearestAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->OpenNearestNode(-1, false))},
      {"UnfoldNearestRegionAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->OpenNearestRegion(-1, false))},
      {"UnfoldAllAction", "Folding", "", kText, WEXO_MEMO_COMMAND(m->OpenAllNodes(false, true))},
      // Format
      {"IndentAction", "Format", "Shift+Ctrl+I", kText, WEXO_MEMO_COMMAND(m->acnIndent())},
      {"UnindentAction", "Format", "Shift+Ctrl+U", kText, WEXO_MEMO_COMMAND(m->acnUnIndent())},
      {"ToggleCommentsAction", "Format", "Ctrl+/", kText, WEXO_MEMO_COMMAND(m->ToggleCommentBlock())},
      {"IndentByFoldAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnIndentByFold())},
      {"CapitalizeAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnCapitalize())},
      {"UppercaseAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnUpperCase())},
      {"LowercaseAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnLowerCase())},
      {"InvertCaseAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnInvertCase())},
      {"ConvertTabsToSpacesAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnConvertTabsToSpaces(false))},
      {"ConvertSpacesToTabsAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnConvertSpacesToTabs(false))},
      {"ConvertLeadingSpacesToTabsAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnConvertSpacesToTabs(true))},
      {"RemoveTrailingSpacesAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnRemoveTrailingWhiteSpaces(false))},
      {"ReformatParagraphAction", "Format", "", kText,
       WEXO_MEMO_COMMAND(m->acnReformatParagraph(0, m->RightMargin(), false, false))},
      {"ReformatParagraphIndentAction", "Format", "", kText,
       WEXO_MEMO_COMMAND(m->acnReformatParagraph(0, m->RightMargin(), true, false))},
      {"ReformatParagraphIndent2Action", "Format", "", kText,
       WEXO_MEMO_COMMAND(m->acnReformatParagraph(0, m->RightMargin(), false, true))},
      {"ReformatBlockAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnReformatBlock(0, m->RightMargin(), false))},
      {"ReformatBlockIndentAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnReformatBlock(0, m->RightMargin(), true))},
      {"ReformatLeftAlignAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnBlockAlignLeft(0, m->RightMargin()))},
      {"ReformatRightAlignAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnBlockAlignRight(0, m->RightMargin()))},
      {"ReformatCenterAlignAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnBlockAlignCenter(0, m->RightMargin()))},
      // Search
      {"GotoAction", "Search", "Ctrl+G", kNone, nullptr},  // the go-to dialog binds it
      {"MatchingBracketAction", "Search", "Ctrl+.", kText, WEXO_MEMO_COMMAND(m->acnMatchingBrace())},
      {"ToggleBookmarkAction", "Search", "Ctrl+F2", kText, WEXO_MEMO_COMMAND(m->SetLinemark())},
      {"NextBookmarkAction", "Search", "F2", kText, WEXO_MEMO_COMMAND(m->NextBookmark())},
      {"PreviousBookmarkAction", "Search", "Shift+F2", kText, WEXO_MEMO_COMMAND(m->PreviousBookmark())},
      // Numbered bookmarks: Ctrl+Shift+digit sets or removes one on the caret's line, Ctrl+digit
      // goes to it. Bookmark 0 has its menu items only: Ctrl+0 resets the zoom.
      WEXO_NUMBERED_BOOKMARK(0, "", ""),
      WEXO_NUMBERED_BOOKMARK(1, "Ctrl+Shift+1", "Ctrl+1"),
      WEXO_NUMBERED_BOOKMARK(2, "Ctrl+Shift+2", "Ctrl+2"),
      WEXO_NUMBERED_BOOKMARK(3, "Ctrl+Shift+3", "Ctrl+3"),
      WEXO_NUMBERED_BOOKMARK(4, "Ctrl+Shift+4", "Ctrl+4"),
      WEXO_NUMBERED_BOOKMARK(5, "Ctrl+Shift+5", "Ctrl+5"),
      WEXO_NUMBERED_BOOKMARK(6, "Ctrl+Shift+6", "Ctrl+6"),
      WEXO_NUMBERED_BOOKMARK(7, "Ctrl+Shift+7", "Ctrl+7"),
      WEXO_NUMBERED_BOOKMARK(8, "Ctrl+Shift+8", "Ctrl+8"),
      WEXO_NUMBERED_BOOKMARK(9, "Ctrl+Shift+9", "Ctrl+9"),
      // Every mark: the line marks of the toggle command are bookmarks to the user too.
      {"ClearAllBookmarksAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnClearBookmarks())},
      {"BookmarksDuplicatedLinesAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnBookmarkDuplicatedLines())},
      {"CutBookmarkedLinesAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnCutBookmarkedLines())},
      {"CopyBookmarkedLinesAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnCopyBookmarkedLines())},
      {"DeleteBookmarkedLinesAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnDelBookmarkedLines())},
      {"NextNodeAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnFindNextNode())},
      {"PreviousNodeAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnFindPreviousNode())},
      {"NextChangeAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnFindNextChangedLine())},
      {"PreviousChangeAction", "Search", "", kText, WEXO_MEMO_COMMAND(m->acnFindPreviousChangedLine())},
      // The commands of the other parts of the window: their owners bind them.
      {"NewAction", "File", "", kNone, nullptr},
      {"OpenAction", "File", "", kNone, nullptr},
      {"SaveAction", "File", "", kNone, nullptr},
      {"SaveAsAction", "File", "", kNone, nullptr},
      {"SaveAllAction", "File", "", kNone, nullptr},
      {"CloseAction", "File", "", kNone, nullptr},
      {"CloseAllAction", "File", "", kNone, nullptr},
      {"PrintPreviewAction", "File", "", kNone, nullptr},
      {"PrintAction", "File", "", kNone, nullptr},
      {"ExportHtmlAction", "File", "", kNone, nullptr},
      {"ExportXhtmlAction", "File", "", kNone, nullptr},
      {"ExportRtfAction", "File", "", kNone, nullptr},
      {"ExitAction", "File", "", kNone, nullptr},
      {"ReadOnlyAction", "Edit", "", kNone, nullptr},
      {"InsertDateTimeAction", "Edit", "", kNone, nullptr},
      {"InsertAscNumbersAction", "Edit", "", kNone, nullptr},
      {"InsertFileAction", "Edit", "", kNone, nullptr},
      {"ColumnsInsertAction", "Edit", "", kNone, nullptr},
      {"ColumnsClearAction", "Edit", "", kNone, nullptr},
      {"ColumnsStatisticsAction", "Edit", "", kNone, nullptr},
      {"QuickFindAction", "Search", "", kNone, nullptr},
      {"FindAction", "Search", "", kNone, nullptr},
      {"ReplaceAction", "Search", "", kNone, nullptr},
      {"FindInFilesAction", "Search", "", kNone, nullptr},
      {"FindNextAction", "Search", "", kNone, nullptr},
      {"FindPreviousAction", "Search", "", kNone, nullptr},
      {"HighlightWordAction", "Search", "", kNone, nullptr},
      {"HighlightSelectionAction", "Search", "", kNone, nullptr},
      {"UnhighlightWordAction", "Search", "", kNone, nullptr},
      {"UnhighlightSelectionAction", "Search", "", kNone, nullptr},
      {"UnhighlightSearchAction", "Search", "", kNone, nullptr},
      {"UnhighlightAllAction", "Search", "", kNone, nullptr},
      {"WordCountAction", "Search", "", kNone, nullptr},
      {"NextOccurenceAction", "Search", "", kNone, nullptr},
      {"PreviousOccurenceAction", "Search", "", kNone, nullptr},
      {"ShowCursorLineAction", "View", "", kNone, nullptr},
      {"ShowIndentLinesAction", "View", "", kNone, nullptr},
      {"ShowDocumentMapAction", "View", "", kNone, nullptr},
      {"ShowAnnotationBarAction", "View", "", kNone, nullptr},
      {"ShowRulerAction", "View", "", kNone, nullptr},
      {"UseAltFontAction", "View", "", kNone, nullptr},
      {"ZoomInAction", "View", "", kNone, nullptr},
      {"ZoomOutAction", "View", "", kNone, nullptr},
      {"ZoomResetAction", "View", "", kNone, nullptr},
      {"ShowLineNumbersAction", "View", "", kNone, nullptr},
      {"ToggleHexViewAction", "View", "", kNone, nullptr},
      {"ShowWhiteSpacesAction", "View", "", kNone, nullptr},
      {"ShowLineBreaksAction", "View", "", kNone, nullptr},
      {"WordwrapModeAction", "View", "", kNone, nullptr},
      {"ExpandAbbreviationAction", "Format", "", kNone, nullptr},
      {"WrapWithAbbreviationAction", "Format", "", kNone, nullptr},
      {"ExpandAbbrevAtCursorAction", "Format", "", kNone, nullptr},
      {"DisplayAbbrevListAction", "Format", "", kNone, nullptr},
      {"DisplayAbbrevHintAction", "Format", "", kNone, nullptr},
      {"AlignedColumnsAction", "Format", "", kNone, nullptr},
      {"SortAction", "Format", "", kNone, nullptr},
      {"SortAscAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnSortSelectedLines())},
      {"SortDescAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnSortSelectedLinesDesc())},
      {"SortAscNumAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnSortSelectedLinesNumeric())},
      {"SortDescNumAction", "Format", "", kText, WEXO_MEMO_COMMAND(m->acnSortSelectedLinesNumericDesc())},
      {"WrapLinesAtMarginAction", "Format", "", kNone, nullptr},
      {"UnwrapLinesAction", "Format", "", kNone, nullptr},
      {"MacroQuickRecAction", "Macro", "", kNone, nullptr},
      {"MacroStopAction", "Macro", "", kNone, nullptr},
      {"MacroPlayAction", "Macro", "", kNone, nullptr},
      {"MacroPlayTimesAction", "Macro", "", kNone, nullptr},
      {"EvaluateAndPasteAction", "Tools", "", kNone, nullptr},
      {"EvaluateAndReplaceAction", "Tools", "", kNone, nullptr},
      {"EvaluateAction", "Tools", "", kNone, nullptr},
      {"OpenColorDlgAction", "Tools", "", kNone, nullptr},
      {"OpenCmdPromptAction", "Tools", "", kNone, nullptr},
      {"OpenHelpAction", "Help", "", kNone, nullptr},
  };
  return defs;
}

// Turns the key text of a row into key sequences, keeping their order. "Ctrl+X|Shift+Del" gives
// two sequences, of which Qt treats the first as the primary one, the one a menu shows. An empty
// text gives an empty list, because empty parts are skipped.
QList<QKeySequence> ShortcutsOf(const TActionDef& def) {
  QList<QKeySequence> keys;
  // The length is passed along because the text is a view, which need not end in a NUL.
  const QString text = QString::fromLatin1(def.Shortcuts.data(), static_cast<qsizetype>(def.Shortcuts.size()));
  for (const QString& part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    // Portable text reads the key names in one fixed spelling, so the table means the same under
    // every user language.
    keys.append(QKeySequence::fromString(part, QKeySequence::PortableText));
  }
  return keys;
}

// Takes a snapshot of all that the update rules ask about, so that ActionState can decide without
// touching the editor. Without an editor the defaults are returned and HasMemo is not set; most
// rules check that flag before they look at anything else.
TEditorState EditorStateOf(TQXMemo* memo) {
  TEditorState state;
  if (memo == nullptr) return state;
  state.HasMemo = true;
  state.BinaryMode = memo->BinaryMode();
  state.HexView = memo->HexView();
  state.SyncEdit = memo->SyncEdit();
  state.ColumnMode = memo->ColumnMode();
  state.MultiEditMode = memo->MultiEditMode();
  // The cursor count is narrowed to int, since the list reports its size as an unsigned type.
  state.MultiCursorCount = static_cast<int>(memo->MultiCursorList().size());
  state.CanUndo = memo->CanUndo();
  state.CanRedo = memo->CanRedo();
  state.CanCopy = memo->CanCopy();
  // Pasting is possible until the editor closes.
  state.CanPaste = [&](auto* m) {
    // The lambda takes its argument as auto* so that the branch not chosen is discarded at compile
    // time. An editor with a CanPaste member is asked directly; otherwise pasting is allowed
    // unless the editor is closing.
    if constexpr (requires { m->CanPaste(); }) return static_cast<bool>(m->CanPaste());
    else return !m->Closing();
  }(memo);
  return state;
}

// Maps a rule and a snapshot to the pair {enabled, checked}. It reads nothing but its arguments,
// so the same input always gives the same answer. Only SyncEdit and ColumnMode can return a
// checked state, and these are the same two rules for which the constructor makes an action
// checkable; a new rule with a check needs a change in both places.
TActionState ActionState(TUpdateRule rule, const TEditorState& s) noexcept {
  switch (rule) {
    case TUpdateRule::TextMemo: return {IsTextMemoActive(s), false};
    // Does not look at HasMemo, so these actions stay enabled with no document open.
    case TUpdateRule::Always: return {true, false};
    case TUpdateRule::Undo: return {s.HasMemo && s.CanUndo, false};
    case TUpdateRule::Redo: return {s.HasMemo && s.CanRedo, false};
    // The active document's editor, whichever widget holds the keyboard: opening a menu takes
    // the keyboard (and the caret) from the editor, and the items must still work then.
    case TUpdateRule::CutCopy: return {s.HasMemo && s.CanCopy, false};
    // Paste asks only for an editor that accepts pasting, not for an active text editor as the
    // TextMemo rule does.
    case TUpdateRule::Paste: return {s.HasMemo && s.CanPaste, false};
    case TUpdateRule::SmartPaste: return {s.HasMemo && s.CanPaste, false};
    // A sync edit's selection deletes from its word.
    case TUpdateRule::Delete: return {(IsTextMemoActive(s) || (s.HasMemo && s.SyncEdit)) && s.CanCopy, false};
    // Starting needs something selected, but leaving must work without a selection, so the running
    // mode alone also enables the item. With CanCopy false and SyncEdit true the result is {true,
    // true}: the item is checked and can be clicked to switch the mode off.
    case TUpdateRule::SyncEdit: return {s.HasMemo && (s.CanCopy || s.SyncEdit), s.HasMemo && s.SyncEdit};
    case TUpdateRule::ColumnMode: return {IsTextMemoActive(s), s.HasMemo && s.ColumnMode};
    // Disabled for as long as no owner has bound the action. After Bind supplies a function,
    // UpdateAll uses the owner's state and no longer consults the rule.
    case TUpdateRule::Unbound: return {false, false};
  }
  // Reached only by a value outside the enumeration. The switch has no default label, so a
  // compiler can warn when a new rule is left out.
  return {};
}

// Reads the word options that the word movement and deletion commands take as arguments. Without
// settings the defaults of TCommandArgs apply, and a key missing from the settings counts as
// false. Run calls this for each command, so a changed option takes effect at the next keystroke.
TCommandArgs CommandArgsFrom(const TCustomIniFile* settings) {
  TCommandArgs args;
  if (settings == nullptr) return args;
  args.WordCursorBeginOnly = settings->ReadBool(u"EditorMisc", u"WordCursorBeginOnly", false);
  args.WordCursorIgnoreSymbols = settings->ReadBool(u"EditorMisc", u"WordCursorIgnoreSymbols", false);
  args.WordDeleteBegin = settings->ReadBool(u"EditorMisc", u"WordDeleteBegin", false);
  args.WordDeleteIgnoreSymbols = settings->ReadBool(u"EditorMisc", u"WordDeleteIgnoreSymbols", false);
  return args;
}

// Creates one QAction per table row, finds out which commands this editor supports, and starts the
// two mechanisms that keep the states current: a timer and an event filter. The last step already
// updates every action, so the source of the active memo must be usable before the constructor
// returns, even if it can only answer null.
TActions::TActions(QWidget* window, MemoSource activeMemo, SettingsSource settings)
    : QObject(window), FWindow(window), FActiveMemo(std::move(activeMemo)), FSettings(std::move(settings)) {
  for (const TActionDef& def : ActionDefs()) {
    Entry entry;
    // Stores the address of the row, not a copy, which relies on the table staying unchanged.
    entry.Def = &def;
    // The window is the parent and deletes the actions. The entries hold plain pointers and never
    // delete them.
    entry.Action = new QAction(window);
    entry.Action->setObjectName(QString::fromLatin1(def.Name.data(), static_cast<qsizetype>(def.Name.size())));
    // Stays disabled until the first UpdateAll has judged its rule.
    entry.Action->setEnabled(false);
    // Only these two rules report a check mark. An owner who binds another action and wants one
    // has to make the action checkable itself, because UpdateAll skips the check on all others.
    if (def.Rule == TUpdateRule::SyncEdit || def.Rule == TUpdateRule::ColumnMode) entry.Action->setCheckable(true);
    // Calls the command with a null memo, which runs nothing and only returns whether the editor
    // has the members it needs. Rows without a command get false here and wait for Bind.
    entry.HasCommand = def.Command != nullptr && def.Command(nullptr, TCommandArgs{});
    // Without its command the action takes no keys: they stay with the editor's own handling.
    if (entry.HasCommand) entry.Action->setShortcuts(ShortcutsOf(def));
    // A shortcut works only while its action belongs to a widget, so adding it to the window makes
    // the keys work even for actions that appear in no menu.
    if (window != nullptr) window->addAction(entry.Action);
    auto [it, inserted] = FEntries.emplace(std::string(def.Name), std::move(entry));
    // The connection below keeps this address, so entries must not be erased or moved while the
    // actions exist. The local entry cannot be used for it: it has been moved from and ends with
    // this loop pass.
    Entry* stored = &it->second;
    // Passing this as the context object ends the connection when the TActions object is
    // destroyed, even if the QAction lives on with the window.
    connect(stored->Action, &QAction::triggered, this, [this, stored] { Run(*stored); });
  }
  // Shortcuts are matched after the focus widget saw the key's override event: bring the states
  // up to date then, so that a shortcut fires exactly when its rule allows it.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->installEventFilter(this);
  // Typing, selecting or switching documents changes what is possible without running any action,
  // so the states are also read again four times a second. Menu items and buttons thus follow the
  // editor within about 250 ms.
  FUpdateTimer = new QTimer(this);
  FUpdateTimer->setInterval(250);
  connect(FUpdateTimer, &QTimer::timeout, this, &TActions::UpdateAll);
  FUpdateTimer->start();
  UpdateAll();
}

TActions::~TActions() {
  // The application object may already be gone when the window is destroyed late, hence the null
  // check.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

// Returns null for an unknown name, so a caller that builds menus from names has to check the
// result.
QAction* TActions::Action(std::string_view name) const {
  const auto it = FEntries.find(name);
  return it == FEntries.end() ? nullptr : it->second.Action;
}

std::vector<std::string> TActions::Names() const {
  std::vector<std::string> names;
  // Walks the table, not the map, so the names come in the order in which the rows are written.
  for (const TActionDef& def : ActionDefs()) names.emplace_back(def.Name);
  return names;
}

std::vector<std::string> TActions::MissingEditorCommands() const {
  std::vector<std::string> missing;
  for (const TActionDef& def : ActionDefs()) {
    // Lists rows that do have a command in the table but whose editor member is absent. Rows with
    // a null command are left out, as they wait for an owner by design. The result of find is used
    // unchecked because the constructor has entered every row. A row that an owner has since bound
    // counts as present.
    if (def.Command != nullptr && !FEntries.find(def.Name)->second.HasCommand) missing.emplace_back(def.Name);
  }
  return missing;
}

// Gives an action a function from another part of the window, with an optional state callback and
// optional keys. An unknown name is ignored without a message, so a misspelt one shows only as an
// action that stays disabled.
void TActions::Bind(std::string_view name, std::function<void()> execute, std::function<TActionState()> update,
                    const QList<QKeySequence>& shortcuts) {
  const auto it = FEntries.find(name);
  if (it == FEntries.end()) return;
  Entry& entry = it->second;
  // A bound function takes precedence over the command in the table, both here and in Run. Binding
  // an empty function switches the action off, because HasCommand turns false even for a row that
  // has a command.
  entry.Execute = std::move(execute);
  entry.Update = std::move(update);
  entry.HasCommand = static_cast<bool>(entry.Execute);
  // An empty list keeps the keys the action has now. For a row without a command that means none:
  // the constructor did not assign the "Ctrl+G" of GotoAction, so its owner has to pass the keys
  // here.
  if (!shortcuts.isEmpty()) entry.Action->setShortcuts(shortcuts);
  UpdateAll();
}

// Brings every action in line with the editor. It runs from the timer, before shortcuts, after
// commands and after each Bind, so Update callbacks must be quick. They must not throw either,
// because unlike Execute they are called outside the try block in Run.
void TActions::UpdateAll() {
  // One snapshot serves the whole pass, so all actions are judged by the same state.
  const TEditorState state = EditorStateOf(ActiveMemo());
  for (auto& [name, entry] : FEntries) {
    TActionState value;
    if (entry.Execute) {
      // Without an Update callback a bound action is always enabled and keeps the check mark it
      // has.
      value = entry.Update ? entry.Update() : TActionState{true, entry.Action->isChecked()};
    } else if (entry.HasCommand) {
      value = ActionState(entry.Def->Rule, state);
    }
    entry.Action->setEnabled(value.Enabled);
    // setChecked emits toggled but not triggered, so setting the state here does not run the
    // command.
    if (entry.Action->isCheckable()) entry.Action->setChecked(value.Checked);
  }
}

// Runs an action by name under the same conditions as a click. False means that the name is
// unknown or the action is disabled. True means only that the command was started: Run reports a
// failure to the user and does not pass it back.
bool TActions::Execute(std::string_view name) {
  const auto it = FEntries.find(name);
  if (it == FEntries.end()) return false;
  // The states can be up to 250 ms old, so they are refreshed before the enabled flag is trusted.
  UpdateAll();
  if (!it->second.Action->isEnabled()) return false;
  Run(it->second);
  return true;
}

// The single place where commands run, whether from a menu, a shortcut or Execute. A bound
// function comes first; otherwise the table command runs on the active editor.
void TActions::Run(Entry& entry) {
  // A command's failure is reported; it never leaves through the event loop.
  try {
    if (entry.Execute) {
      entry.Execute();
    } else if (entry.HasCommand) {
      TQXMemo* memo = ActiveMemo();
      // An action with the Always rule can be triggered with no document open; there is nothing to
      // run it on then.
      if (memo == nullptr) return;
      // The table command of this rule only answers whether the mode exists, so calling it would
      // change nothing; the switch has its own method.
      if (entry.Def->Rule == TUpdateRule::SyncEdit) {
        SyncEditModeExecute(*memo);
      } else {
        // The settings source is optional; without one the command gets the default arguments.
        entry.Def->Command(memo, CommandArgsFrom(FSettings ? FSettings() : nullptr));
      }
    }
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorMessage(QStringLiteral("The command failed."));
  }
  // Also reached after a failure, since both handlers fall through to here. A command that stopped
  // halfway may still have changed the selection or the undo state.
  UpdateAll();
}

void TActions::SyncEditModeExecute(TQXMemo& memo) {
  // The editor's own state decides: a click on the checked item has already toggled the check.
  const bool on = !memo.SyncEdit();
  // Sets the mark explicitly so that it matches on both ways in. The UpdateAll at the end of Run
  // then sets it again from the editor's real state, so a mode the editor did not enter does not
  // stay checked.
  Action("SyncEditModeAction")->setChecked(on);
  [&](auto* m) {
    if constexpr (requires {
                    m->SetSyncEdit(on);
                    m->DrawSyncBlock();
                  }) {
      // The mode is set before the block is drawn, because the drawing belongs to the state just
      // entered or left.
      m->SetSyncEdit(on);
      m->DrawSyncBlock();
    }
  }(&memo);
}

// Installed on the application object, so it sees the events of every widget and has to stay
// cheap: the event type is compared first, and the refresh runs only for key presses that may
// become shortcuts.
bool TActions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && FWindow != nullptr) {
    // Widgets of other top-level windows, such as dialogs, are passed over, since their keys do
    // not reach this window's actions. An object that is not a widget fails the cast and is
    // skipped as well.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->window() == FWindow) UpdateAll();
  }
  // The base class returns false, so the event goes on to its receiver; this filter only watches
  // and never consumes a key.
  return QObject::eventFilter(watched, event);
}

}  // namespace wexo::app
