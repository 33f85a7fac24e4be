/** @file QXMacroHolder.cpp
 *  The macro store: step lines, their escaped form, macro files and the macro list. */
#include "memo/macro/QXMacroHolder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/Collation.h"
#include "platform/File.h"
#include "platform/SafeSave.h"
#include "text/ini/IniEngine.h"
#include "text/strings/QXUniUtils.h"

namespace wexo {

namespace {

// Keeps macros as lines of text and moves them between memory, macro files and the macro list.
// AddItem formats a step into FItems, escaped so that it stays on one line, and Item or ReadItem
// parse it back only when asked. LoadMacro and SaveMacro pass the lines through DecodeMacroFile
// and EncodeMacroFile. Every path starts from the folder given to SetSavePath, so that call must
// come first. The list is a file of its own, which DeleteMacro rewrites and SaveMacro leaves
// alone.
constexpr std::array<std::u16string_view, kMacroCmdCount> kMacroCmdNames = {
    u"cmdInsertChar", u"cmdInsertString", u"cmdDeleteChar", u"cmdInsertTab", u"cmdNewLine", u"cmdCaretMoveX",
    u"cmdCaretMoveY", u"cmdGoHome", u"cmdGoEnd", u"cmdDuplicateLine", u"cmdDeleteLine", u"cmdInsertTag",
    u"showHtmlButtonDlg", u"showHtmlCSS", u"showHtmlFontDlg", u"showHtmlFormDlg", u"showHtmlFrameDlg",
    u"showHtmlInsertDlg", u"showHtmlListDlg", u"showHtmlMetaDlg", u"showHtmlAnchorDlg", u"showHtmlImageDlg",
    u"showHtmlTableDlg", u"showHtmlTextAreaDlg", u"cmdInsertIndentedText", u"cmdInsertTime", u"showColorDlg",
    u"cmdSelectUp", u"cmdSelectDn", u"cmdSelectLeft", u"cmdSelectRight", u"cmdSelectWordLeft", u"cmdSelectWordRight",
    u"cmdSelectPageUp", u"cmdSelectPageDn", u"cmdSelectHome", u"cmdSelectEnd", u"cmdSelectLineHome",
    u"cmdSelectLineEnd", u"cmdDeleteSelection", u"cmdGoDocHome", u"cmdGoDocEnd", u"cmdGoWordNext",
    u"cmdGoWordPrevious", u"cmdCopyToClipboard", u"cmdPasteFromClipboard", u"cmdOverwriteChar", u"cmdFindNext",
    u"cmdFindPrevious", u"cmdDuplicateLineNTimes", u"cmdMoveLinesUp", u"cmdMoveLinesDown", u"cmdSplitLines",
    u"cmdJoinLines", u"cmdDeleteBlankLines", u"cmdSelectSentence", u"cmdSelectSentenceHome", u"cmdSelectSentenceEnd",
    u"cmdSelectScreenLineHome", u"cmdSelectScreenLineEnd", u"cmdGotoNextBookmark", u"cmdGotoPrevBookmark",
    u"cmdGotoNumberedBookmark", u"cmdSelectAll", u"cmdGoLine", u"cmdCompressLines", u"cmdFindAll", u"cmdReplaceAll",
    u"cmdCapitalize", u"cmdLowerCase", u"cmdUpperCase", u"cmdInvertCase", u"cmdCopyAndAppendToClipboard",
    u"cmdDeleteDuplicateLines", u"cmdSortAsc", u"cmdSortDesc", u"cmdSortNumericAsc", u"cmdSortNumericDesc",
    u"cmdSelectParagraph", u"cmdBackspace", u"cmdCutToClipboard", u"cmdCutAndAppendToClipboard",
    u"cmdClearClipboard", u"cmdSmartPasteFromClipboard", u"opt_SelectionModeOn", u"opt_SelectionModeOff",
    u"cmdClearSelection", u"opt_ColumnModeOn", u"opt_ColumnModeOff", u"opt_InsertMode", u"opt_OverwriteMode",
    u"cmdColumnInsert", u"cmdColumnDelete", u"keyLeft", u"keyRight", u"keyUp", u"keyDown", u"keyPageUp",
    u"keyPageDown", u"keyEnd", u"keyHome", u"keyCtrlEnd", u"keyCtrlHome", u"var_int", u"varIncrement",
    u"varDecrement", u"varIntToClipboard", u"cmdStringToClipboard", u"loop_x", u"end_loop", u"_exitLoop",
    u"if_char_equal_to", u"if_char_greater_than", u"if_char_lesser_than", u"if_char_is_number", u"if_char_is_alpha",
    u"if_char_is_lowercase", u"if_char_is_uppercase", u"if_end_of_line", u"if_end_of_file", u"if_found_string",
    u"if_selection", u"if_var_equal_to", u"if_var_greater_than", u"if_var_lesser_than", u"end_if", u"else_do",
    u"_exitMacro", u"cmdFindString", u"cmdReplaceWith", u"showInsertAscNumbersInColumns",
};

/** A macro file larger than this is refused rather than read: steps are a few bytes each. */
constexpr std::int64_t kMacroFileMaxBytes = 64 * 1024 * 1024;
/** The longest file name the file systems take, in bytes. */
constexpr std::size_t kFileNameMaxBytes = 255;

constexpr char16_t kOldLineBreak = u'\u0008';

// These characters could break a step line in two or be lost when the file is decoded: control
// characters (CR, LF and tab among them), the line and paragraph separators and the byte order
// mark.
[[nodiscard]] bool mustEscape(char16_t c) noexcept {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

// A character beyond U+FFFF is stored as a high half followed directly by a low half; either one
// without its partner is not a character.
[[nodiscard]] bool isHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
[[nodiscard]] bool isLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

/** A signed 32-bit decimal number, the whole field; nothing for anything else. */
[[nodiscard]] bool readNumber(std::u16string_view field, int& value) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) {
    negative = field[i] == u'-';
    ++i;
  }
  // An empty field or a lone sign is no number. On every failure value keeps what the caller put
  // there, which ParseMacroLine relies on for its default.
  if (i == field.size()) return false;
  long long n = 0;
  for (; i < field.size(); ++i) {
    const char16_t c = field[i];
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + (c - u'0');
    // One more than the largest int is let through so that -2147483648 can still be read; the
    // range check after the sign refuses +2147483648. Stopping here also keeps n from overflowing
    // on a long run of digits.
    if (n > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
  }
  if (negative) n = -n;
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(n);
  return true;
}

[[nodiscard]] std::u16string decimal(int value) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::u16string(buffer, end);
}

[[nodiscard]] std::string utf8Of(std::u16string_view text) {
  IniTextFormat format{IniEncoding::Utf8, false, 0};
  return encodeIniText(text, format);
}

[[nodiscard]] std::size_t utf8Length(std::u16string_view text) noexcept {
  std::size_t bytes = 0;
  // A surrogate pair takes four bytes in UTF-8: three are counted for the high half and one for
  // the low. The result is right only for text without lone halves, which IsValidMacroName makes
  // sure of before calling.
  for (const char16_t c : text) bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : isLow(c) ? 1 : 3;
  return bytes;
}

[[nodiscard]] std::u16string u16Of(const std::string& text) { return decodeIniBytes(text).text; }

[[nodiscard]] std::u16string failure(std::u16string_view what, const std::exception& error) {
  std::u16string text(what);
  text += u": ";
  text += u16Of(error.what());
  return text;
}

/** The lines of a text file of the macro folder, or why it could not be read. */
[[nodiscard]] bool readTextLines(const std::string& path, std::vector<std::u16string>& lines, std::u16string& why,
                                 bool macroFile) {
  try {
    platform::File file(path, platform::File::Mode::Read);
    const std::int64_t size = file.size();
    // The size is tested before the buffer is allocated, so a huge file costs no memory.
    if (size > kMacroFileMaxBytes) {
      why = u"The file is larger than " + decimal(static_cast<int>(kMacroFileMaxBytes / (1024 * 1024))) + u" MB: " +
            u16Of(path);
      return false;
    }
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
    // The buffer shrinks to the bytes really read, so a short read leaves no zero bytes at the end
    // to be decoded as text.
    bytes.resize(file.read(bytes.data(), bytes.size()));
    if (macroFile) {
      lines = DecodeMacroFile(bytes);
    } else {
      lines.clear();
      const DecodedIniText decoded = decodeIniBytes(bytes);
      for (const std::u16string_view line : splitIniLines(decoded.text)) lines.emplace_back(line);
    }
    return true;
  } catch (const std::exception& error) {
    why = failure(u"The file could not be read", error);
    return false;
  }
}

}  // namespace

