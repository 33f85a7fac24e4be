/** @file MainFormRecovery.cpp
 *  The window's side of session recovery: the idle-time passes (the first window runs them for
 *  every window), restoring a session at start with its questions, and the list of the files
 *  open at the last exit. */
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <map>

#include "app/program/Main.h"
#include "app/recovery/SessionRecovery.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "platform/FileStamp.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

QString qstring(const std::u16string& text) { return QString::fromStdU16String(text); }

/** Every main window, the first one first. */
std::vector<TMainForm*> mainWindows() {
  std::vector<TMainForm*> windows;
  if (MainForm != nullptr) windows.push_back(MainForm);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<TMainForm*>(widget);
    if (window != nullptr && window != MainForm) windows.push_back(window);
  }
  return windows;
}

/** A tab's caption as the user reads it ("&&" shows one "&"). */
std::u16string tabCaption(const QTabWidget& tabs, int index) {
  QString caption = tabs.tabText(index);
  caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return caption.toStdU16String();
}

}  // namespace

void TMainForm::CreateSessionRecovery() {
  if (FIsExternalForm) return;
  FSessionRecovery = std::make_unique<TSessionRecovery>(
      QFile::encodeName(SettingsPath(QStringLiteral("temp"))).toStdString(), [] {
        // The first window, then the further ones in the order they were made: a window's number
        // in the list is its place here.
        std::vector<TMainForm*> windows;
        if (MainForm == nullptr) return std::vector<TRecoveryTab>();
        windows.push_back(MainForm);
        for (const QPointer<TMainForm>& each : MainForm->FExtFormList) {
          if (each != nullptr) windows.push_back(each.data());
        }
        std::vector<TRecoveryTab> tabs;
        for (std::size_t number = 0; number < windows.size(); ++number) {
          const TMainForm* window = windows[number];
          if (window->PageControl1 == nullptr) continue;
          const int current = window->PageControl1->currentIndex();
          for (int index = 0; index < window->PageControl1->count(); ++index) {
            tabs.push_back(TRecoveryTab{window->GetMemoControl(index), tabCaption(*window->PageControl1, index),
                                        static_cast<int>(number), index == current});
          }
        }
        return tabs;
      });
  TempSaveTimer->setInterval(TSessionRecovery::Times().IdleMs);
  connect(TempSaveTimer, &QTimer::timeout, this, [this] {
    // A document being loaded or built is in no state to be copied.
    // Nor is the session waiting to be restored: a pass now would replace it.
    FSessionRecovery->Tick(*TempSaveTimer,
                           isVisible() && !isMinimized() && !Loading() && !FIsCreatingNewDocument && !FRestorePending);
  });
}

TSessionRecovery* TMainForm::SessionRecovery() const {
  if (FSessionRecovery != nullptr) return FSessionRecovery.get();
  return MainForm != nullptr && MainForm != this ? MainForm->FSessionRecovery.get() : nullptr;
}

bool TMainForm::RestorePending() const {
  const TMainForm* first = MainForm != nullptr ? MainForm : this;
  return first->FRestorePending;
}

bool TMainForm::HasSessionToRestore() const {
  const TSessionRecovery* recovery = SessionRecovery();
  return recovery != nullptr && const_cast<TSessionRecovery*>(recovery)->Store().HasWorkToRestore();
}

bool TMainForm::FindSessionToRestore() {
  TSessionRecovery* recovery = SessionRecovery();
  if (recovery == nullptr) return false;
  if (recovery->Store().HasWorkToRestore()) return true;
  // Only files as they are on disk: nothing to ask about.
  if (recovery->Store().HasRecovery()) PurgeTempFolder();
  return false;
}

void TMainForm::PurgeTempFolder() {
  if (TSessionRecovery* recovery = SessionRecovery()) {
    // A pass still being written is stopped first: the window never waits for the whole of it.
    recovery->Forget();
    recovery->Store().Clear();
  }
}

bool TMainForm::CrashSave(bool bQueryEndSession) {
  TSessionRecovery* recovery = SessionRecovery();
  if (recovery == nullptr) return false;
  // The clean shut-down that may follow keeps what is written now.
  PurgeTempOnExit = false;
  // The last session's documents are not restored yet: its pass stays as it is, for the next
  // start to offer again.
  if (RestorePending()) return true;
  const TRecoveryWriteResult result = recovery->SaveNow(bQueryEndSession);
  if (result.Status != TRecoveryWriteResult::TStatus::Written) {
    ShowErrorMessage(QStringLiteral("The unsaved documents could not be kept for the next start: %1").arg(qstring(result.Message)));
    return false;
  }
  QStringList failed;
  for (std::size_t index = 0; index < result.Written.size(); ++index) {
    if (!result.Written[index].CopyError.empty()) failed.append(qstring(result.Written[index].CopyError));
  }
  if (!failed.isEmpty()) {
    ShowErrorMessage(QStringLiteral("Not every unsaved document could be kept for the next start:\n%1").arg(failed.join(QLatin1Char('\n'))));
  }
  return failed.isEmpty();
}

