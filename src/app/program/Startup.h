/** @file Startup.h
 *  The program's start, in order: the settings folder, the single-instance check with the wait
 *  for a starting first instance and the hand-over, the user-interface styles, and the first
 *  main window with the message loop. */
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>

namespace wexo::app {

struct StartupOptions {
  QString BlockName = QStringLiteral("Wexo");
  int WaitRounds = 100;
  std::chrono::milliseconds WaitInterval{50};
  std::chrono::milliseconds SendTimeout{10000};
  /** Sleeps between the rounds of the wait; empty means a real sleep. */
  std::function<void(std::chrono::milliseconds)> Sleep;
};

struct InstanceOutcome {
  enum class Kind { FirstInstance, HandedOver, HandOverFailed };
  Kind kind = Kind::FirstInstance;
  int RoundsPolled = 0;   // how often the wait looked in vain for a registered window
  bool TookOver = false;  // the block was taken over from a first instance that never registered
  std::uint64_t Reply = 0;
  QString Error;
  [[nodiscard]] int ExitCode() const noexcept { return kind == Kind::HandOverFailed ? 1 : 0; }
};

/** Creates RunOnce and checks the block. A later start waits for the first instance's window,
 *  hands its arguments over and is done; otherwise this process is the first instance and
 *  RunOnce stays. `appHandle` is this process's application window id. */
[[nodiscard]] InstanceOutcome RunSingleInstance(const StartupOptions& options, std::uint64_t appHandle);

/** Offers every style file (*.vsf) of the Styles folders to the style manager, which loads the
 *  ones it accepts; the settings folder's files come before the installation's. */
void LoadUserInterfaceStyles();

/** The whole start and the message loop; needs the application object. Returns the exit code. */
int RunProgram(const StartupOptions& options);

}  // namespace wexo::app
