/** @file ExternalChanges.cpp
 *  A run: the window's documents are listed on its thread, their files examined on a probe thread
 *  (waited for with a bound), and what changed is asked about one document at a time. Answering
 *  records the file's new state, so that one change is asked about once. */
#include "app/filecheck/ExternalChanges.h"

#include <QDate>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QTimer>

#include <exception>

#include "app/filecheck/DiskStateProbe.h"
#include "app/program/Main.h"
#include "app/saving/Saving.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

constexpr char kReadOnlyFromDisk[] = "wexoReadOnlyFromDisk";

/** A file time as the editor keeps it besides the exact stamp: days since 30 December 1899. */
double dayNumberOf(const platform::FileStamp& stamp) {
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1'000'000);
  return static_cast<double>(QDate(1899, 12, 30).daysTo(local.date())) +
         static_cast<double>(local.time().msecsSinceStartOfDay()) / 86'400'000.0;
}

void recordState(TQXMemo& memo, const std::optional<platform::FileStamp>& stamp) {
  memo.SetDiskStamp(stamp);
  memo.SetFileTimeStamp(stamp ? dayNumberOf(*stamp) : 0.0);
}

/** Documents that were never saved have no file of their own to compare. */
bool hasFileOfItsOwn(const std::string& path) {
  return !path.empty() && path.front() != '*' && path.find('/') != std::string::npos;
}

}  // namespace

bool WouldOverwriteNewerFile(const TQXMemo& memo, const std::string& path) {
  // Only against a recorded state: without one there is nothing known to be newer.
  if (!memo.DiskStamp() || path != memo.FilePath()) return false;
  return CompareDiskStamps(memo.DiskStamp(), platform::fileStamp(path)) == TDiskChange::Changed;
}

TExternalChangeCheck::TExternalChangeCheck(TMainForm& form) : QObject(&form), FForm(form) {
  FProbeTimer = new QTimer(this);
  FProbeTimer->setInterval(10);
  connect(FProbeTimer, &QTimer::timeout, this, &TExternalChangeCheck::ProbeTick);
}

TExternalChangeCheck::~TExternalChangeCheck() = default;

void TExternalChangeCheck::TimerFired() {
  // Every window hears the program's activation; only the active one checks.
  if (!FForm.isActiveWindow() || FForm.FCrashOpen || FForm.FClosingApplication) return;
  CheckExternalChanges();
}

void TExternalChangeCheck::CheckExternalChanges() {
  // A document still being built has no recorded state yet: the tab activation after the load
  // starts the next run.
  if (Running() || FForm.FClosingTab || FForm.Loading() || FForm.FIsCreatingNewDocument) return;
  if (SettingsIni != nullptr && !SettingsIni->ReadBool(u"EditorMisc", u"WarnChange", true)) return;
  FEntries.clear();
  std::vector<std::string> paths;
  for (int page = FForm.GetPageCount() - 1; page >= 0; --page) {
    TQXMemo* memo = FForm.GetMemoControl(page);
    // A remote counterpart changes nothing for the local file: it is checked like any other.
    if (memo == nullptr || memo->Closing() || !memo->HasLoaded() || memo->LoadedFromServer()) continue;
    // A document not read from its file (new, or a pipe's text under the pipe's name) has no
    // file state to compare with until it is saved.
    if (memo->NewDocument()) continue;
    const std::string path = memo->FilePath();
    if (!hasFileOfItsOwn(path)) continue;
    FEntries.push_back({memo, path});
    paths.push_back(path);
  }
  if (FEntries.empty()) {
    RefreshStatus();
    return;
  }
  FProbe = std::make_unique<TDiskStateProbe>(std::move(paths));
  FProbeStart = std::chrono::steady_clock::now();
  FProbeTimer->start();
}

void TExternalChangeCheck::ProbeTick() {
  if (FProbe == nullptr) {
    FProbeTimer->stop();
    return;
  }
  if (!FProbe->Finished() && std::chrono::steady_clock::now() - FProbeStart < FProbeBound) return;
  FProbeTimer->stop();
  try {
    Evaluate();
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
  } catch (...) {
  }
  FAsking = false;
  FProbe.reset();
  FEntries.clear();
}