void TMainForm::EndSession() {
  SessionEnding = true;
  FClosingApplication = true;
  CrashSave(true);
  // Nobody can answer a question now: the close keeps the copies instead of asking.
  for (TMainForm* window : mainWindows()) {
    if (window != this) window->close();
  }
  close();
}

bool TMainForm::RestoreRecoveredCopy(const TRecoveryDocument& document) {
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(document.Text->data()), document.Text->size() * 2);
  FOpenAs = TOpenAs::oaUnicode;
  if (!OpenPipeBytes(qstring(document.Name), std::move(bytes))) return false;
  TQXMemo* memo = FActiveMemo;
  if (memo == nullptr) return false;
  const QString path = qstring(document.Path);
  const bool hasFile = !path.isEmpty();
  memo->SetNewDocument(!hasFile);
  if (hasFile) memo->SetFilePath(QFile::encodeName(path).toStdString());
  memo->SetServerPath(QString::fromStdU16String(document.Remote).toStdString());
  memo->Lines().SetCodePage(static_cast<std::uint32_t>(document.CodePage));
  memo->SetUseBOM(document.UseBOM);
  if (document.TextType >= 0 && document.TextType <= static_cast<int>(TSysTextType::sttMixedMac)) {
    memo->Lines().SetSysTextType(static_cast<TSysTextType>(document.TextType));
  }
  memo->SetDiskStamp(document.DiskStamp);
  if (document.Modified) memo->ClearAndSetModified(false, false);
  if (document.CaretY < memo->Lines().Count()) {
    memo->SetTopLine(std::max(0, document.TopLine));
    memo->SetTextCursor(std::max(0, document.CaretX), document.CaretY, true);
  }
  const int index = PageControl1->indexOf(memo->parentWidget());
  if (index >= 0) {
    PageControl1->setTabText(index, qstring(document.Name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    PageControl1->setTabToolTip(index, path);
  }
  setWindowTitle(QStringLiteral("Wexo - ") + (hasFile ? path : qstring(document.Name)));
  UpdateEncodingStatus();
  return true;
}

QWidget* TMainForm::RestoreRecoveredDocument(TRecoveryDocument& document, QStringList& lost) {
  const QString path = qstring(document.Path);
  const bool fileExists = !path.isEmpty() && QFileInfo::exists(path);
  const auto openFile = [this, &path]() -> QWidget* {
    if (!OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, QString(), false)) return nullptr;
    return FActiveMemo != nullptr ? FActiveMemo->parentWidget() : nullptr;
  };
  if (document.Text != nullptr) {
    if (fileExists) {
      const auto now = platform::fileStamp(QFile::encodeName(path).toStdString());
      if (DiskFileChanged(document, now)) {
        // The file was written after the copy was made: the user says which one counts.
        const QString question = QFileInfo(path).fileName() + QStringLiteral("\r\n\r\n") +
                                 LangString(u"Messages", u"151",
                                            u"A recovered copy of this document exists. Open the file itself instead of the copy?");
        if (Prompt(question, QString(), pbYes | pbNo, TPromptType::Confirmation) == mrYes) return openFile();
      }
      // The file as it is now, whole (the list keeps only its time and size): the check for
      // changes by other programs must not take the restored document's file for a changed one.
      document.DiskStamp = now;
    }
    if (!RestoreRecoveredCopy(document)) {
      lost.append(qstring(document.Name));
      return nullptr;
    }
    return FActiveMemo != nullptr ? FActiveMemo->parentWidget() : nullptr;
  }
  QWidget* page = fileExists ? openFile() : nullptr;
  // A modified document whose copy is gone is named, never passed off as recovered by its file.
  if (document.Modified) {
    lost.append(qstring(document.Name) + QStringLiteral(" (") + qstring(document.CopyError) + QLatin1Char(')') +
                (fileExists ? QStringLiteral(": the file was opened as it is on disk") : QString()));
  }
  return page;
}

