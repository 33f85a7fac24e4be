/** @file MainFormHighlighters.cpp
 *  The main window's highlighters: each document's highlighter from its extension, a highlighter
 *  chosen from the Syntax menu, the Syntax and File > New menus built from the active
 *  highlighters, and the offer to activate an installed highlighter a document's extension calls
 *  for. Loading runs with the editor's worker halted, so that no pass reads a definition while
 *  it is replaced. */
#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSet>
#include <QTabWidget>

#include <algorithm>
#include <exception>

#include "app/commands/MainMenus.h"
#include "app/highlighters/Highlighters.h"
#include "app/highlighters/HighlightersForm.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/settings/MemoOptions.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Properties of a Syntax-menu item and of a tab sheet.
constexpr const char* kSyntaxNameProperty = "wexoSyntaxName";        // the item's highlighter name (its hint)
// SyntaxFromCaption and FillSyntaxMenu compare this property, not the action's text, because
// menuText doubles each "&" in the text.
constexpr const char* kSyntaxCaptionProperty = "wexoSyntaxCaption";  // the item's caption as the list file gives it
// Set to 1 on a tab sheet once OfferHighlighterForExtension has considered it. A sheet without the
// property reads as 0, which means not yet considered.
constexpr const char* kOfferConsideredProperty = "wexoActivateHighlighterData";

QString qText(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string u16Text(const QString& text) { return text.toStdU16String(); }

// Without a settings file the fallback is returned, so callers need no null test of their own.
QString settingsText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback = {}) {
  return SettingsIni != nullptr ? qText(SettingsIni->ReadString(section, key, fallback)) : qText(std::u16string(fallback));
}
bool settingsBool(std::u16string_view section, std::u16string_view key, bool fallback) {
  return SettingsIni != nullptr ? SettingsIni->ReadBool(section, key, fallback) : fallback;
}

// The menus and the caption-to-name lookup fall back to built-in texts; the document-type text
// the status bar shows takes the language table's alone, as tab activation shows it.
QString plainTextCaption() { return LangString(u"Templates", u"0001", u"Text file"); }
QString terminalCaption() { return LangString(u"Templates", u"0002", u"ASCII"); }
QString plainTextStatus() { return LangString(u"Templates", u"0001"); }
QString terminalStatus() { return LangString(u"Templates", u"0002"); }

// A definition file: the user's copy in "Syntax/User defined" first, then the Syntax folder of
// the settings, then the installation's.
QString syntaxDefinitionPath(const QString& file) {
  // The user's copy wins only when it is a regular file. A folder of the same name is passed over
  // and FindDataFile looks instead.
  const QString userCopy = SettingsPath(QStringLiteral("Syntax/User defined/") + file);
  if (QFileInfo(userCopy).isFile()) return userCopy;
  return FindDataFile(QStringLiteral("Syntax/") + file);
}

// A menu caption shows "&" as it stands.
QString menuText(const QString& caption) {
  QString text = caption;
  text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return text;
}

// The comparison is exact: the extension must come with its dot and in lower case, so ".NFO" would
// not match.
bool isTerminalExtension(const QString& extension) {
  return extension == QStringLiteral(".nfo") || extension == QStringLiteral(".diz");
}

QString fileNameOf(const TQXMemo& memo) { return QString::fromStdString(memo.FilePath()); }

}  // namespace

// The parts of a definition that were switched off, told once per file and content: every
// document that loads the same definition again would otherwise ask again.
void TMainForm::ReportSyntaxWarnings(const QString& path, const std::vector<std::u16string>& warnings) {
  // The path and its warnings together form the key in the static set below. The same file with a
  // different list of warnings is therefore told again, while an identical report stays silent
  // until the program ends.
  QString text = path;
  for (const std::u16string& warning : warnings) text += QStringLiteral("\r\n") + qText(warning);
  static QSet<QString> told;
  if (told.contains(text)) return;
  told.insert(text);
  Prompt(text, QString(), pbOk, TPromptType::Error);
}

// ---- Loading ------------------------------------------------------------------------------------

