/** @file MainFormCustomize.cpp
 *  The options of the settings table put into one main window: its colours and tab colours, the
 *  per-file memory switches, the recent-files sizes, the interface and menu fonts, the tab close
 *  buttons, the menu style, and every editor on its tabs; and auto save, whose timer lives here.
 *
 *  Every value is read at the call with its default, so a missing settings file gives the
 *  defaults. Editors are re-optioned on the window's thread; what grows with a document (the
 *  re-wrap and re-scan of rows not on screen) is left to its worker through the request flags. */
#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <optional>

#include "app/commands/QXMRUList.h"
#include "app/filememory/FileQ.h"
#include "app/highlighters/Highlighters.h"
#include "app/options/OptionDialog.h"
#include "app/program/Main.h"
#include "app/saving/Saving.h"
#include "app/themes/UiStyles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/SafeSave.h"
#include "platform/qt/Fonts.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

namespace colors = platform::qt;

// Menu style values of the settings: a stored 1 stands for the system's default.
constexpr int kDefaultMenuStyle = 6;
constexpr int kMinAutoSaveMinutes = 1;
constexpr int kMaxAutoSaveMinutes = 24 * 60;

/** The fonts the desktop gave before any setting changed them: the defaults of the font keys. */
struct TDesktopFonts {
  QFont General;
  QFont Menu;
};
const TDesktopFonts& desktopFonts() {
  static const TDesktopFonts fonts{QApplication::font(), QApplication::font("QMenu")};
  return fonts;
}

bool customizeBool(std::u16string_view section, std::u16string_view key, bool fallback) {
  return SettingsIni != nullptr ? SettingsIni->ReadBool(section, key, fallback) : fallback;
}
int customizeInt(std::u16string_view section, std::u16string_view key, int fallback) {
  return SettingsIni != nullptr ? SettingsIni->ReadInteger(section, key, fallback) : fallback;
}
QString customizeText(std::u16string_view section, std::u16string_view key, const QString& fallback) {
  if (SettingsIni == nullptr) return fallback;
  return QString::fromStdU16String(SettingsIni->ReadString(section, key, fallback.toStdU16String()));
}

QFont::StyleStrategy fontStrategyOf(int quality) {
  switch (quality) {
    case 1:  // draft
    case 3: return QFont::NoAntialias;
    case 4:
    case 5:
    case 6: return QFont::PreferAntialias;
    default: return QFont::PreferDefault;
  }
}

QFont makeCustomizeFont(const QString& name, int points, int quality) {
  QFont font(QString::fromStdU16String(colors::SubstituteFontFamily(name.toStdU16String())));
  font.setPointSize(std::clamp(points, 4, 72));
  font.setStyleStrategy(fontStrategyOf(quality));
  return font;
}

/** The menu font: the desktop's with SystemFont on, else [Customize] Font, FontSize, FontQuality;
 *  an empty name gives a small sans font. */
QFont readMenuFont() {
  const QFont& desktop = desktopFonts().Menu;
  if (customizeBool(u"Customize", u"SystemFont", true)) return desktop;
  const QString name = customizeText(u"Customize", u"Font", desktop.family());
  const int size = TextToIntDef(customizeText(u"Customize", u"FontSize", QStringLiteral("9")), 9);
  const int quality = customizeInt(u"Customize", u"FontQuality", 0);
  if (name.isEmpty()) return makeCustomizeFont(QStringLiteral("Tahoma"), 8, 0);
  return makeCustomizeFont(name, size, quality);
}

/** The interface font: [Customize] GUIFont, GUIFontSize, GUIFontQuality over the desktop's. */
QFont readInterfaceFont() {
  const QFont& desktop = desktopFonts().General;
  const bool anySet = SettingsIni != nullptr && (SettingsIni->ValueExists(u"Customize", u"GUIFont") ||
                                                 SettingsIni->ValueExists(u"Customize", u"GUIFontSize") ||
                                                 SettingsIni->ValueExists(u"Customize", u"GUIFontQuality"));
  if (!anySet) return desktop;
  const QString name = customizeText(u"Customize", u"GUIFont", desktop.family());
  const int size = TextToIntDef(customizeText(u"Customize", u"GUIFontSize", QStringLiteral("9")), 9);
  return makeCustomizeFont(name.isEmpty() ? desktop.family() : name, size, customizeInt(u"Customize", u"GUIFontQuality", 0));
}

/** The editors of one tab (a split view holds two). */
QList<TQXMemo*> editorsOfPage(QWidget* page) {
  QList<TQXMemo*> editors;
  if (page == nullptr) return editors;
  for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (TMainForm::IsValidMemo(child)) editors.append(static_cast<TQXMemo*>(child));
  }
  return editors;
}

/** Every menu of the program takes the font, those made later too. */
void setMenuFonts(QMainWindow& window, QMenu* tabList, const QFont& font) {
  QApplication::setFont(font, "QMenu");
  QApplication::setFont(font, "QMenuBar");
  if (window.menuBar() != nullptr) window.menuBar()->setFont(font);
  if (tabList != nullptr) tabList->setFont(font);
}

}  // namespace

void TMainForm::ApplyMenuFont(const QString& name, int size, int quality) {
  setMenuFonts(*this, PopTabList, makeCustomizeFont(name, size, quality));
}

