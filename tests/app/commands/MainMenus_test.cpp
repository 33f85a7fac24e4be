// The main menu and the editor context menu: captions from the language table at every opening,
// state-dependent captions, the Languages menu and switching languages, spelling suggestions, and
// the English language file against the keys the program looks up.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../AppTestSupport.h"
#include "app/commands/Actions.h"
#include "app/settings/LanguageFiles.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/commands/MainMenus.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;
using wexo::test::writeAll;
namespace fs = std::filesystem;

namespace {

// The view is copied into a std::u16string first because QString::fromStdU16String takes no view.
std::string utf8(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)).toStdString(); }

// Writes the two-byte mark FF FE, then each character followed by a zero byte, so "[" becomes 5B
// 00. This is right for ASCII input only: the bytes of a multi-byte UTF-8 character would each
// come out as a character of their own.
std::string utf16le(const std::string& ascii) {
  std::string out("\xFF\xFE", 2);
  for (const char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

/** The text of a menu item without the key shown beside it. */
QString caption(const QAction* item) { return item->text().section(QLatin1Char('\t'), 0, 0); }

/** A language whose every menu text names its own key: "<prefix><section> <key>". */
std::string keyNamingLanguage(const std::string& prefix = "") {
  // Several menu items can share one key, as emfClose and PopClose do with Menu 0015. Grouping by
  // section and keeping the keys in a set writes each section header and each key once.
  std::map<std::string, std::set<std::string>> keys;
  for (const TMenuListing& listing : MenuListings()) {
    for (const TMenuEntry& entry : listing.Entries) {
      // An entry without a section has no text in the language file, so there is no key to name.
      if (!entry.Section.empty()) keys[utf8(entry.Section)].insert(utf8(entry.Key));
    }
  }
  // The titles of the menu bar are not taken from the listings' entries above, so their keys are
  // added from their own table.
  for (const TLanguageKey& key : kMenuCaptionKeys) keys[utf8(key.Section)].insert(utf8(key.Key));
  std::string text;
  for (const auto& [section, names] : keys) {
    text += "[" + section + "]\n";
    // With the prefix "D-", key 0001 of section Menu becomes the line "0001=D-Menu 0001". A
    // caption on screen then tells which section and key it was read from, and which language.
    for (const std::string& key : names) text += key + "=" + prefix + section + " " + key + "\n";
  }
  return text;
}

// Fixture with a bare window, one editor, the action list and the menus, on settings held in
// memory. The language setting names a file, and the two language folders lie in a temporary
// folder, of which the tests fill only "install". Messages are collected in FMessages instead of
// being shown, so a test can count them.
class MenusTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    // SettingsIni is global and the action list asks for it anew at each call, so it must point to
    // the fixture's settings for as long as the window lives.
    SettingsIni = &FSettings;
    FWindow = std::make_unique<QMainWindow>();
    FMemo = new TQXMemo(FWindow.get());
    FWindow->setCentralWidget(FMemo);
    FActions = new TActions(FWindow.get(), [this] { return FMemo; }, [] { return SettingsIni; });
    FMenus = new TMainMenus(FWindow.get(), FActions);
    FMenus->SetLanguageFolders({FRoot / "settings", FRoot / "install"});
    FMenus->ShowMessage = [this](const QString& text) { FMessages.append(text); };
  }
  void TearDown() override {
    // The window goes first and takes its central editor with it. Clearing SettingsIni before that
    // would leave anything that asks for the settings during destruction with a null pointer.
    FWindow.reset();
    SettingsIni = nullptr;
  }

  // Writes the language file, makes it the current one in the settings and loads it. The order
  // matters: the load finds the file through the setting. Calling it again with the same name
  // replaces the earlier texts.
  void useLanguage(const std::string& fileName, const std::string& text) {
    writeAll(FRoot / ("install/Language/" + fileName), text);
    FSettings.WriteString(u"Customize", u"Language", QString::fromStdString(fileName).toStdU16String());
    FMenus->LoadLanguage();
  }

  test::TemporaryFolder FRoot;
  TMemIniFileW FSettings{"", IniEncoding::Utf16LE};
  std::unique_ptr<QMainWindow> FWindow;
  TQXMemo* FMemo = nullptr;
  TActions* FActions = nullptr;
  TMainMenus* FMenus = nullptr;
  QStringList FMessages;
};

}  // namespace

