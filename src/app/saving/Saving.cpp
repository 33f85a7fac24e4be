// Save, Save As, Save All, Close, Close All and Reload, with their questions.
#include "app/saving/Saving.h"

#include <QString>

#include <exception>
#include <filesystem>

#include "app/filecheck/ExternalChanges.h"
#include "app/settings/EditCfgApply.h"
#include "app/settings/LanguageFiles.h"
#include "app/commands/QXMRUList.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "platform/File.h"
#include "platform/SafeSave.h"
#include "platform/SaveLeftovers.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace fs = std::filesystem;

namespace {

// Reads the bytes as UTF-8, which is how QString takes a std::string. Paths, exception texts and
// save messages all pass through here before they reach a prompt or a caption.
std::u16string u16(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

// Keeps the last path component: "/home/a/notes.txt" gives "notes.txt", and an empty path gives an
// empty name.
std::u16string bareName(const std::string& path) { return u16(fs::path(path).filename().string()); }

// The dot is part of the result: "a.tar.gz" gives ".gz". A name without an extension, or one like
// ".profile", gives an empty string.
std::string extensionOf(const std::string& path) { return fs::path(path).extension().string(); }

// Lets the rest of the class run without a settings store: a null `settings` answers with the
// default passed in `value`.
bool readBool(const TCustomIniFile* settings, std::u16string_view section, std::u16string_view key, bool value) {
  return settings != nullptr ? settings->ReadBool(section, key, value) : value;
}

}  // namespace

// Nothing is cached between calls. Each write, save or last close reads the values again, so a
// setting changed in the store counts from the next operation on.
TSavingSettings ReadSavingSettings(const TCustomIniFile* settings) {
  TSavingSettings result;
  result.Backup = readBool(settings, u"Save", u"Backup", false);
  result.BackupExtension = readBool(settings, u"Save", u"BackupExtension", false);
  // The folder is filled in only when its switch is on; otherwise BackupFolder keeps its initial
  // value. The null test guards the direct ReadString call, which has no fallback of its own as
  // readBool has.
  if (readBool(settings, u"Save", u"BackupToFolder", false) && settings != nullptr) {
    result.BackupFolder = QString::fromStdU16String(settings->ReadString(u"Save", u"BackupFolderPath", u"")).toStdString();
  }
  result.OverwriteReadOnly = readBool(settings, u"EditorMisc", u"OverwriteReadOnly", false);
  // The one switch in this function that is on when the settings say nothing.
  result.CheckForEditorConfig = readBool(settings, u"EditorMisc", u"CheckForEditorConfig", true);
  result.MinimizeNoFiles = readBool(settings, u"Customize", u"MinimizeNoFiles", false);
  result.CloseOnNoFiles = readBool(settings, u"Customize", u"CloseOnNoFiles", false);
  return result;
}

// Tells whether a plain save has a file to write over. A new document, an empty path, a path
// marked by a leading '*' and a file that has since disappeared all give false, which sends the
// save to the Save As dialog. The empty test must come before front(), which is undefined on an
// empty string.
bool NamedOnDisk(const TQXMemo& memo) {
  const std::string path = memo.FilePath();
  return !memo.NewDocument() && !path.empty() && path.front() != '*' && platform::fileExists(path);
}

TSaving::TSaving(TSavingWindow& window, TSavingPrompts& prompts, TQXMRUList& mru, const TCustomIniFile* settings)
    : FWindow(window), FPrompts(prompts), FMRU(mru), FSettings(settings) {}

TSaving::~TSaving() = default;

// Built at the first request and then kept, so later documents are looked up through the same
// object.
TEditorConfig& TSaving::EditorConfig() {
  if (!FEditorConfig) FEditorConfig = std::make_unique<TEditorConfig>();
  return *FEditorConfig;
}

// Null when no page is active, when the index is out of range or when the page has no editor.
// Callers have to test for it.
TQXMemo* TSaving::ActiveMemo() const {
  const int active = FWindow.ActivePage();
  return active >= 0 && active < FWindow.PageCount() ? FWindow.PageMemo(active) : nullptr;
}

// Compares pointers only and gives -1 for an editor that is on no page of this window. Needed
// because the document being saved is not always the active one, for instance during Save All.
int TSaving::PageOf(const TQXMemo* memo) const {
  for (int i = 0; i < FWindow.PageCount(); ++i) {
    if (FWindow.PageMemo(i) == memo) return i;
  }
  return -1;
}

// The reason goes under the translated sentence after a blank line; an empty reason leaves that
// sentence alone.
void TSaving::ReportSaveFailure(const std::string& reason) {
  std::u16string text = LangText(u"Messages", u"012", u"Could not save the file!");
  if (!reason.empty()) text += u"\r\n\r\n" + u16(reason);
  FPrompts.Prompt({}, text, pbOk, TPromptType::Error);
}

void TSaving::AddToRecent(const std::string& path) {
  if (!path.empty()) FMRU.AddFile(u16(path));
}

// The charset and line break steps run only ahead of a write, since they decide which bytes reach
// the disk. `path` is the file about to be written, so in Save As the properties are looked up for
// the new place, not the old one.
void TSaving::ApplyEditorConfig(TQXMemo& memo, const std::string& path, bool beforeSave) {
  ApplyEditorConfigProperties(memo, EditorConfig().ReadPropertiesFor(path));
  if (!beforeSave) return;
  ApplyEditorConfigCharset(memo);
  ApplyEditorConfigLineBreaks(memo);
}

// ---- One write --------------------------------------------------------------------------------

TSaving::TWriteOutcome TSaving::WriteDocument(TQXMemo& memo, const std::string& path, bool withBackup, bool saveAs) {
  // In-place saves, Save As and Save All all reach the disk through this method. OtherName is not
  // a failure: it tells the caller to go on with the Save As dialog. It is not returned when
  // `saveAs` is set, so the two cannot send each other round in a circle.
  const TSavingSettings settings = ReadSavingSettings(FSettings);
  // A save that does not happen leaves the encoding as it was, whatever EditorConfig asked.
  struct TEncodingGuard {
    TQXMemo& memo;
    std::uint32_t codePage;
    bool bom;
    bool keep = false;
    // Runs on every way out, exceptions included, unless `keep` was set. The values must be
    // captured before ApplyEditorConfig below changes them. In Save As they are already the ones
    // chosen in the dialog, so SaveDocumentFile has to put back the earlier pair itself.
    ~TEncodingGuard() {
      if (keep) return;
      memo.Lines().SetCodePage(codePage);
      memo.SetUseBOM(bom);
    }
  } encoding{memo, memo.Lines().CodePage(), memo.UseBOM()};
  if (settings.CheckForEditorConfig) ApplyEditorConfig(memo, path, true);
  TMemoSaveFlags flags;
  // Save As passes `withBackup` as false, so it makes no backup even when the setting is on.
  if (withBackup && settings.Backup) {
    flags.bBackup = true;
    flags.bBackupExt = settings.BackupExtension;
    flags.sBackupFolder = settings.BackupFolder;
  }
  // The setting that allows overwriting read-only files covers only a document's own file. For a
  // target picked in Save As the option starts off, leaving it to the ReadOnlyTarget question
  // below.
  flags.Options.OverwriteReadOnly = settings.OverwriteReadOnly && !saveAs;
  const std::u16string name = bareName(path);
  // Asked ahead of the loop, so a retry after another question does not ask it again.
  if (WouldOverwriteNewerFile(memo, path)) {
    // Another program wrote the file after we read it: its version is not lost without a word.
    const int answer = FPrompts.Prompt(LangText(u"Buttons", u"200", u"File Changed"),
                                       u"\"" + name + u"\" has been changed by another program since it was read." +
                                           u"\r\n\r\nSave over it?",
                                       pbYes | pbNo, TPromptType::Warning);
    if (answer != mrYes) return TWriteOutcome::NotSaved;
  }
  // Each refusal is asked about once; a Yes retries with what the user agreed to.
  for (int round = 0; round < 4; ++round) {
    // Three refusals can be answered with Yes: read-only, lossy and incomplete. Each Yes sets its
    // own option, so a document that meets all three is refused in rounds 0, 1 and 2 and written
    // in round 3.
    TSaveResult result;
    try {
      result = memo.SaveToFile(path, flags);
    } catch (const std::exception& error) {
      ReportSaveFailure(error.what());
      return TWriteOutcome::NotSaved;
    }
    using S = TSaveResult::TStatus;
    switch (result.Status) {
      case S::Saved:
        // Must be set before the return, or the guard would undo the encoding the file was just
        // written in.
        encoding.keep = true;
        return TWriteOutcome::Saved;
      case S::ReadOnlyTarget: {
        const int answer = FPrompts.Prompt(
            LangText(u"Messages", u"021", u"Message"),
            u"\"" + name + u"\" is read-only.\r\n\r\nYes: save over it. No: save it under another name.",
            pbYes | pbNo | pbCancel, TPromptType::Warning);
        if (answer == mrYes) {
          flags.Options.OverwriteReadOnly = true;
          // Leaves the switch only; the loop then tries again with the new option.
          break;
        }
        // No leads to the Save As dialog only from an in-place save. Cancel, a closed box, or a No
        // given during Save As ends the attempt.
        return answer == mrNo && !saveAs ? TWriteOutcome::OtherName : TWriteOutcome::NotSaved;
      }
      case S::Lossy: {
        const int answer = FPrompts.Prompt(LangText(u"Messages", u"021", u"Message"),
                                           u16(result.Message) + u"\r\n\r\nSave \"" + name + u"\" anyway?",
                                           pbYes | pbNo, TPromptType::Warning);
        if (answer != mrYes) return TWriteOutcome::NotSaved;
        flags.Options.AllowLossy = true;
        break;
      }
      case S::IncompleteDocument: {
        const int answer = FPrompts.Prompt(LangText(u"Messages", u"021", u"Message"),
                                           u16(result.Message) + u"\r\n\r\nSave anyway?", pbYes | pbNo,
                                           TPromptType::Warning);
        if (answer != mrYes) return TWriteOutcome::NotSaved;
        flags.Options.OverwriteIncomplete = true;
        break;
      }
      case S::WideCharInByteMode:
      case S::Failed:
      // These refusals have no option that could lift them, so they are reported and not retried.
      // A status without a case of its own ends here as well.
      default:
        ReportSaveFailure(result.Message);
        return TWriteOutcome::NotSaved;
    }
  }
  // Reached only when all four rounds ended in a Yes and the file was still not written.
  return TWriteOutcome::NotSaved;
}

// ---- Save ---------------------------------------------------------------------------------------

bool TSaving::SaveDocumentAndReport(TQXMemo* memo) {
  // A null `memo` means the active document. Having none at all counts as success, as there is
  // nothing to lose.
  TQXMemo* target = memo != nullptr ? memo : ActiveMemo();
  if (target == nullptr) return true;
  try {
    return SaveDocumentWithBackup(target);
  } catch (const std::exception& error) {
    // SaveToFile's own exceptions are already reported in WriteDocument; this catches what is
    // thrown around it, for example while the EditorConfig properties are read. The caller gets a
    // plain false.
    ReportSaveFailure(error.what());
    return false;
  }
}

bool TSaving::SaveDocumentWithBackup(TQXMemo* memo) {
  TQXMemo* target = memo != nullptr ? memo : ActiveMemo();
  if (target == nullptr) return true;
  // Comes before any write, so that the removed characters are missing from the file too. The
  // answer decides only about the removal: after a No the save still goes on.
  if (readBool(FSettings, u"Save", u"CheckForZWSP", false)) {
    std::u16string found;
    if (target->CheckForZeroWidthSpaces(found)) {
      const std::u16string text = LangText(u"Messages", u"130", u"") + u"\r\n\r\n" + found;
      if (FPrompts.Prompt({}, text, pbYes | pbNo, TPromptType::Confirmation) == mrYes) target->acnRemoveZeroWidthSpaces();
    }
  }
  if (!NamedOnDisk(*target)) return SaveDocumentFile({}, target);
  const TSavingSettings settings = ReadSavingSettings(FSettings);
  const std::string path = target->FilePath();
  // A file whose mode forbids writing goes straight to the Save As dialog with its own path
  // proposed. Picking that same path again still brings up the read-only question if the write is
  // refused.
  if (!settings.OverwriteReadOnly && !platform::isWritableByMode(path)) return SaveDocumentFile(path, target);
  return SaveDocumentInPlace(*target);
}

bool TSaving::SaveDocumentInPlace(TQXMemo& memo) {
  const std::string path = memo.FilePath();
  switch (WriteDocument(memo, path, true, false)) {
    case TWriteOutcome::Saved: return true;
    // Ends here at the latest: a write from Save As does not answer OtherName again.
    case TWriteOutcome::OtherName: return SaveDocumentFile(path, &memo);
    case TWriteOutcome::NotSaved: break;
  }
  return false;
}

bool TSaving::SaveDocumentFile(const std::string& fileName, TQXMemo* memo) {
  // Unlike the plain save, this gives false when there is no document, because no name was chosen
  // and nothing was written.
  TQXMemo* target = memo != nullptr ? memo : ActiveMemo();
  if (target == nullptr) return false;
  // Copied now because AdoptName overwrites the document's path and still needs the old one to
  // compare extensions.
  const std::string oldPath = target->FilePath();
  std::string proposed = fileName.empty() ? oldPath : fileName;
  // The mark is not part of a usable name: "*notes.txt" is proposed as "notes.txt".
  if (!proposed.empty() && proposed.front() == '*') proposed.erase(0, 1);
  const std::uint32_t oldCodePage = target->Lines().CodePage();
  const bool oldBOM = target->UseBOM();
  const std::optional<TSavingPrompts::TSaveAsChoice> chosen =
      FPrompts.AskSaveAs(proposed, static_cast<int>(oldCodePage), oldBOM);
  if (!chosen || chosen->FileName.empty()) return false;
  // The encoding chosen in the dialog is the document's from now on, once the file is written.
  // Binary and ASCII views hold bytes, not characters: they keep their code page.
  const bool recode = chosen->CodePage.has_value() && !target->BinaryMode() && !target->IsASCII();
  // Has to precede the write, which uses the document's current code page and BOM setting.
  if (recode) {
    target->Lines().SetCodePage(static_cast<std::uint32_t>(*chosen->CodePage));
    target->SetUseBOM(chosen->UseBOM);
  }
  if (WriteDocument(*target, chosen->FileName, false, true) != TWriteOutcome::Saved) {
    // Second half of the undo. With 1252 before the dialog and 65001 chosen in it, the guard in
    // WriteDocument goes back to 65001, and only this step restores 1252.
    if (recode) {
      target->Lines().SetCodePage(oldCodePage);
      target->SetUseBOM(oldBOM);
    }
    return false;
  }
  AdoptName(*target, chosen->FileName, oldPath);
  return true;
}

// Called only after a successful write. The document takes the name even if it is on no page of
// this window; only the captions and the notification need a page.
void TSaving::AdoptName(TQXMemo& memo, const std::string& path, const std::string& oldPath) {
  memo.SetFilePath(path);
  memo.SetNewDocument(false);
  const int page = PageOf(&memo);
  if (page < 0) return;
  FWindow.SetPageCaption(page, bareName(path));
  if (page == FWindow.ActivePage()) FWindow.SetWindowCaption(u"Wexo - " + u16(path));
  // The flag is true when the extension differs: "a.txt" to "a.cpp" sets it, "a.txt" to "b.txt"
  // does not. The comparison is case-sensitive, and a first save from an empty path to "a.txt"
  // counts as a change.
  FWindow.DocumentRenamed(page, extensionOf(path) != extensionOf(oldPath));
}

// Goes on after a document that could not be saved and gives true only if each modified one was.
// Files already on disk go directly to WriteDocument, without the zero-width space question that
// SaveDocumentWithBackup asks.
bool TSaving::SaveAllDocuments() {
  bool all = true;
  for (int page = 0; page < FWindow.PageCount(); ++page) {
    TQXMemo* memo = FWindow.PageMemo(page);
    if (memo == nullptr || !memo->Modified()) continue;
    if (NamedOnDisk(*memo)) {
      const std::string path = memo->FilePath();
      TWriteOutcome outcome = WriteDocument(*memo, path, true, false);
      if (outcome == TWriteOutcome::OtherName) outcome = SaveDocumentFile(path, memo) ? TWriteOutcome::Saved : TWriteOutcome::NotSaved;
      if (outcome != TWriteOutcome::Saved) all = false;
      continue;
    }
    // A new document: its name is asked for and, once saved, adopted like Save As does.
    if (SaveDocumentFile({}, memo)) AddToRecent(memo->FilePath());
    else all = false;
  }
  FWindow.RepaintTabs();
  return all;
}

// ---- Asking --------------------------------------------------------------------------------------

bool TSaving::QuerySaveDocument(TQXMemo* memo) {
  // The result means "the caller may go on", not "saved": it is true after a No as well as for an
  // unmodified document. Cancel, a closed box and a failed save give false.
  if (FWindow.PageCount() == 0) return true;
  TQXMemo* target = memo != nullptr ? memo : ActiveMemo();
  if (target == nullptr) return true;
  bool result = true;
  if (target->Modified()) {
    const int answer = FPrompts.Prompt(LangText(u"Messages", u"021", u"Message"),
                                       LangText(u"Messages", u"002", u"The current file has changed. Save changes?"),
                                       pbYes | pbNo | pbCancel, TPromptType::Confirmation);
    if (answer == mrYes) result = SaveDocumentAndReport(target);
    else if (answer != mrNo) result = false;
  }
  // Comes after the question, so the state recorded is the one a save has left behind. It is
  // recorded after a Cancel too.
  FWindow.RecordFileState(*target);
  return result;
}

bool TSaving::QuerySaveAllDocuments() {
  bool result = true;
  int remembered = mrNone;
  struct TWriteStates {
    TSavingWindow& window;
    // Writes the recorded states on every way out, including Cancel and an exception. The catch is
    // needed because an exception leaving a destructor ends the program.
    ~TWriteStates() {
      try {
        window.SaveFileStates();
      } catch (...) {
      }
    }
  } writeStates{FWindow};
  for (int page = 0; page < FWindow.PageCount(); ++page) {
    TQXMemo* memo = FWindow.PageMemo(page);
    if (memo == nullptr) continue;
    // Stands before the skip below, so unmodified documents and those passed over by No to All are
    // recorded as well.
    FWindow.RecordFileState(*memo);
    if (remembered == mrNoToAll || !memo->Modified()) continue;
    int answer = remembered;
    // Only the two "to all" answers last. A plain Yes is remembered too but matches neither test,
    // so the next modified page is asked about again.
    if (remembered != mrYesToAll) {
      FWindow.SetActivePage(page);
      answer = FPrompts.Prompt(LangText(u"Messages", u"001", u"Wexo Message"),
                               LangText(u"Messages", u"014", u"Save changes made to file ?") + u"\r\n\r\n" +
                                   bareName(memo->FilePath()),
                               pbYes | pbNo | pbCancel | pbNoToAll | pbYesToAll, TPromptType::Confirmation);
      remembered = answer;
    }
    if (answer == mrYes || answer == mrYesToAll) {
      if (SaveDocumentWithBackup(memo)) {
        FWindow.RecordFileState(*memo);
        continue;
      }
      // A save that failed or was abandoned is handled as Cancel, so the caller does not close a
      // document whose changes were meant to be kept.
      answer = mrCancel;
    }
    if (answer == mrNo || answer == mrNoToAll) continue;
    // Cancel, a closed box or a save that did not happen.
    FWindow.SetActivePage(page);
    FWindow.ActivePageChanged();
    result = false;
    break;
  }
  return result;
}

// ---- Closing ------------------------------------------------------------------------------------

bool TSaving::CloseDocument(int index) {
  if (FWindow.MacroRecording()) return false;
  // A negative index stands for the active page; the range test after it also covers a window
  // without pages.
  const int page = index >= 0 ? index : FWindow.ActivePage();
  if (page < 0 || page >= FWindow.PageCount()) return false;
  TQXMemo* memo = FWindow.PageMemo(page);
  if (memo != nullptr && !QuerySaveDocument(memo)) return false;
  if (memo != nullptr) {
    // Asked and answered: a document still modified here was let go by its No.
    memo->StopTimersAndThreads(false);
    // Has to come before RemovePage, after which `memo` is not used any more.
    if (!memo->Modified() && memo->AddToMRU() && !memo->NewDocument()) AddToRecent(memo->FilePath());
  }
  FWindow.RemovePage(page);
  AfterLastPageClosed(true);
  return true;
}

bool TSaving::CloseAllDocuments(bool bCheckNoFiles) {
  // All questions are asked before the first page is removed, so a Cancel at the last document
  // still leaves every page open. Documents saved on the way stay saved.
  if (!QuerySaveAllDocuments()) return false;
  // Goes from the last page to the first, since a removal shifts only the pages behind it: with
  // three pages the order is 2, 1, 0. The test inside skips an index that no longer exists if a
  // removal took more than one page.
  for (int page = FWindow.PageCount() - 1; page >= 0; --page) {
    if (page >= FWindow.PageCount()) continue;
    if (TQXMemo* memo = FWindow.PageMemo(page)) {
      memo->StopTimersAndThreads(false);
      if (FWindow.ClosingApplication() && memo->CaptureClipboard()) memo->acnRemoveClipboardCapture();
      if (memo->AddToMRU() && !memo->Modified() && !memo->NewDocument()) AddToRecent(memo->FilePath());
    }
    FWindow.RemovePage(page);
  }
  AfterLastPageClosed(bCheckNoFiles);
  return true;
}

// Does nothing while a page is left. The caption is reset in any case, but the window is neither
// minimised nor closed while the application is already closing. With both settings on, minimising
// wins.
void TSaving::AfterLastPageClosed(bool bCheckNoFiles) {
  if (FWindow.PageCount() != 0) return;
  FWindow.SetWindowCaption(u"Wexo");
  if (!bCheckNoFiles || FWindow.ClosingApplication()) return;
  const TSavingSettings settings = ReadSavingSettings(FSettings);
  if (settings.MinimizeNoFiles) FWindow.MinimizeWindow();
  else if (settings.CloseOnNoFiles) FWindow.CloseWindow();
}

// ---- Reload -------------------------------------------------------------------------------------

void TSaving::ReloadCurrentDocument(bool bAskToSave) {
  TQXMemo* memo = ActiveMemo();
  if (memo == nullptr) return;
  // Yes saves first and then reads the file back, No goes on and gives up the edits, and Cancel or
  // a failed save leaves the document alone.
  if (bAskToSave && !QuerySaveDocument(memo)) return;
  const bool readOnly = memo->ReadOnly();
  bool reloaded = false;
  try {
    reloaded = memo->ReloadFile(false);
  } catch (const std::exception& error) {
    FPrompts.Prompt({}, u"\"" + bareName(memo->FilePath()) + u"\" could not be read again.\r\n\r\n" + u16(error.what()),
                    pbOk, TPromptType::Error);
  }
  // Puts back the state from before the reload, also when the reload failed or threw.
  memo->SetReadOnly(readOnly);
  if (!reloaded) return;  // the text on show is still the edited one: it keeps its mark
  memo->SetModified(false);
  memo->SetModifiedAndSaved(false);
  const int page = FWindow.ActivePage();
  FWindow.DocumentReloaded(page, memo->BinaryMode() ? LangText(u"Templates", u"0005")
                                                    : memo->SyntaxType() + u" " + LineBreakStatusText(memo->Lines().SysTextType()));
  FWindow.RepaintTabs();
}

void TSaving::OfferKeptCopy(TQXMemo& memo) {
  if (memo.NewDocument() || memo.FilePath().empty()) return;
  const std::vector<std::string> copies = platform::KeptCopiesOf(memo.FilePath());
  // No kept copy means no question. The test also protects back() below, which is undefined on an
  // empty list.
  if (copies.empty()) return;
  // The newest copy holds the content of the latest save that went wrong.
  const std::string& copy = copies.back();
  std::u16string text = u"The last save of \"" + bareName(memo.FilePath()) +
                        u"\" did not finish, so the file may be incomplete. Its content from before that save is "
                        u"kept in:\r\n\r\n" + u16(copy) +
                        u"\r\n\r\nShow that content in the document? Saving the document then writes it back to the "
                        u"file. The copy stays where it is until the file holds its content again.";
  // The newest copy is already named in the text, so only the others are counted: three copies
  // give "2 more copies".
  if (copies.size() > 1) {
    text += u"\r\n\r\n" + QString::number(copies.size() - 1).toStdU16String() +
            u" more copies from earlier interrupted saves are kept as well.";
  }
  if (FPrompts.Prompt({}, text, pbYes | pbNo, TPromptType::Warning) != mrYes) return;
  // Must be set before ReloadFile(true), which takes the text from this path; the ordinary reload
  // passes false.
  memo.SetTempFilePath(copy);
  try {
    // The document keeps its file and the state recorded when it was read: only the text changes.
    if (!memo.ReloadFile(true)) return;
  } catch (const std::exception& error) {
    FPrompts.Prompt({}, u"\"" + u16(copy) + u"\" could not be read.\r\n\r\n" + u16(error.what()), pbOk, TPromptType::Error);
    return;
  }
  FWindow.RepaintTabs();
}

// ---- Action states ------------------------------------------------------------------------------

bool TSaving::CanSave() const {
  const TQXMemo* memo = ActiveMemo();
  return memo != nullptr && memo->Modified();
}

// Uses the same test as the loop in SaveAllDocuments, so it is true exactly when that loop would
// find something to write. It stops at the first such page.
bool TSaving::CanSaveAll() const {
  for (int page = 0; page < FWindow.PageCount(); ++page) {
    const TQXMemo* memo = FWindow.PageMemo(page);
    if (memo != nullptr && memo->Modified()) return true;
  }
  return false;
}

bool TSaving::HasPages() const { return FWindow.PageCount() > 0; }

}  // namespace wexo::app
