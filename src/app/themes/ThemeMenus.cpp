/** @file ThemeMenus.cpp
 *  The main window's side of colour themes: theming one editor or all of them, the theme and
 *  colour-profile menus, and the user-interface style and tab colours a theme names. Menu items
 *  carry the theme name and the profile number as their data, never as a position. */
#include <QAction>
#include <QFileInfo>
#include <QActionGroup>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "app/commands/MainMenus.h"
#include "app/highlighters/Highlighters.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ThemeApply.h"
#include "app/themes/ThemeColors.h"
#include "app/themes/ThemeSource.h"
#include "app/themes/ThemeTabColours.h"
#include "app/themes/ThemesDialog.h"
#include "app/themes/UiStyles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

namespace colors = platform::qt;

// Keeps the main window's editors, tab bar and two theme menus in step with the theme named in the
// settings table. A click on a theme stores its name and style, activates the style, then
// recolours the tabs and each open editor, rebuilds the profile menu and saves. A click on a
// profile stores its number and recolours the editors. The menus are filled by SetThemesMenu and
// FillColorSchemeMenu and ticked from the stored values when they open. CreateThemeMenus has to
// run first, because it loads the styles and builds the action groups the other methods test for.
constexpr const char* kThemeNameProperty = "wexoThemeName";
constexpr const char* kProfileProperty = "wexoColorProfile";
// SetThemesMenu leaves this many leading actions alone and deletes the rest, so a fixed item added
// to or taken from the menu needs this number changed too.
constexpr int kFixedThemeItems = 4;  // Customize..., separator, Editor colors, separator
// The theme a first start on a dark desktop takes: the default one is a light page.
constexpr QStringView kDarkDesktopTheme = u"Graphite Dark";

QString settingsText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback = {}) {
  return SettingsIni != nullptr ? QString::fromStdU16String(SettingsIni->ReadString(section, key, fallback))
                                : QString::fromStdU16String(std::u16string(fallback));
}

// An empty stored name counts as no name, so callers get a theme name that is not empty.
QString activeTheme() {
  const QString name = settingsText(u"VisualThemes", u"ActiveTheme", u"Windows");
  return name.isEmpty() ? QStringLiteral("Windows") : name;
}

int activeProfile() { return SettingsIni != nullptr ? SettingsIni->ReadInteger(u"VisualThemes", u"ActiveColorScheme", 0) : 0; }

bool sectionExists(const QString& section) {
  return SettingsIni != nullptr && SettingsIni->SectionExists(section.toStdU16String());
}

// Menus read a single "&" as an accelerator mark, so "Black & White" has to become "Black &&
// White" to show its ampersand.
QString menuText(const QString& caption) {
  QString text = caption;
  text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return text;
}

QString profileCaption(int profile) {
  if (profile == 0) return LangString(u"Menu", u"5013", u"Color profile (default)");
  return LangString(u"Menu", u"5014", u"Color profile") + QStringLiteral(" #") + QString::number(profile);
}

// A colour that has no QColor becomes "transparent", which keeps the style sheet built in
// ApplyTabColors readable for Qt.
QString cssColour(TColor colour) {
  const QColor c = colors::toQColor(colour);
  return c.isValid() ? c.name() : QStringLiteral("transparent");
}

}  // namespace

// ---- Theming editors ---------------------------------------------------------------------------------

void TMainForm::ApplyColorTheme(TQXMemo* memo) {
  const TThemeReader theme = TThemeReader::Active(SettingsIni);
  if (memo == nullptr) memo = FMemo;
  // Without an editor there is nothing to colour (the section was still prepared).
  if (memo == nullptr || memo->Closing()) return;
  ApplyPlainTextColors(*memo, theme);
  ApplyGutterSettings(memo);
  ApplyFontAndTabs(memo, false);
  memo->Invalidate();
}

