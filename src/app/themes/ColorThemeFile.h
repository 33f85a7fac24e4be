/** @file ColorThemeFile.h
 *  Colour-theme files: one XML document per theme or colour profile ("<theme>.xml",
 *  "<theme> #<n>.xml" in the folder "Syntax color themes"), their reader ImportSyntaxColors, which
 *  copies a file into a theme section of the settings table, the writer the export command uses,
 *  and the filling of a theme section that is missing.
 *
 *    // a theme or profile without a section (the theme menu, the profile menu):
 *    ImportSyntaxColors(u"Night", {}, {}, true, {});         // Night.xml, else Windows.xml
 *    // the appliers, once per theming pass, before TThemeColors::Active:
 *    EnsureActiveThemeSection();
 *    // the export command:
 *    TColorThemeExport request{section, highlighter, author, description, ColorThemeModifiedNow()};
 *    const TColorThemeWriteResult written = WriteColorThemeFile(*SettingsIni, request, path);
 *
 *  An import reads and checks the whole file before it writes anything: a file with a value that
 *  is no colour, no whole number or out of range is refused whole with one message, so a section
 *  is never left half-written. Nothing here throws; results say what happened and the caller
 *  shows the message (the appliers' automatic import shows it itself, once per run). */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

inline constexpr QStringView kColorThemeFolder = u"Syntax color themes";
inline constexpr QStringView kFallbackThemeName = u"Windows";
// Limits against files from outside: bigger files, longer texts and more groups are refused.
inline constexpr qint64 kMaxColorThemeFileSize = 1024 * 1024;
inline constexpr int kMaxColorThemeGroups = 255;
inline constexpr int kMaxColorThemeTextLength = 1000;

/** The folders a theme file is looked for in: the settings folder's "Syntax color themes", then
 *  the installation's. */
[[nodiscard]] QStringList ColorThemeFolders();
/** Whether a theme or profile name can stand in a file name: one file-name component, no
 *  folder separator, no control character, not "." or "..". */
[[nodiscard]] bool IsSafeColorThemeName(const QString& name);
/** The first existing "<name>.xml" in `folders`; empty when there is none or the name is not safe. */
[[nodiscard]] QString FindColorThemeFile(const QString& name, const QStringList& folders);

struct TColorThemeImportResult {
  enum class Status {
    Imported,     // the section holds the file's values
    NoFile,       // neither the file nor the fallback theme file exists: nothing changed
    Unreadable,   // not XML, too large, or a root without children: nothing changed
    Invalid,      // a value is no colour, no number or out of range: nothing changed
    SaveFailed,   // imported into memory, but the settings file could not be written
  };
  Status status = Status::NoFile;
  QString filePath;  // the file read (empty for NoFile)
  QString section;   // the section written to
  int keysWritten = 0;
  QString message;  // for the user; empty for Imported and NoFile

  [[nodiscard]] bool imported() const noexcept { return status == Status::Imported || status == Status::SaveFailed; }
};

/** Fills section "Theme_" + (sImportToTheme, or sTheme when that is empty) from szFilePath, or
 *  when that is empty from "<sTheme>.xml" in `folders`; a file that does not exist gives way to
 *  "Windows.xml" there. With sSyntax every key gets the prefix sSyntax + "_". With bSave the
 *  settings file is written afterwards through the table's safe save, but only when something
 *  was imported. */
TColorThemeImportResult ImportSyntaxColors(TCustomIniFile& ini, const QString& sTheme, const QString& sSyntax,
                                           const QString& sImportToTheme, bool bSave, const QString& szFilePath,
                                           const QStringList& folders);
/** The same on the program's settings table (SettingsIni) and ColorThemeFolders(). */
TColorThemeImportResult ImportSyntaxColors(const QString& sTheme, const QString& sSyntax, const QString& sImportToTheme,
                                           bool bSave, const QString& szFilePath);

/** A theme file's values as the import would write them, in file order (later keys win), without
 *  touching any table; `result` says why when nothing can be imported. */
struct TColorThemeValues {
  QString author;
  QString description;
  QString modified;
  std::vector<std::pair<QString, QString>> keys;  // key (with the prefix) and stored text
};
[[nodiscard]] bool ReadColorThemeFile(const QString& filePath, const QString& sSyntax, TColorThemeValues& values,
                                      TColorThemeImportResult& result);
[[nodiscard]] bool ParseColorThemeDocument(const QByteArray& bytes, const QString& sSyntax, TColorThemeValues& values,
                                           TColorThemeImportResult& result);

/** What the export writes: the section's colours for all languages (empty highlighter) or one
 *  highlighter (its own value where the section has one, else the theme-wide value). */
struct TColorThemeExport {
  QString section;      // "Theme_<theme>" or "Theme_<theme> #<n>"
  QString highlighter;  // "", "Text", "Terminal" or a highlighter name
  QString author;
  QString description;
  QString modified;  // ColorThemeModifiedNow() for a new export
};
/** The current local date and time in the user's short-date and long-time form. */
[[nodiscard]] QString ColorThemeModifiedNow();
/** The document the export writes, as bytes. */
[[nodiscard]] QByteArray ColorThemeDocument(const TCustomIniFile& ini, const TColorThemeExport& request);

struct TColorThemeWriteResult {
  bool ok = false;
  QString message;  // "Could not save <file>: <reason>" when not ok
};
/** Writes the document to `filePath` safely: a failure leaves an existing file as it was. */
TColorThemeWriteResult WriteColorThemeFile(const TCustomIniFile& ini, const TColorThemeExport& request,
                                           const QString& filePath);

/** What filling a missing theme section did. */
enum class ThemeSectionFill {
  Present,   // the theme's own section was there: nothing read
  Imported,  // imported from the theme's own file or the fallback theme file
  Missing,   // no file, or a refused one: every value takes its built-in default
};
/** Imports the theme's own section when the table has none: "<theme>.xml" when the theme has a
 *  file of its own, else "Windows.xml". Profile sections are not tested. */
ThemeSectionFill EnsureThemeSection(TCustomIniFile& ini, const QString& theme, bool bSave, const QStringList& folders,
                                    TColorThemeImportResult* result = nullptr);
/** The same for the active theme of SettingsIni, saving after an import. A theme that could not
 *  be filled is tried once per run only; a refused file is reported once. */
ThemeSectionFill EnsureActiveThemeSection();
/** Forgets the themes EnsureActiveThemeSection gave up on (a new theme file was added). */
void ForgetColorThemeAttempts();

}  // namespace wexo::app