std::u16string_view MacroCmdName(int ordinal) noexcept {
  if (ordinal < 0 || ordinal >= kMacroCmdCount) return {};
  // The ordinal is the index, so the names must stand in the order of TMacroCmd's values. A name
  // missing from the table would still compile and leave an empty entry at the end.
  return kMacroCmdNames[static_cast<std::size_t>(ordinal)];
}

// Doubling the backslash lets UnescapeMacroText tell a typed backslash from the start of an
// escape. A tab becomes a backslash followed by u0009, while spaces stay as they are.
std::u16string EscapeMacroText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  constexpr char16_t digits[] = u"0123456789ABCDEF";
  const auto escape = [&](char16_t c) {
    out += u"\\u";
    // Takes four bits at a time from the top, always giving four digits: U+2028 yields 2, 0, 2, 8.
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\\') {
      out += u"\\\\";
    } else if (mustEscape(c)) {
      escape(c);
    } else if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
      out += c;
      // The low half is consumed together with the high one; otherwise the next round would take
      // it for a lone half and escape it.
      out += text[++i];
    } else if (isHigh(c) || isLow(c)) {
      escape(c);  // a lone half: UTF-8 cannot hold it
    } else {
      out += c;
    }
  }
  return out;
}

// Undoes EscapeMacroText. A sequence that is not a complete escape, such as a backslash before
// another letter or at the end of the text, is kept character by character instead of being
// refused.
std::u16string UnescapeMacroText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      if (text[i + 1] == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
      // An escape is six characters long: the backslash, the u and four hex digits. The bound lets
      // one that ends exactly at the end of the text through.
      if (text[i + 1] == u'u' && i + 6 <= text.size()) {
        int value = 0;
        bool ok = true;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
          const int digit = HexDigitValue(text[k]);
          if (digit < 0) {
            ok = false;
            break;
          }
          value = value * 16 + digit;
        }
        if (ok) {
          out += static_cast<char16_t>(value);
          // Five here and one from the loop step over the six characters of the escape.
          i += 5;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

// Splits a line into command, number and value at its first two spaces; later spaces belong to the
// value. With "7 120 a b" the command is 7, Nr is 120 and Value is "a b". The nr passed in is the
// default when the line has no readable number.
TMacroStep ParseMacroLine(std::u16string_view line, int nr) {
  TMacroStep step;
  step.Nr = nr;
  std::u16string text = UnescapeMacroText(line);
  if (text.empty() || (text.size() >= 2 && text[0] == u'/' && text[1] == u'/')) return step;
  std::u16string command = text;
  std::u16string value = text;
  if (const std::size_t space = text.find(u' '); space != std::u16string::npos) {
    command = text.substr(0, space);
    value = text.substr(space + 1);
  }
  // The number counts only when a space follows it. "44 12" without a trailing space leaves Nr at
  // its default and gives the value "12".
  if (const std::size_t space = value.find(u' '); space != std::u16string::npos) {
    int number = nr;
    // A bad number does not stop the parse: Nr keeps the default, BadNumber is set, and the line
    // can still become a valid step. The field is cut from the value either way.
    if (readNumber(std::u16string_view(value).substr(0, space), number)) step.Nr = number;
    else step.BadNumber = true;
    value.erase(0, space + 1);
  }
  step.Value = std::move(value);
  int ordinal = 0;
  if (!readNumber(command, ordinal)) {
    step.Kind = TMacroLineKind::BadCommand;
    return step;
  }
  // A number outside the table names no step: nothing it might stand for is run.
  if (ordinal < 0 || ordinal >= kMacroCmdCount) {
    step.Kind = TMacroLineKind::UnknownCommand;
    return step;
  }
  step.Cmd = static_cast<TMacroCmd>(ordinal);
  step.Kind = TMacroLineKind::Step;
  return step;
}

// The counterpart of ParseMacroLine. The command is stored as its ordinal, so renumbering
// TMacroCmd would change what saved macros do.
std::u16string MacroStepLine(TMacroCmd cmd, int nr, std::u16string_view value) {
  std::u16string line = decimal(static_cast<int>(cmd));
  line += u' ';
  line += decimal(nr);
  // This space is written even before an empty value, because ParseMacroLine finds the number by
  // the space after it. Trimming trailing spaces from stored lines would turn the number into the
  // value.
  line += u' ';
  line += EscapeMacroText(value);
  return line;
}

// Returns lines in escaped form whichever form the file has. With the mark on the first line the
// rest are taken as they stand; without it each line is converted from the older form.
std::vector<std::u16string> DecodeMacroFile(std::string_view bytes) {
  const DecodedIniText decoded = decodeIniBytes(bytes);
  const std::vector<std::u16string_view> raw = splitIniLines(decoded.text);
  std::vector<std::u16string> lines;
  lines.reserve(raw.size());
  const auto isMark = [](std::u16string_view line) {
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
    return line == kMacroFileMark;
  };
  if (!raw.empty() && isMark(raw.front())) {
    for (std::size_t i = 1; i < raw.size(); ++i) lines.emplace_back(raw[i]);
    return lines;
  }
  // The older form kept a CR LF pair of a text as U+0008 and every other character as it was.
  for (const std::u16string_view line : raw) {
    std::u16string text;
    text.reserve(line.size());
    for (const char16_t c : line) {
      if (c == kOldLineBreak) text += u"\r\n";
      else text += c;
    }
    lines.push_back(EscapeMacroText(text));
  }
  return lines;
}

// Expects lines already escaped, as MacroStepLine makes them. The mark goes first, so that
// DecodeMacroFile does not escape them a second time.
std::string EncodeMacroFile(const std::vector<std::u16string>& lines) {
  std::u16string text(kMacroFileMark);
  text += u'\n';
  for (const std::u16string& line : lines) {
    text += line;
    text += u'\n';
  }
  // Escaped lines hold no lone surrogate, so UTF-8 keeps every character.
  IniTextFormat format{IniEncoding::Utf8, true, 0};
  return encodeIniText(text, format);
}

// The name becomes both a file name and a field of the list. A slash would lead out of the macro
// folder, a bar would end the name early in ParseMacroListLine, and a control character could
// break the list line.
bool IsValidMacroName(std::u16string_view name) noexcept {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c == u'/' || c == u'\\' || c == u'|' || mustEscape(c)) return false;
    if (isHigh(c)) {
      if (i + 1 >= name.size() || !isLow(name[i + 1])) return false;
      ++i;
    } else if (isLow(c)) {
      return false;
    }
  }
  // With the four bytes of the extension, a name may take at most 251 bytes in UTF-8, which is
  // fewer characters when they are not ASCII.
  return utf8Length(name) + 4 <= kFileNameMaxBytes;  // with ".mcr"
}