TEST_F(MenusTest, EveryItemTakesItsCaptionFromItsKeyAtEachOpening) {
  useLanguage("keys.ini", keyNamingLanguage());
  QStringList titles;
  for (QAction* action : FWindow->menuBar()->actions()) titles.append(action->text());
  // The titles do not follow the order of their keys: m09, the macro menu, stands between m04 and
  // m05.
  EXPECT_EQ(titles, (QStringList{"Menu m00", "Menu m01", "Menu m02", "Menu m03", "Menu m04", "Menu m09", "Menu m05",
                                 "Menu m06", "Menu m07"}));

  // Oracles of the listing: File > Open 0001, Save 0004, Close 0015, Exit 0011, Go to is FindReplace
  // 177 in the main menu and Menu 2007 in the context menu.
  const std::map<std::string, QString> named = {
      {"emfOpen", "Menu 0001"},       {"emfSave", "Menu 0004"},         {"emfClose", "Menu 0015"},
      {"emfExit", "Menu 0011"},       {"emsGoto", "FindReplace 177"},   {"popGotoLine", "Menu 2007"},
      {"emeSyncEditMode", "Hints 032"}, {"emfCRLF", "Options EditMisc 089"}, {"emeSelect", "Menu 1048"},
      {"emfSort", "Menu 10015"},      {"PopClose", "Menu 0015"},        {"emfTabTrigger", "Menu 4029"},
  };
  // These pairs are written out by hand and checked before any menu has opened. The loop below
  // takes its expectations from MenuListings() itself, so a wrong key in a listing would pass
  // there and is caught only here.
  for (const auto& [name, expected] : named) EXPECT_EQ(caption(FMenus->Item(name)), expected) << name;

  // Every item of every listing after its menu opened.
  for (const TMenuListing& listing : MenuListings()) {
    // The context menu has an opening method of its own; the other listings are opened by their
    // name.
    if (listing.Name == "PopupMenu") FMenus->PopupOpening();
    else FMenus->MenuOpening(listing.Name);
    for (const TMenuEntry& entry : listing.Entries) {
      if (entry.Section.empty()) continue;
      const QString expected = QString::fromStdString(utf8(entry.Section) + " " + utf8(entry.Key));
      if (entry.Name == "emsShowSearchResult") continue;  // by state, below
      EXPECT_EQ(caption(FMenus->Item(entry.Name)), expected) << entry.Name;
    }
  }

  // A language lacking keys: the next opening empties those captions; Read only keeps its default.
  useLanguage("keys.ini", "[Menu]\nm00=File only\n1000=Undo only\n");
  // The second language has just two keys. 1000 gives Undo its text, while Redo, whose key is
  // absent, must lose the caption of the first language instead of keeping it.
  FMenus->MenuOpening("emEdit");
  EXPECT_EQ(caption(FMenus->Item("emeUndo")), "Undo only");
  EXPECT_EQ(caption(FMenus->Item("emeRedo")), "");
  EXPECT_EQ(caption(FMenus->Item("emeReadOnly")), "Read only");
  EXPECT_EQ(FMenus->Menu("emFile")->title(), "File only");
  // m00 is in the file and m01 is not, so the Edit title is emptied just as the items are.
  EXPECT_EQ(FMenus->Menu("emEdit")->title(), "");
  EXPECT_EQ(caption(FMenus->Item("emfMixed")), "*Mixed") << "not translated";
}

TEST_F(MenusTest, ItemsFollowTheirCommandsAndShowTheirKeys) {
  FMemo->SetText(u"one\r\ntwo");
  // Columns 0 to 3 of row 0 cover "one" but not its line break, so deleting leaves "\r\ntwo".
  FMemo->SetSelection(0, 0, 3, 0);
  FMenus->MenuOpening("emEdit");
  QAction* undo = FMenus->Item("emeUndo");
  QAction* remove = FMenus->Item("emeDelete");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_TRUE(FMenus->Item("popDelete")->isEnabled()) << "the context menu's item follows the same command";
  // The key is appended to the caption after a tab and in the platform's own notation, so the
  // expected text is built by Qt and not written out.
  EXPECT_TRUE(undo->text().endsWith(QLatin1Char('\t') + QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText)));
  remove->trigger();
  EXPECT_EQ(FMemo->GetText(), u"\r\ntwo");
  // No menu was opened since the deletion: the edit itself enables Undo, and popDelete likewise
  // follows the editor's present state.
  EXPECT_TRUE(undo->isEnabled());
  FMenus->Item("popDelete")->trigger();  // nothing selected any more: nothing happens
  EXPECT_EQ(FMemo->GetText(), u"\r\ntwo");

  // Items of other parts' commands stay disabled until bound.
  EXPECT_FALSE(FMenus->Item("emfOpen")->isEnabled());
  EXPECT_FALSE(FMenus->Item("emhChanges")->isEnabled());
  int opened = 0;
  // There are two ways to bring an item to life: BindItem gives the item its own handler, while
  // Bind, further down, serves a command of the action list, which the item emfOpen follows.
  FMenus->BindItem("emhChanges", [&] { ++opened; });
  EXPECT_TRUE(FMenus->Item("emhChanges")->isEnabled());
  FMenus->Item("emhChanges")->trigger();
  EXPECT_EQ(opened, 1);
  FActions->Bind("OpenAction", [&] { opened += 10; });
  EXPECT_TRUE(FMenus->Item("emfOpen")->isEnabled());
  FMenus->Item("emfOpen")->trigger();
  // The first handler adds 1 and the second adds 10, so 11 shows that each ran exactly once and
  // that neither item set off the other's handler.
  EXPECT_EQ(opened, 11);
}

