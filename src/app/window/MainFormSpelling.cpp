/** @file MainFormSpelling.cpp
 *  The main window's spelling: its one dictionary, the spelling-language menu, the editors'
 *  questions (from the window's thread and their workers), the context menu's suggestions and
 *  "add word"; and the links clicked in documents. */
#include <QActionGroup>
#include <QDir>
#include <QMenu>

#include <algorithm>

#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/spelling/NHunspell.h"
#include "platform/Dictionaries.h"
#include "platform/qt/DesktopOpener.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Keeps one dictionary, FSpeller, for the whole window and answers the spelling menu, the context
// menu and the editors from it. A chosen menu item leads to SelectSpellLanguage, which loads the
// dictionary, refreshes FSpellAllowed and has the editors check again. The editors ask through the
// callbacks set in HookEditorSpelling, also from their worker threads, so those read just the flag
// and the dictionary. CreateSpelling has to run first, as it makes the dictionary and fills the
// menu. Links clicked in documents are checked, confirmed where needed and handed to the desktop.
constexpr int kNoneTag = 11;
// Stored as each menu item's data, so the item for no language is recognised by its tag and not by
// its translated caption.
constexpr int kLanguageTag = 10;

}  // namespace

// The saved language comes last: triggering its item loads the dictionary at once, which needs
// FSpeller, the menu group and FSpellBases ready.
void TMainForm::CreateSpelling() {
  FSpeller = std::make_unique<TNHunspell>();
  FillSpellersMenu();
  TMainMenus* menus = MainMenus();
  if (menus != nullptr) {
    menus->SpellWordAtCursor = [](TQXMemo& memo) { return memo.SpellWordAtCursor(false); };
    menus->MemoSpellCheck = [this](const std::u16string& word, std::vector<std::u16string>& suggestions) {
      // False means the word is right or cannot be judged, true that it is misspelt. Misspelt
      // words return true even when no suggestions could be had.
      if (FClosingApplication || word.empty() || !FSpeller || !FSpeller->Loaded() || FSpeller->Spell(word)) return false;
      std::vector<std::u16string> found;
      if (FSpeller->Suggest(word, found)) suggestions = std::move(found);
      return true;
    };
    menus->SpellSuggestionClick = [this](const std::u16string& suggestion) {
      if (TQXMemo* memo = GetMemoControl(-1)) memo->SpellReplaceWordAtCursor(suggestion);
    };
    menus->AddSpellWord = [this](const std::u16string& word) {
      if (!FSpeller || word.empty()) return;
      std::u16string error;
      // A reported error still leads to a recheck; only a false result without an error leaves the
      // editors alone.
      if (FSpeller->Add(word, &error) || !error.empty()) RecheckSpellingInAllEditors(true, word);
      if (!error.empty()) ShowErrorMessage(QString::fromStdU16String(error));
    };
  }
  UpdateSpellAllowed();
  // The language of the last session, as if its item were chosen.
  if (SettingsIni != nullptr && SettingsIni->ReadBool(u"Customize", u"SaveDictionary", true)) {
    const QString saved = QString::fromStdU16String(SettingsIni->ReadString(u"Customize", u"Dictionary", u""));
    if (FSpellGroup != nullptr) {
      for (QAction* item : FSpellGroup->actions()) {
        // If the saved dictionary is no longer installed, no item matches and no language is
        // loaded.
        if (!saved.isEmpty() && item->text() == saved) {
          item->trigger();
          break;
        }
      }
    }
  }
}

