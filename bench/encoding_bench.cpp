// Giving the loaded 200 MB standard input (UTF-8) another code page before it is saved: the
// check for characters the page cannot hold, which is all the encoding command does with the
// text (the switch itself only sets the code page and pushes an undo step; the text is converted
// when it is written). Argument 0 is the code page: 1252 (Windows Western) and 1200 (UTF-16
// little-endian, which holds everything and needs no check). The goal is at most 0.5 s each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "BenchSupport.h"
#include "platform/Codec.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/loadsave/LostCharacters.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

TQXMemoStrings* LoadedStore() {
  static std::unique_ptr<TQXMemoStrings> store = [] {
    const std::string path = StandardInput();
    if (path.empty()) return std::unique_ptr<TQXMemoStrings>();
    auto loaded = std::make_unique<TQXMemoStrings>();
    loaded->SetCodePage(platform::kCodePageUtf8);
    loaded->LoadFromFile(path);
    return loaded;
  }();
  return store.get();
}

void BM_CodePageCheck200MB(benchmark::State& state) {
  TQXMemoStrings* store = LoadedStore();
  if (store == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  const int codePage = static_cast<int>(state.range(0));
  const bool unicode = codePage == platform::kCodePageUtf16LE;
  std::uint64_t lost = 0;
  // The first use of a code page builds its table (kept for the process): timed on its own.
  if (!unicode) {
    const auto start = std::chrono::steady_clock::now();
    TTextPosition first;
    static_cast<void>(CountLostCharacters(*store, codePage, &first));
    state.counters["first_use_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  for (auto _ : state) {
    TTextPosition first;
    lost = unicode ? 0 : CountLostCharacters(*store, codePage, &first);
    store->SetCodePage(static_cast<std::uint32_t>(codePage));
    benchmark::DoNotOptimize(lost);
    state.PauseTiming();
    store->SetCodePage(platform::kCodePageUtf8);
    state.ResumeTiming();
  }
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["rows"] = static_cast<double>(store->Count());
}
BENCHMARK(BM_CodePageCheck200MB)->Arg(1252)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(5);

// What any check must pay at least: every unit of every row read once (the floor of the figures
// above on this machine at this moment).
void BM_ReadEveryUnit200MB(benchmark::State& state) {
  TQXMemoStrings* store = LoadedStore();
  if (store == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (int row = 0; row < store->Count(); ++row) {
      for (const char16_t c : store->GetLineView(row)) sum += c;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadEveryUnit200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same check through the store's writer (a conversion of the whole text), for comparison.
void BM_CodePageCheckByWriter200MB(benchmark::State& state) {
  TQXMemoStrings* store = LoadedStore();
  if (store == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  std::uint64_t lost = 0;
  for (auto _ : state) {
    TTextPosition first;
    lost = store->CountUnencodable(1252, &first);
    benchmark::DoNotOptimize(lost);
  }
  state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_CodePageCheckByWriter200MB)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
