// Loading and saving large documents through the line store: time and peak memory.
//
// Inputs (WEXO_BENCH_DATA): source_like_200mb.txt from gen_source_like.py, and utf16_1gb.txt,
// made here on first use from it (its text as UTF-16 LE with a mark, repeated to 1 GiB), and
// shift_jis_200mb.txt, Japanese prose in code page 932 made here on first use from a fixed seed.
// The LoadCpu case runs each load in a child process of its own and reports medians of its CPU
// time (user + system), page faults and peak memory, which are then the load's alone:
//   build/release/bench/loadsave_bench --benchmark_filter=LoadCpu
// Peak memory is measured per iteration: the high-water mark is reset before each load or save
// (/proc/self/clear_refs), so run one case per process for the cleanest figures, e.g.
//   build/release/bench/loadsave_bench --benchmark_filter=Load/Utf8
// Saves go to /dev/shm, so that the disk's flush is not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Codec.h"
#include "platform/File.h"
#include "platform/LargeMemory.h"
#include "text/linestore/QXMemoStrings.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

class BenchHost : public MemoStringsHost {
public:
  bool DetectUTF8() const override { return true; }
};

const std::string& utf16File() {
  static const std::string path = [] {
    const std::string target = DataPath("utf16_1gb.txt");
    if (platform::fileExists(target)) return target;
    std::ifstream in(StandardInput(), std::ios::binary);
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

/** 200 MB of Japanese prose in Shift-JIS: kana and kanji with some ASCII words, digits, full-width
 *  punctuation and symbols of the NEC rows, CR LF breaks. The bytes are what the converter writes,
 *  so a load finds nothing that would change, and the check of every sequence runs in full. */
const std::string& shiftJisFile() {
  static const std::string path = [] {
    const std::string target = DataPath("shift_jis_200mb.txt");
    if (platform::fileExists(target)) return target;
    constexpr std::size_t kBytes = 200'000'000;
    constexpr std::u16string_view kana =
        u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057\u3059\u305B\u305D"
        u"\u305F\u3061\u3064\u3066\u3068\u306A\u306B\u306E\u306F\u3078\u307E\u3082\u3084\u3088\u3089"
        u"\u308A\u308B\u308C\u308D\u308F\u3092\u3093\u30A2\u30A4\u30AF\u30B3\u30B9\u30C6\u30C8\u30EB";
    constexpr std::u16string_view kanji =
        u"\u65E5\u672C\u8A9E\u6587\u5B57\u4F1A\u793E\u96FB\u8ECA\u65B0\u805E\u4ED5\u4E8B\u5927\u5B66"
        u"\u6642\u9593\u4EBA\u5E74\u6708\u5206\u524D\u5F8C\u4E0A\u4E0B\u5DE6\u53F3\u5C71\u5DDD\u6C34"
        u"\u7530\u753A\u6751\u5E02\u770C\u56FD\u5BB6\u5B50\u5973\u7537\u51FA\u5165\u898B\u884C\u6765";
    constexpr std::u16string_view marks = u"\u3002\u3001\u300C\u300D\u30FB\uFF08\uFF09\u2460\u2252\u2235\uFF71\uFF9D";
    constexpr std::u16string_view ascii = u"abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(20240917);
    std::ofstream out(target, std::ios::binary);
    std::size_t written = 0;
    std::u16string text;
    while (written < kBytes) {
      text.clear();
      for (int line = 0; line < 1000; ++line) {
        const std::size_t length = 10 + random() % 60;
        for (std::size_t i = 0; i < length; ++i) {
          const unsigned pick = random() % 100;
          if (pick < 45) text += kana[random() % kana.size()];
          else if (pick < 80) text += kanji[random() % kanji.size()];
          else if (pick < 88) text += marks[random() % marks.size()];
          else if (pick < 97) text += ascii[random() % ascii.size()];
          else text += u' ';
        }
        text += u"\r\n";
      }
      const std::string bytes = platform::encodeText(932, text);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      written += bytes.size();
    }
    return target;
  }();
  return path;
}

/** Loads `path` as `codePage`; with `progress` a handler counts the progress reports. */
void loadCase(benchmark::State& state, const std::string& path, int codePage, bool progress = false) {
  if (path.empty() || !platform::fileExists(path)) {
    state.SkipWithError(kNoInput);
    return;
  }
  double peak = 0;
  double afterLoad = 0;
  double before = 0;
  double textMB = 0;
  int rows = 0;
  std::int64_t reports = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BenchHost host;
    auto store = std::make_unique<TQXMemoStrings>(&host);
    store->SetCodePage(static_cast<std::uint32_t>(codePage));
    reports = 0;
    if (progress) store->SetOnProgress([&reports](std::int64_t, std::int64_t) { ++reports; });
    before = StatusMB("VmRSS");
    ResetPeak();
    state.ResumeTiming();
    store->LoadFromFile(path, true, nullptr);
    state.PauseTiming();
    peak = StatusMB("VmHWM");
    afterLoad = StatusMB("VmRSS");
    rows = store->Count();
    textMB = static_cast<double>(store->TextUnits()) * 2 / 1e6;
    store.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  if (progress) state.counters["progress_reports"] = static_cast<double>(reports);
  state.counters["peak_MB"] = peak;
  state.counters["rss_after_MB"] = afterLoad;
  state.counters["rss_before_MB"] = before;
  state.counters["text_MB"] = textMB;
  state.counters["transient_MB"] = peak - afterLoad;
}

/** Loads `path` as `codePage` and saves it, in `saveCodePage` when that is not 0. */
void saveCase(benchmark::State& state, const std::string& path, int codePage, int saveCodePage = 0) {
  if (path.empty() || !platform::fileExists(path)) {
    state.SkipWithError(kNoInput);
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
  // CPU time of every thread of the process, user + system, in milliseconds.
  const auto processCpuMs = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
  };
  std::vector<double> cpu;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(target.c_str());
    before = StatusMB("VmRSS");
    ResetPeak();
    state.ResumeTiming();
    const double cpuBefore = processCpuMs();
    // A code page that lacks some characters writes its substitute, as a user allows.
    TSaveOptions options;
    options.AllowLossy = true;
    const TSaveResult result = store.SaveToFile(target, nullptr, options);
    cpu.push_back(processCpuMs() - cpuBefore);
    state.PauseTiming();
    peak = StatusMB("VmHWM");
    bytes = result.BytesWritten;
    if (!result.Ok()) state.SkipWithError(result.Message.c_str());
    std::remove(target.c_str());
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  std::sort(cpu.begin(), cpu.end());
  if (!cpu.empty()) state.counters["cpu_ms"] = cpu[cpu.size() / 2];
  state.counters["peak_MB"] = peak;
  state.counters["rss_before_MB"] = before;
  state.counters["transient_MB"] = peak - before;
}

/** What one load in a child process cost. */
struct ChildLoad {
  double wallMs = 0;
  double userMs = 0;
  double sysMs = 0;
  double faults = 0;
  double peakMB = 0;
  double rows = 0;
};

double msOf(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

/** Loads `path` as `codePage` in a forked child; false when the child failed. */
bool loadInChild(const std::string& path, int codePage, ChildLoad& result) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(fds[0]);
    ChildLoad load;
    {
      BenchHost host;
      TQXMemoStrings store(&host);
      store.SetCodePage(static_cast<std::uint32_t>(codePage));
      rusage before{};
      ::getrusage(RUSAGE_SELF, &before);
      const auto start = std::chrono::steady_clock::now();
      store.LoadFromFile(path, true, nullptr);
      const auto end = std::chrono::steady_clock::now();
      rusage after{};
      ::getrusage(RUSAGE_SELF, &after);
      load.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
      load.userMs = msOf(after.ru_utime) - msOf(before.ru_utime);
      load.sysMs = msOf(after.ru_stime) - msOf(before.ru_stime);
      load.faults = static_cast<double>((after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt));
      load.peakMB = StatusMB("VmHWM");
      load.rows = store.Count();
    }
    const bool written = ::write(fds[1], &load, sizeof load) == static_cast<ssize_t>(sizeof load);
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  const bool read = ::read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** The standard document's load with automatic detection, each run in a fresh child process:
 *  medians of wall and CPU time, page faults and peak memory over state.range(0) runs. */
void BM_LoadCpu_Utf8SourceLike200MB_Detected(benchmark::State& state) {
  const std::string path = StandardInput();
  if (path.empty() || !platform::fileExists(path)) {
    state.SkipWithError(kNoInput);
    return;
  }
  std::vector<double> wall, cpu, user, sys, faults, peak;
  double rows = 0;
  for (auto _ : state) {
    for (std::int64_t run = 0; run < state.range(0); ++run) {
      ChildLoad load;
      if (!loadInChild(path, 50001, load)) {
        state.SkipWithError("the child process failed");
        return;
      }
      wall.push_back(load.wallMs);
      cpu.push_back(load.userMs + load.sysMs);
      user.push_back(load.userMs);
      sys.push_back(load.sysMs);
      faults.push_back(load.faults);
      peak.push_back(load.peakMB);
      rows = load.rows;
    }
  }
  state.counters["wall_ms"] = medianOf(wall);
  state.counters["cpu_ms"] = medianOf(cpu);
  state.counters["user_ms"] = medianOf(user);
  state.counters["sys_ms"] = medianOf(sys);
  state.counters["faults"] = medianOf(faults);
  state.counters["peak_MB"] = medianOf(peak);
  state.counters["rows"] = rows;
}

/** What merely having the store's memory costs, with no text in it: as many fresh bytes as
 *  WEXO_FLOOR_MB says (default 443, what the standard document's load keeps), from the store's
 *  own allocator, one write per 4 KB page. Where a virtual machine hands freed memory back to its
 *  host, the host must back every page again at its first touch, and this is most of a cold load:
 *  load_versus_peer.sh (FLOOR=1) runs it beside each pair, at the peak the load's run reached. */
void BM_MemoryFloor(benchmark::State& state) {
  const char* asked = std::getenv("WEXO_FLOOR_MB");
  const std::size_t megabytes = asked != nullptr ? std::strtoull(asked, nullptr, 10) : 443;
  const std::size_t bytes = megabytes << 20;
  if (bytes == 0) {
    state.SkipWithError("WEXO_FLOOR_MB is not a positive number of megabytes");
    return;
  }
  for (auto _ : state) {
    auto* block = static_cast<char*>(platform::allocateLarge(bytes, platform::TPageSize::Cheapest));
    for (std::size_t at = 0; at < bytes; at += 4096) block[at] = 1;
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    platform::freeLarge(block, bytes);
  }
  state.counters["MB"] = static_cast<double>(megabytes);
}

void BM_Load_Utf8SourceLike200MB(benchmark::State& state) {
  loadCase(state, StandardInput(), 65001);
}
// The same with a progress handler: what the reports cost.
void BM_Load_Utf8SourceLike200MB_Progress(benchmark::State& state) {
  loadCase(state, StandardInput(), 65001, true);
}
void BM_Load_Utf8SourceLike200MB_Detected(benchmark::State& state) {
  loadCase(state, StandardInput(), 50001);
}
void BM_Save_Utf8SourceLike200MB(benchmark::State& state) {
  saveCase(state, StandardInput(), 65001);
}
// A code page that holds every character, so that the whole text goes through the converter.
void BM_Save_Gb18030SourceLike200MB(benchmark::State& state) {
  saveCase(state, StandardInput(), 65001, 54936);
}
// The standard document saved in UTF-16 LE and in Windows Western (1252), which holds it.
void BM_Save_Utf16LESourceLike200MB(benchmark::State& state) {
  saveCase(state, StandardInput(), 65001, 1200);
}
void BM_Save_1252SourceLike200MB(benchmark::State& state) {
  saveCase(state, StandardInput(), 65001, 1252);
}
void BM_Load_Utf16_1GB(benchmark::State& state) { loadCase(state, utf16File(), 50001); }
void BM_Load_ShiftJis200MB(benchmark::State& state) { loadCase(state, shiftJisFile(), 932); }
// The Japanese file saved back in its own page, and the standard document in Simplified Chinese
// (936), which lacks some of its characters: the double-byte pages' converter takes stretches of
// rows, in pieces on several threads.
void BM_Save_ShiftJis200MB(benchmark::State& state) { saveCase(state, shiftJisFile(), 932); }
void BM_Save_936SourceLike200MB(benchmark::State& state) { saveCase(state, StandardInput(), 65001, 936); }
// What the load of the same file spends in decoding, in the loader's chunks, without (0) and with
// (1) the check for sequences that would not come back: the difference is the check's cost.
void BM_Decode_ShiftJis200MB(benchmark::State& state) {
  std::ifstream in(shiftJisFile(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  platform::Codec codec(932);
  if (state.range(0) != 0) codec.checkRoundTrip();
  std::u16string buffer(platform::maxDecodedUnits(kLoadChunkSize), u'\0');
  for (auto _ : state) {
    codec.reset();
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kLoadChunkSize) {
      const std::string_view chunk = std::string_view(bytes).substr(offset, kLoadChunkSize);
      units += codec.decodeInto(chunk, buffer, offset + kLoadChunkSize >= bytes.size());
    }
    benchmark::DoNotOptimize(units);
  }
  state.counters["changed"] = static_cast<double>(codec.changedBytes());
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_Save_Utf16_1GB(benchmark::State& state) { saveCase(state, utf16File(), 50001); }

}  // namespace

BENCHMARK(BM_Load_Utf8SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_Utf8SourceLike200MB_Progress)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_Utf8SourceLike200MB_Detected)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadCpu_Utf8SourceLike200MB_Detected)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Utf8SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Utf16LESourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Save_1252SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Save_Gb18030SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load_ShiftJis200MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_ShiftJis200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save_936SourceLike200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Decode_ShiftJis200MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Utf16_1GB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Save_Utf16_1GB)->Unit(benchmark::kMillisecond)->Iterations(1);