TEST_F(MenusTest, StateDependentCaptions) {
  useLanguage("eng.ini", "[FindReplace]\n214=Show results\n215=Hide results\n[Menu]\n5011=Customize\n5013=Default\n"
                         "5014=Profile\n");
  bool shown = false;
  // The callback reads the local variable by reference. Changing it does not touch the caption
  // until the menu opens again, which is when the question is asked.
  FMenus->SearchResultsShown = [&] { return shown; };
  FMenus->MenuOpening("emSearch");
  EXPECT_EQ(caption(FMenus->Item("emsShowSearchResult")), "Show results");
  shown = true;
  FMenus->MenuOpening("emSearch");
  EXPECT_EQ(caption(FMenus->Item("emsShowSearchResult")), "Hide results");

  QMenu* schemes = FMenus->Menu("mColorSchemes");
  // This item and the separator carry no wexoColorProfile property. At the opening, that is what
  // tells the Customize item from the profiles.
  schemes->addAction(QStringLiteral("x"));
  schemes->addSeparator();
  // Profile items carry their number: without a default profile the first item is profile 1.
  for (int i = 1; i < 4; ++i) schemes->addAction(QStringLiteral("x"))->setProperty("wexoColorProfile", i);
  FMenus->MenuOpening("emEnvironment");
  QStringList texts;
  for (QAction* item : schemes->actions()) texts.append(item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(texts, (QStringList{"Customize", "-", "Profile #1", "Profile #2", "Profile #3"}));
  // Index 2 is the first profile, after Customize and the separator. Its number changes from 1 to
  // 0 while its place stays, and the caption turns from "Profile #1" to "Default": the property
  // decides, not the position.
  schemes->actions().at(2)->setProperty("wexoColorProfile", 0);
  FMenus->MenuOpening("emEnvironment");
  EXPECT_EQ(schemes->actions().at(2)->text(), QStringLiteral("Default"));

  // The File menu asks for its New submenu.
  int filled = 0;
  FMenus->FillNewFileMenu = [&] { ++filled; };
  FMenus->MenuOpening("emFile");
  EXPECT_EQ(filled, 1);
}

TEST_F(MenusTest, LanguagesMenuAndSwitchingLanguages) {
  // Missing list: an error naming the list, each time the menu opens while it is empty.
  useLanguage("eng.ini", "[Messages]\n162=No list of languages.\n[Menu]\nm00=File\n0001=Open\n");
  // The menu stays empty after a failed opening, so the second opening tries again and reports
  // again, which makes two messages.
  FMenus->MenuOpening("emEnvironment");
  FMenus->MenuOpening("emEnvironment");
  ASSERT_EQ(FMessages.size(), 2);
  // The message is the text of key 162, an empty line and then the path of the list that was
  // looked for.
  EXPECT_TRUE(FMessages[0].startsWith("No list of languages.\r\n\r\n"));
  EXPECT_TRUE(FMessages[0].endsWith("Language/_list.ver"));
  FMessages.clear();

  // The list is written as UTF-16 with its byte order mark, unlike the language files beside it.
  // Its sections are deliberately out of order, and [xxx] has no Name line.
  writeAll(FRoot / "install/Language/_list.ver", utf16le("[tst]\r\nName=Test\r\n[eng]\r\nName=English\r\n[deu]\r\nName=Deutsch\r\n[xxx]\r\n"));
  writeAll(FRoot / "install/Language/tst.ini",
           "[Menu]\nm00=T-File\nm01=T-Edit\nm02=T-Search\nm03=T-View\nm04=T-Format\nm05=T-Env\nm06=T-Tools\nm07=T-Help\n"
           "m09=T-Macro\n0001=T-Open\n1000=T-Undo\n1003=T-Cut\n2000=T-Find\n3021=T-Ruler\n4009=T-Capitalize\n9003=T-Play\n"
           "5001=T-Options\n6005=T-Prompt\n7005=T-Changes\n3053=T-&Map\n[Addons]\n006=T-Languages\n[Hints]\n001=T-New hint\n");
  FMenus->MenuOpening("emEnvironment");
  FMenus->MenuOpening("emEnvironment");
  QMenu* languages = FMenus->Menu("LanguagesMenu");
  QStringList captions;
  // The tick is written into the text as a star, so one comparison covers the order, the captions
  // and the current language.
  for (QAction* item : languages->actions()) captions.append(item->text() + (item->isChecked() ? "*" : ""));
  EXPECT_EQ(captions, (QStringList{"[deu] - Deutsch", "[eng] - English*", "[tst] - Test"}))
      << "sorted by section, once, the current one ticked, sections without a name left out";
  EXPECT_TRUE(FMessages.isEmpty());

  // The buttons are made after the language was loaded and start without a tip. They are found by
  // their object names, so a switch of language must look them up and set their tips.
  auto* newButton = new QToolButton(FWindow.get());
  newButton->setObjectName(QStringLiteral("tbNew"));
  auto* mapButton = new QToolButton(FWindow.get());
  mapButton->setObjectName(QStringLiteral("tbDocumentMap"));
  int modeUpdates = 0;
  FMenus->UpdateModeStatus = [&] { ++modeUpdates; };
  // After sorting, index 0 is deu, 1 is eng and 2 is tst. Choosing an item stores the section name
  // with ".ini" added as the new language.
  languages->actions()[2]->trigger();
  EXPECT_EQ(FSettings.ReadString(u"Customize", u"Language", u""), u"tst.ini");
  EXPECT_TRUE(languages->actions()[2]->isChecked());
  EXPECT_FALSE(languages->actions()[1]->isChecked());
  EXPECT_EQ(modeUpdates, 1);
  EXPECT_EQ(newButton->toolTip(), "T-New hint");
  EXPECT_EQ(mapButton->toolTip(), "T-Map") << "a menu caption as a hint, without its access key";
  // Every menu shows the new language, without being opened first.
  QStringList titles;
  for (QAction* action : FWindow->menuBar()->actions()) titles.append(action->text());
  EXPECT_EQ(titles, (QStringList{"T-File", "T-Edit", "T-Search", "T-View", "T-Format", "T-Macro", "T-Env", "T-Tools",
                                 "T-Help"}));
  const std::map<std::string, QString> items = {
      {"emfOpen", "T-Open"},   {"emeUndo", "T-Undo"},     {"popCut", "T-Cut"},       {"emsFind", "T-Find"},
      {"emvShowRuler", "T-Ruler"}, {"emfCapitalize", "T-Capitalize"}, {"emMacroPlay", "T-Play"},
      {"emiOptions", "T-Options"}, {"emtOpenCmdPrompt", "T-Prompt"}, {"emhChanges", "T-Changes"},
      {"LanguagesMenu", "T-Languages"}, {"emfSave", ""},
  };
  // tst.ini has no key 0004, so Save must come out empty here; a caption left from the previous
  // language would show that the menus were not all refreshed.
  for (const auto& [name, expected] : items) EXPECT_EQ(caption(FMenus->Item(name)), expected) << name;

  // Switching to a language that has every key: every item of every menu shows it at once.
  writeAll(FRoot / "install/Language/deu.ini", keyNamingLanguage("D-"));
  // deu.ini was written after the menu had been filled, so the item stands for a name in the list
  // and its file is read only when it is chosen.
  languages->actions()[0]->trigger();
  ASSERT_EQ(FSettings.ReadString(u"Customize", u"Language", u""), u"deu.ini");
  for (const TMenuListing& listing : MenuListings()) {
    for (const TMenuEntry& entry : listing.Entries) {
      if (entry.Section.empty() || entry.Name == "emsShowSearchResult") continue;
      // The "D-" prefix tells these captions from those of any earlier language. The search
      // results item is left out above because its caption depends on a state and not on its
      // entry's key alone.
      EXPECT_EQ(caption(FMenus->Item(entry.Name)), QString::fromStdString("D-" + utf8(entry.Section) + " " + utf8(entry.Key)))
          << entry.Name;
    }
  }
  EXPECT_EQ(FMenus->Menu("emMacro")->title(), "D-Menu m09");
  // keyNamingLanguage writes the keys of menu texts only, and 001 of [Hints] is not among them.
  // The tip of the previous language has to be cleared, not kept.
  EXPECT_EQ(newButton->toolTip(), "") << "the language has no hints";
  languages->actions()[2]->trigger();
  ASSERT_EQ(FSettings.ReadString(u"Customize", u"Language", u""), u"tst.ini");
  // One update for each switch that succeeded: tst, deu and tst again.
  EXPECT_EQ(modeUpdates, 3);
  fs::remove(FRoot / "install/Language/deu.ini");

  // A language whose file is gone: nothing changes, the tick stays where it was.
  languages->actions()[0]->trigger();
  // The setting is written only when the new language could be loaded; otherwise the next start
  // would look for a file that is gone.
  EXPECT_EQ(FSettings.ReadString(u"Customize", u"Language", u""), u"tst.ini");
  EXPECT_TRUE(languages->actions()[2]->isChecked());
  // Qt toggles a checkable action when it is triggered, so the click alone would tick this item.
  // The menu has to put the ticks back after the failed switch.
  EXPECT_FALSE(languages->actions()[0]->isChecked());
  EXPECT_EQ(modeUpdates, 3);

  // A language file that cannot be read keeps the texts and says so.
  writeAll(FRoot / "install/Language/big.ini", std::string(kMaxLanguageFileBytes + 1, 'x'));
  // The file is one byte over the limit. It has no entry in the list, so it is made current
  // through the setting and loaded directly.
  FSettings.WriteString(u"Customize", u"Language", u"big.ini");
  FMenus->LoadLanguage();
  // The messages were last cleared before the list was written, so a count of one also shows that
  // choosing the missing language reported nothing.
  EXPECT_EQ(FMessages.size(), 1);
  EXPECT_EQ(FMenus->Menu("emFile")->title(), "T-File");
}

TEST_F(MenusTest, SpellingSuggestionsInTheContextMenu) {
  FMemo->SetText(u"helo world");
  std::u16string word = u"helo";
  std::vector<std::u16string> offered = {u"hello", u"halo", u"hero"};
  bool misspelled = true;
  bool failing = false;
  std::u16string chosen;
  // The callbacks refer to the locals above, so each step below changes what the editor and the
  // checker answer simply by assigning to them before the next opening.
  FMenus->SpellWordAtCursor = [&](TQXMemo&) { return word; };
  FMenus->MemoSpellCheck = [&](const std::u16string& w, std::vector<std::u16string>& suggestions) {
    // The exception comes before any suggestion is handed over. The opening must survive it and
    // still treat the word as one that can be added.
    if (failing) throw std::runtime_error("checker failed");
    EXPECT_EQ(w, word);
    // The suggestions are filled in even when the word counts as correct, so the "a correct word"
    // case proves that the returned flag decides and not the list.
    suggestions = offered;
    return misspelled;
  };
  FMenus->SpellSuggestionClick = [&](const std::u16string& s) { chosen = s; };
  QMenu* popup = FMenus->PopupMenu();
  // Describes the top of the context menu: suggestions by their text, recognised by the tag in
  // their data, fixed items by their object name, since no language is loaded here to give them
  // captions. Hidden items are skipped.
  const auto shown = [&] {
    QStringList texts;
    for (QAction* item : popup->actions()) {
      if (!item->isVisible()) continue;
      if (item->isSeparator()) texts.append(QStringLiteral("-"));
      else texts.append(item->data().toInt() == TMainMenus::kSuggestionTag ? item->text() : item->objectName());
      // Six entries are enough to see where the suggestions end. Three suggestions, a separator,
      // the add item and a separator fill them exactly; with two suggestions popSave moves up into
      // the sixth place.
      if (texts.size() == 6) break;
    }
    return texts;
  };

  struct Case {
    const char* Name;
    const char16_t* Suggestions;  // the SpellSuggestions setting, empty for none
    bool Selection;
    bool Underline;
    bool Misspelled;
    bool Failing;
    QStringList Expected;
  };
  const Case cases[] = {
      {"default: all three suggestions", u"", false, true, true, false,
       {"hello", "halo", "hero", "-", "popAddSpellWord", "-"}},
      {"a setting of 1 still offers two", u"1", false, true, true, false,
       {"hello", "halo", "-", "popAddSpellWord", "-", "popSave"}},
      {"with a selection nothing is offered", u"", true, true, true, false,
       {"popSave", "popSaveAs", "-", "popCut", "popCopy", "popPaste"}},
      {"spelling marks off", u"", false, false, true, false, {"popSave", "popSaveAs", "-", "popCut", "popCopy", "popPaste"}},
      {"a correct word", u"", false, true, false, false, {"popSave", "popSaveAs", "-", "popCut", "popCopy", "popPaste"}},
      {"a failing checker offers the add item alone", u"", false, true, true, true,
       {"popAddSpellWord", "-", "popSave", "popSaveAs", "-", "popCut"}},
  };
  for (const Case& c : cases) {
    // Clears what the previous case stored, so a case that sets nothing runs on the defaults.
    FSettings.EraseSection(u"Customize");
    if (c.Suggestions[0] != 0) FSettings.WriteString(u"Customize", u"SpellSuggestions", c.Suggestions);
    if (!c.Underline) FSettings.WriteString(u"Customize", u"SpellUnderline", u"0");
    // With a selection, columns 0 to 2 cover "he"; without one, both ends meet at column 0 and
    // only the caret is placed.
    FMemo->SetSelection(0, 0, c.Selection ? 2 : 0, 0);
    misspelled = c.Misspelled;
    failing = c.Failing;
    FMenus->PopupOpening();
    EXPECT_EQ(shown(), c.Expected) << c.Name;
  }

  // A right click on the editor opens the menu with its suggestions.
  FMenus->AttachPopupMenu(FMemo);
  FWindow->show();
  FSettings.EraseSection(u"Customize");
  FMemo->SetSelection(0, 0, 0, 0);
  misspelled = true;
  failing = false;
  // The event goes to the viewport, where a scroll area receives its mouse input, and carries the
  // same point in local and in screen coordinates. sendEvent returns once the event is handled, so
  // the menu must open without a blocking loop of its own for the next check to be reached.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), FMemo->viewport()->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(FMemo->viewport(), &click);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(shown().front(), "hello");
  popup->hide();

  // Opening twice never keeps the first opening's suggestions.
  FSettings.EraseSection(u"Customize");
  FMemo->SetSelection(0, 0, 0, 0);
  misspelled = true;
  failing = false;
  FMenus->PopupOpening();
  // The first opening has put in three suggestions. The second must take them out before it adds
  // its single one, or "hello" would still be in the menu.
  offered = {u"help"};
  FMenus->PopupOpening();
  EXPECT_EQ(shown(), (QStringList{"help", "-", "popAddSpellWord", "-", "popSave", "popSaveAs"}));
  popup->actions().front()->trigger();
  EXPECT_EQ(chosen, u"help");

  // "Add word" takes the word of the opening, even when the checker was asked about another since.
  std::vector<std::u16string> added;
  FMenus->AddSpellWord = [&](const std::u16string& w) { added.push_back(w); };
  // The opening remembers "teh". The word is then changed without another opening, so an add item
  // that asked again at the click would add "other".
  word = u"teh";
  FMenus->PopupOpening();
  word = u"other";
  FMenus->Item("popAddSpellWord")->trigger();
  EXPECT_EQ(added, std::vector<std::u16string>{u"teh"});
  // A word that is spelt correctly must also clear the remembered one; otherwise this click would
  // add "teh" a second time.
  misspelled = false;
  FMenus->PopupOpening();
  FMenus->Item("popAddSpellWord")->trigger();
  EXPECT_EQ(added.size(), 1u) << "nothing to add after an opening without a misspelt word";
}

// ---- The English language file ----------------------------------------------------------------

namespace {

// The values by section and key, with the keys met more than once kept apart, because in the map a
// later value simply replaces the earlier one.
struct LanguageFileScan {
  std::map<std::string, std::map<std::string, std::string>> Values;
  std::vector<std::string> Duplicates;
};

// Reads the file line by line without the program's own loader. Empty lines, lines starting with a
// semicolon and lines without an equals sign are passed over, and nothing is trimmed. A file that
// cannot be opened gives an empty scan, which shows up as missing keys in the caller.
LanguageFileScan scanLanguageFile(const std::string& path) {
  LanguageFileScan scan;
  std::ifstream in(path);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    // getline stops at the line feed and leaves the carriage return of a CRLF file. Left in place,
    // it would make an empty value look filled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // In "[Menu]" the closing bracket is at index 5, so 4 characters are taken from index 1,
      // which gives "Menu".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    // Only the first equals sign separates, so "m00=a=b" has the value "a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // Must run before the assignment below, after which every key would count as already present.
    if (scan.Values[section].count(key)) scan.Duplicates.push_back(section + " " + key);
    scan.Values[section][key] = line.substr(equals + 1);
  }
  return scan;
}

/** Every (section, key) pair the sources look up: a language section's name and a numeric key (or
 *  "m" and two digits) written one after the other as text literals. */
std::set<std::pair<std::string, std::string>> keysInSources(const fs::path& root) {
  // The two literals must follow each other with only a comma and white space between them, which
  // may include a line break. A key that reaches a lookup through a variable is not seen. The raw
  // string needs its "re" delimiter because the pattern itself contains a closing parenthesis
  // followed by a quote.
  const QRegularExpression pair(QStringLiteral(
      R"re(u"(Menu|Hints|Messages|Misc|Buttons|Templates|FindReplace|Convert|Addons|Macro|FTP|Html|UndoActions|Print|Options [A-Za-z]+)",\s*u"(\d{3,5}|m\d\d)")re"));
  std::set<std::pair<std::string, std::string>> keys;
  for (const auto& file : fs::recursive_directory_iterator(root)) {
    const std::string extension = file.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream in(file.path());
    std::stringstream text;
    // The whole file is matched as one text, not line by line, so a section and its key on
    // separate lines are still found.
    text << in.rdbuf();
    const QString source = QString::fromStdString(text.str());
    for (auto it = pair.globalMatch(source); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      keys.insert({match.captured(1).toStdString(), match.captured(2).toStdString()});
    }
  }
  return keys;
}

}  // namespace