// A bad line is counted once, under the first fault that applies, so an unreadable command hides a
// bad number on the same line. FirstBadLine counts from 1, and 0 means that none was found.
TMacroCheck CheckMacroLines(const std::vector<std::u16string>& lines) {
  TMacroCheck check;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TMacroStep step = ParseMacroLine(lines[i]);
    bool bad = true;
    if (step.Kind == TMacroLineKind::BadCommand) ++check.BadCommands;
    else if (step.Kind == TMacroLineKind::UnknownCommand) ++check.UnknownCommands;
    else if (step.BadNumber) ++check.BadNumbers;
    else bad = false;
    if (bad && check.FirstBadLine == 0) check.FirstBadLine = static_cast<int>(i) + 1;
  }
  return check;
}

TMacroListEntry ParseMacroListLine(std::u16string_view line) {
  TMacroListEntry entry;
  const std::size_t bar = line.find(u'|');
  entry.Name = std::u16string(line.substr(0, bar));
  // "abc|65" gives the name abc and shortcut 65. A field that is no number gives 0, and a line
  // without a bar is all name.
  if (bar != std::u16string_view::npos && !readNumber(line.substr(bar + 1), entry.Shortcut)) entry.Shortcut = 0;
  return entry;
}

void SortMacroList(std::vector<std::u16string>& lines) {
  // Whole lines are compared, shortcut field included; lines the collation holds equal keep their
  // order.
  std::stable_sort(lines.begin(), lines.end(), [](const std::u16string& a, const std::u16string& b) {
    return platform::collateIgnoreCase(a, b) < 0;
  });
}

