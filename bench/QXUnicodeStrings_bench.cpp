// The UTF-16 string list at document sizes: whole-text round trips, appending without a preset
// capacity, sorting and sorted adds. Inputs are source-like lines from a fixed seed.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "text/strings/QXUnicodeStrings.h"

using namespace wexo;

namespace {

// The generator restarts at each call and lines are drawn in order, so equal counts give equal
// lines and a smaller count gives the beginning of a larger one. The sort of 100,000 lines
// therefore works on the first tenth of the million.
std::vector<std::u16string> sourceLikeLines(std::size_t count) {
  static const std::u16string words[] = {u"alpha", u"beta", u"gamma", u"delta", u"if", u"for", u"while",
                                         u"return", u"int", u"char", u"void", u"{", u"}", u"(", u")", u";",
                                         u"=", u"value", u"count", u"index", u"\u00E9lan", u"na\u00EFve",
                                         u"Stra\u00DFe", u"\u0434\u0430\u043D\u043D\u044B\u0435",
                                         u"\u30C7\u30FC\u30BF", u"\u6587\u5B57"};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> wordCount(0, 14);
  std::uniform_int_distribution<int> indent(0, 3);
  std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
  std::vector<std::u16string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Indents are 0, 4, 8 or 12 spaces.
    std::u16string line(static_cast<std::size_t>(4 * indent(random)), u' ');
    const int n = wordCount(random);
    for (int w = 0; w < n; ++w) {
      // The blank goes before each word but the first, so no line with words ends in a blank. A
      // line of zero words is its indent alone.
      if (w > 0) line += u' ';
      line += words[word(random)];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Every line gets a CR LF, the last one included, so the text ends with a break.
std::u16string joined(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) text.append(line).append(u"\r\n");
  return text;
}

void BM_SetTextStr(benchmark::State& state) {
  const std::u16string text = joined(sourceLikeLines(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    // A new list per iteration makes each pass start from empty; destroying the filled list is
    // part of the measured time.
    TElWideStringList list;
    list.SetTextStr(text);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetTextStr)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_GetTextStr(benchmark::State& state) {
  TElWideStringList list;
  // The list is filled once, outside the loop, so the time is that of building the whole text and
  // freeing it again.
  list.SetTextStr(joined(sourceLikeLines(static_cast<std::size_t>(state.range(0)))));
  for (auto _ : state) benchmark::DoNotOptimize(list.GetTextStr());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetTextStr)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Appending one by one without setting Capacity first must stay linear.
void BM_AddWithoutCapacity(benchmark::State& state) {
  const std::vector<std::u16string> lines = sourceLikeLines(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Made inside the loop so that growth from an empty list is paid in every iteration.
    TElWideStringList list;
    for (const std::u16string& line : lines) list.Add(line);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddWithoutCapacity)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
  const std::u16string text = joined(sourceLikeLines(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    // Sorting changes the list, so each iteration needs a fresh unsorted one, and filling it is
    // kept out of the time. The list goes out of scope after timing has resumed, so its
    // destruction is counted.
    state.PauseTiming();
    TElWideStringList list;
    list.SetTextStr(text);
    state.ResumeTiming();
    list.Sort();
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sort)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_AddSorted(benchmark::State& state) {
  const std::vector<std::u16string> lines = sourceLikeLines(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TElWideStringList list;
    // Repeats are certain at this size: about one line in fifteen has no words, and those come in
    // just four forms. Accepting duplicates lets them all into the list.
    list.SetDuplicates(TDuplicates::dupAccept);
    // Switched on while the list is still empty, so the cost of keeping order falls on the adds
    // and not on one sort at the end.
    list.SetSorted(true);
    for (const std::u16string& line : lines) list.Add(line);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddSorted)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