void TExternalChangeCheck::Evaluate() {
  // A file that did not answer within the bound (a mount that hangs) is left for a later run.
  std::vector<std::optional<TDiskState>> states;
  states.reserve(FEntries.size());
  for (std::size_t i = 0; i < FEntries.size(); ++i) states.push_back(FProbe->Result(i));
  FProbe.reset();
  FAsking = true;
  FChangedAnswer = TAnswer::None;
  FDeletedAnswer = TAnswer::None;
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    if (FForm.FClosingApplication) break;
    // Questions let the user close tabs meanwhile: only editors still there and still showing
    // the same file are looked at.
    TQXMemo* memo = FEntries[i].Memo.data();
    if (memo == nullptr || memo->Closing() || memo->FilePath() != FEntries[i].Path || !states[i]) continue;
    if (PageOf(memo) < 0) continue;
    CheckDocument(*memo, FEntries[i].Path, *states[i]);
  }
  FAsking = false;
  RefreshStatus();
}

void TExternalChangeCheck::CheckDocument(TQXMemo& memo, const std::string& path, const TDiskState& state) {
  if (memo.MonitorLogFileMode()) {
    // A followed log changes all the time: its new state is taken without a question.
    if (state.Stamp) recordState(memo, state.Stamp);
    return;
  }
  switch (CompareDiskStamps(memo.DiskStamp(), state.Stamp)) {
    case TDiskChange::None: return;
    case TDiskChange::Deleted: DocumentDeleted(memo, path); return;  // the editor may be gone now
    case TDiskChange::Changed: DocumentChanged(memo, path, state); break;
    case TDiskChange::Attributes: recordState(memo, state.Stamp); break;
  }
  FollowWritable(memo, state);
}

void TExternalChangeCheck::DocumentChanged(TQXMemo& memo, const std::string& path, const TDiskState& state) {
  const bool modified = memo.Modified();
  TAnswer answer = FChangedAnswer;
  // A standing Yes never throws away edits: a modified document is always asked on its own.
  const bool standing = answer == TAnswer::NoToAll || (answer == TAnswer::YesToAll && !modified);
  if (!standing) {
    QString text = LangString(u"Messages", u"065", u"The file has been changed by another program. Reload it?");
    if (modified) {
      text += QStringLiteral("\r\n\r\n") + LangString(u"Messages", u"067", u"Your changes to the document will be lost.");
    }
    const QString name = QString::fromStdString(path).section(QLatin1Char('/'), -1);
    // Enter must never throw typing away: with edits at stake the default answer is No.
    answer = Ask(text + QStringLiteral("\r\n\r\n") + name, true, modified);
    if (answer == TAnswer::YesToAll || answer == TAnswer::NoToAll) FChangedAnswer = answer;
  }
  // The state the answer was given for is recorded first: a reload records its own.
  recordState(memo, state.Stamp);
  if (answer == TAnswer::Yes || answer == TAnswer::YesToAll) Reload(memo);
}

void TExternalChangeCheck::DocumentDeleted(TQXMemo& memo, const std::string& path) {
  recordState(memo, std::nullopt);
  TAnswer answer = FDeletedAnswer;
  if (answer != TAnswer::YesToAll && answer != TAnswer::NoToAll) {
    const QString text =
        LangString(u"Messages", u"112", u"The file has been deleted or moved by another program. Close the document?");
    answer = Ask(text + QStringLiteral("\r\n\r\n") + QString::fromStdString(path), false, false);
    if (answer == TAnswer::YesToAll || answer == TAnswer::NoToAll) FDeletedAnswer = answer;
  }
  const QPointer<TQXMemo> guard(&memo);
  if (answer == TAnswer::Yes || answer == TAnswer::YesToAll) {
    const int page = PageOf(&memo);
    if (page >= 0) {
      FForm.PageControl1->setCurrentIndex(page);
      // The usual close: a modified document is offered for saving first.
      if (FForm.Saving().CloseDocument(page)) return;
    }
  }
  // Kept: its text exists nowhere else now, so closing it asks to save.
  if (guard) memo.ClearAndSetModified(false, false);
}