void TMainForm::CreateHighlighters() {
  FSyntax = std::make_unique<TQXSyntax>();
  FSyntax->SetUserSupportFolder(QFile::encodeName(SettingsPath(QStringLiteral("Syntax"))).toStdString());
  const QString listFile = FindDataFile(QStringLiteral("Syntax/_list.ver"));
  try {
    FSyntaxIni = std::make_unique<TMemIniFileW>(QFile::encodeName(listFile).toStdString(), IniEncoding::Utf16LE);
  } catch (const std::exception& error) {
    // Captions fall back to the highlighters' names; nothing can be offered for activation.
    ShowErrorMessage(QStringLiteral("The list of installed highlighters cannot be read (%1): %2")
                         .arg(listFile, QString::fromLocal8Bit(error.what())));
    FSyntaxIni = std::make_unique<TMemIniFileW>(std::string(), IniEncoding::Utf16LE);
  }
  if (FMainMenus != nullptr) {
    // The callback runs later, when the menus ask for it, so it tests FMainMenus again. Running it
    // repeatedly is harmless because FillNewFileMenu leaves a filled menu alone.
    FMainMenus->FillNewFileMenu = [this] {
      if (FMainMenus != nullptr) FillNewFileMenu(FMainMenus->Menu("emfNewFile"));
    };
  }
  // This comes after FSyntaxIni is set because the items take their captions from it through
  // HighlighterCaption. Filled any earlier, the menu would show bare highlighter names.
  FillSyntaxMenu();
}

// The list file has a section for each highlighter name, and its "Name" key holds the caption. A
// missing list, section or key gives the name itself back.
QString TMainForm::HighlighterCaption(const QString& name) const {
  if (FSyntaxIni == nullptr || name.isEmpty()) return name;
  return qText(FSyntaxIni->ReadString(u16Text(name), u"Name", u16Text(name)));
}

// Resolves the definition's path, follows a redirect if there is one, replaces the memo's styles
// and reports what went wrong. The name comes back even when the load fails, so a caller that must
// know the outcome looks at memo.Syntax().Main(), as ApplyHighlighter does.
QString TMainForm::LoadSyntaxFile(TQXMemo& memo, const QString& name) {
  const QString file = settingsText(u16Text(name), u"File");
  // A highlighter without a "File" entry returns here before anything is freed, so the memo keeps
  // the styles it has.
  if (name.isEmpty() || file.isEmpty()) return name;

  // A value that is more than a bare file name leaves the path empty, and the empty path becomes a
  // refusal below. Settings can thus name only files that syntaxDefinitionPath looks up itself.
  QString path = IsBareFileName(u16Text(file)) ? syntaxDefinitionPath(file) : QString();
  QString aspLanguage = qText(memo.ASPLanguage());
  QString refusal;
  if (path.isEmpty()) refusal = QStringLiteral("\"%1\" is not a file name of the Syntax folder").arg(file);
  if (refusal.isEmpty() && memo.HtmlMultiSyntax() && QFileInfo(path).isFile()) {
    // Only the first line is read, and one step is followed here: the file it names is not
    // examined for a further redirect.
    const TSyntaxRedirect redirect = ParseSyntaxRedirect(ReadSyntaxFirstLine(path));
    if (redirect.Kind == TSyntaxRedirect::TKind::Refused) {
      refusal = QStringLiteral("%1: the definition it refers to, \"%2\", is not a file name of the Syntax folder")
                    .arg(path, redirect.File);
    } else if (redirect.Kind == TSyntaxRedirect::TKind::Redirect) {
      path = syntaxDefinitionPath(redirect.File);
      // Only the local value changes, so the redirect's language holds for this load and
      // memo.ASPLanguage() is not written here.
      if (!redirect.ASPLanguage.isEmpty()) aspLanguage = redirect.ASPLanguage;
    }
  }

  TSyntaxLoadResult result;
  {
    // No pass of the worker may read the definitions while they are replaced.
    const TQXCustomMemo::HaltScope halt(memo);
    TQXMemoSyntax& syntax = memo.Syntax();
    // The old styles go even when the load has been refused. A refused highlighter therefore
    // leaves the document without a definition, not with the previous one.
    syntax.FreeSyntaxStyles();
    if (refusal.isEmpty()) {
      TSyntaxEditorSlots& editorSlots = syntax.Slots();
      editorSlots.HtmlMultiSyntax = memo.HtmlMultiSyntax();
      editorSlots.ASPLanguage = u16Text(aspLanguage);
      const int aspLang = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"EditorMisc", u"ASPLang", 1) : 1;
      result = FSyntax->LoadStyleFromFile(&editorSlots, QFile::encodeName(path).toStdString(), u16Text(name), aspLang,
                                          u16Text(aspLanguage));
      // Installed is called only for a complete load. After a failure the styles are freed again,
      // so that nothing half read stays in the slots.
      if (result.Ok()) syntax.Installed();
      else syntax.FreeSyntaxStyles();
    } else {
      // The refusal is put into the same result a failed load gives, so the single error prompt
      // below serves both cases.
      result.Status = TSyntaxLoadResult::TStatus::Malformed;
      result.Reason = u16Text(refusal);
    }
  }
  if (!result.Ok()) {
    // The document stays as it is, shown as plain text.
    const QString message = LangString(kSyntaxLoadErrorSection, kSyntaxLoadErrorKey, kSyntaxLoadErrorDefault);
    Prompt(message + QStringLiteral("\r\n\r\n") + qText(result.Reason), QString(), pbOk, TPromptType::Error);
  } else if (!result.Warnings.empty()) {
    ReportSyntaxWarnings(path, result.Warnings);
  }
  if (SettingsIni != nullptr) {
    SettingsIni->WriteInteger(u16Text(name), u"Keys", FSyntax->KeyWords.Count());
    SettingsIni->WriteInteger(u16Text(name), u"Tags", FSyntax->Tags.Count());
    SettingsIni->WriteInteger(u16Text(name), u"Blocks", FSyntax->Blocks.Count());
  }
  return name;
}

