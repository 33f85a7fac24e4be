/** @file QXMacroHolder.h
 *  The keystroke macro recorder's entry point. The editor's commands hand it one step each while
 *  the editor records; the store of steps, the macro files and the player join later, so for now
 *  a step is only shown to whoever listens (the tests). */
#pragma once

#include <functional>
#include <string_view>

namespace wexo {

/** The recordable step kinds. Macro files store the ordinal, so the order never changes. */
enum class TMacroCmd : int {
  cmdInsertChar, cmdInsertString, cmdDeleteChar, cmdInsertTab, cmdNewLine, cmdCaretMoveX, cmdCaretMoveY, cmdGoHome,
  cmdGoEnd, cmdDuplicateLine,
  cmdDeleteLine, cmdInsertTag, showHtmlButtonDlg, showHtmlCSS, showHtmlFontDlg, showHtmlFormDlg, showHtmlFrameDlg,
  showHtmlInsertDlg, showHtmlListDlg, showHtmlMetaDlg,
  showHtmlAnchorDlg, showHtmlImageDlg, showHtmlTableDlg, showHtmlTextAreaDlg, cmdInsertIndentedText, cmdInsertTime,
  showColorDlg, cmdSelectUp, cmdSelectDn, cmdSelectLeft,
  cmdSelectRight, cmdSelectWordLeft, cmdSelectWordRight, cmdSelectPageUp, cmdSelectPageDn, cmdSelectHome,
  cmdSelectEnd, cmdSelectLineHome, cmdSelectLineEnd, cmdDeleteSelection,
  cmdGoDocHome, cmdGoDocEnd, cmdGoWordNext, cmdGoWordPrevious, cmdCopyToClipboard, cmdPasteFromClipboard,
  cmdOverwriteChar, cmdFindNext, cmdFindPrevious, cmdDuplicateLineNTimes,
  cmdMoveLinesUp, cmdMoveLinesDown, cmdSplitLines, cmdJoinLines, cmdDeleteBlankLines, cmdSelectSentence,
  cmdSelectSentenceHome, cmdSelectSentenceEnd, cmdSelectScreenLineHome, cmdSelectScreenLineEnd,
  cmdGotoNextBookmark, cmdGotoPrevBookmark, cmdGotoNumberedBookmark, cmdSelectAll, cmdGoLine, cmdCompressLines,
  cmdFindAll, cmdReplaceAll, cmdCapitalize, cmdLowerCase,
  cmdUpperCase, cmdInvertCase, cmdCopyAndAppendToClipboard, cmdDeleteDuplicateLines, cmdSortAsc, cmdSortDesc,
  cmdSortNumericAsc, cmdSortNumericDesc, cmdSelectParagraph, cmdBackspace,
  cmdCutToClipboard, cmdCutAndAppendToClipboard, cmdClearClipboard, cmdSmartPasteFromClipboard, opt_SelectionModeOn,
  opt_SelectionModeOff, cmdClearSelection, opt_ColumnModeOn, opt_ColumnModeOff, opt_InsertMode,
  opt_OverwriteMode, cmdColumnInsert, cmdColumnDelete, keyLeft, keyRight, keyUp, keyDown, keyPageUp, keyPageDown,
  keyEnd,
  keyHome, keyCtrlEnd, keyCtrlHome, var_int, varIncrement, varDecrement, varIntToClipboard, cmdStringToClipboard,
  loop_x, end_loop,
  _exitLoop, if_char_equal_to, if_char_greater_than, if_char_lesser_than, if_char_is_number, if_char_is_alpha,
  if_char_is_lowercase, if_char_is_uppercase, if_end_of_line, if_end_of_file,
  if_found_string, if_selection, if_var_equal_to, if_var_greater_than, if_var_lesser_than, end_if, else_do,
  _exitMacro, cmdFindString, cmdReplaceWith,
  showInsertAscNumbersInColumns,
};

class TMacroHolder {
public:
  using TStepListener = std::function<void(TMacroCmd cmd, int nr, std::u16string_view value)>;

  /** Appends one recorded step. */
  void AddItem(TMacroCmd cmd, int nr, std::u16string_view value) const {
    if (FListener) FListener(cmd, nr, value);
  }
  void SetStepListener(TStepListener listener) { FListener = std::move(listener); }

private:
  TStepListener FListener;
};

}  // namespace wexo