void TMainForm::RestoreSession() {
  // One restore per start: a direct call must not be followed by the start's own, and events
  // served while documents open (the window's first show starts the timer) must not restore again.
  static bool restoring = false;
  if (CrashOpenTimer != nullptr) CrashOpenTimer->stop();
  if (restoring) return;
  const QScopedValueRollback<bool> guard(restoring, true);
  TSessionRecovery* recovery = SessionRecovery();
  if (recovery == nullptr) return;
  std::optional<TRecoveryPass> pass = recovery->Store().Read();
  const bool anyWork = pass && (pass->SessionEnd || std::any_of(pass->Documents.begin(), pass->Documents.end(),
                                                                [](const TRecoveryDocument& each) { return each.Modified; }));
  if (!anyWork || pass->Documents.empty()) {
    // Files as they are on disk only: nothing to ask about; the last open files reopen as after
    // any exit.
    FRestorePending = false;
    PurgeTempFolder();
    return;
  }
  if (!pass->SessionEnd) {
    const int answer =
        Prompt(LangString(u"Messages", u"134", u"Wexo did not end properly last time. Restore the documents of that session?"),
               QString(), pbYes | pbNo, TPromptType::Confirmation);
    if (answer != mrYes) {
      // Only a No given by the user lets the documents go; a question ended by the end of the
      // program (the session ends, the window closes) keeps them for the next start.
      if (answer == mrNo && !SessionEnding && !FClosingApplication) {
        FRestorePending = false;
        PurgeTempFolder();
      }
      return;
    }
  }
  // Each window's documents into a window of their own, in their order, with its active tab; those
  // of the lowest window (all of them in a list written before windows were kept) into this one.
  const int firstWindow =
      std::min_element(pass->Documents.begin(), pass->Documents.end(),
                       [](const TRecoveryDocument& a, const TRecoveryDocument& b) { return a.Window < b.Window; })
          ->Window;
  struct TRestoredWindow {
    QPointer<TMainForm> Window;
    QPointer<QWidget> Active;
  };
  std::map<int, TRestoredWindow> windows;
  QStringList lost;
  for (TRecoveryDocument& document : pass->Documents) {
    TRestoredWindow& restored = windows[document.Window];
    if (restored.Window == nullptr) {
      restored.Window = document.Window == firstWindow || FIsExternalForm ? this : CreateExtraWindow({});
      restored.Window->FCrashOpen = true;
      restored.Window->BeginPageUpdate();
    }
    QWidget* page = restored.Window->RestoreRecoveredDocument(document, lost);
    if (document.Active && page != nullptr) restored.Active = page;
  }
  for (auto& [number, restored] : windows) {
    TMainForm* window = restored.Window.data();
    if (window == nullptr) continue;
    window->EndPageUpdate();
    if (restored.Active != nullptr && window->PageControl1->indexOf(restored.Active) >= 0) {
      window->PageControl1->setCurrentWidget(restored.Active);
    }
    window->PageControl1Change();
    if (window != this) window->FCrashOpen = false;
  }
  // The documents are in tabs now: passes take them from there. The restored pass stays until
  // the next one replaces it, so that a crash right after the restore loses nothing; such a
  // crash is asked about as any other.
  FRestorePending = false;
  static_cast<void>(recovery->Store().MarkRestored());
  if (!lost.isEmpty()) {
    Prompt(QStringLiteral("The unsaved changes of these documents could not be recovered:\n") + lost.join(QLatin1Char('\n')),
           QString(), pbOk, TPromptType::Warning);
  }
}

void TMainForm::SaveOpenFileList() {
  // The first window's files are the ones reopened; a further window's would replace them.
  if (SettingsIni == nullptr || PageControl1 == nullptr || FIsExternalForm) return;
  std::vector<std::u16string> paths;
  std::u16string active;
  const int current = PageControl1->currentIndex();
  for (int index = 0; index < PageControl1->count(); ++index) {
    TQXMemo* memo = GetMemoControl(index);
    if (memo == nullptr || memo->NewDocument()) continue;
    const std::u16string path = QFile::decodeName(QByteArray::fromStdString(memo->FilePath())).toStdU16String();
    if (path.empty() || path.front() == u'*') continue;
    paths.push_back(path);
    if (index == current) active = path;
  }
  if (current >= 0 && GetMemoControl(current) != nullptr) SettingsIni->WriteInteger(u"Window", u"LastPage", current);
  SettingsIni->WriteString(u"Window", u"OpenFiles", JoinOpenFiles(paths));
  // The active document by its path: its index moves when documents are left out.
  SettingsIni->WriteString(u"Window", u"LastActive", active.empty() ? std::u16string() : JoinOpenFiles({active}));
}

void TMainForm::ReopenLastFiles() {
  if (SettingsIni == nullptr) return;
  const std::vector<std::u16string> paths = SplitOpenFiles(SettingsIni->ReadString(u"Window", u"OpenFiles", u""));
  if (!paths.empty()) {
    std::vector<const TMainForm*> windows{this};
    if (MainForm != nullptr && MainForm != this) windows.push_back(MainForm);
    if (MainForm != nullptr) {
      for (const QPointer<TMainForm>& each : MainForm->FExtFormList) {
        if (each != nullptr && each != this) windows.push_back(each.data());
      }
    }
    BeginPageUpdate();
    for (const std::u16string& each : paths) {
      const QString path = qstring(each);
      if (each.front() == u'*' || !QFileInfo(path).isFile()) continue;
      // A restored session may have brought it back in another window already.
      if (std::any_of(windows.begin(), windows.end(), [&path](const TMainForm* window) { return window->FindDocMemo(path) >= 0; })) {
        continue;
      }
      OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, QString(), false);
    }
    EndPageUpdate();
  }
  TrimWorkingSet();
  const std::vector<std::u16string> active = SplitOpenFiles(SettingsIni->ReadString(u"Window", u"LastActive", u""));
  int page = -1;
  if (active.size() == 1 && IsFileOpen(qstring(active.front()), page)) {
    PageControl1->setCurrentIndex(page);
  } else {
    const int last = SettingsIni->ReadInteger(u"Window", u"LastPage", -1);
    if (last >= 0 && last < GetPageCount()) PageControl1->setCurrentIndex(last);
  }
  if (FMemo != nullptr && FMemo->isVisible()) FMemo->SetFocus();
}

}  // namespace wexo::app
