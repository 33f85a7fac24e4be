/** @file MainMenus.h
 *  The main window's menus: the main menu (File, Edit, Search, View, Format, Macro, Environment,
 *  Tools, Help) and the editor context menu, with every item, its action and the language key
 *  of its caption. Captions are read again from the language table each time a menu opens, so
 *  a language change shows at the next opening; the Languages submenu is filled on the first
 *  opening of the Environment menu; the context menu offers spelling suggestions.
 *
 *  The menus attach to any QMainWindow and take their commands from a TActions list; items
 *  without an action of their own are bound by the parts that own them (BindItem) and stay
 *  disabled until then. */
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/LanguageFiles.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QWidget;

namespace wexo {
class TMemIniFileW;
class TQXMemo;
}  // namespace wexo

namespace wexo::app {

class TActions;

enum class TMenuKind { Item, Separator, Submenu };

/** One entry of a menu listing; the entries after a submenu with a greater depth are its items. */
struct TMenuEntry {
  int Depth = 0;
  TMenuKind Kind = TMenuKind::Item;
  std::string_view Name;        // "emfNew"; empty for a separator
  std::string_view Action;      // the action it runs; empty when it has none
  std::u16string_view Section;  // the caption's language section; empty: the caption is fixed
  std::u16string_view Key;
  std::u16string_view Default = {};  // the caption when the language table lacks the key
};

struct TMenuListing {
  std::string_view Name;  // "emFile", "PopupMenu" or "HexPopupMenu"
  std::span<const TMenuEntry> Entries;
};
/** The main menu in display order, then the editor context menus (text, then hex view). */
[[nodiscard]] std::span<const TMenuListing> MenuListings();

/** Sets the captions, hints and button texts that loading a language puts on a window: the top-level
 *  menus, the toolbar buttons and the find panel, found by their object names. Texts the table
 *  lacks are empty. */
void TranslateWindowTexts(QWidget* window, const TMemIniFileW* language);

class TMainMenus : public QObject {
  Q_OBJECT

public:
  /** Builds the menus on `window`'s menu bar; `actions` gives the items their commands. */
  TMainMenus(QMainWindow* window, TActions* actions);
  ~TMainMenus() override;

  /** A top-level menu or submenu by name ("emEdit", "emeSelect", "PopupMenu"). */
  [[nodiscard]] QMenu* Menu(std::string_view name) const;
  /** A menu item by name ("emeUndo", "popCut"); submenus answer with their menu action. */
  [[nodiscard]] QAction* Item(std::string_view name) const;
  [[nodiscard]] QMenu* PopupMenu() const { return Menu("PopupMenu"); }

  /** Makes the editor context menu the one `editor` shows on a right click or the menu key. */
  void AttachPopupMenu(QWidget* editor);

  /** Gives an item without an action of its own its command: it is enabled from then on. */
  void BindItem(std::string_view name, std::function<void()> onClick);

  /** What opening a menu does: the captions of all its items (submenus included) from the language
   *  table, the state-dependent captions, and the File and Environment extras. */
  void MenuOpening(std::string_view name);
  /** What opening the editor context menu does: captions, then the spelling suggestions. */
  void PopupOpening();

  /** Loads the language the settings name and translates the window's texts and every menu. A
   *  file that cannot be read leaves the texts as they were and is reported. */
  void LoadLanguage();
  /** Fills the Languages submenu when it is empty (an error message when the list is missing). */
  void LanguagesMenuClick();
  /** A language item was chosen: when its file exists, the setting names it and it is loaded. */
  void LanguageMenuItemClick(QAction* item);

  // Services of other parts of the window, called when set.
  std::function<void()> FillNewFileMenu;                 // the New submenu, when File opens
  std::function<void()> PrepareHexMenu;                  // ticks and enables the hex menu's items
  std::function<bool()> SearchResultsShown;              // the results panel and its header are shown
  std::function<void()> UpdateModeStatus;                // after a language change
  std::function<std::u16string(TQXMemo&)> SpellWordAtCursor;  // the misspelled word at the caret
  /** Whether `word` is misspelled, with the checker's suggestions; null while no dictionary is loaded. */
  std::function<bool(const std::u16string& word, std::vector<std::u16string>& suggestions)> MemoSpellCheck;
  std::function<void(const std::u16string& suggestion)> SpellSuggestionClick;
  /** "Add word to spell checker" with the word the menu was opened for. */
  std::function<void(const std::u16string& word)> AddSpellWord;
  std::function<bool()> ClosingApplication;
  /** Where error messages go (the styled message box of the window). */
  std::function<void(const QString&)> ShowMessage;

  /** The language data folders (the program's own unless a test sets them). */
  void SetLanguageFolders(TLanguageFolders folders) { FFolders = std::move(folders); }
  [[nodiscard]] const TLanguageFolders& LanguageFolders() const noexcept { return FFolders; }

  /** Spelling suggestions carry this tag, and are removed at the next opening. */
  static constexpr int kSuggestionTag = 10;

private:
  struct TItem {
    QAction* Action = nullptr;  // the menu's own item
    const TMenuEntry* Entry = nullptr;
    QAction* Command = nullptr;  // the action list's command, when it has one
    std::function<void()> OnClick;
  };
  void Build(const TMenuListing& listing, QMenu* top);
  void Translate(const TMenuListing& listing);
  void TranslateColorSchemes();
  void ShowError(const QString& text) const;
  [[nodiscard]] TQXMemo* ActiveMemo() const;

  QMainWindow* FWindow;
  TActions* FActions;
  std::map<std::string, QMenu*, std::less<>> FMenus;
  std::map<std::string, TItem, std::less<>> FItems;
  QActionGroup* FLanguageGroup = nullptr;
  std::u16string FSpellWord;  // the misspelt word the context menu was last opened for
  TLanguageFolders FFolders;
  std::unique_ptr<TMemIniFileW> FOwnLanguage;  // the language table when the window has none
};

}  // namespace wexo::app
