/** @file MainFormView.cpp
 *  The View menu: the display switches every editor of the window shares, zoom, the alternative
 *  font of the active document, and the main toolbar. */
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/settings/MemoOptions.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/view/QXMemoFonts.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

/** A switch of the View menu and the [EditorMisc] key that holds it. */
struct TViewSwitch {
  // Name in the action list, by which the switch is bound, checked and executed.
  std::string_view Action;
  std::u16string_view Key;
  // Used when the key is absent. ApplyViewToggle repeats these defaults in its own reads, and the
  // two must agree or the check and the editors would differ.
  bool Default;
};

// Drives the binding, the initial checks and the toggling. A new row also needs its setter in
// ApplyViewToggle, which does not go through this table. The bound lambdas keep pointers to the
// rows, so the table must stay static.
constexpr std::array<TViewSwitch, 7> kViewSwitches{{
    {"ShowCursorLineAction", u"ShowCursorLine", false},
    {"ShowIndentLinesAction", u"IndentLines", false},
    {"ShowDocumentMapAction", u"ShowDocumentMap", false},
    {"ShowRulerAction", u"ShowRuler", false},
    {"ShowLineNumbersAction", u"ShowLineNumbers", true},
    {"ShowWhiteSpacesAction", u"ShowWhiteSpaces", false},
    {"ShowLineBreaksAction", u"ShowLineBreaks", false},
}};

const TViewSwitch* findSwitch(std::string_view action) {
  const auto it = std::find_if(kViewSwitches.begin(), kViewSwitches.end(),
                               [&](const TViewSwitch& s) { return s.Action == action; });
  return it == kViewSwitches.end() ? nullptr : &*it;
}

/** A switch the editors can follow: the document map's waits for the map. */
bool switchAvailable(const TViewSwitch& item) { return kDocumentMapAvailable || item.Key != u"ShowDocumentMap"; }

bool readMisc(std::u16string_view key, bool fallback) {
  return SettingsIni != nullptr ? SettingsIni->ReadBool(u"EditorMisc", key, fallback) : fallback;
}

// Steps may be negative, for text smaller than its base size. Both ends are clamped here before
// any sum is made with them; ZoomBy then narrows the result to what the font allows.
int storedZoomSteps() {
  const int steps = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"EditorMisc", u"EditorFontIncrease", 0) : 0;
  // A hand-edited value far out of range means no more than the largest zoom.
  return std::clamp(steps, -kMaxZoomedFontSize, kMaxZoomedFontSize);
}

/** The document editors of one tab (a split view has two). */
std::vector<TQXMemo*> memosOfTab(const TMainForm& form, int page) {
  std::vector<TQXMemo*> memos;
  const int count = form.GetTabSheetControlCount(page);
  for (int i = 0; i < count; ++i) {
    auto* memo = qobject_cast<TQXMemo*>(form.GetTabSheetControl(page, i));
    // Other controls on the page and editors already closing are passed over, so callers can use
    // each pointer without a check.
    if (memo != nullptr && !memo->Closing()) memos.push_back(memo);
  }
  return memos;
}

// Returns the extension with its dot: "/docs/A.TXT" gives ".txt". A dot that belongs to a folder
// does not count, so "/v1.2/README" gives an empty string.
std::string lowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot);
  // Only A to Z are changed, whatever the locale; the bytes of other UTF-8 characters pass through
  // untouched.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return extension;
}

/** The toolbar's buttons: the action each runs, its button name and the icon standing for it. */
struct TToolButton {
  // An empty name marks a separator; BindViewActions then ignores the rest of the row.
  std::string_view Action;
  std::string_view Name;
  const char* ThemeIcon;
  // Stands in when the icon theme has no icon of the given name.
  QStyle::StandardPixmap Fallback;
};

