// Loading and saving large documents through the line store: time and peak memory.
//
// Inputs (WEXO_BENCH_DATA): source_like_200mb.txt from gen_source_like.py, and utf16_1gb.txt,
// made here on first use from it (its text as UTF-16 LE with a mark, repeated to 1 GiB).
// Peak memory is measured per iteration: the high-water mark is reset before each load or save
// (/proc/self/clear_refs), so run one case per process for the cleanest figures, e.g.
//   build/release/bench/loadsave_bench --benchmark_filter=Load/Utf8
// Saves go to /dev/shm, so that the disk's flush is not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/Codec.h"
#include "platform/File.h"
#include "text/QXMemoStrings.h"

using namespace wexo;

namespace {

std::string dataFile(const char* name) {
  const char* folder = std::getenv("WEXO_BENCH_DATA");
  return std::string(folder != nullptr ? folder : "build/bench-data") + "/" + name;
}

/** A status value of /proc/self/status in MB ("VmHWM", "VmRSS"). */
double statusMB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
  }
  return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class BenchHost : public MemoStringsHost {
public:
  bool DetectUTF8() const override { return true; }
};

const std::string& utf16File() {
  static const std::string path = [] {
    const std::string target = dataFile("utf16_1gb.txt");
    if (platform::fileExists(target)) return target;
    std::ifstream in(dataFile("source_like_200mb.txt"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return std::string();
    const std::u16string text = platform::decodeBytes(65001, bytes);
    bytes.clear();
    bytes.shrink_to_fit();
    std::ofstream out(target, std::ios::binary);
    out.write("\xFF\xFE", 2);
    // Whole copies of the text, then as many of its lines as still fit into 1 GiB.
    std::uint64_t room = (std::uint64_t{1} << 30) - 2;
    while (room > 0) {
      std::size_t units = std::min<std::uint64_t>(text.size(), room / 2);
      if (units < text.size()) units = text.rfind(u'\n', units) + 1;
      out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(units * 2));
      room -= units * 2;
      if (units < text.size()) break;
    }
    return target;
  }();
  return path;
}

void loadCase(benchmark::State& state, const std::string& path, int codePage) {
  if (path.empty() || !platform::fileExists(path)) {
    state.SkipWithError("input missing: run `make bench` to generate it");
    return;
  }
  double peak = 0;
  double afterLoad = 0;
  double before = 0;
  double textMB = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BenchHost host;
    auto store = std::make_unique<TQXMemoStrings>(&host);
    store->SetCodePage(static_cast<std::uint32_t>(codePage));
    before = statusMB("VmRSS");
    resetPeak();
    state.ResumeTiming();
    store->LoadFromFile(path, true, nullptr);
    state.PauseTiming();
    peak = statusMB("VmHWM");
    afterLoad = statusMB("VmRSS");
    rows = store->Count();
    textMB = static_cast<double>(store->TextUnits()) * 2 / 1e6;
    store.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["peak_MB"] = peak;
  state.counters["rss_after_MB"] = afterLoad;
  state.counters["rss_before_MB"] = before;
  state.counters["text_MB"] = textMB;
  state.counters["transient_MB"] = peak - afterLoad;
}

/** Loads `path` as `codePage` and saves it, in `saveCodePage` when that is not 0. */
void saveCase(benchmark::State& state, const std::string& path, int codePage, int saveCodePage = 0) {
  if (path.empty() || !platform::fileExists(path)) {
    state.SkipWithError("input missing: run `make bench` to generate it");
    return;
  }
  BenchHost host;
  TQXMemoStrings store(&host);
  store.SetCodePage(static_cast<std::uint32_t>(codePage));
  store.LoadFromFile(path, true, nullptr);
  if (saveCodePage != 0) store.SetCodePage(static_cast<std::uint32_t>(saveCodePage));
  const std::string target = "/dev/shm/wexo-loadsave-bench-" + std::to_string(::getpid());
  double peak = 0;
  double before = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(target.c_str());
    before = statusMB("VmRSS");
    resetPeak();
    state.ResumeTiming();
    const TSaveResult result = store.SaveToFile(target, nullptr, TSaveOptions{});
    state.PauseTiming();
    peak = statusMB("VmHWM");
    bytes = result.BytesWritten;
    if (!result.Ok()) state.SkipWithError(result.Message.c_str());
    std::remove(target.c_str());
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["peak_MB"] = peak;
  state.counters["rss_before_MB"] = before;
  state.counters["transient_MB"] = peak - before;
}

void BM_Load_Utf8SourceLike200MB(benchmark::State& state) {
  loadCase(state, dataFile("source_like_200mb.txt"), 65001);
}
void BM_Load_Utf8SourceLike200MB_Detected(benchmark::State& state) {
  loadCase(state, dataFile("source_like_200mb.txt"), 50001);
}
void BM_Save_Utf8SourceLike200MB(benchmark::State& state) {
  saveCase(state, dataFile("source_like_200mb.txt"), 65001);
}
// A code page that holds every character, so that the whole text goes through the converter.
void BM_Save_Gb18030SourceLike200MB(benchmark::State& state) {
  saveCase(state, dataFile("source_like_200mb.txt"), 65001, 54936);
}
void BM_Load_Utf16_1GB(benchmark::State& state) { loadCase(state, utf16File(), 50001); }
void BM_Save_Utf16_1GB(benchmark::State& state) { saveCase(state, utf16File(), 50001); }

}  // namespace

BENCHMARK(BM_Load_Utf8SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_Utf8SourceLike200MB_Detected)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Utf8SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Gb18030SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_Utf16_1GB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Utf16_1GB)->Unit(benchmark::kMillisecond)->Iterations(1);
