/** @file ThemeSource.cpp
 *  The theme store as the appliers see it: the store's section names, defaults and theme files. */
#include "app/themes/ThemeSource.h"

#include <QDir>
#include <QFileInfo>

#include "app/program/Main.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ThemeColors.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace colors = platform::qt;

std::u16string ActiveThemeSectionPrepared(TCustomIniFile* settings) {
  if (settings == nullptr) return ThemeSectionName(kDefaultThemeName.toString()).toStdU16String();
  // The program's table is filled (and saved) once per theme and run; any other table is a
  // caller's own and is filled in memory only.
  if (settings == static_cast<TCustomIniFile*>(SettingsIni)) (void)EnsureActiveThemeSection();
  else (void)EnsureThemeSection(*settings, ActiveThemeName(*settings), false, ColorThemeFolders());
  return ActiveThemeSection(*settings).toStdU16String();
}

colors::TColor ThemeDefaultTransparent(std::u16string_view section) {
  return DefaultTransparent(QString::fromStdU16String(std::u16string(section)));
}

colors::TColor ThemeDefaultFoldHighlight(int which, colors::TColor background) {
  return GetDefaultThemeColor(QString(), which == 1 ? u"FoldHighlighting1" : u"FoldHighlighting2", background);
}

colors::TColor ThemeGroupPaletteColor(int n, int runStart) { return GroupPaletteColor(n, runStart); }

bool ThemeColorValueInRange(long long value) { return IsValidColorValue(value); }

QString ThemeFilePath(const QString& theme, int profile) {
  if (!IsSafeColorThemeName(theme)) return {};
  QString name = theme;
  if (profile > 0) name += QStringLiteral(" #") + QString::number(profile);
  return FindColorThemeFile(name, ColorThemeFolders());
}

QStringList ThemesWithFiles() {
  QStringList names;
  for (const QString& folder : ColorThemeFolders()) {
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
      const QString name = file.completeBaseName();
      // Profiles ("Night #2") are not themes of their own.
      const qsizetype mark = name.lastIndexOf(QStringLiteral(" #"));
      bool number = false;
      if (mark > 0) (void)name.mid(mark + 2).toInt(&number);
      if (!number && !names.contains(name, Qt::CaseInsensitive)) names.append(name);
    }
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

bool ImportThemeSectionIfMissing(TCustomIniFile* settings, const QString& name) {
  if (settings == nullptr || settings->SectionExists(ThemeSectionName(name).toStdU16String())) return false;
  const TColorThemeImportResult result = ImportSyntaxColors(*settings, name, {}, {}, true, {}, ColorThemeFolders());
  if (!result.message.isEmpty()) ShowErrorMessage(result.message);
  return result.imported();
}

}  // namespace wexo::app
