/** @file Startup.cpp */
#include "app/program/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <thread>

#include "app/opening/PipeServing.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/program/cmpRunOnce.h"
#include "platform/qt/StyleManager.h"
#include "app/program/ShutdownLock.h"
#include "platform/qt/TerminationSignals.h"

namespace wexo::app {

// Carries the program from its start to its exit code and decides whether this process stays or
// passes its arguments to a running instance. RunProgram sets UseAppData first, because the
// settings and style paths depend on it, and then calls RunSingleInstance. A process that hands
// over returns before any folder, style or window is created; the one that stays loads the styles,
// shows the form and runs the event loop. Both functions share RunOnce: it is deleted here after a
// hand-over, and otherwise lives until RunProgram has destroyed the form.
InstanceOutcome RunSingleInstance(const StartupOptions& options, std::uint64_t appHandle) {
  InstanceOutcome outcome;
  RunOnce = new TRunOnce(QCoreApplication::instance(), options.BlockName);
  RunOnce->SetSendTimeout(options.SendTimeout);
  if (RunOnce->Check(appHandle)) {
    // Check can also let this process go on when it is not the first instance; that is only
    // logged, so the program still starts.
    if (!RunOnce->IsFirstInstance()) {
      qWarning("wexo: no single instance: %s", qPrintable(RunOnce->LastError()));
    }
    return outcome;
  }

  const auto sleep = options.Sleep ? options.Sleep
                                   : std::function<void(std::chrono::milliseconds)>(
                                         [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
  bool registered = false;
  // The window is looked for before each pause, so one that is already there costs no waiting.
  // RoundsPolled counts only the looks that failed.
  while (outcome.RoundsPolled < options.WaitRounds) {
    if (RunOnce->GetWinHandle() != 0) {
      registered = true;
      break;
    }
    ++outcome.RoundsPolled;
    sleep(options.WaitInterval);
  }

  if (!registered) {
    // The first instance never showed a window: this process takes its place.
    RunOnce->ClearAll(appHandle);
    outcome.TookOver = true;
    return outcome;
  }

  bool handedOver = RunOnce->SendToInstance();
  // Pipes on the command line are read here: the running window could not open them.
  for (const QString& pipe : handedOver ? RunOnce->PipeArguments() : QStringList()) {
    const TPipeBytes read = ReadPipeWithCancel(pipe);
    // A stopped or unreadable pipe is left out without failing the hand-over, whereas a failed
    // send below ends it.
    if (read.Stopped) continue;
    if (!read.Error.empty()) {
      ShowErrorMessage(QStringLiteral("Cannot read \"%1\": %2").arg(pipe, QString::fromLocal8Bit(read.Error.c_str())));
      continue;
    }
    if (read.Capped) {
      // The shift turns bytes into units of 1024 * 1024. What was read up to the cap is still
      // sent.
      ShowErrorMessage(QStringLiteral("Only the first %1 MB of \"%2\" were read; the rest was left unread.")
                           .arg(kPipeReadCap >> 20)
                           .arg(pipe));
    }
    if (!RunOnce->SendPipeBytes(pipe, read.Bytes)) {
      handedOver = false;
      break;
    }
  }
  // The reply and the error text have to be copied before RunOnce is deleted below.
  outcome.Reply = RunOnce->LastReply();
  outcome.kind = handedOver ? InstanceOutcome::Kind::HandedOver : InstanceOutcome::Kind::HandOverFailed;
  if (!handedOver) {
    outcome.Error = RunOnce->LastError() + QStringLiteral(" The files were not handed over.");
  } else if (!RunOnce->RefusedArguments().isEmpty()) {
    // Refused names make the outcome a failure even though the other arguments were sent.
    outcome.kind = InstanceOutcome::Kind::HandOverFailed;
    outcome.Error = QStringLiteral("A file name holding \"|\" cannot be handed to the running Wexo:\n%1")
                        .arg(RunOnce->RefusedArguments().join(QLatin1Char('\n')));
  }
  RunOnce->FreeFiles();
  delete RunOnce;
  RunOnce = nullptr;
  return outcome;
}

void LoadUserInterfaceStyles() {
  auto& styles = platform::qt::StyleManager::instance();
  QStringList folders{SettingsPath(QStringLiteral("Styles"))};
  const QString installed = InstallDataFolder() + QStringLiteral("/Styles");
  // Canonical paths resolve links, so a folder reached by two names is loaded once. Two missing
  // folders both give an empty path and compare equal, which loses nothing.
  if (QFileInfo(installed).canonicalFilePath() != QFileInfo(folders.first()).canonicalFilePath()) folders.append(installed);
  for (const QString& folder : folders) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.vsf")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& file : files) {
      if (styles.isValidStyle(file.filePath())) styles.loadFromFile(file.filePath());
    }
  }
}

// An exception that reaches this level is shown as a message and becomes exit code 1.
int RunProgram(const StartupOptions& options) {
  try {
    // Arguments set beforehand are kept; Qt's list is only the fallback.
    if (ParamStr(0).isEmpty()) SetProgramArguments(QCoreApplication::arguments());
    SessionEnding = false;
    UseAppData = UseAppDataFolder();

    const InstanceOutcome outcome = RunSingleInstance(options, platform::newWindowId());
    if (outcome.kind != InstanceOutcome::Kind::FirstInstance) {
      if (!outcome.Error.isEmpty()) ShowErrorMessage(outcome.Error);
      return outcome.ExitCode();
    }
    // Only the instance that stays needs the folder; a later start hands over and is gone.
    if (UseAppData) {
      QString error;
      if (!EnsureSettingsFolder(&error)) ShowErrorMessage(error);
    }

    LoadUserInterfaceStyles();
    QApplication::setQuitOnLastWindowClosed(true);
    auto form = std::make_unique<TMainForm>();
    // The end of the session: by the session manager where there is one, else by SIGTERM.
    platform::qt::TerminationSignals termination;
    // The form is the connection's context object, so the connection ends with it and the lambda
    // cannot run on the emptied pointer after form.reset().
    QObject::connect(&termination, &platform::qt::TerminationSignals::requested, form.get(), [&form] {
      form->EndSession();
      QApplication::quit();
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, form.get(), [&form] { form->CrashSave(true); });
    // A shut-down announced by logind: the documents are kept while its delay lock holds it back.
    TShutdownLock shutdownLock;
    QObject::connect(&shutdownLock, &TShutdownLock::ShutdownAhead, form.get(), [&form] { form->CrashSave(true); });
    // Taken after connecting, so that no notice arrives unheard. A failure is ignored because the
    // lock is only an addition to the other two signals.
    static_cast<void>(shutdownLock.Take());
    form->show();
    const int exitCode = QApplication::exec();
    // The form goes first, while RunOnce and the cached settings folder still exist for its
    // destructor.
    form.reset();
    delete RunOnce;
    RunOnce = nullptr;
    FinalizeMainUnit();
    return exitCode;
  } catch (const std::exception& error) {
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    return 1;
  }
}

}  // namespace wexo::app
