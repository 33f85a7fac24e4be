// Row-level costs of the wide-string utilities the line store and the loader call per row or per
// file: tab expansion, case-insensitive and exact search across rows, and the UTF-8 test.
#include "text/strings/QXUniUtils.h"

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

using namespace wexo;

namespace {

constexpr std::size_t kRows = 10000;

/** Source-like rows from a fixed seed: tab or space indentation, words of several scripts. */
std::vector<std::u16string> sourceRows(bool tabs) {
  static const std::u16string words[] = {u"alpha", u"beta",  u"gamma", u"if",      u"for",   u"return",
                                         u"{",     u"}",     u"(",     u")",       u";",     u"value",
                                         u"count", u"index", u"\u00E9lan", u"Stra\u00DFe", u"\u0434\u0430\u043D\u043D\u044B\u0435",
                                         u"\u30C7\u30FC\u30BF"};
  // Both benchmarks' inputs restart from this seed, so runs built with the same standard library
  // search and expand the same rows.
  std::mt19937 random(7);
  // Zero is possible and leaves a row of indentation alone, or an empty one at depth 0.
  std::uniform_int_distribution<int> wordCount(0, 14);
  std::uniform_int_distribution<int> depth(0, 3);
  std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
  std::vector<std::u16string> rows;
  rows.reserve(kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    // One tab or four spaces for each level: depth 2 gives two tabs or eight spaces.
    std::u16string row(static_cast<std::size_t>(depth(random)) * (tabs ? 1 : 4), tabs ? u'\t' : u' ');
    for (int n = wordCount(random); n > 0; --n) {
      row += words[word(random)];
      // n counts down, so with tabs a row of 5 words has its inner tab after the third word, where
      // n is 3. Such tabs start at uneven columns, unlike those of the indentation.
      row += tabs && n % 3 == 0 ? u'\t' : u' ';
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void BM_ExpandTabsPerRow(benchmark::State& state) {
  const std::vector<std::u16string> rows = sourceRows(true);
  for (auto _ : state) {
    for (const std::u16string& row : rows) {
      // The rows are const and the flag is new for each one, so every iteration does the same work
      // on unexpanded tabs.
      bool changed = false;
      benchmark::DoNotOptimize(ExpandTabs(row, 4, changed));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_ExpandTabsPerRow);

/** Runs one search over every row per iteration. */
template <class Search>
void searchEveryRow(benchmark::State& state, Search search) {
  // Built with spaces, so neighbouring words are one blank apart and a pattern of two words can
  // match.
  const std::vector<std::u16string> rows = sourceRows(false);
  for (auto _ : state) {
    int hits = 0;
    // A result of 0 counts as no match; summing the hits keeps the results in use.
    for (const std::u16string& row : rows) hits += search(row) != 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}

void BM_WidePosRangeTextPerRow(benchmark::State& state) {
  // The rows hold "value" in lower case, so an exact comparison would find this pattern in none of
  // them.
  searchEveryRow(state, [](const std::u16string& row) { return WidePosRangeText(u"STRASSE VALUE", row, 1, 0); });
}
BENCHMARK(BM_WidePosRangeTextPerRow);

void BM_WidePosRangePerRow(benchmark::State& state) {
  searchEveryRow(state, [](const std::u16string& row) { return WidePosRange(u"gamma value", row, 1, 0); });
}
BENCHMARK(BM_WidePosRangePerRow);

void BM_LooksLikeUtf8(benchmark::State& state) {
  std::string bytes;
  // Valid UTF-8 with sequences of one, two and three bytes, so the test meets more than plain
  // ASCII.
  const std::string sample = "    return d\xC3\xA9j\xC3\xA0 \xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5 "
                             "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF;\n";
  while (bytes.size() < kLooksLikeUtf8Limit) bytes += sample;
  for (auto _ : state) {
    bool plain = false;
    benchmark::DoNotOptimize(LooksLikeUtf8(bytes, plain));
  }
  // Counts the limit and not bytes.size(), which may be larger by a part of the last sample
  // appended.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLooksLikeUtf8Limit));
}
BENCHMARK(BM_LooksLikeUtf8);

}  // namespace