// Looks the extension up in the settings and loads what it finds. The result can be empty (nothing
// configured) or "0", and in both cases nothing is loaded. The name is stored in `configured`
// before that test, so the caller can tell the two apart.
QString TMainForm::LoadHighlighterForExtension(TQXMemo& memo, const QString& extension, QString* configured) {
  QString lookup = extension;
  if (lookup.isEmpty() && IsMakefileName(fileNameOf(memo))) lookup = QStringLiteral(".makefile");
  const QString name = HighlighterForExtension(SettingsIni, lookup);
  if (configured != nullptr) *configured = name;
  if (name.isEmpty() || name == QStringLiteral("0")) return name;
  return LoadSyntaxFile(memo, name);
}

// ---- Choosing ------------------------------------------------------------------------------------

void TMainForm::ApplyGutterSettings(TQXMemo* memo) {
  // Picks one settings section for the document and reads each gutter value from it, then from
  // "Default Gutter", then from a constant. SetSyntaxType must have run before, since the
  // section's name is built from the syntax type: a type "Pascal" reads "Pascal Gutter".
  if (memo == nullptr) return;
  const QString extension = HighlighterLookupExtension(fileNameOf(*memo));
  std::u16string section;
  if (memo->HasSyntax()) section = memo->SyntaxType() + u" Gutter";
  else if (memo->IsASCII() || isTerminalExtension(extension)) section = u"Terminal Gutter";
  else if (settingsBool(u"Text Gutter", u"ThemeColorStyle", false)) section = u"Text Gutter";
  else section = u"ANSI Gutter";
  // The inner read supplies the fallback of the outer one. If the section lacks "WrapMarkers" and
  // "Default Gutter" has it off, the result is off, although the constant is true.
  const auto flag = [&](std::u16string_view key, bool fallback) {
    return settingsBool(section, key, settingsBool(u"Default Gutter", key, fallback));
  };
  int margin = 80;
  if (SettingsIni != nullptr) margin = SettingsIni->ReadInteger(section, u"RightMarginPosition", SettingsIni->ReadInteger(u"Default Gutter", u"RightMarginPosition", 80));
  // The clamp keeps a damaged setting usable: 0 becomes 1, and 250000 becomes 100000.
  memo->SetRightMargin(std::clamp(margin, 1, 100000));
  memo->SetEnableLeftMargin(flag(u"Enabled", true));
  memo->SetDisplayWrapMarkers(flag(u"WrapMarkers", true));
  memo->SetNumEveryLine(flag(u"NumEveryLine", false));
  // The View switch holds for every editor, new ones too; a highlighter may still go without.
  memo->SetLineNumbers(flag(u"LineNumbers", true) && settingsBool(u"EditorMisc", u"ShowLineNumbers", true));
  memo->SetShowLineChanges(flag(u"HighlightLineChanges", true));
}

