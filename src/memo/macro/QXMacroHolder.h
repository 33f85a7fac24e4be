/** @file QXMacroHolder.h
 *  The macro store of one editor: the steps of one macro as step lines, appended while the editor
 *  records and handed back one by one for playback, and the macro files (<name>.mcr) with the
 *  list of macros and their shortcuts (_macrolist.txt) in the macro folder.
 *
 *  A step line is the step's ordinal, a space, its number, a space and its text. Files written
 *  here begin with the line kMacroFileMark and escape every control character, backslash and
 *  lone surrogate of a text ("\\" and "\uXXXX"), so that any text comes back unchanged. Files
 *  without the mark are the older form, where only a CR LF pair was kept (as U+0008); they are
 *  still read. In memory every line has the escaped form. */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
inline constexpr int kMacroCmdCount = 131;

/** The first line of a macro file written with escaped texts; older readers take it for a comment. */
inline constexpr std::u16string_view kMacroFileMark = u"//wexo-macro 2";
/** The list of macros and their shortcuts in the macro folder. */
inline constexpr std::u16string_view kMacroListFile = u"_macrolist.txt";

/** The identifier of a step kind ("cmdInsertChar"); empty outside the table. */
[[nodiscard]] std::u16string_view MacroCmdName(int ordinal) noexcept;

/** A text in the escaped form of a step line: "\" doubled; control characters (C0, DEL, C1),
 *  the line and paragraph separators, U+FEFF and lone surrogates as "\u" and four hex digits. */
[[nodiscard]] std::u16string EscapeMacroText(std::u16string_view text);
/** The text back; a backslash that starts no escape stays as it is. */
[[nodiscard]] std::u16string UnescapeMacroText(std::u16string_view text);

/** What reading one step line found. */
enum class TMacroLineKind : std::uint8_t {
  Step,            // a step (with BadNumber, its number field did not read and Nr is left alone)
  NoStep,          // an empty line or a comment
  BadCommand,      // the command field is not a number
  UnknownCommand,  // a number outside the table of step kinds
};

struct TMacroStep {
  TMacroLineKind Kind = TMacroLineKind::NoStep;
  TMacroCmd Cmd = TMacroCmd::cmdInsertChar;
  int Nr = 0;             // the number field; the caller's value when there is none
  bool BadNumber = false;  // a number field that is not a 32-bit decimal number
  std::u16string Value;
};

/** Reads a step line of the escaped form; `nr` is what Nr keeps when the line has no number. */
[[nodiscard]] TMacroStep ParseMacroLine(std::u16string_view line, int nr = 0);
/** The escaped step line of a step. */
[[nodiscard]] std::u16string MacroStepLine(TMacroCmd cmd, int nr, std::u16string_view value);

/** The lines of a macro file in the escaped form: decoded by its byte-order mark, else as UTF-8
 *  when valid and in the ANSI code page otherwise; an older file's U+0008 becomes CR LF. */
[[nodiscard]] std::vector<std::u16string> DecodeMacroFile(std::string_view bytes);
/** A macro file of escaped lines: UTF-8 with a byte-order mark, the mark line first, LF breaks. */
[[nodiscard]] std::string EncodeMacroFile(const std::vector<std::u16string>& lines);

/** A macro name that names a file in the macro folder and nothing else: not empty, no folder
 *  separator, neither "." nor "..", no control character or lone surrogate, and short enough. */
[[nodiscard]] bool IsValidMacroName(std::u16string_view name) noexcept;

/** The count of lines of a loaded macro that playback skips or reads in part, for one message. */
struct TMacroCheck {
  int BadCommands = 0;      // the command field is not a number
  int UnknownCommands = 0;  // a command number outside the table
  int BadNumbers = 0;       // the number field is not a number
  int FirstBadLine = 0;     // 1-based line of the first of them; 0 when there is none
  [[nodiscard]] bool Clean() const noexcept { return FirstBadLine == 0; }
};
/** The problems of the step lines. */
[[nodiscard]] TMacroCheck CheckMacroLines(const std::vector<std::u16string>& lines);