// Colours one editor by its highlighter. Without a memo it takes FMemo, and an empty key is then
// read from that editor's syntax; with a memo given, the key is used as passed. An empty
// highlighter name falls back to the key.
void TMainForm::ApplyHighlighterColors(const QString& syntaxKey, const QString& highlighterName, TQXMemo* memo) {
  QString key = syntaxKey;
  if (memo == nullptr) {
    memo = FMemo;
    if (memo != nullptr && key.isEmpty() && memo->Syntax().Main() != nullptr) key = QString::fromStdU16String(memo->SyntaxType());
  }
  if (memo == nullptr || memo->Closing()) return;
  // Held until the method returns, so that the editor's background work does not read the styles
  // while they are being changed.
  const TQXCustomMemo::HaltScope halt(*memo);
  const TThemeReader theme = TThemeReader::Active(SettingsIni);
  const QString name = highlighterName.isEmpty() ? key : highlighterName;
  const THighlighterForExtension forExtension = [](const QString& extension) {
    return HighlighterForExtension(SettingsIni, extension);
  };
  // False means the highlighter colours could not be applied; the editor then gets the plain theme
  // colours, gutter and font through ApplyColorTheme, which also repaints it.
  if (!ApplyHighlighterEditorColors(key.toStdU16String(), name.toStdU16String(), *memo, theme, forExtension)) {
    ApplyColorTheme(memo);
    return;
  }
  if (memo->LetRefresh()) memo->Invalidate();
}

void TMainForm::ApplyThemeToAllEditors() {
  // One snapshot of the section for the whole pass: every editor shows the same theme.
  const TThemeReader theme = TThemeReader::Active(SettingsIni);
  const THighlighterForExtension forExtension = [](const QString& extension) {
    return HighlighterForExtension(SettingsIni, extension);
  };
  for (int page = 0; page < GetPageCount(); ++page) {
    for (int control = 0; control < GetTabSheetControlCount(page); ++control) {
      QWidget* widget = GetTabSheetControl(page, control);
      if (!IsValidMemo(widget)) continue;
      auto* memo = static_cast<TQXMemo*>(widget);
      if (memo->Closing()) continue;
      // The style sets' names may change with the extension settings; the worker reads them.
      const TQXCustomMemo::HaltScope halt(*memo);
      const std::u16string syntax = memo->SyntaxType();
      // Without a main syntax the highlighter call is skipped altogether. Either failure leads to
      // the plain colours, and the gutter settings below follow in both cases.
      if (memo->Syntax().Main() == nullptr ||
          !ApplyHighlighterEditorColors(syntax, syntax, *memo, theme, forExtension)) {
        ApplyPlainTextColors(*memo, theme);
        ApplyFontAndTabs(memo, false);
      }
      ApplyGutterSettings(memo);
      // Hidden editors only mark themselves; the visible ones repaint at the next paint.
      memo->Invalidate();
    }
  }
}

// ---- Menus ---------------------------------------------------------------------------------------------

void TMainForm::CreateThemeMenus() {
  // Meant to run once: a second call would connect the menus' aboutToShow signals again and run
  // each handler twice.
  if (FMainMenus == nullptr) return;
  if (QMenu* themes = FMainMenus->Menu("emiThemes")) {
    connect(themes, &QMenu::aboutToShow, this, [this] { emiThemesClick(); });
  }
  if (QMenu* schemes = FMainMenus->Menu("mColorSchemes")) {
    connect(schemes, &QMenu::aboutToShow, this, [this] { mColorSchemesSubMenuPopup(); });
  }
  FMainMenus->BindItem("emvCustomize", [this] { emvCustomizeClick(); });
  // The styles of the settings folder first: a user's own style wins over an installed one.
  TUiStyles::LoadStyleFolder(SettingsPath(QStringLiteral("Styles")));
  TUiStyles::LoadStyleFolder(InstallDataFolder() + QStringLiteral("/Styles"));
  // False only ticks the active theme. Passing true would run a full theme click here, before the
  // stored style is activated below.
  SetThemesMenu(false);
  FillColorSchemeMenu();
  TUiStyles::Activate(settingsText(u"VisualThemes", u"ActiveVCLStyle", u"Windows"));
  // Has to follow Activate, because the tab defaults are taken from the style that is active at
  // that moment.
  ApplyTabColors();
  ChooseFirstStartTheme();
}

