/** @file LanguageFiles.h
 *  The language table: where language files are found, loading one into the table, looking texts
 *  up by section and key with the caller's English default, the list of languages the Languages
 *  menu offers, and choosing a language. The main window's menus come later; the keys of the
 *  captions and hints that loading a language sets are listed here for them.
 *
 *  Language data is looked up in the settings folder first, then in the installation's data
 *  folder ("Language/User defined/<file>" in the settings folder only). A language file that
 *  cannot be read leaves the table as it was and gives a message; nothing here throws. */
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wexo {
class TCustomIniFile;
class TMemIniFileW;
}  // namespace wexo

namespace wexo::app {

/** The language table (UTF-8), owned by the first main window; null while there is none. */
inline TMemIniFileW* LanguageIni = nullptr;

inline constexpr std::u16string_view kDefaultLanguageFile = u"eng.ini";
inline constexpr std::size_t kMaxLanguageFileBytes = 16u << 20;

/** The folders language data is read from: the settings folder, then the installation's. */
struct TLanguageFolders {
  std::string Settings;
  std::string Install;
};
/** The program's own folders (GetSettingsFolder, InstallDataFolder). */
[[nodiscard]] TLanguageFolders ProgramLanguageFolders();

/** A language file name is a bare name: no folder part, not "." or "..", no NUL. */
[[nodiscard]] bool IsBareFileName(std::u16string_view name) noexcept;

/** [Customize] Language of the settings, "eng.ini" when it is missing or not a bare name. */
[[nodiscard]] std::u16string LanguageFileSetting(const TCustomIniFile* settings);

/** The file to load for `fileName`: "Language/User defined/<file>" of the settings folder when
 *  it exists, else "Language/<file>" of the settings folder, else of the installation; empty
 *  when none exists. */
[[nodiscard]] std::string LanguageFilePath(const TLanguageFolders& folders, std::u16string_view fileName);

struct TLanguageLoadResult {
  bool Loaded = false;
  std::string Path;
  std::string Message;  // set when a file was there but could not be loaded
};

/** Replaces the table's contents with the file at `path`. A missing file changes nothing and
 *  says nothing; a file that cannot be read, or is larger than kMaxLanguageFileBytes, changes
 *  nothing and gives a message. */
TLanguageLoadResult LoadLanguageFile(TMemIniFileW& table, const std::string& path);

/** Loads the language the settings name (the main window's LoadLanguage, without its captions). */
TLanguageLoadResult LoadLanguage(TMemIniFileW& table, const TCustomIniFile* settings, const TLanguageFolders& folders);

/** The text of `key` in `section` of the table; `defaultText` when the table lacks it or is
 *  empty (many texts have no default and then read as empty). */
[[nodiscard]] std::u16string LanguageText(const TMemIniFileW* table, std::u16string_view section,
                                          std::u16string_view key, std::u16string_view defaultText = {});
/** LanguageText over LanguageIni. */
[[nodiscard]] std::u16string LangText(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view defaultText = {});
/** LangText as a QString, for captions and messages. */
[[nodiscard]] QString LangString(std::u16string_view section, std::u16string_view key,
                                 std::u16string_view defaultText = {});

/** One language the Languages menu offers. */
struct TLanguageItem {
  std::u16string Section;  // the language file's base name: its file is Section + ".ini"
  std::u16string Name;
  std::u16string Caption;  // "[" + section + "] - " + name
  bool Checked = false;    // the current language
};

struct TLanguageList {
  bool Available = false;  // the list file was found and read
  std::string ListPath;
  std::u16string Message;  // when it was not: the message to show
  std::vector<TLanguageItem> Items;
};

/** The list of languages ("Language/_list.ver", a UTF-16 INI file: one section per language
 *  with its display name under Name), in the order of the section names; sections without a
 *  name are left out. The item whose file is `currentFile` is checked. `language` gives the
 *  message texts ([Messages] 162). */
[[nodiscard]] TLanguageList ReadLanguageList(const TLanguageFolders& folders, std::u16string_view currentFile,
                                             const TMemIniFileW* language);

/** The file a chosen language's section stands for ("Language/<section>.ini" of the settings
 *  folder, else of the installation); empty when it does not exist or the section is not a
 *  bare name. */
[[nodiscard]] std::string LanguageChoicePath(const TLanguageFolders& folders, std::u16string_view section);
/** Choosing a language from the menu: when its file exists, [Customize] Language becomes
 *  section + ".ini" and true is returned (the caller then loads it and refreshes its texts). */
bool ChooseLanguage(TCustomIniFile& settings, const TLanguageFolders& folders, std::u16string_view section);

/** A language text that loading a language puts on the main window. */
struct TLanguageKey {
  std::u16string_view Section;
  std::u16string_view Key;
  std::string_view Target;  // the control's name
};
/** The top-level menu captions, in the order they are set. */
inline constexpr std::array<TLanguageKey, 9> kMenuCaptionKeys{{
    {u"Menu", u"m00", "emFile"},        {u"Menu", u"m01", "emEdit"},   {u"Menu", u"m02", "emSearch"},
    {u"Menu", u"m03", "emView"},        {u"Menu", u"m04", "emFormat"}, {u"Menu", u"m05", "emEnvironment"},
    {u"Menu", u"m09", "emMacro"},       {u"Menu", u"m06", "emTools"},  {u"Menu", u"m07", "emHelp"},
}};
/** The toolbar hints, in order. */
inline constexpr std::array<TLanguageKey, 18> kToolbarHintKeys{{
    {u"Hints", u"001", "tbNew"},         {u"Hints", u"002", "tbOpen"},         {u"Hints", u"003", "tbSave"},
    {u"Hints", u"004", "tbSaveAll"},     {u"Hints", u"005", "tbUndo"},         {u"Hints", u"006", "tbRedo"},
    {u"Hints", u"007", "tbCut"},         {u"Hints", u"008", "tbCopy"},         {u"Hints", u"009", "tbPaste"},
    {u"Hints", u"010", "tbFind"},        {u"Hints", u"011", "tbReplace"},      {u"Hints", u"013", "tbOptions"},
    {u"Hints", u"053", "tbPlayMacro"},   {u"Hints", u"054", "tbRecordMacro"},  {u"Hints", u"055", "tbStopMacro"},
    {u"Menu", u"3053", "tbDocumentMap"}, {u"Hints", u"065", "tbWordwrap"},     {u"Hints", u"066", "tbHexView"},
}};
/** The hints of the find panel's option boxes. */
inline constexpr std::array<TLanguageKey, 7> kFindPanelHintKeys{{
    {u"Hints", u"291", "cbCase"},        {u"Hints", u"423", "cbPreserveCase"}, {u"Hints", u"290", "cbWholeWord"},
    {u"Hints", u"294", "cbRegEx"},       {u"Hints", u"424", "cbSkipStrings"},  {u"Hints", u"425", "cbSkipComments"},
    {u"Hints", u"295", "cbSkipTags"},
}};
/** The captions of the find panel's buttons ("218" and "217" serve two buttons each). */
inline constexpr std::array<TLanguageKey, 6> kFindPanelButtonKeys{{
    {u"FindReplace", u"216", "btnFindNext"}, {u"FindReplace", u"145", "btnReplace"},
    {u"FindReplace", u"218", "btnFindAll"},  {u"FindReplace", u"218", "btnReplaceAll"},
    {u"FindReplace", u"217", "btnFindUp"},   {u"FindReplace", u"217", "btnReplaceUp"},
}};

}  // namespace wexo::app