// ---- TMacroHolder -------------------------------------------------------------------------------

void TMacroHolder::SetSavePath(std::u16string_view savePath) {
  FSavePath = std::u16string(savePath);
  // The separator is added once here so that file names can simply be appended. An empty path
  // stays empty, which FolderPath reports as no folder.
  if (!FSavePath.empty() && FSavePath.back() != u'/' && FSavePath.back() != u'\\') FSavePath += u'/';
}

std::string TMacroHolder::FolderPath() const {
  // Only a folder named in full: a relative one would be the program's current folder.
  if (FSavePath.empty() || FSavePath.front() != u'/') return {};
  return utf8Of(FSavePath);
}

// An empty result means that there is no usable folder or that the name is not valid. LoadMacro,
// SaveMacro and DeleteMacro all stop on it before touching the disk.
std::string TMacroHolder::MacroFile(std::u16string_view Name) const {
  const std::string folder = FolderPath();
  if (folder.empty() || !IsValidMacroName(Name)) return {};
  return folder + utf8Of(Name) + ".mcr";
}

void TMacroHolder::AddItem(TMacroCmd cmd, int nr, std::u16string_view value) {
  FItems.push_back(MacroStepLine(cmd, nr, value));
  // The listener gets the value as passed in, not its escaped form, and the step is already stored
  // when it is called.
  if (FListener) FListener(cmd, nr, value);
}