// Picks the dark theme by running the same code as a click on its menu item, which also stores
// ActiveTheme, so the ValueExists test ends this choice at later starts. If the menu has no item
// of that name, nothing changes. It needs the group that SetThemesMenu builds.
void TMainForm::ChooseFirstStartTheme() {
  // Only the window that owns the settings decides, and never over a file it could not read:
  // that table is empty only because the user's settings are out of reach.
  if (MainForm != this || FSettingsUnreadable || SettingsIni == nullptr || FThemeGroup == nullptr) return;
  if (SettingsIni->ValueExists(u"VisualThemes", u"ActiveTheme") || !TUiStyles::DesktopIsDark()) return;
  for (QAction* item : FThemeGroup->actions()) {
    if (item->property(kThemeNameProperty).toString() == kDarkDesktopTheme) {
      ThemeMenuItemClick(item);
      return;
    }
  }
}

// Rebuilds the theme items from the stored list, or from the theme files when no list is stored. A
// stored "amber,Windows,Night,Night," gives Windows, amber, Night: doubles go, the sort ignores
// case and Windows moves to the front. With bUpdate the active theme is applied as if clicked,
// otherwise it is just ticked.
void TMainForm::SetThemesMenu(bool bUpdate) {
  QMenu* menu = FMainMenus != nullptr ? FMainMenus->Menu("emiThemes") : nullptr;
  if (menu == nullptr) return;
  const QList<QAction*> old = menu->actions();
  for (qsizetype i = kFixedThemeItems; i < old.size(); ++i) {
    // Removed from the menu at once but deleted later from the event loop, so an action whose
    // signal is still being handled is not destroyed under it.
    menu->removeAction(old[i]);
    old[i]->deleteLater();
  }
  delete FThemeGroup;
  FThemeGroup = new QActionGroup(menu);
  FThemeGroup->setExclusive(true);

  const QString active = activeTheme();
  QStringList names;
  if (SettingsIni != nullptr && SettingsIni->ValueExists(u"VisualThemes", u"Themes")) {
    QString list = settingsText(u"VisualThemes", u"Themes");
    if (list.endsWith(QLatin1Char(','))) list.chop(1);
    // Blanks belong to the names; only the comma separates them.
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      if (!names.contains(name)) names.append(name);
    }
  } else {
    // No list stored yet: the themes that come with a file of their own.
    names = ThemesWithFiles();
    if (!names.contains(QStringLiteral("Windows"))) names.append(QStringLiteral("Windows"));
  }
  names.sort(Qt::CaseInsensitive);
  // "Windows" stands first whatever the order.
  if (names.removeAll(QStringLiteral("Windows")) > 0) names.prepend(QStringLiteral("Windows"));

  QAction* toApply = nullptr;
  for (const QString& name : names) {
    auto* item = new QAction(menuText(name), menu);
    item->setCheckable(true);
    item->setProperty(kThemeNameProperty, name);
    FThemeGroup->addAction(item);
    menu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { ThemeMenuItemClick(item); });
    if (name == active) {
      if (bUpdate) toApply = item;
      else item->setChecked(true);
    }
  }
  // Applied after the loop, when the menu and its group are complete, since a refused theme makes
  // ThemeMenuItemClick go through the whole group to restore the tick.
  if (toApply != nullptr) ThemeMenuItemClick(toApply);
}

