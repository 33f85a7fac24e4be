/** @file MainFormMacros.cpp
 *  The main window's macro commands: quick record, stop, play (once, several times, to the
 *  document's end), the macro list entry, the tab lock while recording, and the window's side of
 *  playback (find, replace and dialog steps). Also the help, link and terminal commands, the
 *  folder picker and the spelling re-check. */
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QUrl>

#include <filesystem>
#include <utility>

#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/QXInputDialog.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/macro/QXMacroHolder.h"
#include "memo/macro/QXMacroPlayer.h"
#include "app/program/Main.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

using TO = TQXFindOption;

// QString takes a std::u16string here and not a view, hence the copy in between.
QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

/** The settings of the links and the terminal ([Links]); empty by default. */
QString LinkSetting(const TMemIniFileW* settings, std::u16string_view key) {
  if (settings == nullptr) return {};
  // The value is trimmed, so an address of nothing but spaces counts as not set, and the commands
  // that depend on it are disabled or do nothing.
  return Q(settings->ReadString(u"Links", key, u"")).trimmed();
}

}  // namespace

/** The window's side of playback: the steps that are window commands. */
class TMainForm::TMacroHost : public TMacroPlayerHost {
public:
  explicit TMacroHost(TMainForm& form) : F(form) {}

  // Runs a find step through the window's own search. That search reads its text and options from
  // fields of the window, so they are saved, set for this step and put back afterwards. The return
  // value tells the player whether the step found something.
  bool MacroFind(TQXMemo&, std::u16string_view text, int bits, bool upward, bool keepAsFindText) override {
    const QString savedText = F.FFindText;
    const TQXFindOptions savedOptions = F.FFindOptions;
    const bool savedNew = F.FFindNew;
    // A step without text searches for what the window already has as its find text.
    if (!text.empty()) F.FFindText = Q(text);
    TQXFindOptions options;
    if ((bits & mfCase) != 0) options |= TO::frCase;
    if ((bits & mfWord) != 0) options |= TO::frWord;
    if ((bits & mfSkipTags) != 0) options |= TO::frSkipTags;
    if ((bits & mfRegExp) != 0) options |= TO::frRegExp;
    if ((bits & mfSkipStrings) != 0) options |= TO::frSkipStrings;
    if ((bits & mfSkipComments) != 0) options |= TO::frSkipComments;
    // Exactly one direction is set, taken from the parameter and not from the bits.
    options |= upward ? TO::frUpward : TO::frDownward;
    F.FFindOptions = options;
    // The search counts as new when the step brings a text that differs from the one before;
    // repeating the same text goes on with the search at hand.
    F.FFindNew = !text.empty() && Q(text) != savedText;
    const int found = F.FindNextInMemo(upward, false, false, true);
    // The options go back in either case. keepAsFindText decides about the text alone.
    F.FFindOptions = savedOptions;
    if (!keepAsFindText) {
      // The user's own search stays as it was.
      F.FFindText = savedText;
      F.FFindNew = savedNew || F.FFindText != savedText;
    }
    return found == 1;
  }