TEST(EnglishLanguageFile, HoldsEveryKeyTheProgramLooksUp) {
  // The project folder is two levels above the test data folder; the sources and the language file
  // are both reached from there.
  const fs::path project = fs::path(WEXO_TEST_DATA_DIR).parent_path().parent_path();
  const LanguageFileScan english = scanLanguageFile((project / "data/Language/eng.ini").string());
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(english.Duplicates.empty()) << english.Duplicates.front();

  const auto keys = keysInSources(project / "src");
  // The scan must see the menus' keys, or it finds nothing at all.
  EXPECT_TRUE(keys.count({"Menu", "0001"}));
  // Together these samples cover the shapes the pattern accepts: four digits, "m" with two digits,
  // three digits, and a section name of two words.
  EXPECT_TRUE(keys.count({"Menu", "m09"}));
  EXPECT_TRUE(keys.count({"Options EditMisc", "089"}));
  EXPECT_TRUE(keys.count({"Messages", "088"}));
  EXPECT_TRUE(keys.count({"Messages", "162"}));
  EXPECT_GT(keys.size(), 200u);
  for (const auto& [section, key] : keys) {
    const auto found = english.Values.find(section);
    // A key with an empty text counts as missing, since its item would have no caption. The test
    // against end() comes first because the later parts use the iterator.
    const bool present = found != english.Values.end() && found->second.count(key) && !found->second.at(key).empty();
    EXPECT_TRUE(present) << "[" << section << "] " << key;
  }

  // The file loads as the program loads it, and the list offers English.
  TMemIniFileW table("", IniEncoding::Utf8);
  ASSERT_TRUE(LoadLanguageFile(table, (project / "data/Language/eng.ini").string()).Loaded);
  EXPECT_EQ(LanguageText(&table, u"Menu", u"m00"), u"&File");
  EXPECT_EQ(LanguageText(&table, u"Messages", u"016"), u"Read only");
  const TLanguageList list = ReadLanguageList({(project / "data").string(), ""}, u"eng.ini", &table);
  ASSERT_TRUE(list.Available);
  ASSERT_EQ(list.Items.size(), 1u);
  EXPECT_EQ(list.Items[0].Caption, u"[eng] - English");
  EXPECT_TRUE(list.Items[0].Checked);
}