// Gives the memo the highlighter its extension calls for and returns the document-type text for
// the status bar. With no memo, or with a highlighter chosen by hand, it only looks the name up
// and changes nothing. `updateMenu` is false when the memo need not be the one the Syntax menu
// stands for, as in ReapplyHighlighters.
QString TMainForm::ChooseHighlighterByExtension(TQXMemo* memo, const QString& extensionGiven, bool updateMenu) {
  const QString extension = NormalizedExtension(extensionGiven);
  const auto returned = [&](const QString& configured) {
    return configured.isEmpty() ? plainTextStatus() : configured;
  };
  if (memo == nullptr) return returned(HighlighterForExtension(SettingsIni, extension));
  const QString lookup = extension.isEmpty() && IsMakefileName(fileNameOf(*memo)) ? QStringLiteral(".makefile") : extension;
  // A choice made by hand outranks the extension table until ReapplyHighlighters clears the flag.
  if (memo->ManualHighlighter()) return returned(HighlighterForExtension(SettingsIni, lookup));

  // The halt covers freeing, loading and colouring as one step. LoadSyntaxFile opens a second
  // scope on the same memo inside this one, so the scopes have to nest.
  const TQXCustomMemo::HaltScope halt(*memo);
  if (memo->HasSyntax() || memo->Syntax().Main() != nullptr) memo->Syntax().FreeSyntaxStyles();

  // Three cases lead to terminal mode: the open-as mode, a .nfo or .diz extension, or no extension
  // while "BlankHighlighter" is "1". The last case tests `lookup`, not `extension`, so a makefile
  // without an extension still gets its highlighter.
  const bool terminal = FOpenAs == TOpenAs::oaASCII || isTerminalExtension(extension) ||
                        (lookup.isEmpty() && settingsText(u"EditorMisc", u"BlankHighlighter") == QStringLiteral("1"));
  if (terminal) {
    memo->SetUrlAware(true);
    memo->SetSyntaxType(std::u16string(kTerminalSyntax));
    ApplyColorTheme(memo);
    if (updateMenu) {
      // FSyntaxCaption still names the previous choice here, so its item must be found and
      // unticked before the caption is overwritten.
      if (QAction* previous = FindSyntaxMenuItem(SyntaxFromCaption(FSyntaxCaption))) previous->setChecked(false);
      FSyntaxCaption = terminalCaption();
    }
    return terminalStatus();
  }

  // For a file over the limit the table is not consulted and `configured` stays empty. The
  // document is then plain text, and the status text says so too.
  const bool large = IsTooLargeToHighlight(SettingsIni, GetFileSizeBySearch(fileNameOf(*memo)));
  // Both switches are set before the load because LoadSyntaxFile reads HtmlMultiSyntax to decide
  // whether a redirect is followed, and passes it on to the loader's slots.
  memo->SetHtmlMultiSyntax(settingsBool(u"EditorMisc", u"HtmlMultiSyntax", true));
  memo->SetAllowSyntaxInStrings(settingsBool(u"EditorMisc", u"AllowSyntaxInStrings", false));
  QString configured;
  // The plain extension is passed, not `lookup`, because LoadHighlighterForExtension makes the
  // makefile substitution itself.
  if (!large) LoadHighlighterForExtension(*memo, extension, &configured);
  QString applied;
  if (!configured.isEmpty() && configured != QStringLiteral("0") && !large) {
    // The type must be set before ApplyGutterSettings runs, since that method derives its settings
    // section from it.
    memo->SetSyntaxType(u16Text(configured));
    applied = configured;
    ApplyHighlighterColors(configured, configured, memo);
    ApplyFontAndTabs(memo, false);
    ApplyGutterSettings(memo);
  } else {
    memo->SetUrlAware(true);
    memo->SetSyntaxType(std::u16string(kPlainTextSyntax));
    applied = qText(std::u16string(kPlainTextSyntax));
    ApplyColorTheme(memo);
  }
  if (updateMenu) {
    // When the menu has no item for the highlighter, the tick and FSyntaxCaption stay as they
    // were.
    if (QAction* item = FindSyntaxMenuItem(applied)) {
      item->setChecked(true);
      FSyntaxCaption = item->property(kSyntaxCaptionProperty).toString();
    }
  }
  // "0" stands in the table for no highlighter. Emptying it makes `returned` answer with the
  // plain-text status, not with a literal 0.
  if (configured == QStringLiteral("0")) configured.clear();
  // A file without an extension shows no type, as tab activation shows it.
  if (extension.isEmpty()) return {};
  return returned(configured);
}

