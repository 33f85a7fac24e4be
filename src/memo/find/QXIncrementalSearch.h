/** @file QXIncrementalSearch.h
 *  The find bar's two searches: again from the top (or from the caret) as the user types, and
 *  on to the next or previous hit with the wrap-around question. Each runs in bounded steps:
 *  the first one at once, the rest on a zero-time timer between events, so that typing into the
 *  bar never holds the window long on a large document. A new request, closing the bar or the
 *  editor's end stops the one running. Main thread only. */
#pragma once

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <string>

#include "memo/find/QXMemoFind.h"

namespace wexo {

class TQXCustomMemo;
class TQFindForm;

class TQXIncrementalSearch {
public:
  TQXIncrementalSearch(TQXCustomMemo& memo, TQXMemoFind& find);
  ~TQXIncrementalSearch();
  TQXIncrementalSearch(const TQXIncrementalSearch&) = delete;
  TQXIncrementalSearch& operator=(const TQXIncrementalSearch&) = delete;

  /** The bar's text changed: search it again. bFound tells a hit found before returning. */
  void Find(TQFindForm& bar, bool& bFound);
  /** Enter, Down or Up in the bar: the next or previous hit. */
  void FindNext(TQFindForm& bar, bool bDown, bool& bFound);
  /** Stops the search running; a step to the next hit puts the selection back as it was. */
  void Cancel();
  /** Stops the search running and touches nothing of the editor (which is going). */
  void Abandon() noexcept;
  /** A search is still running (its next step waits for the timer). */
  [[nodiscard]] bool Busy() const noexcept { return FKind != TKind::None; }

  /** The time one step may take, and (for tests) the rows it may search; 0 rows: no limit. */
  void SetStepTime(std::chrono::microseconds Value) noexcept { FStepTime = Value; }
  void SetStepRows(std::size_t Value) noexcept { FStepRows = Value; }
  /** Characters of a long row searched between two looks at the clock. */
  void SetRowPiece(std::size_t Value) noexcept { FRowPiece = Value; }
  static constexpr std::chrono::microseconds kDefaultStepTime{8000};
  static constexpr std::size_t kDefaultRowPiece = std::size_t{1} << 20;

private:
  enum class TKind { None, Find, Next };
  struct TSavedSelection {
    int CurX = 0, CurY = 0, StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  };
  /** Runs steps until the search ends or the step's time is up; true when it ended with a hit. */
  bool Step();
  /** Wraps a step to the next hit around the document when the rules allow it. */
  bool Wrap();
  void Finish(bool bFound);
  [[nodiscard]] TQXFindOptions BarOptions(bool bDown) const;
  void Report(const std::u16string& text, bool bActive);

  TQXCustomMemo& M;
  TQXMemoFind& F;
  QTimer FTimer;
  QPointer<TQFindForm> FBar;
  TQXMemoFind::TFindRun FRun;
  TKind FKind = TKind::None;
  bool FDown = true;
  bool FWrapped = false;
  std::u16string FText;
  TSavedSelection FSaved;
  std::chrono::microseconds FStepTime = kDefaultStepTime;
  std::size_t FStepRows = 0;
  std::size_t FRowPiece = kDefaultRowPiece;
};

}  // namespace wexo
