// Counting hits in the standard 200 MB document, as a count request of the search does: every
// hit of "gamma" exact and ignoring case, as whole words, the expression \bgamma\b over the whole
// text, and a listed search that also locates every hit (line, column, line text); then the
// same listed search over one line of 50 million units, as in a minified file.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "app/search/engine/HitLocation.h"
#include "app/search/engine/TextMatcher.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::search;

namespace {

const std::u16string& Document() {
  static const std::u16string text = [] {
    const std::string path = bench::StandardInput();
    return path.empty() ? std::u16string() : bench::ReadUtf8(path);
  }();
  return text;
}

/** One line of 50 million units from a fixed seed: words of letters, "gamma" about once in 500
 *  units, no line break. */
const std::u16string& OneLongLine() {
  static const std::u16string text = [] {
    std::mt19937 random(50);
    std::u16string line;
    line.reserve(50'000'100);
    while (line.size() < 50'000'000) {
      if (random() % 80 == 0) {
        line += u"gamma,";
        continue;
      }
      const std::size_t length = 1 + random() % 9;
      for (std::size_t i = 0; i < length; ++i) line += static_cast<char16_t>(u'a' + random() % 26);
      line += random() % 3 == 0 ? u',' : u' ';
    }
    return line;
  }();
  return text;
}

void CountHits(benchmark::State& state, const TMatchSpec& spec, bool locate = false,
               const std::u16string& text = Document()) {
  if (text.empty()) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  auto matcher = TTextMatcher::Create(spec);
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    TLineTracker tracker(text);
    THit hit;
    std::size_t pos = 0;
    TMatchStatus status = TMatchStatus::NotFound;
    while ((status = matcher->Next(text, pos, text.size(), hit)) == TMatchStatus::Found) {
      ++hits;
      if (locate) benchmark::DoNotOptimize(tracker.Locate(hit.From));
      pos = hit.From + hit.Length;
    }
    if (status != TMatchStatus::NotFound) state.SkipWithError("the search stopped early");
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(text.size() * 2) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CountExact(benchmark::State& state) { CountHits(state, {u"gamma", true, false, false, false}); }
void BM_CountIgnoringCase(benchmark::State& state) { CountHits(state, {u"gamma", false, false, false, false}); }
void BM_CountWholeWords(benchmark::State& state) { CountHits(state, {u"gamma", true, true, false, false}); }
void BM_CountRegexWord(benchmark::State& state) { CountHits(state, {u"\\bgamma\\b", true, false, true, false}); }
void BM_FindAllLocated(benchmark::State& state) { CountHits(state, {u"gamma", true, false, false, false}, true); }
void BM_FindAllLocatedOneLine(benchmark::State& state) {
  CountHits(state, {u"gamma", true, false, false, false}, true, OneLongLine());
}

BENCHMARK(BM_CountExact)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountIgnoringCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountWholeWords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountRegexWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAllLocated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAllLocatedOneLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