// Takes a theme in a fixed order: fill its section, store its name and styles, activate the style,
// then recolour tabs and editors and rebuild the profile menu, and save last. The later steps read
// the stored ActiveTheme, so moving the writes below them would show the former theme.
void TMainForm::ThemeMenuItemClick(QAction* item) {
  if (item == nullptr) return;
  const QString theme = item->property(kThemeNameProperty).toString();
  // A theme whose file is refused is not taken: the one in use stays, and stays checked.
  if (SettingsIni != nullptr) {
    TColorThemeImportResult imported;
    if (EnsureThemeSection(*SettingsIni, theme, true, ColorThemeFolders(), &imported) == ThemeSectionFill::Missing &&
        !imported.message.isEmpty()) {
      ShowErrorMessage(imported.message);
      // Nothing has been written by this method yet, so activeTheme() still gives the stored
      // theme. The exclusive group has already moved the tick to the clicked item, hence the loop
      // that sets it back.
      const QString active = activeTheme();
      if (FThemeGroup != nullptr) {
        for (QAction* other : FThemeGroup->actions())
          other->setChecked(other->property(kThemeNameProperty).toString() == active);
      }
      return;
    }
  }
  item->setChecked(true);
  const QStringList parts =
      settingsText(u"VisualThemes", theme.toStdU16String(), u"Windows,VCLStyle,Standard").split(QLatin1Char(','));
  QString style = parts.value(0);
  style.remove(QLatin1Char(' '));
  // A style file of that name brings its own style, named as the file records it.
  const QString file = IsSafeColorThemeName(style) ? FindDataFile(QStringLiteral("Styles/") + style + QStringLiteral(".vsf")) : QString();
  if (!file.isEmpty() && QFileInfo(file).isFile()) style = TUiStyles::LoadStyleFile(file);
  const QString panelStyle = parts.value(1);
  if (SettingsIni != nullptr) {
    SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", theme.toStdU16String());
    SettingsIni->WriteString(u"VisualThemes", u"ActiveVCLStyle", style.toStdU16String());
    SettingsIni->WriteString(u"VisualThemes", u"ActiveDockPanelStyle", panelStyle.toStdU16String());
  }
  // A style that no style carries leaves the one in use.
  TUiStyles::Activate(style);
  ApplyTabColors();
  ApplyThemeToAllEditors();
  FillColorSchemeMenu();
  if (SettingsIni != nullptr) {
    const TIniWriteResult saved = SettingsIni->UpdateFile();
    if (!saved.Ok) {
      ShowErrorMessage(QStringLiteral("The settings cannot be saved to %1: %2")
                           .arg(QString::fromStdString(SettingsIni->FileName()), QString::fromStdString(saved.Message)));
    }
  }
}

// Rebuilds the profile menu for the active theme, with Customize... outside the exclusive group.
// No item is ticked here; mColorSchemesSubMenuPopup does that when the menu opens.
void TMainForm::FillColorSchemeMenu() {
  QMenu* menu = FMainMenus != nullptr ? FMainMenus->Menu("mColorSchemes") : nullptr;
  if (menu == nullptr) return;
  for (QAction* old : menu->actions()) {
    menu->removeAction(old);
    old->deleteLater();
  }
  delete FColorSchemeGroup;
  FColorSchemeGroup = new QActionGroup(menu);
  FColorSchemeGroup->setExclusive(true);

  QAction* customize = menu->addAction(menuText(LangString(u"Menu", u"5011", u"Customize...")));
  connect(customize, &QAction::triggered, this, [this] { EditorColorsCustomizeClick(); });
  menu->addSeparator();

  const QString theme = activeTheme();
  const auto addProfile = [&](int profile) {
    QAction* item = menu->addAction(menuText(profileCaption(profile)));
    item->setCheckable(true);
    item->setProperty(kProfileProperty, profile);
    item->setStatusTip(theme);
    FColorSchemeGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { ColorSchemeMenuSelect(item); });
  };
  if (!ThemeFilePath(theme, 0).isEmpty() || sectionExists(QStringLiteral("Theme_") + theme)) addProfile(0);
  // A profile counts when it has a file or a section, and the first gap ends the list: with #1, #2
  // and #4 present, #4 is not shown. The highest number tried is 999.
  for (int profile = 1; profile < 1000; ++profile) {
    const QString section = QStringLiteral("Theme_") + theme + QStringLiteral(" #") + QString::number(profile);
    if (ThemeFilePath(theme, profile).isEmpty() && !sectionExists(section)) break;
    addProfile(profile);
  }
}