// Applies the highlighter of a menu item to the memo whatever its extension says. Without an item
// the remembered FSyntaxCaption decides, so the last choice can be applied to another memo. The
// memo's manual flag is left to the caller, and SyntaxMenuItemClick sets it.
void TMainForm::ApplyHighlighter(QAction* item, TQXMemo* memo) {
  if (memo == nullptr) return;
  const TQXCustomMemo::HaltScope halt(*memo);
  memo->Syntax().FreeSyntaxStyles();
  // Cleared first because ApplyGutterSettings would otherwise take the "Terminal Gutter" section
  // for a memo without syntax.
  memo->SetIsASCII(false);
  // Read before the styles are replaced, so that ApplyFontAndTabs at the end gets the font choice
  // that was in force on entry.
  const bool useAltFont = memo->UseAltFont();

  const QString caption = item != nullptr ? item->property(kSyntaxCaptionProperty).toString() : FSyntaxCaption;
  // The caption, not the item, is translated into a name, since the item may be null and only the
  // caption is then known.
  const QString name = SyntaxFromCaption(caption);
  if (name.compare(qText(std::u16string(kPlainTextSyntax)), Qt::CaseInsensitive) == 0) {
    FSyntaxCaption = plainTextCaption();
    if (item != nullptr) item->setChecked(true);
    memo->SetUrlAware(true);
    memo->SetSyntaxType(std::u16string(kPlainTextSyntax));
  } else {
    FSyntaxCaption = caption;
    memo->SetHtmlMultiSyntax(settingsBool(u"EditorMisc", u"HtmlMultiSyntax", true));
    memo->SetAllowSyntaxInStrings(settingsBool(u"EditorMisc", u"AllowSyntaxInStrings", false));
    // A web page's own highlighter (the one its extension names) when a web highlighter is picked.
    static const QStringList kWebExtensions{QStringLiteral(".shtml"), QStringLiteral(".html"), QStringLiteral(".xhtml"),
                                            QStringLiteral(".htm"),   QStringLiteral(".asp"),  QStringLiteral(".aspx"),
                                            QStringLiteral(".php"),   QStringLiteral(".tpl"),  QStringLiteral(".csv")};
    static const QStringList kWebHighlighters{QStringLiteral("html"), QStringLiteral("xhtml"), QStringLiteral("asp"),
                                              QStringLiteral("aspx"), QStringLiteral("php")};
    const QString extension = HighlighterLookupExtension(fileNameOf(*memo));
    QString loaded;
    // Both the file and the pick must belong to the web group. Picking HTML for page.php loads
    // whatever the table configures for .php, while picking a highlighter outside the group loads
    // just that one.
    if (kWebExtensions.contains(extension) && kWebHighlighters.contains(name.toLower())) {
      QString configured;
      loaded = LoadHighlighterForExtension(*memo, extension, &configured);
      // An extension set to "0" has no highlighter of its own. With the name cleared, the picked
      // highlighter is loaded below.
      if (configured == QStringLiteral("0")) loaded.clear();
    }
    // Names keep their spelling: the settings compare them ignoring case, the editor does not.
    if (loaded.isEmpty()) loaded = LoadSyntaxFile(*memo, name);
    // For a web page this may be the name configured for its extension, which can differ from that
    // of the item ticked below.
    memo->SetSyntaxType(u16Text(loaded));
    if (item != nullptr) item->setChecked(true);
  }
  // A definition that did not load leaves the document plain, coloured as plain text.
  if (memo->Syntax().Main() != nullptr) ApplyHighlighterColors(qText(memo->SyntaxType()), qText(memo->SyntaxType()), memo);
  else ApplyColorTheme(memo);
  ApplyFontAndTabs(memo, useAltFont);
  ApplyGutterSettings(memo);
  memo->LinesChanged(true, false, false);
  memo->update();
}

// Without a usable document the click only remembers the caption, which ApplyHighlighter falls
// back on when it is called without an item.
void TMainForm::SyntaxMenuItemClick(QAction* item) {
  if (item == nullptr || FMemo == nullptr || FMemo->Closing()) {
    if (item != nullptr) FSyntaxCaption = item->property(kSyntaxCaptionProperty).toString();
    return;
  }
  ApplyHighlighter(item, FMemo);
  // From here on ChooseHighlighterByExtension leaves this document's highlighter alone.
  FMemo->SetManualHighlighter(true);
  UpdateHighlighterStatus();
}

// Turns a caption into the highlighter's name through the properties of the menu items; the first
// match wins. A caption no item carries comes back unchanged, which serves when caption and name
// are the same.
QString TMainForm::SyntaxFromCaption(const QString& caption) const {
  QString result = caption;
  if (QMenu* menu = FMainMenus != nullptr ? FMainMenus->Menu("emiSyntax") : nullptr) {
    for (QAction* item : menu->actions()) {
      // The separator and the dialog's item carry neither property, and their missing caption
      // reads as empty text. The isValid test keeps an empty caption from matching them.
      if (item->property(kSyntaxCaptionProperty).toString() == caption && item->property(kSyntaxNameProperty).isValid()) {
        result = item->property(kSyntaxNameProperty).toString();
        break;
      }
    }
  }
  const QString plain = caption;
  // Tested after the menu and overriding it, because the plain-text item carries its translated
  // caption as its name. The non-empty test stops an absent language text from matching an empty
  // caption.
  if (plain == plainTextCaption() || (!plain.isEmpty() && plain == LangString(u"Options Plain", u"001"))) {
    return qText(std::u16string(kPlainTextSyntax));
  }
  if (plain == terminalCaption() || (!plain.isEmpty() && plain == LangString(u"Options Ascii", u"001"))) {
    return qText(std::u16string(kTerminalSyntax));
  }
  return result;
}

