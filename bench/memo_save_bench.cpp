// Saving the 200 MB standard input (UTF-8) after a one-line edit, through the editor (save
// functions, worker halt, safe write, saved bookkeeping, stamp read back) and by the line store
// alone. The plain benchmarks write into a RAM-backed folder so that the disk does not decide the
// figures; the editor's save should stay within 1.2 times the store's.
//
// BM_SaveVersusCopy200MB sets a save against what the file system itself asks: in alternating
// runs, a save after a one-line edit (CPU time of the whole process, user + system, the system
// part and the page faults apart, and wall time) and a plain copy of the saved file followed by fdatasync of the
// copy, in the same folder.
// The goal is at most 250 ms of CPU per save and a wall time at most twice the copy's; wall_ratio
// is the median of the pairs' ratios, wall_ratio_min and _max their spread.
// Argument 0 is the code page written, argument 1 the folder: 0 a RAM folder (/dev/shm), 1 the
// data folder's file system (WEXO_BENCH_DATA, a disk), so that fdatasync has work to do.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** The loaded document, shared by all benchmarks; the plain benchmarks' target lies in /dev/shm. */
struct Document {
  std::unique_ptr<TQXMemo> memo;
  std::string target;
};

std::string RamFolder() { return "/dev/shm/wexo-save-bench-" + std::to_string(::getpid()); }
std::string DiskFolder() { return (DataFolder() / ("wexo-save-bench-" + std::to_string(::getpid()))).string(); }

Document* Loaded() {
  static Document* document = [] {
    auto* d = new Document;
    // The standard document is UTF-8; the store's default would read it in the ANSI code page.
    d->memo = EditorWithInput<TQXMemo>([](TQXMemo& m) {
      m.SetAutoIndent(false);
      m.Lines().SetCodePage(platform::kCodePageUtf8);
    });
    if (!d->memo) return d;
    std::filesystem::create_directories(RamFolder());
    d->target = RamFolder() + "/source_like_200mb.txt";
    d->memo->SetFilePath(d->target);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(RamFolder(), ignored);
      std::filesystem::remove_all(DiskFolder(), ignored);
    });
    return d;
  }();
  return document;
}

/** One untimed one-line edit, on the row after `row` in steps of 7919. */
void EditOneLine(Document& d, int& row) {
  row = (row + 7919) % d.memo->Lines().Count();
  d.memo->SetTextCursor(0, row, true);
  d.memo->InsertChar(u'x');
}

/** Runs `operation` once an iteration, each time after an untimed one-line edit (the rows from
 *  `row` on in steps of 7919); null when there is no input. */
template <class Operation>
Document* AfterOneLineEdits(benchmark::State& state, int row, Operation&& operation) {
  Document* d = Loaded();
  if (!d->memo) {
    state.SkipWithError(kNoInput);
    return nullptr;
  }
  for (auto _ : state) {
    state.PauseTiming();
    EditOneLine(*d, row);
    state.ResumeTiming();
    operation(*d);
  }
  return d;
}

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

/** CPU time of the whole process (every thread), user + system, in milliseconds. */
double ProcessCpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return Ms(usage.ru_utime) + Ms(usage.ru_stime);
}

/** Page faults of the whole process so far (minor and major): fresh memory a save touched. */
double ProcessFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

/** The system part of ProcessCpuMs. */
double ProcessSystemMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return Ms(usage.ru_stime);
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

/** One save an iteration after an edit; the rate counts the bytes of the saved file, and
 *  cpu_ms is the median CPU time of a save (all threads). */
template <class Save>
void RunSaves(benchmark::State& state, int row, Save&& save) {
  std::vector<double> cpu;
  const Document* d = AfterOneLineEdits(state, row, [&](Document& document) {
    const double before = ProcessCpuMs();
    const TSaveResult result = save(document);
    cpu.push_back(ProcessCpuMs() - before);
    if (!result.Ok()) state.SkipWithError(result.Message.c_str());
  });
  if (d == nullptr) return;
  state.counters["cpu_ms"] = Median(cpu);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(d->target)));
}