void TMainForm::emiThemesClick() {
  if (FThemeGroup == nullptr) return;
  const QString active = activeTheme();
  for (QAction* item : FThemeGroup->actions()) {
    if (item->property(kThemeNameProperty).toString() == active) {
      item->setChecked(true);
      return;
    }
  }
}

void TMainForm::mColorSchemesSubMenuPopup() {
  if (FColorSchemeGroup == nullptr) return;
  const int profile = activeProfile();
  QAction* match = nullptr;
  for (QAction* item : FColorSchemeGroup->actions()) {
    if (item->property(kProfileProperty).toInt() == profile) match = item;
  }
  if (match != nullptr) {
    match->setChecked(true);
    return;
  }
  // A profile beyond the listed ones: nothing is ticked.
  if (QAction* checked = FColorSchemeGroup->checkedAction()) {
    // The group is made optional just for this untick and then exclusive again, so that the next
    // choice still leaves one tick.
    FColorSchemeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    checked->setChecked(false);
    FColorSchemeGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  }
}

// Stores the profile number before the editors are themed, because they read the active section
// through it. For theme "Night" and profile 2 the section is "Theme_Night #2", imported from its
// file when missing; profile 0 uses "Theme_Night".
void TMainForm::ColorSchemeMenuSelect(QAction* item) {
  if (item == nullptr || SettingsIni == nullptr) return;
  const int profile = item->property(kProfileProperty).toInt();
  SettingsIni->WriteInteger(u"VisualThemes", u"ActiveColorScheme", profile);
  QString name = activeTheme();
  if (profile > 0) name += QStringLiteral(" #") + QString::number(profile);
  if (!sectionExists(QStringLiteral("Theme_") + name)) ImportThemeSectionIfMissing(SettingsIni, name);
  item->setChecked(true);
  ApplyThemeToAllEditors();
}

// The page number travels through the settings table: the dialog's constructor reads
// ThemeManagerPage, so it has to be written first. A negative page leaves the page last used.
void TMainForm::emvCustomizeClick(int page) {
  if (SettingsIni != nullptr && page >= 0) SettingsIni->WriteInteger(u"Window", u"ThemeManagerPage", page);
  TThemesForm dialog(this);
  dialog.exec();
}

// Combines the active theme's keys with the defaults of the style now in use, so call it after
// either has changed. Without a settings table the editor background falls back to the window
// colour.
void TMainForm::ApplyTabColors() {
  if (PageControl1 == nullptr) return;
  const TColor background =
      SettingsIni != nullptr ? TThemeColors(*SettingsIni, ThemeSectionName(activeTheme())).Background() : colors::clWindow;
  const TThemeTabColours tab = ThemeTabColours(SettingsIni, activeTheme(), TUiStyles::ActiveName(), background);
  FInactiveTabColor = tab.InactiveBack;
  // The placeholders are, in order, inactive text, active text, font weight, and the top and
  // bottom of the active tab's gradient.
  PageControl1->tabBar()->setStyleSheet(
      QStringLiteral("QTabBar::tab { padding: 3px 10px; color: %1; }"
                     "QTabBar::tab:selected { color: %2; font-weight: %3;"
                     " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %4, stop:1 %5); }")
          .arg(cssColour(tab.InactiveText), cssColour(tab.ActiveText),
               tab.Bold ? QStringLiteral("bold") : QStringLiteral("normal"), cssColour(tab.Active),
               cssColour(tab.ActiveTo)));
}

}  // namespace wexo::app
