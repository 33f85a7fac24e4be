// The find bar's searches in steps, with the failure colour, the beep and the wrap-around rules.
#include "memo/find/QXIncrementalSearch.h"

#include <QMessageBox>
#include <QLineEdit>
#include <QToolButton>
#include <QAction>

#include "memo/control/QXCustomMemo.h"
#include "memo/find/QXFindForm.h"

namespace wexo {

using TO = TQXFindOption;

TQXIncrementalSearch::TQXIncrementalSearch(TQXCustomMemo& memo, TQXMemoFind& find) : M(memo), F(find) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(0);
  // Step starts the timer again whenever its budget runs out, so a long search alternates with
  // other events. The catch keeps an exception from escaping into Qt's event dispatch.
  QObject::connect(&FTimer, &QTimer::timeout, [this] {
    try {
      Step();
    } catch (...) {
      // A failed step ends the search; the editor stays as the last step left it.
      FKind = TKind::None;
    }
  });
}

// Abandon rather than Cancel, which would write the saved selection into an editor that is being
// destroyed.
TQXIncrementalSearch::~TQXIncrementalSearch() { Abandon(); }

void TQXIncrementalSearch::Abandon() noexcept {
  FTimer.stop();
  FKind = TKind::None;
  FRun.Active = false;
}

TQXFindOptions TQXIncrementalSearch::BarOptions(bool bDown) const {
  TQXFindOptions o = bDown ? TO::frDownward : TO::frUpward;
  // The bar is held by a QPointer and may be gone by the time a later step asks; the direction
  // alone remains then.
  if (FBar == nullptr) return o;
  if (FBar->mWord()->isChecked()) o |= TO::frWord;
  if (FBar->mCase()->isChecked()) o |= TO::frCase;
  if (FBar->mSkipTags()->isChecked()) o |= TO::frSkipTags;
  return o;
}

void TQXIncrementalSearch::Report(const std::u16string& text, bool bActive) {
  if (M.OnIncrementalChange) M.OnIncrementalChange(&M, text, bActive);
}

// Each new request comes through here first. Only a pending Next has a selection to restore; a
// pending Find is just dropped.
void TQXIncrementalSearch::Cancel() {
  FTimer.stop();
  if (FKind == TKind::Next) {
    // A step to the next hit that did not end leaves the selection it started from.
    M.FCurX = FSaved.CurX, M.FCurY = FSaved.CurY;
    M.FSelStartX = FSaved.StartX, M.FSelStartY = FSaved.StartY;
    M.FSelEndX = FSaved.EndX, M.FSelEndY = FSaved.EndY;
    M.Invalidate();
  }
  FKind = TKind::None;
  FRun.Active = false;
}

void TQXIncrementalSearch::Find(TQFindForm& bar, bool& bFound) {
  Cancel();
  bFound = false;
  FBar = &bar;
  FText = bar.FindText();
  bar.ResetEditColor();
  if (FText.empty()) {
    M.ClearSelection(true);
    Report({}, false);
    return;
  }
  Report(FText, true);
  if (!bar.mStartFromCursor()->isChecked()) {
    M.FCurX = 0;
    M.FCurY = 0;
  } else if (M.CanCopy()) {
    // Going back to the selection's start lets a hit grow while typing: with "ab" selected at
    // columns 3 to 5, adding "c" must search from 3 to find "abc" there.
    int sx = 0, sy = 0, ex = 0, ey = 0;
    M.OrderedSelection(sx, sy, ex, ey);
    M.FCurX = sx;
    M.FCurY = sy;
  }
  M.ClearSelection(true);
  FKind = TKind::Find;
  FDown = true;
  // The four -1 values mean no range limits. Pending says the run is ready; any other status means
  // there is nothing to search.
  if (F.BeginFind(FRun, FText, BarOptions(true), -1, -1, -1, -1) != TQXMemoFind::TFindStatus::Pending) {
    Finish(false);
    return;
  }
  // False may also mean still running: a hit found by a later timer step selects its text but no
  // longer reaches bFound.
  bFound = Step();
}

