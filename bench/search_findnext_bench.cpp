// Find next by regular expression in the 200 MB standard document, as F3 does it: every press
// reads the document in windows from the caret until the answer is sure. The first press from
// the middle, ten more presses, Shift+F3 from the middle, and an expression that is nowhere,
// searched from the top to the end and from the end to the top. Reports each phase.
#include <chrono>
#include <string>

#include "BenchSupport.h"
#include "app/search/document/DocumentFind.h"
#include "app/search/document/MemoDocumentText.h"
#include "memo/control/QXMemo.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

void BM_RegexFindNext(benchmark::State& state) {
  auto memo = wexo::bench::EditorWithInput<wexo::TQXMemo>();
  if (!memo) {
    state.SkipWithError(wexo::bench::kNoInput);
    return;
  }
  for (auto _ : state) {
    wexo::search::TDocumentRegexFind find;
    if (!find.Prepare(u"\\bgamma\\b", true)) {
      state.SkipWithError("the expression did not compile");
      return;
    }
    wexo::search::TDocumentHit hit;
    const std::size_t middle = wexo::search::TMemoDocumentText(*memo).Size() / 2;
    Clock::time_point start = Clock::now();
    (void)find.Forward(wexo::search::TMemoDocumentText(*memo), middle, false, hit);
    const double firstMs = msSince(start);

    // Ten more presses.
    std::size_t pos = hit.From + hit.Length;
    start = Clock::now();
    for (int press = 0; press < 10; ++press) {
      (void)find.Forward(wexo::search::TMemoDocumentText(*memo), pos, false, hit);
      pos = hit.From + hit.Length;
    }
    const double repeatMs = msSince(start) / 10;

    start = Clock::now();
    for (int press = 0; press < 10; ++press) (void)find.Backward(wexo::search::TMemoDocumentText(*memo), hit.From, hit);
    const double backMs = msSince(start) / 10;

    (void)find.Prepare(u"nowhere\\d{7}", true);
    start = Clock::now();
    const auto status = find.Forward(wexo::search::TMemoDocumentText(*memo), 0, false, hit);
    const double missMs = msSince(start);
    start = Clock::now();
    const auto statusUp = find.Backward(wexo::search::TMemoDocumentText(*memo), std::u16string_view::npos, hit);
    const double missUpMs = msSince(start);

    state.SetIterationTime(firstMs / 1000.0);
    state.counters["first_press_ms"] = firstMs;
    state.counters["repeat_press_ms"] = repeatMs;
    state.counters["previous_hit_ms"] = backMs;
    state.counters["whole_text_no_hit_ms"] = missMs;
    state.counters["whole_text_no_hit_upward_ms"] = missUpMs;
    state.counters["no_hit"] =
        status == wexo::search::TDocumentFindStatus::NotFound && statusUp == wexo::search::TDocumentFindStatus::NotFound ? 1 : 0;
  }
}
BENCHMARK(BM_RegexFindNext)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
