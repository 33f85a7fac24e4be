/** @file SessionRecovery.h
 *  The process's one writer of recovery passes. While the user is idle it takes a copy of every
 *  modified document on the window's thread in short steps (the pass stops as soon as the user
 *  is back or a document changes under it, so what is taken is one consistent state), and writes
 *  the copies and the list on a thread of its own. A document whose text did not change since the
 *  last pass keeps its copy without being taken again. At the end of the session everything is
 *  taken and written at once. */
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/recovery/RecoveryStore.h"

class QTimer;

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

/** A tab as a pass sees it: its editor (none for a tab without one), its caption, the main window
 *  it is in (0 for the first) and whether it is that window's active tab. */
struct TRecoveryTab {
  QPointer<TQXMemo> Editor;
  std::u16string Caption;
  int Window = 0;
  bool Active = false;
};

/** What a pass records of a document, its text aside. */
[[nodiscard]] TRecoveryDocument DescribeDocument(TQXMemo& editor, const std::u16string& caption);

/** Appends the document's text, each line with its own break, from logical line `line` on, until
 *  `deadline` has passed; returns the line to go on from (the editor's line count when done). */
int TakeDocumentText(TQXMemo& editor, int line, std::u16string& text, std::chrono::steady_clock::time_point deadline);

class TSessionRecovery : public QObject {
  Q_OBJECT

public:
  /** How long the user must be idle before a pass, the time between passes, and the time before
   *  trying again after the user was busy (WEXO_TEST_RECOVERY_TIMES="idle,pass,retry" in
   *  milliseconds shortens them for tests). */
  struct TTimes {
    int IdleMs = 10'000;
    int PassMs = 900'000;
    int RetryMs = 20'000;
  };
  [[nodiscard]] static TTimes Times();

  /** `folder`: the settings folder's temp; `tabs` lists every window's tabs in order. */
  TSessionRecovery(const std::string& folder, std::function<std::vector<TRecoveryTab>()> tabs, QObject* parent = nullptr);
  ~TSessionRecovery() override;

  [[nodiscard]] TRecoveryStore& Store() noexcept { return FStore; }

  /** The idle timer's tick: starts a pass when the user is idle and sets the timer's next interval.
   *  `windowShown`: the first window is neither minimised nor hidden. */
  void Tick(QTimer& timer, bool windowShown);
  /** A pass is being taken or written. */
  [[nodiscard]] bool Busy() const noexcept { return FTaking || FWorker.joinable(); }
  /** Milliseconds since the last key, mouse or wheel input to any window of the program. */
  [[nodiscard]] std::int64_t IdleMilliseconds() const;
  [[nodiscard]] bool IsUserIdle() const { return IdleMilliseconds() >= Times().IdleMs; }
  /** Counts as input now (tests; the application's input does this itself). */
  void NoteInput();

  /** Takes and writes every document now, on this thread (the end of the session, or a
   *  termination request); a pass on its way is given up first. Returns the result. */
  TRecoveryWriteResult SaveNow(bool sessionEnd);

  /** Gives up a pass on its way (its writer is stopped and waited for) and forgets the copies of
   *  earlier passes: before the store is cleared. */
  void Forget();

signals:
  /** A pass ended: written, stopped (the user came back) or failed. */
  void PassEnded(int status);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TTake {
    QPointer<TQXMemo> Editor;
    std::size_t Index = 0;
    std::uint64_t State = 0;
    int Rows = 0;
    int Line = 0;
    std::shared_ptr<std::u16string> Text;
  };
  struct TLastCopy {
    QPointer<TQXMemo> Editor;
    std::uint64_t State = 0;
    std::string Copy;
    std::uint64_t Units = 0;
    std::uint64_t Hash = 0;
  };

  /** The pass's documents, with the copies that can be carried over; the rest go to FTakes. */
  TRecoveryPass Describe(bool sessionEnd, std::vector<TTake>& takes);
  void TakeStep();
  void EndPass(TRecoveryWriteResult::TStatus status);
  void StartWriting();
  void Written(const TRecoveryWriteResult& result, const std::vector<TTake>& takes, unsigned generation);
  void JoinWorker();

  TRecoveryStore FStore;
  std::function<std::vector<TRecoveryTab>()> FTabs;
  QPointer<QTimer> FTimer;
  std::chrono::steady_clock::time_point FLastInput;
  bool FTaking = false;
  TRecoveryPass FPass;
  std::vector<TTake> FTakes;
  std::size_t FTakeAt = 0;
  std::map<const TQXMemo*, TLastCopy> FLastCopies;
  std::thread FWorker;
  std::atomic<bool> FStop{false};
  unsigned FGeneration = 0;  // counts Forget: a pass written before one is of no use after
};

}  // namespace wexo::app