// The way back from a highlighter's name to its item, ignoring case. The pointer must not be kept:
// FillSyntaxMenu discards every item and makes new ones.
QAction* TMainForm::FindSyntaxMenuItem(const QString& name) const {
  QMenu* menu = FMainMenus != nullptr ? FMainMenus->Menu("emiSyntax") : nullptr;
  if (menu == nullptr || name.isEmpty()) return nullptr;
  // The plain-text item's hint is the plain-text caption.
  const QString wanted = name.compare(qText(std::u16string(kPlainTextSyntax)), Qt::CaseInsensitive) == 0 ? plainTextCaption() : name;
  for (QAction* item : menu->actions()) {
    const QVariant hint = item->property(kSyntaxNameProperty);
    if (hint.isValid() && hint.toString().compare(wanted, Qt::CaseInsensitive) == 0) return item;
  }
  return nullptr;
}

// Brings the tick into line with the memo's syntax type without loading anything. If no item fits,
// the tick is removed, and FSyntaxCaption changes only for terminal mode.
void TMainForm::CheckSyntaxMenuItem(const TQXMemo* memo) {
  if (FSyntaxGroup == nullptr) return;
  QAction* item = memo != nullptr ? FindSyntaxMenuItem(qText(memo->SyntaxType())) : nullptr;
  if (item != nullptr) {
    item->setChecked(true);
    FSyntaxCaption = item->property(kSyntaxCaptionProperty).toString();
    return;
  }
  // Terminal mode, or a highlighter that is no longer active: nothing is ticked.
  if (QAction* checked = FSyntaxGroup->checkedAction()) {
    // An exclusive group is meant to keep one item ticked, so the policy is relaxed while the tick
    // is removed and then restored.
    FSyntaxGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    checked->setChecked(false);
    FSyntaxGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  }
  if (memo != nullptr && memo->SyntaxType() == kTerminalSyntax) FSyntaxCaption = terminalCaption();
}

void TMainForm::UpdateHighlighterStatus() {
  if (FMemo == nullptr || StatusBar == nullptr || FMemo->BinaryMode()) return;
  StatusBar->SetPanelText(spDocumentType, DocumentTypeText(*FMemo) + QLatin1Char(' ') +
                                              QString::fromStdU16String(LineBreakStatusText(FMemo->Lines().SysTextType())));
}

// ---- Menus -------------------------------------------------------------------------------------

void TMainForm::FillSyntaxMenu() {
  QMenu* menu = FMainMenus != nullptr ? FMainMenus->Menu("emiSyntax") : nullptr;
  if (menu == nullptr) return;
  // Kept aside because the ticked item is about to go; the loop at the end uses it to tick the new
  // item of the same caption.
  const QString remembered = FSyntaxCaption;
  for (QAction* old : menu->actions()) {
    menu->removeAction(old);
    // Deletion is deferred because this can run inside an item's own signal: the last item opens
    // the dialog, and ShowHighlightersDialog refills the menu before that handler has returned.
    old->deleteLater();
  }
  // The actions belong to the menu, not to the group, so deleting the group does not delete them.
  delete FSyntaxGroup;
  FSyntaxGroup = new QActionGroup(menu);
  FSyntaxGroup->setExclusive(true);

  const auto add = [&](const QString& caption, const QString& hint) {
    QAction* item = menu->addAction(menuText(caption));
    item->setCheckable(true);
    item->setProperty(kSyntaxCaptionProperty, caption);
    item->setProperty(kSyntaxNameProperty, hint);
    item->setStatusTip(hint);
    FSyntaxGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { SyntaxMenuItemClick(item); });
    return item;
  };
  const QString plain = plainTextCaption();
  // The translated caption doubles as this item's name, which is why FindSyntaxMenuItem and
  // SyntaxFromCaption treat plain text as a special case.
  add(HighlighterCaption(plain), plain);
  for (const QString& name : ActiveHighlighters(SettingsIni)) add(HighlighterCaption(name), name);
  menu->addSeparator();
  // Made without `add`, so this item is not checkable, stands outside the group and is skipped by
  // the searches through the name property.
  QAction* list = menu->addAction(menuText(LangString(u"Convert", u"007")));
  list->setObjectName(QStringLiteral("emiSyntaxList"));
  connect(list, &QAction::triggered, this, [this] { ShowHighlightersDialog(); });

  for (QAction* item : FSyntaxGroup->actions()) {
    if (item->property(kSyntaxCaptionProperty).toString() == remembered) {
      // setChecked does not emit triggered, so restoring the tick loads no highlighter.
      item->setChecked(true);
      return;
    }
  }
  // Reached when the remembered highlighter is no longer in the menu; nothing is ticked then.
  FSyntaxCaption = LangString(u"Misc", u"024");
}

