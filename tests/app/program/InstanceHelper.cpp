// A program the instance tests start in a process of its own.
//   InstanceHelper first <block>            the whole program (offscreen), running until it is ended
//   InstanceHelper second <block> <args>... a later start: prints what happened, exits with its code
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "app/program/Main.h"
#include "app/program/Startup.h"
#include "app/program/cmpRunOnce.h"
#include "platform/WindowMessage.h"

using namespace wexo::app;

int main(int argc, char* argv[]) {
  if (argc < 3) return 64;
  StartupOptions options;
  options.BlockName = QString::fromLocal8Bit(argv[2]);
  QStringList arguments{QStringLiteral("wexo")};
  for (int i = 3; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  SetProgramArguments(arguments);
  SetErrorMessageSink([](const QString& text) { std::printf("error=%s\n", text.toLocal8Bit().constData()); });

  if (std::strcmp(argv[1], "first") == 0) {
    QApplication application(argc, argv);
    return RunProgram(options);
  }
  if (std::strcmp(argv[1], "second") == 0) {
    const InstanceOutcome outcome = RunSingleInstance(options, wexo::platform::newWindowId());
    std::printf("kind=%d reply=%llu rounds=%d\n", static_cast<int>(outcome.kind),
                static_cast<unsigned long long>(outcome.Reply), outcome.RoundsPolled);
    if (!outcome.Error.isEmpty()) std::printf("error=%s\n", outcome.Error.toLocal8Bit().constData());
    delete RunOnce;
    RunOnce = nullptr;
    return outcome.ExitCode();
  }
  return 64;
}