// ---- On the main window ----------------------------------------------------------------------

TEST(MainWindowMenus, TheWindowBuildsItsMenusLoadsItsLanguageAndAppliesOptions) {
  test::guiApplication();
  test::TemporaryFolder root;
  // Both folders are redirected into the temporary one, so the test neither reads nor changes the
  // settings of the user running it. The folder is declared before them and is therefore destroyed
  // after them.
  test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", root / "runtime");
  test::ScopedEnvironment config("XDG_CONFIG_HOME", root / "config");
  fs::create_directories(root / "runtime");
  FinalizeMainUnit();
  // With this flag the program finds the files written below under config/Wexo. It is global, so
  // it is set back at the end for the tests that follow.
  UseAppData = true;
  writeAll(root / "config/Wexo/Language/eng.ini", "[Menu]\nm00=&File\n0001=&Open...\n[Messages]\n088=Continue?\n");
  // One setting that is no number and one that is: the first must be reported and replaced by a
  // default, without keeping the second from being applied.
  writeAll(root / "config/Wexo/Wexo.ini", "[EditorMisc]\nUndoRedoSize=lots\nCaretWidth=3\n");
  QStringList messages;
  SetErrorMessageSink([&](const QString& text) { messages.append(text); });
  {
    // The window has a block of its own, so it is destroyed while the message sink and the global
    // state it may still use are in place.
    TMainForm form;
    TQXMemo* memo = new TQXMemo(&form);
    bool active = false;
    // The callback answers null until "active" is set, which stands for a window without an open
    // text editor.
    form.CreateMenus([&] { return active ? memo : nullptr; });
    form.CreateMenus();  // built once: the menus stay those of the first call
    ASSERT_NE(form.MainMenus(), nullptr);
    ASSERT_NE(form.ActionList(), nullptr);
    // The file names only the File title, yet all nine menus are built: a missing text leaves a
    // menu without a caption, not out of the bar.
    EXPECT_EQ(form.menuBar()->actions().size(), 9);
    EXPECT_EQ(form.MainMenus()->Menu("emFile")->title(), "&File");
    form.MainMenus()->MenuOpening("emFile");
    EXPECT_EQ(caption(form.MainMenus()->Item("emfOpen")), "&Open...");

    EXPECT_FALSE(form.IsTextMemoActive());
    active = true;
    EXPECT_TRUE(form.IsTextMemoActive());
    // An editor is present but shows binary data, so the window no longer counts it as a text
    // editor.
    memo->SetBinaryMode(true);
    EXPECT_FALSE(form.IsTextMemoActive());

    form.ApplyEditorOptions(memo);
    // Null is accepted and changes nothing, as when no editor is open.
    form.ApplyEditorOptions(nullptr);
    EXPECT_EQ(memo->CaretWidth(), 3);
    // "lots" cannot be read as a number, so the undo size is the default of 100.
    EXPECT_EQ(memo->UndoSize(), 100);
    EXPECT_EQ(memo->SearchContinueMessage(), u"Continue?");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("[EditorMisc] UndoRedoSize=lots"));
    form.ApplyEditorOptions(memo);
    EXPECT_EQ(messages.size(), 1) << "each unreadable setting is reported once";
  }
  // The sink refers to the local list of messages and must be removed before that list goes out of
  // scope.
  SetErrorMessageSink({});
  UseAppData = false;
  FinalizeMainUnit();
}