void BM_StoreSave200MB(benchmark::State& state) {
  RunSaves(state, 0, [](Document& d) { return d.memo->Lines().SaveToFile(d.target, nullptr, TSaveOptions{}); });
}
BENCHMARK(BM_StoreSave200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditorSave200MB(benchmark::State& state) {
  RunSaves(state, 1, [](Document& d) { return d.memo->SaveDocument({}); });
}
BENCHMARK(BM_EditorSave200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The after-save bookkeeping alone: the walk over the rows' change marks.
void BM_SavedBookkeeping200MB(benchmark::State& state) {
  const Document* d = AfterOneLineEdits(state, 2, [](Document& document) { document.memo->Saved(true); });
  if (d != nullptr) state.counters["rows"] = d->memo->Lines().Count();
}
BENCHMARK(BM_SavedBookkeeping200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

/** Copies `from` to a new file `to` through a 1 MB buffer and syncs the copy's data; false on
 *  any failure. */
bool CopyAndSync(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
      ok = put > 0;
      done += put;
    }
    if (!ok) break;
  }
  ok = ok && ::fdatasync(out) == 0;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  return ok;
}

void BM_SaveVersusCopy200MB(benchmark::State& state) {
  Document* d = Loaded();
  if (!d->memo) {
    state.SkipWithError(kNoInput);
    return;
  }
  const int codePage = static_cast<int>(state.range(0));
  const std::string folder = state.range(1) == 0 ? RamFolder() : DiskFolder();
  std::filesystem::create_directories(folder);
  const std::string target = folder + "/saved.txt";
  const std::string copy = folder + "/copied.txt";
  TQXMemoStrings& store = d->memo->Lines();
  const std::uint32_t loadedCodePage = store.CodePage();
  store.SetCodePage(static_cast<std::uint32_t>(codePage));
  int row = 3;
  std::vector<double> saveCpu, saveSystem, saveFaults, saveWall, copyWall;
  for (auto _ : state) {
    state.PauseTiming();
    EditOneLine(*d, row);
    state.ResumeTiming();
    const double cpuBefore = ProcessCpuMs();
    const double systemBefore = ProcessSystemMs();
    const double faultsBefore = ProcessFaults();
    const double wallBefore = NowMs();
    // 1252 and the two-byte pages lack some characters of the document: they go as the page's
    // substitute, as a user allows.
    TSaveOptions options;
    options.AllowLossy = true;
    const TSaveResult result = store.SaveToFile(target, nullptr, options);
    saveWall.push_back(NowMs() - wallBefore);
    saveCpu.push_back(ProcessCpuMs() - cpuBefore);
    saveSystem.push_back(ProcessSystemMs() - systemBefore);
    saveFaults.push_back(ProcessFaults() - faultsBefore);
    if (!result.Ok()) {
      state.SkipWithError(result.Message.c_str());
      break;
    }
    state.PauseTiming();
    std::filesystem::remove(copy);
    const double copyBefore = NowMs();
    const bool copied = CopyAndSync(target, copy);
    copyWall.push_back(NowMs() - copyBefore);
    std::filesystem::remove(copy);
    state.ResumeTiming();
    if (!copied) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
  store.SetCodePage(loadedCodePage);
  state.counters["save_cpu_ms"] = Median(saveCpu);
  state.counters["save_sys_ms"] = Median(saveSystem);
  state.counters["save_faults"] = Median(saveFaults);
  state.counters["save_wall_ms"] = Median(saveWall);
  state.counters["copy_sync_wall_ms"] = Median(copyWall);
  // Each save against the copy right after it, so that the ratio holds while the machine's speed
  // drifts: the median of the pairs' ratios and their spread.
  std::vector<double> ratios;
  for (std::size_t k = 0; k < saveWall.size() && k < copyWall.size(); ++k) {
    if (copyWall[k] > 0) ratios.push_back(saveWall[k] / copyWall[k]);
  }
  if (!ratios.empty()) {
    state.counters["wall_ratio"] = Median(ratios);
    state.counters["wall_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["wall_ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  }
  if (!saveCpu.empty()) {
    state.counters["save_cpu_min_ms"] = *std::min_element(saveCpu.begin(), saveCpu.end());
    state.counters["save_cpu_max_ms"] = *std::max_element(saveCpu.begin(), saveCpu.end());
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_SaveVersusCopy200MB)
    ->ArgNames({"cp", "disk"})
    ->Args({65001, 0})
    ->Args({65001, 1})
    ->Args({1200, 0})
    ->Args({1200, 1})
    ->Args({1252, 0})
    ->Args({1252, 1})
    ->Args({932, 0})
    ->Args({932, 1})
    ->Args({936, 0})
    ->Args({936, 1})
    ->Args({949, 0})
    ->Args({950, 0})
    ->Args({54936, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace
