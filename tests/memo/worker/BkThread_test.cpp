// The worker's scheduler: which task one active cycle runs, from the cycle counters and the
// editor's requests.
#include <gtest/gtest.h>

#include "memo/worker/BkThread.h"

namespace wexo {
namespace {

// Baseline for the scheduler cases: counters at which, with no requests, no task is due, as the
// first table row checks. FoldHighlightCounter is set explicitly because the fold block highlight
// runs on its counter alone, with no request to hold it back.
TWorkerCounters Quiet() {
  TWorkerCounters counters;
  counters.FoldHighlightCounter = 0;
  return counters;
}

TEST(WorkerScheduler, OneTaskPerCycleInTheFixedOrder) {
  struct Case {
    const char* Name;
    TWorkerCounters Counters;
    TWorkerRequests Requests;
    TWorkerTask Due;
  };
  // Each case starts from a new Quiet() copy, so it differs from the baseline only in the counters
  // its lambda sets and no case can affect another.
  auto with = [](auto change) {
    TWorkerCounters c = Quiet();
    change(c);
    return c;
  };
  // Starts from default requests. InvalidateCounter and KeyScroll belong to the requests, not the
  // counters, so the repaint cases set them through this helper.
  auto requests = [](auto change) {
    TWorkerRequests r;
    change(r);
    return r;
  };
  // Puts several tasks past their thresholds at once. The full pass case also sets UpdateFolding,
  // so the fold scan (past 30), code explorer (past 60), spelling and to-do list (past 55) compete
  // with it, and the result shows precedence, not just that the pass is due.
  const TWorkerCounters busy = with([](TWorkerCounters& c) {
    c.FoldCounter = c.CodeCounter = c.SpellCounter = c.TodoCounter = c.TagCounter = 1000;
  });
  // Thresholds are exclusive: a counter equal to its limit waits and the next value runs, as in
  // the pairs 30/31 for the fold scan, 60/61 for the code explorer, 55/56 for the to-do list and
  // 10/11 for the tag list. The tag list's limit can move: with TagCounterMax at 80 it runs at 81.
  // KeyScroll holds back the window repaint but not the document map update.
  const Case cases[] = {
      {"nothing due", Quiet(), {}, TWorkerTask::None},
      {"full pass first", busy, requests([](TWorkerRequests& r) { r.UpdateSyntax = r.UpdateFolding = true; }), TWorkerTask::FullScan},
      {"syntax alone is no full pass", Quiet(), requests([](TWorkerRequests& r) { r.UpdateSyntax = true; }), TWorkerTask::None},
      {"fold scan at 30 waits", with([](TWorkerCounters& c) { c.FoldCounter = 30; }), requests([](TWorkerRequests& r) { r.UpdateFolding = true; }), TWorkerTask::None},
      {"fold scan at 31", with([](TWorkerCounters& c) { c.FoldCounter = 31; }), requests([](TWorkerRequests& r) { r.UpdateFolding = true; }), TWorkerTask::FoldScan},
      {"fold counter without request", with([](TWorkerCounters& c) { c.FoldCounter = 99; }), {}, TWorkerTask::None},
      {"code explorer before spelling", with([](TWorkerCounters& c) { c.CodeCounter = 61; c.SpellCounter = 99; }), {}, TWorkerTask::CodeExplorer},
      {"code explorer at 60 waits", with([](TWorkerCounters& c) { c.CodeCounter = 60; }), {}, TWorkerTask::None},
      {"spelling at 51", with([](TWorkerCounters& c) { c.SpellCounter = 51; }), {}, TWorkerTask::Spelling},
      {"to-do list at 56", with([](TWorkerCounters& c) { c.TodoCounter = 56; }), {}, TWorkerTask::TodoList},
      {"to-do list at 55 waits", with([](TWorkerCounters& c) { c.TodoCounter = 55; }), {}, TWorkerTask::None},
      {"tag list past its threshold", with([](TWorkerCounters& c) { c.TagCounter = 11; }), requests([](TWorkerRequests& r) { r.UpdateCodeExplorerTags = true; }), TWorkerTask::TagList},
      {"tag list at its threshold waits", with([](TWorkerCounters& c) { c.TagCounter = 10; }), requests([](TWorkerRequests& r) { r.UpdateCodeExplorerTags = true; }), TWorkerTask::None},
      {"tag list threshold after JSON", with([](TWorkerCounters& c) { c.TagCounter = 81; c.TagCounterMax = 80; }), requests([](TWorkerRequests& r) { r.UpdateCodeExplorerTags = true; }), TWorkerTask::TagList},
      {"tag check at 21", with([](TWorkerCounters& c) { c.CheckTagCounter = 21; }), requests([](TWorkerRequests& r) { r.UpdateCheckTagsToHighlight = true; }), TWorkerTask::CheckTags},
      {"fold block highlight at 21", with([](TWorkerCounters& c) { c.FoldHighlightCounter = 21; }), {}, TWorkerTask::FoldHighlight},
      {"brace highlight needs both options", with([](TWorkerCounters& c) { c.BraceHighlightCounter = 31; }), requests([](TWorkerRequests& r) { r.HighlightBraces = true; }), TWorkerTask::None},
      {"brace highlight at 31", with([](TWorkerCounters& c) { c.BraceHighlightCounter = 31; }), requests([](TWorkerRequests& r) { r.HighlightBraces = r.HighlightBracesWhenInside = true; }), TWorkerTask::BraceHighlight},
      {"word highlight at 21", with([](TWorkerCounters& c) { c.WordHighlightCounter = 21; }), requests([](TWorkerRequests& r) { r.HighlightWordInsideMethod = true; }), TWorkerTask::WordHighlight},
      {"repaint at 21", Quiet(), requests([](TWorkerRequests& r) { r.UpdateInvalidate = true; r.InvalidateCounter = 21; }), TWorkerTask::Invalidate},
      {"no repaint while scrolling by keys", Quiet(), requests([](TWorkerRequests& r) { r.UpdateInvalidate = true; r.InvalidateCounter = 21; r.KeyScroll = 2; }), TWorkerTask::None},
      {"map repaint", Quiet(), requests([](TWorkerRequests& r) { r.UpdateDocumentMapInvalidate = true; r.InvalidateCounter = 21; }), TWorkerTask::DocumentMapInvalidate},
      {"map update even while scrolling", Quiet(), requests([](TWorkerRequests& r) { r.UpdateDocumentMap = true; r.InvalidateCounter = 21; r.KeyScroll = 5; }), TWorkerTask::DocumentMap},
      {"annotation bar", Quiet(), requests([](TWorkerRequests& r) { r.UpdateAnnotationBar = true; r.InvalidateCounter = 21; }), TWorkerTask::AnnotationBar},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
  // which row failed.
  for (const Case& c : cases) EXPECT_EQ(DueWorkerTask(c.Counters, c.Requests), c.Due) << c.Name;
}

TEST(WorkerScheduler, TypingKeepsTheFoldScanBackUntilThirtyOneQuietCycles) {
  TWorkerCounters counters = Quiet();
  counters.FoldHighlightCounter = -1'000'000;  // keep the other tasks out of the way
  TWorkerRequests requests;
  requests.UpdateFolding = true;
  // Stays -1 if the scan never becomes due within the 200 cycles, so the final check then fails
  // instead of looping forever.
  int ranAt = -1;
  for (int cycle = 0; cycle < 200 && ranAt < 0; ++cycle) {
    // Key presses fall in cycles 0, 10, up to 90, so until then the scheduler never sees a fold
    // count above 9.
    if (cycle < 100 && cycle % 10 == 0) counters.FoldCounter = 0;  // a key press requests a rescan
    // The check comes before the increment, so cycle 90 sees 0 and cycle 90 + n sees n. The count
    // first exceeds 30 at n = 31, which is cycle 121.
    if (DueWorkerTask(counters, requests) == TWorkerTask::FoldScan) ranAt = cycle;
    ++counters.FoldCounter;
    // These three tasks need no request, so their counters are held at zero to keep them from
    // being chosen instead of the fold scan.
    counters.CodeCounter = counters.SpellCounter = counters.TodoCounter = 0;
  }
  EXPECT_EQ(ranAt, 90 + 31) << "the last key press was in cycle 90";
}

}  // namespace
}  // namespace wexo