constexpr TToolButton kToolButtons[] = {
    {"NewAction", "tbNew", "document-new", QStyle::SP_FileIcon},
    {"OpenAction", "tbOpen", "document-open", QStyle::SP_DialogOpenButton},
    {"SaveAction", "tbSave", "document-save", QStyle::SP_DialogSaveButton},
    {"SaveAllAction", "tbSaveAll", "document-save-all", QStyle::SP_DriveFDIcon},
    {"", "", nullptr, QStyle::SP_CustomBase},
    {"UndoAction", "tbUndo", "edit-undo", QStyle::SP_ArrowBack},
    {"RedoAction", "tbRedo", "edit-redo", QStyle::SP_ArrowForward},
    {"", "", nullptr, QStyle::SP_CustomBase},
    {"CutAction", "tbCut", "edit-cut", QStyle::SP_TrashIcon},
    {"CopyAction", "tbCopy", "edit-copy", QStyle::SP_FileDialogDetailedView},
    {"PasteAction", "tbPaste", "edit-paste", QStyle::SP_FileDialogContentsView},
    {"", "", nullptr, QStyle::SP_CustomBase},
    {"FindAction", "tbFind", "edit-find", QStyle::SP_FileDialogContentsView},
    {"ReplaceAction", "tbReplace", "edit-find-replace", QStyle::SP_BrowserReload},
    {"", "", nullptr, QStyle::SP_CustomBase},
    {"ShowDocumentMapAction", "tbDocumentMap", "view-list-details", QStyle::SP_FileDialogListView},
    {"WordwrapModeAction", "tbWordwrap", "format-justify-left", QStyle::SP_ArrowDown},
};

}  // namespace

// Reads the settings once and pushes all of them to every editor of the window, not just the one
// that changed. Settings must therefore be written before the call. The document map is not among
// them and goes through ApplyDocumentMapToggle.
void TMainForm::ApplyViewToggle() {
  const bool smartHighlight = readMisc(u"SmartHighlightEnable", true);
  const bool indentLines = readMisc(u"IndentLines", false);
  const bool tabAbbreviations = readMisc(u"ExpandAbbreviationWithTab", true);
  const bool spaceAbbreviations = readMisc(u"ExpandAbbreviationWithSpace", false);
  const bool cursorLine = readMisc(u"ShowCursorLine", false);
  const bool ruler = readMisc(u"ShowRuler", false);
  const bool lineNumbers = readMisc(u"ShowLineNumbers", true);
  const bool lineBreaks = readMisc(u"ShowLineBreaks", false);
  const bool whiteSpace = readMisc(u"ShowWhiteSpaces", false);

  // Remembered so that the active tab can be put back if the setters below cause a change of tab.
  const int active = PageControl1 != nullptr ? PageControl1->currentIndex() : -1;
  for (int page = 0; page < GetPageCount(); ++page) {
    for (TQXMemo* memo : memosOfTab(*this, page)) {
      memo->SetSmartHighlight(smartHighlight);
      memo->SetShowIndentLines(indentLines);
      memo->SetShowCursorLine(cursorLine);
      memo->SetTabShouldExpandAbbreviations(tabAbbreviations);
      memo->SetSpaceShouldExpandAbbreviations(spaceAbbreviations);
      // The ruler takes rows from the view: only a change lays the editor out again.
      if (memo->ShowRuler() != ruler) memo->SetShowRuler(ruler);
      memo->SetLineNumbers(lineNumbers);
      memo->SetShowSpaces(whiteSpace);
      memo->SetShowTabs(whiteSpace);
      memo->SetShowCRLF(lineBreaks);
      // Editors on hidden tabs are not repainted now; they have their new switches already.
      if (memo->isVisible()) memo->Invalidate();
    }
  }
  if (PageControl1 != nullptr && active >= 0 && PageControl1->currentIndex() != active) {
    PageControl1->setCurrentIndex(active);
  }
}

void TMainForm::ApplyDocumentMapToggle(bool bShow) {
  for (int page = 0; page < GetPageCount(); ++page) {
    for (TQXMemo* memo : memosOfTab(*this, page)) {
      // The setter keeps a binary document without a map.
      memo->SetShowDocumentMap(bShow);
      memo->Invalidate();
    }
  }
}

