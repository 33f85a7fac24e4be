// What the worker's tests share: the editor's scanner counted and able to refuse a row (the
// worker's passes call it in place of the editor's), the fresh whole-document scan its states
// are compared with, and a named definition with block and line comments to install.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "memo/control/QXCustomMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXMemoStyles.h"

namespace wexo::test {

/** What the counted scanner records and how it can be made to refuse or hold a row. */
struct WorkerScanLog {
  std::atomic<int> RefuseRow{-1};
  std::atomic<int> Refusals{0};
  std::atomic<std::uint64_t> ThreadRows{0};      // whole rows scanned for the worker
  std::atomic<std::uint64_t> SpellingRelexes{0};  // whole rows the worker scanned with spelling
  std::atomic<int> LastSpellingRow{-1};
  // The worker's scan of this row waits (at most 30 s) until Go, after setting Reached.
  std::atomic<int> BlockAtRow{-1};
  std::atomic<bool> Reached{false};
  std::atomic<bool> Go{false};
};

inline WorkerScanLog& workerScanLog() {
  static WorkerScanLog log;
  return log;
}

/** The editor's own scanner, counted, and made to refuse one row or hold the worker at one row
 *  on request. */
inline bool stubScanner(TQXCustomMemo& memo, int row, int start, int stop, TStyle& state, bool bCheckSpelling,
                        bool bThread, bool bThreadInSync) {
  WorkerScanLog& log = workerScanLog();
  if (row == log.RefuseRow.load()) {
    log.Refusals.fetch_add(1);
    return false;
  }
  if (bThread && row == log.BlockAtRow.load() && !log.Go.load()) {
    log.Reached = true;
    for (int waited = 0; waited < 30000 && !log.Go.load(); ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!memo.GetUpLineStyleFromThread(row, start, stop, state, false, bCheckSpelling, bThread, bThreadInSync))
    return false;
  if (stop < 0 && bThread) log.ThreadRows.fetch_add(1);
  if (bCheckSpelling && (bThread || bThreadInSync) && stop < 0) {
    log.SpellingRelexes.fetch_add(1);
    log.LastSpellingRow.store(row);
  }
  return true;
}

/** The end state of every row from a window-side scan of the whole document from its start
 *  (nothing stored). */
inline std::vector<TStyle> freshStates(TQXCustomMemo& memo) {
  std::vector<TStyle> states;
  TStyle state = StartOfDocumentStyle();
  const int rows = memo.Lines().Count();
  for (int row = 0; row < rows; ++row) {
    memo.GetUpLineStyle(row, 0, -1, state, false);
    TStyle stored = state;
    stored.SetCachedValid(false);
    states.push_back(stored);
  }
  return states;
}

/** Rows whose stored state is not valid or differs from a fresh scan's (at most `report`). */
inline std::vector<int> rowsUnlikeAFreshScan(TQXCustomMemo& memo, std::size_t report = 5) {
  std::vector<int> wrong;
  const std::vector<TStyle> fresh = freshStates(memo);
  for (int row = 0; row < static_cast<int>(fresh.size()) && wrong.size() < report; ++row) {
    TStyle stored = memo.Lines().GetStoredLineStyle(row);
    const bool valid = stored.CachedValid();
    stored.SetCachedValid(false);
    if (!valid || !(stored == fresh[static_cast<std::size_t>(row)])) wrong.push_back(row);
  }
  return wrong;
}

/** Installs a named definition (the worker halted meanwhile, as the loader's callers do). */
inline void installStubDefinition(TQXCustomMemo& memo, const char16_t* name = u"Stub") {
  const TQXCustomMemo::HaltScope halt(memo);
  memo.Syntax().FreeSyntaxStyles();
  auto definition = std::make_shared<TQXCustomMemoStyles>();
  definition->SetSyntaxName(name);
  definition->CommentStartA = u"/*";
  definition->CommentEndA = u"*/";
  definition->LineCommentA = u"//";
  memo.Syntax().Slots().SyntaxStyles = definition;
  memo.Syntax().Installed();
}

/** Short waits for every worker created from now on: a task is due a few milliseconds after it
 *  was asked for. */
inline void useShortWorkerWaits(std::chrono::milliseconds inactiveWait = std::chrono::milliseconds(20)) {
  TWorkerTiming timing;
  timing.StartDelay = std::chrono::milliseconds(1);
  timing.CycleWait = std::chrono::milliseconds(2);
  timing.PauseWait = std::chrono::milliseconds(5);
  timing.InactiveWait = inactiveWait;
  TBackgroundThread::SetTiming(timing);
}

/** The counted scanner for every worker created from now on. */
inline void useStubScanner() {
  TWorkerServices services = TBackgroundThread::Services();
  services.Scanner = stubScanner;
  TBackgroundThread::SetServices(services);
}

}  // namespace wexo::test