void TMainForm::FillNewFileMenu(QMenu* target) {
  // A filled menu is left as it is. To have it rebuilt, a caller clears it, as
  // ShowHighlightersDialog and OfferHighlighterForExtension do.
  if (target == nullptr || !target->actions().isEmpty()) return;
  const auto group = [&](const QString& caption, const QStringList& extensions, bool binary) {
    // A highlighter without extensions gets no submenu, since an empty one would offer nothing to
    // click.
    if (extensions.isEmpty()) return;
    QMenu* submenu = target->addMenu(menuText(caption));
    for (const QString& extension : extensions) {
      QAction* item = submenu->addAction(menuText(extension));
      item->setData(binary ? 100 : 0);
      // The extension is captured by value: the loop's reference is gone long before the click.
      connect(item, &QAction::triggered, this, [this, extension, binary] { NewMenuItemClick(extension, binary); });
    }
  };
  group(plainTextCaption(), {QStringLiteral(".txt")}, false);
  group(terminalCaption(), {QStringLiteral(".nfo"), QStringLiteral(".diz")}, false);
  group(LangString(u"Templates", u"0005", u"Binary file"), {QStringLiteral(".bin")}, true);
  target->addSeparator();
  static const QStringList kHidden{QStringLiteral("FastScriptCpp"), QStringLiteral("FastScriptJS"),
                                   QStringLiteral("FastScriptPas"), QStringLiteral("FastScriptVB"),
                                   QStringLiteral("Default")};
  // Names in kHidden are skipped by an exact, case-sensitive match; they remain active and still
  // appear in the Syntax menu.
  for (const QString& name : ActiveHighlighters(SettingsIni)) {
    if (kHidden.contains(name)) continue;
    group(HighlighterCaption(name), HighlighterNewMenuExtensions(SettingsIni, name), false);
  }
  target->addSeparator();
  QAction* list = target->addAction(menuText(LangString(u"Convert", u"007")));
  list->setObjectName(QStringLiteral("emfNewFileSyntaxList"));
  connect(list, &QAction::triggered, this, [this] { ShowHighlightersDialog(); });
}

void TMainForm::NewMenuItemClick(const QString& extension, bool binary) {
  // Both tests come before the counter is raised, so a refused click uses up no number.
  if (FMacroRecording && !FStopMacroRecording) return;
  if (FIsCreatingNewDocument || Loading()) return;
  const TNewDocumentEncoding encoding = ReadNewDocumentEncoding(SettingsIni);
  ++FNewCount;
  // The tab's name joins the word, the number and the extension: with FNewCount at 2 before the
  // click, ".txt" and the built-in word give "New3.txt".
  CreateDocumentTab(LangString(u"Misc", u"248", u"New") + QString::number(FNewCount) + extension, encoding.CodePage,
                    encoding.UseBOM, false, binary, false, nullptr, -1, false);
  PageControl1Change();
}

// ---- The highlighters dialog ------------------------------------------------------------------

void TMainForm::ShowHighlightersDialog() {
  if (SettingsIni == nullptr || FSyntax == nullptr) return;
  THighlightersForm dialog(
      *SettingsIni, SettingsPath(QStringLiteral("Syntax")),
      [](const QString& path) {
        // A loader of its own, without an editor: the shared one stays as the editors left it.
        TQXSyntax reader;
        // A fresh loader knows no folder, so it gets the same one CreateHighlighters gives the
        // shared loader.
        reader.SetUserSupportFolder(QFile::encodeName(SettingsPath(QStringLiteral("Syntax"))).toStdString());
        const TSyntaxLoadResult loaded = reader.LoadStyleFromFile(nullptr, QFile::encodeName(path).toStdString(), u"");
        // A definition that cannot be loaded yields an empty list of extensions, and no error is
        // shown from here.
        return loaded.Ok() ? qText(reader.StandardFileExtensions()) : QString();
      },
      this);
  dialog.exec();
  // A failed save is reported, but the method goes on, so the menus and documents still follow the
  // settings held in memory.
  if (!dialog.WriteError().isEmpty()) {
    ShowErrorMessage(QStringLiteral("The settings cannot be saved to %1: %2")
                         .arg(QString::fromStdString(SettingsIni->FileName()), dialog.WriteError()));
  }
  FillSyntaxMenu();
  if (FMainMenus != nullptr) {
    // The New menu is filled again at its next opening.
    if (QMenu* newMenu = FMainMenus->Menu("emfNewFile")) newMenu->clear();
  }
  // Runs after the menu has been refilled, because ReapplyHighlighters ends by ticking one of the
  // new items.
  if (dialog.Changed()) ReapplyHighlighters();
}