// Flips the stored setting, then brings the action's check and the editors into line with it. An
// unknown action, or the map's switch while there is no map, does nothing.
void TMainForm::ViewSwitchExecute(std::string_view action) {
  const TViewSwitch* item = findSwitch(action);
  if (item == nullptr || !switchAvailable(*item)) return;
  // The setting is the truth the checks mirror: a click that already flipped the check, a
  // shortcut and a macro step all come out the same.
  const bool on = !readMisc(item->Key, item->Default);
  // Written before the editors are updated, because ApplyViewToggle reads the value back from the
  // settings.
  if (SettingsIni != nullptr) static_cast<void>(SettingsIni->WriteBool(u"EditorMisc", item->Key, on));
  if (FActionList != nullptr) {
    if (QAction* qaction = FActionList->Action(item->Action)) qaction->setChecked(on);
  }
  if (item->Key == u"ShowDocumentMap") {
    ApplyDocumentMapToggle(on);
  } else {
    ApplyViewToggle();
  }
}

// Takes 1 to enlarge, -1 to reduce and 0 to return to the base size. With 2 steps stored, a step
// of 1 asks for 3, which is then limited to what the font size permits.
void TMainForm::ZoomBy(int step) {
  const int wanted = step == 0 ? 0 : storedZoomSteps() + step;
  // Bounded by the size of the font on screen: the text neither vanishes nor outgrows the view.
  TQXMemo* active = FMemo != nullptr ? FMemo : GetMemoControl(-1);
  // With no editor open, a fixed font height supplies the base for the limits.
  const int base = active != nullptr ? active->BaseFontSize() : PointSizeOfHeight(-13);
  const int steps = ClampZoomSteps(base, wanted);
  // Must precede ZoomEditors, which takes the number of steps from the settings and not as an
  // argument.
  if (SettingsIni != nullptr) static_cast<void>(SettingsIni->WriteInteger(u"EditorMisc", u"EditorFontIncrease", steps));
  ZoomEditors();
}

// Gives every editor the stored zoom, and copies the active editor's font names and heights to
// those with the same file extension. Without an active editor, or with one that is closing, there
// is nothing to copy from and no editor is changed.
void TMainForm::ZoomEditors() {
  TQXMemo* active = FMemo != nullptr ? FMemo : GetMemoControl(-1);
  if (active == nullptr || active->Closing()) return;
  // All values are taken before the loop, since the active editor is itself among those changed
  // and could otherwise hand on half-updated values.
  const QString fontName = active->Font().family();
  const QString altFontName = active->AltFont().family();
  const int fontHeight = active->FontHeight();
  const int altFontHeight = active->AltFontHeight();
  const std::string extension = lowerExtension(active->FilePath());
  const int oldFontHeight = active->OldFontHeight();
  const int oldAltFontHeight = active->OldAltFontHeight();
  const int steps = storedZoomSteps();

  const int current = PageControl1 != nullptr ? PageControl1->currentIndex() : -1;
  for (int page = 0; page < GetPageCount(); ++page) {
    for (TQXMemo* memo : memosOfTab(*this, page)) {
      memo->SetFontIncreaseValue(steps);
      // The split partner gets the same steps directly, whether or not the loop reaches it as an
      // editor of its tab.
      if (auto* partner = qobject_cast<TQXMemo*>(memo->SplitMemo())) partner->SetFontIncreaseValue(steps);
      // Case is ignored, so "a.TXT" and "b.txt" share their fonts. Editors without an extension
      // match one another too.
      if (lowerExtension(memo->FilePath()) == extension) {
        // Names and sizes only: the editor keeps its styles and which of its fonts is in use.
        const bool useAltFont = memo->UseAltFont();
        QFont font = memo->Font();
        font.setFamily(fontName);
        memo->SetFont(font);
        QFont altFont = memo->AltFont();
        altFont.setFamily(altFontName);
        memo->SetAltFont(altFont);
        memo->SetFontHeight(fontHeight);
        memo->SetAltFontHeight(altFontHeight);
        memo->SetUseAltFont(useAltFont);
        // Only the font in use is announced as changed, after names, heights and the choice of
        // font are all in place.
        if (useAltFont) {
          memo->AltFontChanged();
        } else {
          memo->FontChanged();
        }
      }
      // Outside the extension test: these two heights go to every editor.
      memo->SetOldFontHeight(oldFontHeight);
      memo->SetOldAltFontHeight(oldAltFontHeight);
    }
  }
  if (PageControl1 != nullptr && current >= 0 && PageControl1->currentIndex() != current) {
    PageControl1->setCurrentIndex(current);
  }
}