void TExternalChangeCheck::FollowWritable(TQXMemo& memo, const TDiskState& state) {
  if (!state.Stamp) return;
  const bool fromDisk = memo.property(kReadOnlyFromDisk).toBool();
  if (!state.Writable && !memo.ReadOnly() && !memo.Modified()) {
    // Edits could not be saved in place any more; a modified document stays editable and its
    // save asks about the read-only file.
    FForm.SetDocumentReadOnly(true, &memo);
    memo.setProperty(kReadOnlyFromDisk, true);
  } else if (state.Writable && memo.ReadOnly() && fromDisk) {
    FForm.SetDocumentReadOnly(false, &memo);
    memo.setProperty(kReadOnlyFromDisk, false);
  }
}

void TExternalChangeCheck::Reload(TQXMemo& memo) {
  const int page = PageOf(&memo);
  if (page < 0) return;
  const int previous = FForm.PageControl1->currentIndex();
  if (page != previous) FForm.PageControl1->setCurrentIndex(page);
  // The user was told that edits would be lost: no second question about saving them.
  FForm.Saving().ReloadCurrentDocument(false);
  if (previous != page && previous >= 0 && previous < FForm.GetPageCount()) FForm.PageControl1->setCurrentIndex(previous);
}

TExternalChangeCheck::TAnswer TExternalChangeCheck::Ask(const QString& text, bool withAlways, bool defaultNo) {
  const QString caption = LangString(u"Buttons", u"200", u"File Changed");
  const unsigned buttons = pbYes | pbNo | pbYesToAll | pbNoToAll | (withAlways ? pbAlways : 0U);
  int result = mrNone;
  if (TMainForm::PromptHandler) {
    result = TMainForm::PromptHandler(text, caption, buttons);
  } else {
    QMessageBox box(&FForm);
    box.setWindowTitle(caption);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    box.setIcon(QMessageBox::NoIcon);
    struct TChoice {
      std::u16string_view Section;
      std::u16string_view Key;
      std::u16string_view Default;
      QMessageBox::ButtonRole Role;
      int Result;
    };
    std::vector<TChoice> choices = {{u"Buttons", u"204", u"Yes", QMessageBox::ActionRole, mrYes},
                                    {u"Buttons", u"205", u"No", QMessageBox::ActionRole, mrNo},
                                    {u"Buttons", u"216", u"YesToAll", QMessageBox::ActionRole, mrYesToAll},
                                    {u"Buttons", u"215", u"NoToAll", QMessageBox::ActionRole, mrNoToAll}};
    if (withAlways) choices.push_back({u"Misc", u"323", u"Always", QMessageBox::ActionRole, mrAlways});
    std::vector<std::pair<QAbstractButton*, int>> pressed;
    for (const TChoice& choice : choices) {
      QPushButton* button = box.addButton(LangString(choice.Section, choice.Key, choice.Default), choice.Role);
      pressed.emplace_back(button, choice.Result);
    }
    // One role for all keeps the buttons in the order given; Escape is No.
    box.setDefaultButton(static_cast<QPushButton*>(pressed[defaultNo ? 1 : 0].first));
    box.setEscapeButton(pressed[1].first);
    box.exec();
    for (const auto& [button, value] : pressed) {
      if (box.clickedButton() == button) result = value;
    }
  }
  switch (result) {
    case mrYes: return TAnswer::Yes;
    case mrNo: return TAnswer::No;
    case mrYesToAll:
    case mrAlways: return TAnswer::YesToAll;
    case mrNoToAll: return TAnswer::NoToAll;
    default: return TAnswer::None;  // closed without an answer: as No
  }
}

int TExternalChangeCheck::PageOf(const TQXMemo* memo) const {
  for (int page = 0; page < FForm.GetPageCount(); ++page) {
    if (FForm.GetMemoControl(page) == memo) return page;
  }
  return -1;
}

void TExternalChangeCheck::RefreshStatus() {
  TQXMemo* memo = FForm.GetMemoControl(-1);
  if (memo != nullptr && !memo->Closing()) {
    QString text = FForm.DocumentTypeText(*memo);
    if (!memo->BinaryMode()) {
      text += QLatin1Char(' ') + QString::fromStdU16String(LineBreakStatusText(memo->Lines().SysTextType()));
      FForm.TickLineBreakMenu(memo->Lines().SysTextType());
    }
    FForm.StatusBar->SetPanelText(spDocumentType, text);
  }
  FForm.UpdateEncodingStatus();
  FForm.RefreshDocumentStates();
}

}  // namespace wexo::app