void TMainForm::ReapplyHighlighters() {
  const QStringList active = ActiveHighlighters(SettingsIni);
  for (int i = 0; PageControl1 != nullptr && i < PageControl1->count(); ++i) {
    TQXMemo* memo = GetMemoControl(i);
    if (memo == nullptr || memo->Closing() || memo->BinaryMode()) continue;
    const QString current = qText(memo->SyntaxType());
    // A highlighter chosen by hand stays while it is active; every other document follows the
    // extension table as it now stands.
    if (memo->ManualHighlighter()) {
      // Plain text and terminal mode are tested by name because they are choices of the menu's
      // own, not entries to be looked for among the active highlighters.
      if (current == qText(std::u16string(kPlainTextSyntax)) || current == qText(std::u16string(kTerminalSyntax)) || active.contains(current, Qt::CaseInsensitive)) continue;
      // The flag must fall first, or ChooseHighlighterByExtension would return without changing
      // the document.
      memo->SetManualHighlighter(false);
    }
    // The menu is left out here because the loop visits every tab. CheckSyntaxMenuItem sets it
    // once afterwards, for the current document.
    ChooseHighlighterByExtension(memo, HighlighterLookupExtension(fileNameOf(*memo)), false);
    memo->LinesChanged(true, false, false);
    memo->update();
  }
  CheckSyntaxMenuItem(FMemo);
  UpdateHighlighterStatus();
}

// ---- The activation offer --------------------------------------------------------------------------

void TMainForm::OfferHighlighterForExtension(QWidget* tabSheet, TQXMemo* memo) {
  if (tabSheet == nullptr || memo == nullptr || SettingsIni == nullptr || FSyntaxIni == nullptr) return;
  if (tabSheet->property(kOfferConsideredProperty).toInt() == 1) return;
  if (!SettingsIni->ReadBool(u"EditorMisc", u"ActivateHighlighterOnUnknownExt", true)) return;
  // Marked after the setting is read and before the other tests. While the offer is switched off,
  // a sheet stays open to a later one. Once marked, it is not asked about again, whether the
  // answer was no or nothing was listed.
  tabSheet->setProperty(kOfferConsideredProperty, 1);
  if (memo->HasSyntax() || memo->BinaryMode() || memo->ManualHighlighter()) return;
  const QString path = fileNameOf(*memo);
  if (IsTooLargeToHighlight(SettingsIni, GetFileSizeBySearch(path))) return;
  const QString extension = HighlighterLookupExtension(path);
  const QString name = ListedHighlighterForExtension(*FSyntaxIni, extension);
  if (name.isEmpty()) return;
  // An extension whose highlighter is active and configured was handled when the file opened.
  const QString configured = HighlighterForExtension(SettingsIni, extension);
  // A configured highlighter that is not active does not end the offer, and neither does "0". In
  // both cases the listed highlighter is proposed.
  if (!configured.isEmpty() && configured != QStringLiteral("0") && ActiveHighlighters(SettingsIni).contains(configured, Qt::CaseInsensitive)) return;
  if (SettingsIni->ReadBool(u"EditorMisc", u"PromptToActivateHighlighter", true)) {
    const QString question = LangString(u"Messages", u"173") + QStringLiteral("\r\n\r\n[") + name + QLatin1Char(']');
    if (Prompt(question, QString(), pbYes | pbNo, TPromptType::Confirmation) != mrYes) return;
  }
  ActivateHighlighter(*SettingsIni, name);
  // All the extensions the list gives are assigned, not just this document's, so other files of
  // the kind find the highlighter when they are opened.
  AssignExtensionsToHighlighter(*SettingsIni, name, qText(FSyntaxIni->ReadString(u16Text(name), u"Extensions", u"")));
  FillSyntaxMenu();
  if (FMainMenus != nullptr) {
    // The New menu is filled again at its next opening.
    if (QMenu* newMenu = FMainMenus->Menu("emfNewFile")) newMenu->clear();
  }
  // The item exists only because the menu was refilled after the activation; searched for earlier,
  // it would not be found.
  if (QAction* item = FindSyntaxMenuItem(name)) {
    // SyntaxMenuItemClick works on FMemo, so the offered document must be the current one before
    // the call. The click also marks it as chosen by hand.
    FMemo = memo;
    item->setChecked(true);
    SyntaxMenuItemClick(item);
  }
}

}  // namespace wexo::app