// Switches the active editor only, and nothing is written to the settings. The check is then read
// back from the editor, so it shows the state the editor really has.
void TMainForm::UseAltFontActionExecute() {
  TQXMemo* memo = FMemo != nullptr ? FMemo : GetMemoControl(-1);
  if (memo == nullptr) return;
  memo->SetUseAltFont(!memo->UseAltFont());
  memo->acnToggleFont();
  if (FActionList != nullptr) {
    if (QAction* action = FActionList->Action("UseAltFontAction")) action->setChecked(memo->UseAltFont());
  }
}

void TMainForm::emvShowToolbarClick() {
  // isVisibleTo asks whether the toolbar would show if the window did, so a window that is itself
  // hidden does not make it look switched off. A missing toolbar counts as hidden.
  const bool show = RzToolbar1 == nullptr || !RzToolbar1->isVisibleTo(this);
  if (RzToolbar1 != nullptr) RzToolbar1->setVisible(show);
  if (FMainMenus != nullptr) {
    if (QAction* item = FMainMenus->Item("emvShowToolbar")) item->setChecked(show);
  }
  if (SettingsIni != nullptr) static_cast<void>(SettingsIni->WriteBool(u"Window", u"ShowToolbar", show));
}

void TMainForm::ApplyToolbarImages() {
  if (RzToolbar1 == nullptr) return;
  const QScreen* monitor = screen();
  const double ratio = monitor != nullptr ? monitor->devicePixelRatio() : 1.0;
  // Takes 96 as the density at a ratio of 1. A ratio of 1.25 gives 120 and so 20 device pixels,
  // which is 20 / 1.25 = 16 logical ones; a ratio of 2 gives 192 and 24 pixels, and the 12 that
  // result are raised to the minimum of 16.
  const int ppi = static_cast<int>(std::lround(96.0 * ratio));
  int pixels = 24;
  if (ppi >= 196) pixels = 32;
  else if (ppi < 120) pixels = 16;
  else if (ppi < 144) pixels = 20;
  // Sizes count device pixels; Qt lays out in logical ones.
  const int logical = std::max(16, static_cast<int>(std::lround(pixels / std::max(1.0, ratio))));
  RzToolbar1->setIconSize(QSize(logical, logical));
}

// Brings the toolbar and the checks in line with the settings. It does not touch the editors;
// ApplyViewToggle does that.
void TMainForm::LoadViewSwitches() {
  const bool toolbar = SettingsIni != nullptr && SettingsIni->ReadBool(u"Window", u"ShowToolbar", false);
  if (RzToolbar1 != nullptr) RzToolbar1->setVisible(toolbar);
  if (FMainMenus != nullptr) {
    if (QAction* item = FMainMenus->Item("emvShowToolbar")) item->setChecked(toolbar);
  }
  if (FActionList == nullptr) return;
  for (const TViewSwitch& item : kViewSwitches) {
    if (QAction* action = FActionList->Action(item.Action)) {
      // An unavailable switch is shown unchecked, whatever the settings hold for it.
      action->setChecked(switchAvailable(item) && readMisc(item.Key, item.Default));
    }
  }
  ApplyToolbarImages();
}