void TQXIncrementalSearch::FindNext(TQFindForm& bar, bool bDown, bool& bFound) {
  Cancel();
  bFound = false;
  FBar = &bar;
  FText = bar.FindText();
  bar.ResetEditColor();
  if (FText.empty()) {
    M.ClearSelection(true);
    return;
  }
  // Saved after Cancel, which has already undone an unfinished step, and before the first step,
  // which clears the selection. Pressing Next twice quickly thus still starts from the last real
  // hit.
  FSaved = {M.FCurX, M.FCurY, M.FSelStartX, M.FSelStartY, M.FSelEndX, M.FSelEndY};
  FKind = TKind::Next;
  FDown = bDown;
  FWrapped = false;
  if (F.BeginFind(FRun, FText, BarOptions(bDown), -1, -1, -1, -1) != TQXMemoFind::TFindStatus::Pending) {
    Finish(false);
    return;
  }
  bFound = Step();
}

bool TQXIncrementalSearch::Step() {
  if (FKind == TKind::None) return false;
  if (M.Closing()) {
    FKind = TKind::None;
    return false;
  }
  TQXMemoFind::TFindBudget budget;
  budget.Deadline = std::chrono::steady_clock::now() + FStepTime;
  // Zero leaves the budget's own row limit in place.
  if (FStepRows > 0) budget.MaxRows = FStepRows;
  budget.RowChunk = FRowPiece;
  for (;;) {
    const TQXMemoFind::TFindStatus status = F.ContinueFind(FRun, budget);
    if (status == TQXMemoFind::TFindStatus::Pending) {
      // FKind stays set, so Busy holds and the run resumes at the row it stopped at.
      FTimer.start();
      return false;
    }
    if (status == TQXMemoFind::TFindStatus::Found) {
      Finish(true);
      return true;
    }
    // Only Next wraps, and only once per request; otherwise a text that does not occur would
    // circle the document forever.
    if (FKind != TKind::Next || FWrapped) break;
    // The question can run a nested event loop in which the editor is destroyed, so a local guard
    // is tested before any member is read again.
    const QPointer<TQXCustomMemo> alive(&M);
    const bool wrap = Wrap();
    if (alive == nullptr) return false;  // the editor went while the question was open
    if (!wrap || FKind != TKind::Next) break;
    // The wrapped search starts a step of its own: the question may have taken any time.
    budget.Deadline = std::chrono::steady_clock::now() + FStepTime;
  }
  // A search cancelled while the question was open ends silently, without beep or colour.
  if (FKind != TKind::None) Finish(false);
  return false;
}

bool TQXIncrementalSearch::Wrap() {
  bool wrap = false;
  if (M.FSearchContinue) {
    // An empty message means wrapping without asking; a set OnAskContinue answers in place of the
    // message box.
    if (M.FSearchContinueMessage.empty()) {
      wrap = true;
    } else if (F.OnAskContinue) {
      wrap = F.OnAskContinue(M.FSearchContinueMessage);
    } else {
      wrap = QMessageBox::question(&M, QString(), QString::fromStdU16String(M.FSearchContinueMessage),
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
  }
  // Cancel may have run during the question, and the caret must not move for a search that has
  // ended.
  if (!wrap || FKind != TKind::Next) return false;
  FWrapped = true;
  if (FDown) {
    M.SetCursor(0, 0, false);
    if (M.FSearchContinueBeep) F.Beep();
  } else {
    if (M.FSearchContinueBeep) F.Beep();
    const int last = M.Lines().Count() - 1;
    // BeginFind takes its start from the caret, and a backward search cuts the row only at a
    // column below its length; a caret at or past the end leaves the whole last row searchable.
    M.SetCursor(M.Lines().GetLineLength(last) + 1, last, false);
  }
  // The first run has ended, so a new one is set up, without limits: it may come round to the hit
  // it started from and find that again.
  return F.BeginFind(FRun, FText, BarOptions(FDown), -1, -1, -1, -1) == TQXMemoFind::TFindStatus::Pending;
}

void TQXIncrementalSearch::Finish(bool bFound) {
  const TKind kind = FKind;
  FKind = TKind::None;
  FRun.Active = false;
  // ContinueFind has already selected the hit and moved the caret.
  if (bFound) return;
  F.Beep();
  if (FBar != nullptr)
    FBar->SetEditColor(colors::RGB(TQXMemoFind::kNotFoundRed, TQXMemoFind::kNotFoundGreen, TQXMemoFind::kNotFoundBlue));
  if (kind == TKind::Next) {
    // The hit the step started from stays selected.
    M.FSelStartX = FSaved.StartX;
    M.FSelEndX = FSaved.EndX;
    M.FSelStartY = M.FSelEndY = FSaved.StartY;
    M.Invalidate();
  }
}

}  // namespace wexo
