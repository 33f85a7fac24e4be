// Find next by regular expression in the 200 MB standard document, as F3 does it: the first
// press takes the document's text, later presses check that the kept text is still the document
// and run the match from the caret; Shift+F3 steps back from the middle of the document; and an
// expression that is nowhere searches the whole text once. Reports each phase.
#include <chrono>
#include <string>

#include "BenchSupport.h"
#include "app/search/document/DocumentFind.h"
#include "app/search/document/DocumentSnapshot.h"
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
    wexo::search::TDocumentSnapshot snapshot;
    wexo::search::TDocumentRegexFind find;
    if (!find.Prepare(u"\\bgamma\\b", true)) {
      state.SkipWithError("the expression did not compile");
      return;
    }
    wexo::search::TDocumentHit hit;
    Clock::time_point start = Clock::now();
    std::u16string_view text = snapshot.Of(*memo);
    const double takeMs = msSince(start);
    const std::size_t middle = text.size() / 2;
    start = Clock::now();
    (void)find.Forward(text, middle, false, hit);
    const double firstMatchMs = msSince(start);

    // Ten more presses: the check of the kept text and the match.
    std::size_t pos = hit.From + hit.Length;
    start = Clock::now();
    for (int press = 0; press < 10; ++press) {
      text = snapshot.Of(*memo);
      (void)find.Forward(text, pos, false, hit);
      pos = hit.From + hit.Length;
    }
    const double repeatMs = msSince(start) / 10;
    const bool reused = snapshot.Reused();

    start = Clock::now();
    for (int press = 0; press < 10; ++press) (void)find.Backward(text, hit.From, hit);
    const double backMs = msSince(start) / 10;

    (void)find.Prepare(u"nowhere\\d{7}", true);
    start = Clock::now();
    const auto status = find.Forward(text, 0, false, hit);
    const double missMs = msSince(start);

    state.SetIterationTime((takeMs + firstMatchMs) / 1000.0);
    state.counters["take_text_ms"] = takeMs;
    state.counters["first_match_ms"] = firstMatchMs;
    state.counters["repeat_press_ms"] = repeatMs;
    state.counters["kept_text_reused"] = reused ? 1 : 0;
    state.counters["previous_hit_ms"] = backMs;
    state.counters["whole_text_no_hit_ms"] = missMs;
    state.counters["no_hit"] = status == wexo::search::TDocumentFindStatus::NotFound ? 1 : 0;
  }
}
BENCHMARK(BM_RegexFindNext)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