TMacroStep TMacroHolder::Item(int Index, int nr) const {
  if (Index < 0 || Index >= ItemCount()) {
    TMacroStep none;
    none.Nr = nr;
    return none;
  }
  return ParseMacroLine(FItems[static_cast<std::size_t>(Index)], nr);
}

// The outputs are written only for a valid step, so on false the caller's variables are unchanged.
// nr works both ways: it goes in as the default number and comes back as the step's own.
bool TMacroHolder::ReadItem(int Index, TMacroCmd& cmd, int& nr, std::u16string& value) const {
  TMacroStep step = Item(Index, nr);
  if (step.Kind != TMacroLineKind::Step) return false;
  cmd = step.Cmd;
  nr = step.Nr;
  value = std::move(step.Value);
  return true;
}

void TMacroHolder::SetItems(std::vector<std::u16string> items) {
  FItems = std::move(items);
  // The new steps belong to no saved file. With the name cleared, DeleteCurrentMacro has no valid
  // name and removes nothing.
  FMacroName.clear();
}

// The old steps and name go first, so after any failure the holder is empty rather than still
// holding the previous macro.
bool TMacroHolder::LoadMacro(std::u16string_view Name, TMacroFileResult* result) {
  FItems.clear();
  FMacroName.clear();
  const std::string path = MacroFile(Name);
  if (path.empty()) {
    if (result != nullptr) *result = {false, u"Not a macro name: \"" + std::u16string(Name) + u"\""};
    return false;
  }
  if (!platform::fileExists(path)) {
    // A missing file returns false but leaves the same default result as a success, without a
    // message. Callers must use the return value to tell whether a macro was loaded.
    if (result != nullptr) *result = {};
    return false;
  }
  std::u16string why;
  if (!readTextLines(path, FItems, why, true)) {
    FItems.clear();
    if (result != nullptr) *result = {false, why};
    return false;
  }
  FMacroName = std::u16string(Name);
  if (result != nullptr) *result = {};
  return true;
}

