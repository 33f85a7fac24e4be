/** @file DocumentFindTask.h
 *  Find next in an editor without holding the window. An expression is matched on a worker
 *  thread while the document is read piece by piece on the main thread between its events (so
 *  that neither a long way to the next hit nor an expression that runs into its step limit holds
 *  the window); a plain search runs in bounded steps of the editor's own find. The caller waits
 *  in a local event loop and so gets its answer as from a plain call; meanwhile the window
 *  answers, the status bar shows how far the search has come, and Escape stops it. A search
 *  also stops when its editor goes or its text changes. Main thread. */
#pragma once

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

#include "app/search/document/DocumentFind.h"
#include "memo/find/QXFindOptions.h"

class QWidget;

namespace wexo {
class TQXCustomMemo;
}

namespace wexo::search {

/** What a waiting search tells its window. */
struct TFindWaitHooks {
  /** The search has run long enough to be shown: a fraction from 0 to 1 (-1 when unknown). */
  std::function<void(double)> Progress;
  /** The search has ended (also when it was stopped): whatever Progress showed goes. */
  std::function<void()> Ended;
  /** A window whose closing waits for the search to stop (the close is refused meanwhile). */
  QWidget* Window = nullptr;
};

/** Whether a search of this kind runs now (another one must not start from inside its wait). */
[[nodiscard]] bool FindTaskRunning() noexcept;

/** Runs `find` over the editor's document on a worker thread, reading the text on the main
 *  thread; Abandoned when it was stopped (Escape), its editor went or its text changed. */
[[nodiscard]] TDocumentFindStatus RunRegexFindTask(TQXCustomMemo& memo,
                                                   const std::function<TDocumentFindStatus(const TDocumentText&)>& find,
                                                   const TFindWaitHooks& hooks);

enum class TPlainFindResult { Found, NotFound, Stopped };

/** The time one step of a plain search may take (tests shorten it). */
void SetPlainFindStep(std::chrono::microseconds step) noexcept;
inline constexpr std::chrono::microseconds kPlainFindStep{8000};

/** The editor's FindText in bounded steps; Stopped (the caret and selection as they were) after
 *  Escape, or when the editor went (then nothing of it is touched). */
[[nodiscard]] TPlainFindResult RunPlainFindTask(TQXCustomMemo& memo, const std::u16string& text, TQXFindOptions options,
                                                int sx, int sy, int ex, int ey, const TFindWaitHooks& hooks);

}  // namespace wexo::search