void TMainForm::FillSpellersMenu() {
  TMainMenus* menus = MainMenus();
  QMenu* menu = menus != nullptr ? menus->Menu("emiSpellers") : nullptr;
  if (menu == nullptr) return;
  menu->clear();
  // Clearing the menu does not remove the group, so the old one is deleted before its replacement
  // is made.
  delete FSpellGroup;
  FSpellGroup = new QActionGroup(menu);
  FSpellGroup->setExclusive(true);
  FSpellBases.clear();
  // The settings' own folder comes first, and the first dictionary of a name wins. The comparison
  // ignores case, so en_US found there hides an en_us in a later folder.
  QStringList folders{SettingsPath(QStringLiteral("Spell"))};
  if (FDictionaryFolders) {
    folders += *FDictionaryFolders;
  } else {
    for (const std::string& folder : platform::systemDictionaryFolders()) folders.append(QString::fromStdString(folder));
  }
  QStringList names;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable, QDir::Name)) {
      // Cut at the last dot, so de.old.aff gives the name de.old.
      const QString name = file.fileName().left(file.fileName().lastIndexOf(QLatin1Char('.')));
      const QString key = name.toLower();
      if (name.isEmpty() || FSpellBases.count(key) != 0) continue;
      FSpellBases[key] = dir.filePath(name);
      names.append(name);
    }
  }
  const auto add = [&](const QString& caption, int tag) {
    QAction* item = menu->addAction(caption);
    item->setCheckable(true);
    item->setData(tag);
    FSpellGroup->addAction(item);
    // The inner function runs after this method has returned, so it captures the item by value and
    // not the locals around it.
    connect(item, &QAction::triggered, this, [this, item] {
      SelectSpellLanguage(item->data().toInt() == kLanguageTag, item->data().toInt() == kLanguageTag ? item->text() : QString());
    });
    return item;
  };
  // setChecked does not emit triggered, so filling the menu marks the current language without
  // loading anything.
  add(LangString(u"Misc", u"024", u"(None)"), kNoneTag)->setChecked(FSpellLanguage.isEmpty());
  for (const QString& name : names) add(name, kLanguageTag)->setChecked(name == FSpellLanguage);
}

// Switches the language and returns whether the requested one was loaded. On failure it goes back
// to the one before, and in both cases it brings the menu marks, the allowed flag and the editors
// into line with FSpellLanguage.
bool TMainForm::SelectSpellLanguage(bool bLoad, const QString& name) {
  if (!FSpeller) return false;
  const QString previous = FSpellLanguage;
  const auto load = [this](const QString& language, std::u16string& error) {
    // An empty name stands for no language and always succeeds, so going back to "none" takes the
    // same path as going back to a dictionary.
    if (language.isEmpty()) {
      FSpeller->Unload();
      return true;
    }
    const auto found = FSpellBases.find(language.toLower());
    if (found == FSpellBases.end()) {
      error = u"No dictionary named \"" + language.toStdU16String() + u"\" was found.";
      return false;
    }
    // The user's own words go beside the settings, whichever folder the dictionary is in.
    const QString userList = SettingsPath(QStringLiteral("Spell/") + language + QStringLiteral(".user"));
    // Makes the folder for the word list, which may not exist when the dictionary comes from a
    // system folder.
    QDir().mkpath(QFileInfo(userList).path());
    const TDictionaryLoad result = FSpeller->LoadDictionary(found->second.toStdU16String(), {}, userList.toStdU16String());
    error = result.Error;
    return result.Ok;
  };
  std::u16string error;
  bool ok = load(bLoad ? name : QString(), error);
  if (ok) {
    FSpellLanguage = bLoad ? name : QString();
  } else {
    Prompt(QStringLiteral("The spell checker could not be selected.\r\n") + QString::fromStdU16String(error), QString(), pbOk,
           TPromptType::Error);
    // The dictionary before stays in use (or none, when it cannot be had back either).
    std::u16string ignored;
    if (!load(previous, ignored)) {
      FSpeller->Unload();
      FSpellLanguage.clear();
    } else {
      FSpellLanguage = previous;
    }
  }
  // The click has already moved the mark to the chosen item. After a failed load it must return to
  // the language really in use.
  if (FSpellGroup != nullptr) {
    for (QAction* item : FSpellGroup->actions()) {
      const bool none = item->data().toInt() == kNoneTag;
      item->setChecked(none ? FSpellLanguage.isEmpty() : item->text() == FSpellLanguage);
    }
  }
  // The flag is set before the editors check again, because their callbacks consult it for every
  // word.
  UpdateSpellAllowed();
  RecheckSpellingInAllEditors(false);
  return ok;
}

