// What the worker's tests share: a small scanner that knows block and line comments (the
// worker's passes call it in place of the editor's), the fresh whole-document scan its states
// are compared with, and a named definition to install.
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

/** What the stand-in scanner counts and how it can be made to refuse a row. */
struct WorkerScanLog {
  std::atomic<int> RefuseRow{-1};
  std::atomic<int> Refusals{0};
  std::atomic<std::uint64_t> ThreadRows{0};      // whole rows scanned for the worker
  std::atomic<std::uint64_t> SpellingRelexes{0};  // rows lexed with spelling on the window thread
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

// Advances state over text[start, stop): slash-star opens a comment that star-slash closes, two
// slashes comment the rest of the row (InLineComment is left set only by a scan that stops
// inside the row).
inline void stepComments(const std::u16string& text, int start, int stop, TStyle& state) {
  const std::size_t end = stop < 0 ? text.size() : std::min<std::size_t>(static_cast<std::size_t>(stop), text.size());
  bool block = state.Properties.InComment();
  bool line = false;
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < end && !line; ++i) {
    const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
    if (block) {
      if (text[i] == u'*' && next == u'/') block = false, ++i;
    } else if (text[i] == u'/' && next == u'*') {
      block = true, ++i;
    } else if (text[i] == u'/' && next == u'/') {
      line = true;
    }
  }
  state.Properties.SetInComment(block);
  state.Properties.SetInLineComment(line && stop >= 0);
}

/** The stand-in scanner: comments as above; a whole-row scan flags a row holding a marker. */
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
  TQXMemoStrings& lines = memo.Lines();
  const std::u16string text = lines.GetLineStringFromThread(row);
  stepComments(text, start, stop, state);
  if (stop < 0) {
    const bool marked = text.find(u"TODO") != std::u16string::npos || text.find(u"NOTE") != std::u16string::npos;
    const std::lock_guard lock(lines.Lock());
    if (lines.GetLineAttributeFromThread(row).TodoItem() != marked) {
      if (TAttribute* attribute = lines.GetMutableLineAttributeFromThread(row)) attribute->SetTodoItem(marked);
    }
    if (bThread) log.ThreadRows.fetch_add(1);
  }
  if (bCheckSpelling && bThreadInSync) {
    log.SpellingRelexes.fetch_add(1);
    log.LastSpellingRow.store(row);
  }
  return true;
}

/** The end state of every row from a scan of the whole document from its start. */
inline std::vector<TStyle> freshStates(TQXCustomMemo& memo) {
  std::vector<TStyle> states;
  TStyle state = StartOfDocumentStyle();
  const int rows = memo.Lines().Count();
  for (int row = 0; row < rows; ++row) {
    stepComments(memo.Lines().GetLineStringFromThread(row), 0, -1, state);
    states.push_back(state);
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
  memo.Syntax().Slots().SyntaxStyles = definition;
  memo.Syntax().Installed();
}

/** The stand-in scanner for every worker created from now on. */
inline void useStubScanner() {
  TWorkerServices services = TBackgroundThread::Services();
  services.Scanner = stubScanner;
  TBackgroundThread::SetServices(services);
}

}  // namespace wexo::test