void TMainForm::SetCustomize(bool bUpdateTheme, bool bUpdateSyntax, bool bUpdateFolding, bool bRereadEditors) {
  static_cast<void>(desktopFonts());

  // The colour set: the active user-interface style's palette.
  const QPalette palette = TUiStyles::PaletteOf(TUiStyles::ActiveName());
  const bool custom = TUiStyles::CustomActive();
  const TColor shadowColour = colors::fromQColor(palette.color(QPalette::Shadow));
  const TColor faceColour = colors::fromQColor(palette.color(QPalette::Button));
  if (custom) {
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, palette.color(QPalette::ToolTipBase));
    hints.setColor(QPalette::ToolTipText, palette.color(QPalette::ToolTipText));
    QToolTip::setPalette(hints);
  }

  // The options dialog takes the style's colours too.
  if (FOptions != nullptr) FOptions->UpdateThemes();

  // The per-file memory and the recent files.
  ApplyFileMemorySettings(FileMemoryOf(*this), SettingsIni);
  ApplyMRUSettings(MRU(), SettingsIni, false);

  // The document tabs: their colours as the theme says.
  ApplyTabColors();

  if (!bUpdateTheme) {
    const QFont menuFont = readMenuFont();
    const QFont interfaceFont = readInterfaceFont();
    if (QApplication::font() != interfaceFont) QApplication::setFont(interfaceFont);
    ApplyTabCloseButtons();
    // The menu style has no look of its own here. A stored 1 stands for the system's default and
    // is replaced by it; an absent key stays absent, so that applying changes no file by itself.
    if (customizeInt(u"Customize", u"MenuStyle", kDefaultMenuStyle) == 1 && SettingsIni != nullptr) {
      SettingsIni->WriteInteger(u"Customize", u"MenuStyle", kDefaultMenuStyle);
    }
    setMenuFonts(*this, PopTabList, menuFont);
  }

  FTabColorsEnabled = customizeBool(u"TabColors", u"Enabled", false);
  FTabColorRules = ReadTabColorRules(SettingsIni);
  if (PageControl1 != nullptr) PageControl1->tabBar()->update();  // the open tabs in the rules' colours
  FCheckFileStamp = customizeBool(u"EditorMisc", u"WarnChange", true);

  // Auto save: its interval in minutes; the timer runs only while it is on.
  if (AutoSaveTimer == nullptr) {
    AutoSaveTimer = new QTimer(this);
    AutoSaveTimer->setObjectName(QStringLiteral("AutoSaveTimer"));
    connect(AutoSaveTimer, &QTimer::timeout, this, &TMainForm::AutoSaveTimerTimer);
  }
  const int minutes = std::clamp(TextToIntDef(customizeText(u"AutoSave", u"Interval", QStringLiteral("10")), 10),
                                 kMinAutoSaveMinutes, kMaxAutoSaveMinutes);
  if (customizeBool(u"AutoSave", u"Enable", false)) {
    const int interval = minutes * 60 * 1000;
    if (!AutoSaveTimer->isActive() || AutoSaveTimer->interval() != interval) AutoSaveTimer->start(interval);
  } else {
    AutoSaveTimer->stop();
  }

  // Every editor of the window.
  const int activeIndex = PageControl1 != nullptr ? PageControl1->currentIndex() : -1;
  const bool reread = bRereadEditors || bUpdateTheme || bUpdateSyntax || bUpdateFolding;
  for (int i = 0; PageControl1 != nullptr && i < PageControl1->count(); ++i) {
    for (TQXMemo* memo : editorsOfPage(PageControl1->widget(i))) {
      if (memo->Closing()) continue;
      memo->SetThemeLight(colors::clWhite);
      memo->SetThemeDark(shadowColour);
      memo->SetThemeFace(faceColour);
      if (!reread) continue;
      ChooseHighlighterByExtension(memo, HighlighterLookupExtension(QString::fromStdString(memo->FilePath())), i == activeIndex);
      ApplyEditorOptions(memo);
      memo->SetDoThreadInvalidate(true);
      if (bUpdateSyntax) memo->SetUpdateSyntax(true);
      if (bUpdateFolding) memo->SetUpdateFolding(true);
      memo->viewport()->update();
    }
  }

  FillColorSchemeMenu();
  if (PageControl1 != nullptr && activeIndex >= 0 && PageControl1->currentIndex() != activeIndex) {
    PageControl1->setCurrentIndex(activeIndex);
  }
}

// ---- Auto save ------------------------------------------------------------------------------------

void TMainForm::AutoSaveTimerTimer() {
  if (!customizeBool(u"AutoSave", u"Enable", false)) {
    AutoSaveTimer->stop();
    return;
  }
  // Never under a question or a dialog, and never while a document is being read.
  if (QApplication::activeModalWidget() != nullptr || Loading() || FClosingApplication) return;
  const bool onlyActive = customizeBool(u"AutoSave", u"OnlyActive", true);
  const bool promptNew = customizeBool(u"AutoSave", u"PromptNew", false);
  const bool resetUndo = customizeBool(u"AutoSave", u"Reset", false);

  QList<QPointer<TQXMemo>> targets;
  if (onlyActive) {
    if (TQXMemo* memo = GetMemoControl(-1)) targets.append(memo);
  } else {
    for (int i = 0; PageControl1 != nullptr && i < PageControl1->count(); ++i) {
      if (TQXMemo* memo = GetMemoControl(i)) targets.append(memo);
    }
  }
  for (const QPointer<TQXMemo>& memo : targets) {
    if (memo.isNull() || memo->Closing() || !memo->Modified() || memo->ReadOnly()) continue;
    bool saved = false;
    if (NamedOnDisk(*memo)) {
      // A file that cannot be written now is left for the user's own save: no question here.
      if (!platform::isWritableByMode(memo->FilePath())) continue;
      saved = Saving().SaveDocumentInPlace(*memo);
    } else if (promptNew) {
      saved = Saving().SaveDocumentFile({}, memo.data());
    }
    if (saved && !memo.isNull() && resetUndo) memo->ClearUndoRedoAndLineHistory();
  }
}

}  // namespace wexo::app
