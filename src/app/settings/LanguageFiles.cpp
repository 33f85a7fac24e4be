/** @file LanguageFiles.cpp
 *  Finding, loading and listing language files. */
#include "app/settings/LanguageFiles.h"

#include <QFile>

#include <algorithm>
#include <filesystem>

#include "app/program/Main.h"
#include "platform/Codec.h"
#include "text/ini/IniEngine.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

constexpr std::u16string_view kLanguageFolder = u"Language";
constexpr std::u16string_view kUserDefinedFolder = u"Language/User defined";
constexpr std::u16string_view kLanguageList = u"Language/_list.ver";
// Shown when the language file has no text of its own for the missing list.
constexpr std::u16string_view kListMissingText = u"The list of languages was not found.";

[[nodiscard]] std::string utf8(std::u16string_view text) { return platform::encodeText(platform::kCodePageUtf8, text); }

// The error_code overload keeps the check from throwing; a path whose state cannot be read counts
// as no file.
[[nodiscard]] bool isFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// An unset folder gives an empty path, which isFile refuses; without this test "/Language/eng.ini"
// at the root of the file system would be looked up.
[[nodiscard]] std::string join(const std::string& folder, std::u16string_view relative) {
  if (folder.empty()) return {};
  return folder + "/" + utf8(relative);
}

/** `name` inside the data folder `folder` ("Language/eng.ini"). */
[[nodiscard]] std::u16string inFolder(std::u16string_view folder, std::u16string_view name) {
  std::u16string relative(folder);
  relative += u'/';
  relative += name;
  return relative;
}

/** The first of the settings and installation copies of `relative` that exists. */
[[nodiscard]] std::string findData(const TLanguageFolders& folders, std::u16string_view relative) {
  // The settings folder comes first, so a user's copy hides the installed file of the same name.
  for (const std::string* folder : {&folders.Settings, &folders.Install}) {
    const std::string path = join(*folder, relative);
    if (isFile(path)) return path;
  }
  return {};
}

// Lowers A to Z and leaves other letters as they are, so the order of the list does not depend on
// the locale.
[[nodiscard]] std::u16string folded(std::u16string_view text) {
  std::u16string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; });
  return out;
}

}  // namespace

TLanguageFolders ProgramLanguageFolders() {
  return {QFile::encodeName(GetSettingsFolder()).toStdString(), QFile::encodeName(InstallDataFolder()).toStdString()};
}

bool IsBareFileName(std::u16string_view name) noexcept {
  // Both slashes are refused whatever the platform, and the NUL because file functions would end
  // the path there.
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\") == std::u16string_view::npos &&
         name.find(u'\0') == std::u16string_view::npos;
}

std::u16string LanguageFileSetting(const TCustomIniFile* settings) {
  if (settings == nullptr) return std::u16string(kDefaultLanguageFile);
  std::u16string name = settings->ReadString(u"Customize", u"Language", kDefaultLanguageFile);
  // The name is joined to the language folders: a path would reach files anywhere.
  if (!IsBareFileName(name)) name = kDefaultLanguageFile;
  return name;
}

std::string LanguageFilePath(const TLanguageFolders& folders, std::u16string_view fileName) {
  if (!IsBareFileName(fileName)) return {};
  const std::string userDefined = join(folders.Settings, inFolder(kUserDefinedFolder, fileName));
  if (isFile(userDefined)) return userDefined;
  return findData(folders, inFolder(kLanguageFolder, fileName));
}

TLanguageLoadResult LoadLanguageFile(TMemIniFileW& table, const std::string& path) {
  TLanguageLoadResult result;
  result.Path = path;
  // Loaded stays false and Message empty, which is how a caller tells a missing file from one that
  // failed.
  if (!isFile(path)) return result;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // file_size gives the largest possible number when it fails, so the error is tested first;
  // otherwise such a file would be reported as too large. A file of exactly 16777216 bytes is
  // still loaded.
  if (!error && size > kMaxLanguageFileBytes) {
    result.Message = "The language file \"" + path + "\" is larger than " + std::to_string(kMaxLanguageFileBytes) +
                     " bytes and was not loaded.";
    return result;
  }
  // Kept because Rename may have taken the new name before its read throws; the catch below then
  // restores the old name, passing false so that nothing is read again.
  const std::string previous = table.FileName();
  try {
    table.Rename(path, true);  // a failed read leaves the table's texts as they were
    result.Loaded = true;
  } catch (const std::exception& failure) {
    table.Rename(previous, false);
    result.Message = std::string("The language file could not be loaded: ") + failure.what();
  }
  return result;
}