void TMainForm::UpdateSpellAllowed() {
  const bool underline = SettingsIni == nullptr || SettingsIni->ReadBool(u"Customize", u"SpellUnderline", true);
  FSpellAllowed = !FClosingApplication && FSpeller && FSpeller->Loaded() && underline;
}

void TMainForm::RecheckSpellingInAllEditors(bool bWordAdded, std::u16string_view word) {
  for (int i = 0; i < GetPageCount(); ++i) {
    TQXMemo* memo = GetMemoControl(i);
    // Tabs without an editor and editors being closed are passed over.
    if (memo == nullptr || memo->Closing()) continue;
    memo->SetSpellLanguage(FSpellLanguage.toStdU16String());
    // An added word needs only its own marks looked at again; a change of language needs a new
    // check of the text.
    if (bWordAdded) memo->RecheckSpellMarks(word);
    else memo->UpdateSpellCheck();
  }
}

void TMainForm::HookEditorSpelling(TQXMemo* memo) {
  if (memo == nullptr) return;
  memo->SetSpellLanguage(FSpellLanguage.toStdU16String());
  // Both run on the window's thread and on the editor's worker: they read only the allowed flag
  // and the dictionary, whose operations keep apart.
  memo->OnAllowSpellCheck = [this](TQXCustomMemo*, bool& allow) { allow = FSpellAllowed.load(); };
  memo->OnSpellCheck = [this](TQXCustomMemo*, const std::u16string& word, TElWideStringList* list, bool& misspelt) {
    // Set first, so that each early return below reports the word as correct.
    misspelt = false;
    if (!FSpellAllowed.load() || word.empty() || !FSpeller || FSpeller->Spell(word)) return;
    misspelt = true;
    // A caller that passes no list wants only the verdict and is spared the search for
    // suggestions.
    if (list == nullptr) return;
    std::vector<std::u16string> suggestions;
    if (!FSpeller->Suggest(word, suggestions)) return;  // a failure leaves the list as it was
    list->Clear();
    for (const std::u16string& suggestion : suggestions) list->Add(suggestion);
  };
}

void TMainForm::StoreSpellLanguage() {
  // The same setting governs reading in CreateSpelling. An empty name is stored for no language,
  // and CreateSpelling then chooses nothing.
  if (SettingsIni == nullptr || !SettingsIni->ReadBool(u"Customize", u"SaveDictionary", true)) return;
  SettingsIni->WriteString(u"Customize", u"Dictionary", FSpellLanguage.toStdU16String());
}

void TMainForm::OpenDocumentLink(const QString& link) {
  // Strict mode refuses malformed text instead of repairing it. A relative link such as page.html
  // is valid but has no scheme, so it is refused too.
  const QUrl url(link, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) {
    ShowErrorMessage(QStringLiteral("This is no address that can be opened:\n%1").arg(link));
    return;
  }
  // Web and mail links go to the browser or mail program; anything else (files, scripts, schemes
  // of other programs) only after the user agreed, knowing what is opened.
  if (!IsSafeLinkToOpen(link)) {
    // Both values go in with one arg call, so a %1 inside the link itself is shown as it is and
    // not replaced.
    const QString question = QStringLiteral("The document links to a \"%1:\" address:\n\n%2\n\nOpen it with the program the desktop "
                                            "chooses for it?")
                                 .arg(url.scheme().toLower(), link);
    if (Prompt(question, QString(), pbYes | pbNo, TPromptType::Confirmation) != mrYes) return;
  }
  if (!platform::qt::DesktopOpener().Open(url)) ShowErrorMessage(QStringLiteral("The desktop could not open\n%1").arg(link));
}

}  // namespace wexo::app
