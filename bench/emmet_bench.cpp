// The abbreviation engine alone, over the shipped snippets file and word list, with the options
// the main window passes: the nested list of 10,200 elements, 10,000 lorem words, a selection
// of 1,000 lines wrapped as list items, and abbreviations past the caps, which must return at
// their cap at once rather than grow. (The key-to-paint time adds the editor's insertion.)
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/tools/emmet/Emmet.h"

using namespace wexo::emmet;

namespace {

const std::string kData = WEXO_SHIPPED_DATA;

TExpandOptions MainWindowOptions() {
  TExpandOptions options;
  options.AlwaysReturnIndexedTabStops = true;
  options.TrimLineMarkers = false;
  options.TabSize = 4;
  return options;
}

void Expand(benchmark::State& state, std::u16string_view abbreviation, std::u16string_view selection,
            std::optional<TEmmetLimit> expected) {
  TEmmet engine(kData + "/Data/Snippets.ini", kData + "/Data/Lorem.txt");
  engine.SetRandomSeed(1);
  const TExpandOptions options = MainWindowOptions();
  std::size_t length = 0;
  for (auto _ : state) {
    std::u16string section;
    bool multi = false;
    const std::u16string text = engine.ExpandAbbreviation(abbreviation, u"html", selection, section, multi, options);
    length = text.size();
    benchmark::DoNotOptimize(text.data());
    if (expected && engine.LimitReached() != *expected) {
      state.SkipWithError("the expansion reached another bound than expected");
      break;
    }
  }
  state.counters["characters"] = static_cast<double>(length);
}

void BM_NestedList10200Elements(benchmark::State& state) {
  Expand(state, u"(div>ul>li*100)*100", {}, TEmmetLimit::None);
}
BENCHMARK(BM_NestedList10200Elements)->Unit(benchmark::kMillisecond);

void BM_Lorem10000Words(benchmark::State& state) { Expand(state, u"lorem10000", {}, TEmmetLimit::None); }
BENCHMARK(BM_Lorem10000Words)->Unit(benchmark::kMillisecond);

void BM_WrapThousandSelectedLines(benchmark::State& state) {
  std::u16string selection;
  for (int i = 0; i < 1000; ++i) selection += u"- item number " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r\n";
  Expand(state, u"ul>li*|t", selection, TEmmetLimit::None);
}
BENCHMARK(BM_WrapThousandSelectedLines)->Unit(benchmark::kMillisecond);

// Past the caps: each returns empty at its cap.
void BM_MillionElementsStopAtTheCap(benchmark::State& state) {
  Expand(state, u"(div*1000)*1000", {}, TEmmetLimit::Elements);
}
BENCHMARK(BM_MillionElementsStopAtTheCap)->Unit(benchmark::kMillisecond);

void BM_HugeLoremStopsAtTheCharacterCap(benchmark::State& state) {
  Expand(state, u"(p>lorem10000)*1000", {}, TEmmetLimit::Characters);
}
BENCHMARK(BM_HugeLoremStopsAtTheCharacterCap)->Unit(benchmark::kMillisecond);

void BM_InvalidNamesStopAtTheElementCap(benchmark::State& state) {
  TEmmet engine(kData + "/Data/Snippets.ini", kData + "/Data/Lorem.txt");
  engine.AddHTMLTagListForValidation({u"div", u"p"});
  for (auto _ : state) {
    std::u16string section;
    bool multi = false;
    benchmark::DoNotOptimize(
        engine.ExpandAbbreviation(u"((dvi*1000)*1000)*1000", u"html", {}, section, multi, MainWindowOptions()));
    if (engine.LimitReached() != TEmmetLimit::Elements) state.SkipWithError("no element cap");
  }
}
BENCHMARK(BM_InvalidNamesStopAtTheElementCap)->Unit(benchmark::kMillisecond);

void BM_CommentsOverALargeResult(benchmark::State& state) {
  // 40,000 elements, each looking for its closing tag over the lines after it: done or stopped
  // by the work bound.
  Expand(state, u"((a#x.y)*1000)*40|c", {}, std::nullopt);
}
BENCHMARK(BM_CommentsOverALargeResult)->Unit(benchmark::kMillisecond);

}  // namespace