/** The outcome of a file operation of the store; Message says what went wrong. */
struct TMacroFileResult {
  bool Ok = true;
  std::u16string Message;
};

/** One entry of the macro list: a macro's name and its shortcut (0: none). */
struct TMacroListEntry {
  std::u16string Name;
  int Shortcut = 0;
};
/** Reads an entry line "name|shortcut"; a line without "|" is a name with no shortcut, and a
 *  shortcut that is not a number counts as 0. */
[[nodiscard]] TMacroListEntry ParseMacroListLine(std::u16string_view line);
/** Sorts the list lines ignoring case, as the list file keeps them. */
void SortMacroList(std::vector<std::u16string>& lines);

class TMacroHolder {
public:
  using TStepListener = std::function<void(TMacroCmd cmd, int nr, std::u16string_view value)>;

  TMacroHolder() = default;
  /** The macro folder; a backslash or slash is added when missing. */
  explicit TMacroHolder(std::u16string_view savePath) { SetSavePath(savePath); }

  void SetSavePath(std::u16string_view savePath);
  [[nodiscard]] const std::u16string& SavePath() const noexcept { return FSavePath; }

  /** Appends one recorded step. */
  void AddItem(TMacroCmd cmd, int nr, std::u16string_view value);
  /** Reads step line Index; false for a line outside the list, an empty line, a comment and a
   *  line whose command is not one of the table (playback skips those). A number field that does
   *  not read leaves `nr` as the caller passed it. */
  bool ReadItem(int Index, TMacroCmd& cmd, int& nr, std::u16string& value) const;
  /** The step line Index as ParseMacroLine reads it. */
  [[nodiscard]] TMacroStep Item(int Index, int nr = 0) const;
  [[nodiscard]] int ItemCount() const noexcept { return static_cast<int>(FItems.size()); }
  [[nodiscard]] const std::vector<std::u16string>& Items() const noexcept { return FItems; }
  /** Replaces the steps with these step lines (escaped form); the macro keeps no name. */
  void SetItems(std::vector<std::u16string> items);
  [[nodiscard]] bool Loaded() const noexcept { return !FMacroName.empty(); }
  [[nodiscard]] const std::u16string& MacroName() const noexcept { return FMacroName; }

  /** Empties the steps; when <folder><Name>.mcr exists and reads, takes its lines and its name and
   *  returns true. Otherwise the macro has no name and the result is false; Message says why when
   *  the file is there but could not be read, or the name is not a macro name. */
  bool LoadMacro(std::u16string_view Name, TMacroFileResult* result = nullptr);
  /** Writes the steps to <folder><Name>.mcr (replacing it) and takes the name. */
  TMacroFileResult SaveMacro(std::u16string_view Name);
  TMacroFileResult NewMacro(std::u16string_view Name) { return SaveMacro(Name); }
  void Clear();
  /** Deletes <folder><Name>.mcr and its list entry; the steps in memory stay. */
  TMacroFileResult DeleteMacro(std::u16string_view Name);
  TMacroFileResult DeleteCurrentMacro();
  /** The lines of the macro list, sorted; empty when the file is missing or unreadable. */
  [[nodiscard]] std::vector<std::u16string> GetMacroList() const;
  /** Sorts the lines and writes them as the macro list. */
  TMacroFileResult SetMacroList(std::vector<std::u16string> lines) const;
  /** The file of a macro name; empty for a name that is not a macro name or without a folder. */
  [[nodiscard]] std::string MacroFile(std::u16string_view Name) const;
  [[nodiscard]] static std::u16string_view GetMacroCmdName(int Index) noexcept { return MacroCmdName(Index); }

  /** Told of every step appended (tests watch the recorder through it). */
  void SetStepListener(TStepListener listener) { FListener = std::move(listener); }

private:
  [[nodiscard]] std::string FolderPath() const;

  std::vector<std::u16string> FItems;
  std::u16string FMacroName;
  std::u16string FSavePath;
  TStepListener FListener;
};

}  // namespace wexo