  void MacroReplaceAll(TQXMemo&, std::u16string_view find, std::u16string_view replace, int bits) override {
    search::TAdvSearchOptions& o = F.FAdvSearchOpt;
    // Four options are taken from the step's bits. The other fields of the structure keep the
    // values they had.
    o.bCase = (bits & mrCase) != 0;
    o.bMatchWord = (bits & mrMatchWord) != 0;
    o.bRegular = (bits & mrRegular) != 0;
    o.bSkipTags = (bits & mrSkipTags) != 0;
    F.ReplaceAll((bits & mrFromCursor) != 0, Q(find), Q(replace));
    // The replacing runs on the search thread; the next step waits for it so that no two edit
    // the document at once. Keys and clicks wait too.
    while (F.SearchRunning()) {
      // Events are handled in short turns and SearchRunning() is asked again after each. The
      // excluded keys and clicks are not lost; Qt delivers them once events are handled without
      // this flag.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    }
  }

  void MacroColorDialog(TQXMemo&) override {
    // The step goes through the action, so it follows the same enabled state as the menu entry. If
    // the action is missing or disabled, the step does nothing and playback goes on.
    if (QAction* action = F.FActionList != nullptr ? F.FActionList->Action("OpenColorDlgAction") : nullptr) {
      if (action->isEnabled()) action->trigger();
    }
  }
  void MacroGotoDialog(TQXMemo&) override { F.GotoActionExecute(); }
  // The step opens the dialog for running numbers, so the user chooses the values anew during
  // playback.
  void MacroColumnFill(TQXMemo&) override { F.InsertAscNumbersActionExecute(); }

private:
  // A reference back to the window, which holds this object in FMacroHost; the host must not be
  // used after the window is gone.
  TMainForm& F;
};

void TMainForm::BindMacroActions() {
  // Made before the test for the action list, because playback through MacroPlay or a shortcut
  // needs the host even when no actions are bound.
  FMacroHost = std::make_shared<TMacroHost>(*this);
  FMacroName = LangString(u"Macro", u"010", u"_QuickMacro");
  // A translated name may hold characters that a macro name does not allow. The built-in name then
  // takes its place, so the quick macro can be saved under any language file.
  if (!IsValidMacroName(FMacroName.toStdU16String())) FMacroName = QStringLiteral("_QuickMacro");
  if (FActionList == nullptr) return;
  const auto idle = [this] { return TActionState{IsTextMemoActive() && !FMacroRecording, false}; };
  // Play needs a macro: the one the editor holds, or the stored one of the current name (so that
  // the quick macro is there after a restart).
  const auto playable = [this] {
    if (!IsTextMemoActive() || FMacroRecording || FMemo == nullptr) return TActionState{};
    const TMacroHolder& holder = FMemo->MacroHolder();
    // A loaded macro answers at once; the file is looked for only without one, as this test runs
    // whenever the action states are updated.
    if (holder.Loaded()) return TActionState{true, false};
    const std::string file = holder.MacroFile(FMacroName.toStdU16String());
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be read makes Play
    // unavailable and raises no exception from a state test.
    return TActionState{!file.empty() && std::filesystem::exists(file, ignored), false};
  };
  FActionList->Bind("MacroQuickRecAction", [this] { MacroQuickRecActionExecute(); }, idle,
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
  FActionList->Bind("MacroStopAction", [this] { MacroStopActionExecute(); },
                    [this] { return TActionState{IsTextMemoActive() && FMacroRecording, false}; },
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
  FActionList->Bind("MacroPlayAction", [this] { MacroPlayer(); }, playable, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)});
  FActionList->Bind("MacroPlayTimesAction", [this] { MacroPlayTimesActionExecute(); }, playable);

  const auto textMemo = [this] { return TActionState{IsTextMemoActive(), false}; };
  FActionList->Bind("EvaluateAction", [this] { EvaluateActionExecute(); }, textMemo);
  FActionList->Bind("EvaluateAndPasteAction", [this] { EvaluateAndPasteActionExecute(); }, textMemo);
  FActionList->Bind("EvaluateAndReplaceAction", [this] { EvaluateAndReplaceActionExecute(); }, textMemo);

  FActionList->Bind("OpenHelpAction", [this] { ShowHelp(0); },
                    [] { return TActionState{!LinkSetting(SettingsIni, u"HelpAddress").isEmpty(), false}; });
  FActionList->Bind("OpenCmdPromptAction", [this] { OpenCmdPromptActionExecute(); });
  if (FMainMenus != nullptr) {
    // The number is the help context, which ShowHelp adds to the address. These items share the
    // one help address, while the forum and donation entries have their own.
    FMainMenus->BindItem("emhKeys", [this] { ShowHelp(20); });
    FMainMenus->BindItem("emhEmmet", [this] { ShowHelp(40); });
    FMainMenus->BindItem("emhRegular", [this] { ShowHelp(50); });
    FMainMenus->BindItem("emhForum", [this] { OpenWebAddress(LinkSetting(SettingsIni, u"ForumAddress")); });
    FMainMenus->BindItem("emhDonate", [this] { OpenWebAddress(LinkSetting(SettingsIni, u"DonateAddress")); });
    // A link whose address is not set is not offered.
    const auto linkStates = [this] {
      const bool help = !LinkSetting(SettingsIni, u"HelpAddress").isEmpty();
      for (const auto& [item, enabled] : {std::pair{"emhKeys", help}, {"emhEmmet", help}, {"emhRegular", help},
                                          {"emhForum", !LinkSetting(SettingsIni, u"ForumAddress").isEmpty()},
                                          {"emhDonate", !LinkSetting(SettingsIni, u"DonateAddress").isEmpty()}}) {
        if (QAction* action = FMainMenus->Item(item)) action->setEnabled(enabled);
      }
    };
    linkStates();
    // The states are set once now and again whenever the Help menu is about to open, so an address
    // entered in the settings meanwhile takes effect without a restart.
    if (QMenu* help = FMainMenus->Menu("emHelp")) connect(help, &QMenu::aboutToShow, this, linkStates);
  }
}

// ---- Recording ----------------------------------------------------------------------------------

void TMainForm::MacroQuickRecActionExecute() {
  // A second start is refused, because it would clear the steps recorded so far.
  if (FMemo == nullptr || FMacroRecording) return;
  // The name is set again at each start, since MacroPlay may have left the name of another macro
  // here, and the new recording would then be saved over that one.
  FMacroName = LangString(u"Macro", u"010", u"_QuickMacro");
  if (!IsValidMacroName(FMacroName.toStdU16String())) FMacroName = QStringLiteral("_QuickMacro");
  FMacroShortcut = 0;
  // If the quick macro is already in the list its shortcut is taken over, so recording it again
  // does not lose the key. Otherwise the shortcut stays 0.
  for (const std::u16string& line : FMemo->MacroHolder().GetMacroList()) {
    const TMacroListEntry entry = ParseMacroListLine(line);
    if (Q(entry.Name) == FMacroName) {
      FMacroShortcut = entry.Shortcut;
      break;
    }
  }
  SetMacroRecording(true);
  UpdateMacroListEntry();
}

// Starts or ends the recording state in one place: the flag, the editor's recorder, the remembered
// editor and the action states change together. Saving is not done here but in
// MacroStopActionExecute, so calling this with false alone drops no file and writes none.
void TMainForm::SetMacroRecording(bool Value) {
  FMacroRecording = Value;
  FStopMacroRecording = false;
  if (FMemo != nullptr) {
    FMemo->SetRecordMacro(Value);
    // The holder is emptied at the start; otherwise the new steps would follow those of the macro
    // it held.
    if (Value) FMemo->MacroHolder().Clear();
  }
  // The recording editor need not be the current one when the recording ends, so it is switched
  // off as well. This must happen before the next line forgets it.
  if (!Value && FMacroMemo != nullptr) FMacroMemo->SetRecordMacro(false);
  FMacroMemo = Value ? FMemo : nullptr;
  // Record, stop and play depend on FMacroRecording, so their states are brought up to date at
  // once.
  if (FActionList != nullptr) FActionList->UpdateAll();
}

void TMainForm::UpdateMacroListEntry() {
  if (FMemo == nullptr) return;
  const TMacroHolder& holder = FMemo->MacroHolder();
  std::vector<std::u16string> list = holder.GetMacroList();
  // An entry is the name, a bar and the shortcut as a decimal number, such as "_QuickMacro|0".
  const std::u16string entry = FMacroName.toStdU16String() + u"|" + QString::number(FMacroShortcut).toStdU16String();
  bool found = false;
  for (std::u16string& line : list) {
    // The parsed names are compared and not the whole lines, so an entry is found whatever
    // shortcut it has. It is replaced where it stands and the order of the list is kept.
    if (Q(ParseMacroListLine(line).Name) == FMacroName) {
      line = entry;
      found = true;
    }
  }
  if (!found) list.push_back(FMacroName.toStdU16String() + u"|0");
  // If the list cannot be stored the user is warned, but a recording already under way goes on.
  const TMacroFileResult result = holder.SetMacroList(std::move(list));
  if (!result.Ok) Prompt(Q(result.Message), QString(), pbOk, TPromptType::Warning);
}

// Ends a recording and saves it under the current name. The steps sit in the holder of the editor
// that recorded them, so that editor is used; the current one stands in when it is gone.
void TMainForm::MacroStopActionExecute() {
  if (!FMacroRecording) return;
  TQXMemo* memo = FMacroMemo != nullptr ? FMacroMemo.data() : FMemo;
  if (memo != nullptr) {
    // Recording is switched off before the holder is saved, so that nothing is added to the macro
    // while it is written.
    memo->SetRecordMacro(false);
    const TMacroFileResult result = memo->MacroHolder().SaveMacro(FMacroName.toStdU16String());
    if (!result.Ok) {
      Prompt(LangString(u"Macro", u"014", u"The macro could not be saved: %s").replace(QStringLiteral("%s"), Q(result.Message)),
             QString(), pbOk, TPromptType::Error);
    }
  }
  // Reached after a failed save too: the recording ends in either case.
  SetMacroRecording(false);
}

void TMainForm::SetStopMacroRecording() {
  // The flag is up while the question is open, so other code can tell that the user is being
  // asked. It is taken down before the answer is acted on; with No the recording simply goes on.
  FStopMacroRecording = true;
  const int answer = Prompt(LangString(u"Messages", u"071",
                                       u"This action will stop the macro recording! Do you wish to continue and stop "
                                       u"the recording?"),
                            LangString(u"Messages", u"070", u"Macro recording alert!"), pbYes | pbNo,
                            TPromptType::Confirmation);
  FStopMacroRecording = false;
  if (answer == mrYes) MacroStopActionExecute();
}

// Keeps the recording editor's tab in front. It returns true when it had to switch back, and false
// when no recording runs, the tab is already current, or the editor is gone.
bool TMainForm::KeepMacroTab() {
  if (!FMacroRecording || FMacroMemo == nullptr || PageControl1 == nullptr) return false;
  for (int index = 0; index < GetPageCount(); ++index) {
    if (GetMemoControl(index) != FMacroMemo) continue;
    if (index == PageControl1->currentIndex()) return false;
    // The signals of the tab control are blocked for the switch, so that going back does not set
    // off the handling of a tab change a second time. The blocker ends with this scope.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(index);
    return true;
  }
  // The recording editor is gone: the recording ends with it.
  SetMacroRecording(false);
  return false;
}

// ---- Playback -----------------------------------------------------------------------------------

bool TMainForm::MacroPlayer(int times, bool toEnd) {
  if (FMemo == nullptr || FMacroRecording) return false;
  TQXMemo& memo = *FMemo;
  TMacroHolder& holder = memo.MacroHolder();
  if (!holder.Loaded()) {
    TMacroFileResult loaded;
    // Loading counts as failed when both the return value and the result object say so; the
    // message shown comes from the latter.
    if (!holder.LoadMacro(FMacroName.toStdU16String(), &loaded) && !loaded.Ok) {
      Prompt(LangString(u"Macro", u"015", u"The macro could not be read: %s").replace(QStringLiteral("%s"), Q(loaded.Message)),
             QString(), pbOk, TPromptType::Error);
      return false;
    }
    // Lines a corrupt or newer file holds are skipped; the user hears of them once per load.
    const TMacroCheck check = CheckMacroLines(holder.Items());
    if (!check.Clean()) {
      Prompt(LangString(u"Macro", u"012", u"The macro \"%s\" has lines that are not steps; they are skipped.")
                     .replace(QStringLiteral("%s"), FMacroName) +
                 QStringLiteral(" (%1)").arg(check.FirstBadLine),
             QString(), pbOk, TPromptType::Warning);
    }
  }
  TMacroPlayOptions options;
  options.Times = times;
  options.ToEndOfDocument = toEnd;
  // The window passes itself along as the host, so that find, replace and dialog steps come back
  // to it through TMacroHost.
  const TMacroPlayResult result = PlayMacro(memo, holder, FMacroHost.get(), options);
  if (result.Failed) {
    Prompt(LangString(u"Macro", u"013", u"The macro could not be played: %s").replace(QStringLiteral("%s"), Q(result.Message)),
           QString(), pbOk, TPromptType::Error);
    return false;
  }
  UpdateCaretStatus();
  return result.LastFindFound;
}

void TMainForm::MacroPlayTimesActionExecute() {
  QString answer = QStringLiteral("1");
  if (!ShowInputQuery(QString(), LangString(u"Macro", u"011", u"Play the macro how many times? (0: to the end of the document)"),
                      answer, false, true, this)) {
    return;
  }
  bool ok = false;
  const int times = answer.trimmed().toInt(&ok);
  // An answer that is not a whole number, or is negative, is dropped without a message.
  if (!ok || times < 0) return;
  // 0 stands for "to the end" and is turned into one time with the flag set: "3" plays (3, false)
  // and "0" plays (1, true).
  MacroPlayer(times == 0 ? 1 : times, times == 0);
}

bool TMainForm::MacroPlay(const QString& name, int shortcut) {
  if (FMemo == nullptr || FMacroRecording) return false;
  // Loaded here even if the editor already holds a macro, since MacroPlayer would otherwise play
  // that one. The result is not looked at: if the holder is left without a macro, MacroPlayer
  // tries again under the name set below and reports the error.
  FMemo->MacroHolder().LoadMacro(name.toStdU16String());
  FMacroName = name;
  FMacroShortcut = shortcut;
  return MacroPlayer();
}

bool TMainForm::MacroPlayFromShortcut(int shortcut) {
  // 0 means no shortcut. Without this test it would match the first list entry that has none.
  if (shortcut == 0 || FMemo == nullptr) return false;
  for (const std::u16string& line : FMemo->MacroHolder().GetMacroList()) {
    const TMacroListEntry entry = ParseMacroListLine(line);
    if (entry.Shortcut != shortcut) continue;
    MacroPlay(Q(entry.Name), shortcut);
    // True says that the shortcut belongs to a macro, whatever came of playing it. The result of
    // MacroPlay is left aside because it is false for a macro whose last search found nothing. The
    // first entry with the shortcut wins.
    return true;
  }
  return false;
}

void TMainForm::MacroReload() {
  // Replaces the steps the current editor holds by those stored under the current name, for
  // instance after the stored macro was changed elsewhere.
  if (FMemo != nullptr) FMemo->MacroHolder().LoadMacro(FMacroName.toStdU16String());
}

// ---- Help, links, terminal, folders, spelling ---------------------------------------------------

void TMainForm::ShowHelp(int context) {
  QString address = LinkSetting(SettingsIni, u"HelpAddress");
  if (address.isEmpty()) return;
  // Context 0 opens the plain address; 20 adds "?context=20" to it.
  if (context > 0) address += QStringLiteral("?context=") + QString::number(context);
  OpenWebAddress(address);
}

bool TMainForm::OpenWebAddress(const QString& address) {
  if (address.isEmpty()) return false;
  // fromUserInput also takes an address typed without a scheme and completes it, so the settings
  // need not hold a full URL.
  const QUrl url = QUrl::fromUserInput(address);
  // A handler, if set, opens the address in place of the desktop. Its answer is treated alike, so
  // a refusal brings up the same warning.
  const bool opened = OpenUrlHandler ? OpenUrlHandler(url.toString()) : QDesktopServices::openUrl(url);
  if (!opened) {
    Prompt(LangString(u"Messages", u"072", u"The address could not be opened:") + QLatin1Char(' ') + url.toString(),
           QString(), pbOk, TPromptType::Warning);
  }
  return opened;
}

void TMainForm::OpenCmdPromptActionExecute() {
  // The terminal starts in the document's folder; the program's own folder never changes.
  QString folder = QDir::currentPath();
  if (FMemo != nullptr && !FMemo->FilePath().empty()) {
    const QFileInfo file(QString::fromStdString(FMemo->FilePath()));
    // A document whose folder no longer exists, like one that was never saved, leaves the current
    // folder as the starting point.
    if (file.absoluteDir().exists()) folder = file.absolutePath();
  }
  // The terminal is looked for in three steps: the setting, the TERMINAL variable and the common
  // x-terminal-emulator command. The first that is not empty is used.
  QString program = LinkSetting(SettingsIni, u"Terminal");
  if (program.isEmpty()) program = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TERMINAL"));
  if (program.isEmpty()) program = QStringLiteral("x-terminal-emulator");
  // The text may hold arguments, and quoted parts stay together. The first word becomes the
  // program and the rest its arguments. Nothing is left when the text was only spaces, and the
  // command then ends.
  QStringList arguments = QProcess::splitCommand(program);
  if (arguments.isEmpty()) return;
  program = arguments.takeFirst();
  // The folder goes along as the working directory of the new process, which runs on by itself
  // after this window closes. A handler gets the program and folder without the arguments.
  const bool started = StartTerminalHandler ? StartTerminalHandler(program, folder)
                                            : QProcess::startDetached(program, arguments, folder);
  if (!started) {
    Prompt(LangString(u"Messages", u"073", u"The terminal could not be started:") + QLatin1Char(' ') + program, QString(),
           pbOk, TPromptType::Warning);
  }
}

// szDir is both the folder the picker starts in and the place for the answer. On cancel it keeps
// its value, so callers can go on with the old folder.
bool TMainForm::SelectFolder(QString& szDir) {
  const QString chosen = QFileDialog::getExistingDirectory(this, LangString(u"Misc", u"411", u"Select Folder"), szDir);
  if (chosen.isEmpty()) return false;
  szDir = chosen;
  return true;
}

void TMainForm::RecheckSpellingInAllEditors() {
  for (int index = 0; index < GetPageCount(); ++index) {
    TQXMemo* memo = GetMemoControl(index);
    if (memo == nullptr) continue;
    // The language is cleared before the new scan is asked for, in each open editor and not just
    // the current one. Pages without a text editor are passed over.
    memo->SetSpellLanguage(u"");
    memo->RequestFullScanFromWorker();
    memo->Invalidate();
  }
}

}  // namespace wexo::app