// Creates the toolbar if there is none, binds the view and zoom actions, and fills the toolbar.
// Meant to run once per window: the toolbar is not emptied first, so another call would add the
// separators again.
void TMainForm::BindViewActions() {
  if (RzToolbar1 == nullptr) {
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setFloatable(false);
    // The View menu shows and hides it: no menu of its own on a right click.
    RzToolbar1->toggleViewAction()->setVisible(false);
    RzToolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, RzToolbar1);
    // Stays hidden until LoadViewSwitches or the menu item shows it.
    RzToolbar1->hide();
  }
  if (FActionList == nullptr) return;

  for (const TViewSwitch& item : kViewSwitches) {
    QAction* action = FActionList->Action(item.Action);
    if (action == nullptr) continue;
    action->setCheckable(true);
    // Points at the row in the static table and not at the loop variable, so it stays valid for as
    // long as the action is bound.
    const TViewSwitch* bound = &item;
    FActionList->Bind(item.Action, [this, bound] { ViewSwitchExecute(bound->Action); }, [this, bound] {
      TActionState state;
      state.Enabled = switchAvailable(*bound) && IsTextMemoActive();
      // The check comes from the setting and not from an editor, so it stays right when the action
      // is disabled.
      state.Checked = switchAvailable(*bound) && readMisc(bound->Key, bound->Default);
      return state;
    });
  }

  if (QAction* action = FActionList->Action("UseAltFontAction")) {
    action->setCheckable(true);
    FActionList->Bind("UseAltFontAction", [this] { UseAltFontActionExecute(); }, [this] {
      TActionState state;
      state.Enabled = IsTextMemoActive();
      const TQXMemo* memo = FMemo != nullptr ? FMemo : GetMemoControl(-1);
      state.Checked = memo != nullptr && memo->UseAltFont();
      return state;
    });
  }

  // Zoom needs no more than an open tab, unlike the switches above, which ask for an active text
  // editor.
  const auto anyTab = [this] {
    TActionState state;
    state.Enabled = GetPageCount() > 0;
    return state;
  };
  // The keypad keys, and the plus, minus and zero of the main keys that other programs zoom with.
  const auto keys = [](const char* keypad, std::initializer_list<QKeySequence> more) {
    QList<QKeySequence> list{TextToShortCutEx(QString::fromLatin1(keypad))};
    for (const QKeySequence& key : more) list.append(key);
    return list;
  };
  // Ctrl with the equals key is included because on many keyboards plus shares that key and would
  // otherwise need Shift.
  FActionList->Bind("ZoomInAction", [this] { ZoomBy(1); }, anyTab,
                    keys("Ctrl+NUM +", {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
  FActionList->Bind("ZoomOutAction", [this] { ZoomBy(-1); }, anyTab,
                    keys("Ctrl+NUM -", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}));
  FActionList->Bind("ZoomResetAction", [this] { ZoomBy(0); }, anyTab,
                    keys("Ctrl+NUM *", {QKeySequence(Qt::CTRL | Qt::Key_0)}));

  if (FMainMenus != nullptr) {
    // A menu item must be checkable before the checks set by LoadViewSwitches and
    // emvShowToolbarClick can appear.
    if (QAction* item = FMainMenus->Item("emvShowToolbar")) item->setCheckable(true);
    FMainMenus->BindItem("emvShowToolbar", [this] { emvShowToolbarClick(); });
  }

  for (const TToolButton& button : kToolButtons) {
    if (button.Action.empty()) {
      RzToolbar1->addSeparator();
      continue;
    }
    QAction* action = FActionList->Action(button.Action);
    // A button without an action is left out; the rest of the row closes up.
    if (action == nullptr) continue;
    // An icon the action already has is kept. Otherwise the theme is tried first, then the style's
    // standard icon.
    if (action->icon().isNull()) {
      QIcon icon = QIcon::fromTheme(QString::fromLatin1(button.ThemeIcon));
      if (icon.isNull()) icon = style()->standardIcon(button.Fallback);
      action->setIcon(icon);
    }
    // Menus show captions; the icon is for the toolbar.
    action->setIconVisibleInMenu(false);
    RzToolbar1->addAction(action);
    // The toolbar makes the button widget itself when the action is added, so only now can it be
    // given its name.
    if (QWidget* widget = RzToolbar1->widgetForAction(action)) {
      // The length is passed along because a string_view does not promise a terminating zero.
      widget->setObjectName(QString::fromLatin1(button.Name.data(), static_cast<qsizetype>(button.Name.size())));
    }
  }
}

}  // namespace wexo::app