TEST(EnglishLanguageFile, TheItemsOfEachMenuHaveDistinctAccessKeys) {
  // A repeated access key only moves between its items instead of choosing one.
  const fs::path project = fs::path(WEXO_TEST_DATA_DIR).parent_path().parent_path();
  TMemIniFileW table("", IniEncoding::Utf8);
  ASSERT_TRUE(LoadLanguageFile(table, (project / "data/Language/eng.ini").string()).Loaded);
  // Qt turns the letter after a single ampersand into a shortcut, so "&File" gives "Alt+F"; a
  // caption without one gives an empty text.
  const auto keyOf = [](const QString& caption) { return QKeySequence::mnemonic(caption).toString(); };

  // The menu bar's own titles.
  std::map<QString, QString> titles;
  for (const TLanguageKey& key : kMenuCaptionKeys) {
    const QString caption = QString::fromStdU16String(LanguageText(&table, key.Section, key.Key));
    const QString access = keyOf(caption);
    // A title on the menu bar must have an access key. The items further down may go without one
    // and are then just not compared.
    ASSERT_FALSE(access.isEmpty()) << caption.toStdString();
    // emplace refuses a key that is taken and keeps the earlier title, which the message then
    // names as the other party.
    EXPECT_TRUE(titles.emplace(access, caption).second) << caption.toStdString() << " and " << titles[access].toStdString();
  }
  EXPECT_EQ(titles.size(), 9u);

  int menus = 0;
  for (const TMenuListing& listing : MenuListings()) {
    // Each menu and submenu by its name, with the access keys its items have taken.
    std::vector<std::pair<std::string, std::map<QString, QString>>> stack{{std::string(listing.Name), {}}};
    // Closes the innermost menus until "depth" of them are left. A menu is counted when it is
    // closed, so each one counts once, after its last item.
    const auto close = [&](std::size_t depth) {
      while (stack.size() > depth) {
        ++menus;
        stack.pop_back();
      }
    };
    for (const TMenuEntry& entry : listing.Entries) {
      // An entry of depth d belongs to the menu at index d of the stack, so d + 1 menus stay open.
      // After items of depth 1 in a submenu, an entry of depth 0 closes that submenu and goes on
      // with the outer menu and the keys already taken there.
      close(static_cast<std::size_t>(entry.Depth) + 1);
      if (entry.Kind == TMenuKind::Separator || entry.Section.empty()) continue;
      const QString caption = QString::fromStdU16String(LanguageText(&table, entry.Section, entry.Key, entry.Default));
      const QString access = keyOf(caption);
      if (!access.isEmpty()) {
        // These names refer into the stack itself. They end with this block, before the push
        // below, which may move the stack's elements.
        auto& [menu, taken] = stack.back();
        const auto [it, fresh] = taken.emplace(access, caption);
        EXPECT_TRUE(fresh) << menu << ": " << caption.toStdString() << " and " << it->second.toStdString() << " share "
                           << access.toStdString();
      }
      // Pushed only after its caption was checked: the submenu's own access key competes with its
      // neighbours in the outer menu, while its items start with an empty set.
      if (entry.Kind == TMenuKind::Submenu) stack.push_back({std::string(entry.Name), {}});
    }
    // Closes what is still open at the end of the listing, including the listing's own menu, so
    // that these are counted too.
    close(0);
  }
  // Guards against a walk that met hardly any menus and therefore found no repeated key.
  EXPECT_GT(menus, 30);
}
