// The text hash over 64 MB of text (32 million varied UTF-16 units), hashed whole and in pieces of
// the given number of units, as runs of rows would be. The rate counts the bytes hashed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "text/strings/TextHash.h"

using namespace wexo;

namespace {

constexpr std::size_t kTextUnits = std::size_t{32} << 20;

const std::u16string& Text() {
  static const std::u16string text = [] {
    std::u16string units(kTextUnits, u'\0');
    std::uint32_t state = 1;
    for (char16_t& unit : units) {
      state = state * 1664525u + 1013904223u;
      unit = static_cast<char16_t>(u' ' + (state >> 24) % 95);
    }
    return units;
  }();
  return text;
}

void BM_HashUnits(benchmark::State& state) {
  const std::u16string& text = Text();
  const auto piece = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < text.size(); at += piece) {
      sum += HashUnits(text.data() + at, std::min(piece, text.size() - at));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}

}  // namespace

BENCHMARK(BM_HashUnits)->Arg(kTextUnits)->Arg(4096)->Arg(60)->Unit(benchmark::kMillisecond)->MinTime(1.0);