TLanguageLoadResult LoadLanguage(TMemIniFileW& table, const TCustomIniFile* settings, const TLanguageFolders& folders) {
  const std::string path = LanguageFilePath(folders, LanguageFileSetting(settings));
  // A bare name whose file does not exist ends here with nothing loaded; the change to eng.ini in
  // LanguageFileSetting covers only a name that is missing or not bare.
  if (path.empty()) return {};
  return LoadLanguageFile(table, path);
}

std::u16string LanguageText(const TMemIniFileW* table, std::u16string_view section, std::u16string_view key,
                            std::u16string_view defaultText) {
  if (table == nullptr) return std::u16string(defaultText);
  return table->ReadString(section, key, defaultText);
}

std::u16string LangText(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText) {
  return LanguageText(LanguageIni, section, key, defaultText);
}

QString LangString(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText) {
  return QString::fromStdU16String(LangText(section, key, defaultText));
}

TLanguageList ReadLanguageList(const TLanguageFolders& folders, std::u16string_view currentFile,
                               const TMemIniFileW* language) {
  TLanguageList list;
  list.ListPath = findData(folders, kLanguageList);
  const auto missing = [&](const std::string& shownPath) {
    list.Message = LanguageText(language, u"Messages", u"162", kListMissingText);
    list.Message += u"\r\n\r\n";
    // The path is a byte string and the message UTF-16, hence the decoding.
    list.Message += decodeIniBytes(shownPath).text;
  };
  if (list.ListPath.empty()) {
    // No copy was found, so ListPath is empty and the message names the place in the settings
    // folder instead.
    missing(join(folders.Settings, kLanguageList));
    return list;
  }
  IniFileContent content;
  try {
    content = loadIniFile(list.ListPath);
  } catch (const std::exception&) {
    missing(list.ListPath);
    return list;
  }
  // Set after the read, so both early returns leave it false.
  list.Available = true;
  std::vector<std::u16string> sections = content.document.sectionNames();
  std::sort(sections.begin(), sections.end(), [](const std::u16string& a, const std::u16string& b) {
    const std::u16string fa = folded(a);
    const std::u16string fb = folded(b);
    // The exact text breaks ties between names that differ in case, as "Eng" and "eng" do. Equal
    // names thus end up side by side, which std::unique needs, and the two spellings stay separate
    // items.
    return fa != fb ? fa < fb : a < b;
  });
  sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
  for (const std::u16string& section : sections) {
    const auto name = content.document.value(section, u"Name");
    if (!name || name->empty()) continue;
    TLanguageItem item;
    item.Section = section;
    item.Name = std::u16string(*name);
    item.Caption = u"[" + section + u"] - " + item.Name;
    // Compares with case: the setting "eng.ini" checks section "eng" but not "ENG".
    item.Checked = section + u".ini" == currentFile;
    list.Items.push_back(std::move(item));
  }
  return list;
}

std::string LanguageChoicePath(const TLanguageFolders& folders, std::u16string_view section) {
  if (!IsBareFileName(section)) return {};
  return findData(folders, inFolder(kLanguageFolder, std::u16string(section) + u".ini"));
}

bool ChooseLanguage(TCustomIniFile& settings, const TLanguageFolders& folders, std::u16string_view section) {
  // A file that exists just in the user defined folder cannot be chosen here, yet LanguageFilePath
  // prefers such a file when the chosen name is loaded.
  if (LanguageChoicePath(folders, section).empty()) return false;
  std::u16string file(section);
  file += u".ini";
  settings.WriteString(u"Customize", u"Language", file);
  return true;
}

}  // namespace wexo::app