TMacroFileResult TMacroHolder::SaveMacro(std::u16string_view Name) {
  const std::string path = MacroFile(Name);
  if (path.empty()) return {false, u"Not a macro name: \"" + std::u16string(Name) + u"\""};
  try {
    std::error_code ignored;
    // The error code is dropped on purpose of the flow here: only the write that follows decides
    // the result.
    std::filesystem::create_directories(FolderPath(), ignored);
    platform::writeFileSafely(path, EncodeMacroFile(FItems));
  } catch (const std::exception& error) {
    return {false, failure(u"The macro could not be saved", error)};
  }
  // The name is taken over only after the write succeeded, so a failed save keeps the former one.
  FMacroName = std::u16string(Name);
  return {};
}

void TMacroHolder::Clear() {
  FItems.clear();
  FMacroName.clear();
}

TMacroFileResult TMacroHolder::DeleteMacro(std::u16string_view Name) {
  const std::string path = MacroFile(Name);
  if (path.empty()) return {false, u"Not a macro name: \"" + std::u16string(Name) + u"\""};
  std::vector<std::u16string> list = GetMacroList();
  std::error_code error;
  // Removing a file that does not exist is no error for this call, so a list entry whose file is
  // already gone can still be dropped below.
  std::filesystem::remove(path, error);
  if (error) return {false, u"The macro file could not be deleted: " + u16Of(error.message())};
  // Names are compared exactly, case included, and every entry with this name goes, whatever its
  // shortcut.
  std::erase_if(list, [&](const std::u16string& line) { return ParseMacroListLine(line).Name == Name; });
  return SetMacroList(std::move(list));
}

TMacroFileResult TMacroHolder::DeleteCurrentMacro() {
  TMacroFileResult result = DeleteMacro(FMacroName);
  // Clear must come after the deletion, since DeleteMacro works on a view of FMacroName.
  Clear();
  return result;
}

std::vector<std::u16string> TMacroHolder::GetMacroList() const {
  std::vector<std::u16string> lines;
  const std::string folder = FolderPath();
  if (folder.empty()) return lines;
  const std::string path = folder + utf8Of(kMacroListFile);
  std::u16string why;
  if (!platform::fileExists(path) || !readTextLines(path, lines, why, false)) return {};
  // A blank line would otherwise show up as an entry with an empty name.
  std::erase_if(lines, [](const std::u16string& line) { return line.empty(); });
  SortMacroList(lines);
  return lines;
}

TMacroFileResult TMacroHolder::SetMacroList(std::vector<std::u16string> lines) const {
  const std::string folder = FolderPath();
  if (folder.empty()) return {false, u"There is no macro folder."};
  // Sorts its own copy, so the file is in list order however the caller arranged the lines. They
  // are written without escaping, so none may contain a line break.
  SortMacroList(lines);
  std::u16string text;
  for (const std::u16string& line : lines) {
    text += line;
    text += u'\n';
  }
  try {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    IniTextFormat format{IniEncoding::Utf8, true, 0};
    platform::writeFileSafely(folder + utf8Of(kMacroListFile), encodeIniText(text, format));
  } catch (const std::exception& error) {
    return {false, failure(u"The macro list could not be written", error)};
  }
  return {};
}

}  // namespace wexo
