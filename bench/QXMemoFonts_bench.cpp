// Measuring rows: the cell count of fixed-pitch Latin rows, and shaped Arabic and Devanagari
// rows the first time and from the per-row layout cache (fonts loaded beforehand).
#include "memo/view/QXMemoFonts.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "BenchSupport.h"

namespace {

// Application() comes before the static is built, because Qt's font classes need a living
// application object. The instance is made on first use and shared by every benchmark here, so
// layouts cached by one would still be there for the next; the shaped benchmarks therefore clear
// the cache themselves before they measure.
wexo::TQXMemoFonts& fonts() {
  wexo::bench::Application();
  static wexo::TQXMemoFonts* instance = [] {
    auto* result = new wexo::TQXMemoFonts();
    wexo::TFontSettings settings;
    settings.FontName = u"DejaVu Sans Mono";
    settings.FontHeight = -13;
    result->FontChanged(settings);
    return result;
  }();
  return *instance;
}

/** A row of 4,000 characters: words from `letters` (fixed seed) separated by spaces. */
std::u16string makeRow(std::u16string_view letters) {
  // The generator starts from the same seed on each call, so a given alphabet yields the same row
  // in every run and timings stay comparable.
  std::mt19937 random(42);
  std::u16string row;
  while (row.size() < 4000) {
    // Words have 2 to 8 letters. The length test inside the inner loop cuts the last word short,
    // and a space is added only below 4,000, so the row ends at exactly 4,000 UTF-16 units.
    // Letters are picked by unit, so the alphabet must hold no surrogate pairs.
    const int word = 2 + static_cast<int>(random() % 7);
    for (int i = 0; i < word && row.size() < 4000; ++i) row += letters[random() % letters.size()];
    if (row.size() < 4000) row += u' ';
  }
  return row;
}

const std::u16string kLatin = makeRow(u"abcdefghijklmnopqrstuvwxyz0123456789(){};=+-");
const std::u16string kArabic = makeRow(u"\u0627\u0628\u062a\u062b\u062c\u062d\u062e\u062f\u0630\u0631\u0632\u0633\u0634\u0635\u0636\u0637\u0639\u063a\u0641\u0642\u0643\u0644\u0645\u0646\u0647\u0648\u064a");
// Vowel signs and the virama are drawn at random among the consonants, so the row has combining
// sequences where one character is not one cell.
const std::u16string kDevanagari = makeRow(u"\u0915\u0916\u0917\u0918\u091a\u091c\u091f\u0921\u0924\u0926\u0928\u092a\u092c\u092e\u092f\u0930\u0932\u0935\u0938\u0939\u093e\u093f\u0940\u0941\u0947\u094b\u094d\u0902");

void BM_MonospaceRow(benchmark::State& state) {
  wexo::TQXMemoFonts& f = fonts();
  const wexo::TMeasureOptions options;
  int x = 4000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.TextLength(0, kLatin, x, false, false, options));
    // Alternates between 4000 and 3999, so that no two successive calls ask for the same column.
    x = x == 4000 ? 3999 : 4000;
  }
}
BENCHMARK(BM_MonospaceRow);

void BM_MonospaceTextPoints(benchmark::State& state) {
  wexo::TQXMemoFonts& f = fonts();
  const wexo::TMeasureOptions options;
  for (auto _ : state) {
    // Set anew in each iteration, since TextPoints gets these variables themselves and x3 is read
    // back after the call.
    int x1 = 100, x2 = 2000, x3 = 4000;
    f.TextPoints(0, kLatin, kLatin, x1, x2, x3, false, options);
    benchmark::DoNotOptimize(x3);
  }
}
BENCHMARK(BM_MonospaceTextPoints);

/** The caret's place in the middle of the row (2,000) or at its end (4,000), the row not yet
 *  shaped. */
void shapedFirstTime(benchmark::State& state, const std::u16string& row) {
  wexo::TQXMemoFonts& f = fonts();
  const wexo::TMeasureOptions options;
  const auto column = static_cast<int>(state.range(0));
  benchmark::DoNotOptimize(f.TextLength(1, row, 4000, false, false, options));  // loads the fonts
  for (auto _ : state) {
    // Dropping the layouts is kept out of the timing, yet must happen in each iteration: otherwise
    // only the first would shape the row.
    state.PauseTiming();
    f.ClearLayoutCache();
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.TextLength(1, row, column, false, false, options));
  }
}

void shapedFromCache(benchmark::State& state, const std::u16string& row) {
  wexo::TQXMemoFonts& f = fonts();
  const wexo::TMeasureOptions options;
  f.ClearLayoutCache();
  // Fills the cache just emptied, untimed, so that the loop finds this row already laid out.
  benchmark::DoNotOptimize(f.TextLength(1, row, 2000, false, false, options));
  int x = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.TextLength(1, row, x, false, false, options));
    x = x >= 3990 ? 1 : x + 997;  // caret places spread over the row
  }
}

void BM_ArabicRowFirstTime(benchmark::State& state) { shapedFirstTime(state, kArabic); }
void BM_ArabicRowFromCache(benchmark::State& state) { shapedFromCache(state, kArabic); }
void BM_DevanagariRowFirstTime(benchmark::State& state) { shapedFirstTime(state, kDevanagari); }
void BM_DevanagariRowFromCache(benchmark::State& state) { shapedFromCache(state, kDevanagari); }
// Each Arg registers a run of its own and reaches shapedFirstTime as state.range(0), the column to
// measure.
BENCHMARK(BM_ArabicRowFirstTime)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArabicRowFromCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DevanagariRowFirstTime)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DevanagariRowFromCache)->Unit(benchmark::kMicrosecond);

void BM_DevanagariTextPointsFromCache(benchmark::State& state) {
  wexo::TQXMemoFonts& f = fonts();
  const wexo::TMeasureOptions options;
  f.ClearLayoutCache();
  // One untimed TextLength lays out the row, so the loop times TextPoints without the first
  // shaping.
  benchmark::DoNotOptimize(f.TextLength(1, kDevanagari, 2000, false, false, options));
  for (auto _ : state) {
    int x1 = 10, x2 = 2000, x3 = 3990;
    f.TextPoints(1, kDevanagari, kDevanagari, x1, x2, x3, false, options);
    benchmark::DoNotOptimize(x3);
  }
}
BENCHMARK(BM_DevanagariTextPointsFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace
