/** @file BenchSupport.h
 *  What the benchmarks share: where the standard inputs of the shared generators lie
 *  (WEXO_BENCH_DATA, else build/bench-data as `make bench` leaves them), the one way to the
 *  standard 200 MB document, the process's resident memory, single-operation latencies, and for
 *  the programs that link the widgets one offscreen application and an editor holding the
 *  standard document. */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Only the programs that link the widgets see Qt's headers.
#if __has_include(<QApplication>)
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QString>
#define WEXO_BENCH_WIDGETS 1
#endif

namespace wexo::bench {

inline constexpr const char* kNoInput = "no input: run make bench or python3 bench/gen_source_like.py";

/** The standard document's name in the data folder. */
inline constexpr const char* kStandardInputName = "source_like_200mb.txt";

/** Where `make bench` leaves the standard inputs. */
inline constexpr const char* kDefaultDataFolder = "build/bench-data";

/** Where the standard inputs are kept, and where a benchmark makes one of its own. */
inline std::filesystem::path DataFolder() {
  const char* folder = std::getenv("WEXO_BENCH_DATA");
  return folder != nullptr ? folder : kDefaultDataFolder;
}

/** The path a standard input has in the data folder, whether it is there yet or not. */
inline std::string DataPath(const char* name) { return (DataFolder() / name).string(); }

/** The path of a standard input (in the data folder, else where `make bench` leaves it), or
 *  empty when it has not been generated. */
inline std::string InputPath(const char* name = kStandardInputName) {
  for (const std::filesystem::path& folder : {DataFolder(), std::filesystem::path(kDefaultDataFolder)}) {
    const std::filesystem::path path = folder / name;
    if (std::filesystem::exists(path)) return path.string();
  }
  return {};
}

/** The first `bytes` bytes of a bench input, cut after its last line break; empty when it is
 *  missing. */
inline std::string InputSlice(const char* name, std::size_t bytes) {
  const std::string path = InputPath(name);
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::string text(bytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(bytes));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (const std::size_t cut = text.rfind('\n'); cut != std::string::npos) text.resize(cut + 1);
  return text;
}

/** The standard document, the 200 MB source-like text every large-input benchmark loads: where
 *  InputPath finds it, else generated once into the data folder from its fixed seed. Empty when
 *  it can be neither found nor made. */
inline std::string StandardInput() {
  static const std::string path = [] {
    if (std::string found = InputPath(); !found.empty()) return found;
    const std::string target = DataPath(kStandardInputName);
    std::error_code ignored;
    std::filesystem::create_directories(DataFolder(), ignored);
    const std::string command = std::string("python3 '") + WEXO_BENCH_GENERATOR + "' '" + target + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(target) ? target : std::string();
  }();
  return path;
}

/** A value of /proc/self/status in MB ("VmHWM", "VmRSS"); 0 when it is not there. */
inline double StatusMB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
  }
  return 0;
}

/** Resets the peak resident size (VmHWM), so that the next reading covers what follows alone. */
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

/** Timings of single operations, reported as the median, the 99th percentile and the maximum. */
class Latencies {
public:
  explicit Latencies(std::size_t expected) { FMicros.reserve(expected); }

  template <class Operation>
  void Time(Operation&& operation) {
    const auto start = std::chrono::steady_clock::now();
    std::forward<Operation>(operation)();
    const auto stop = std::chrono::steady_clock::now();
    FMicros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  /** A latency measured by the caller. */
  void Add(double micros) { FMicros.push_back(micros); }

  /** The counters p50_us, p99_us and max_us; none when nothing was timed. */
  void Report(benchmark::State& state) {
    if (FMicros.empty()) return;
    std::sort(FMicros.begin(), FMicros.end());
    state.counters["p50_us"] = FMicros[FMicros.size() / 2];
    state.counters["p99_us"] = FMicros[std::min(FMicros.size() - 1, FMicros.size() * 99 / 100)];
    state.counters["max_us"] = FMicros.back();
  }

private:
  std::vector<double> FMicros;
};

/** Times `operation` on `memo` once an iteration, the caret first put untimed on a random row at
 *  a random column (its end included; fixed `seed`), so that the cost cannot depend on where the
 *  caret starts. Reports the latencies and the document's rows; a null editor has no input. */
template <class Editor, class Operation>
void TimeAtRandomPlaces(benchmark::State& state, Editor* memo, unsigned seed, std::size_t expected,
                        Operation&& operation) {
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  const int rows = memo->Lines().Count();
  std::mt19937 rng(seed);
  Latencies latencies(expected);
  for (auto _ : state) {
    state.PauseTiming();
    const int row = static_cast<int>(rng() % static_cast<unsigned>(rows));
    const int length = memo->GetLineLength(row);
    memo->SetTextCursor(length == 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(length + 1)), row, true);
    state.ResumeTiming();
    latencies.Time([&] { operation(*memo); });
  }
  latencies.Report(state);
  state.counters["rows"] = rows;
}

#ifdef WEXO_BENCH_WIDGETS

/** Notes that a watched widget was painted (installed as its event filter). */
class PaintWatch : public QObject {
public:
  bool painted = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool result = QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) painted = true;
    return result;
  }
};

/** Frames painted at once (repaint) and timed, one an iteration: the view at `startColumn`, moved
 *  `stepColumns` to the right before each frame when not 0. Reports the frame times. */
template <class Editor>
void TimeRepaints(benchmark::State& state, Editor& memo, int startColumn, int stepColumns) {
  memo.SetLeftCol(startColumn);
  memo.viewport()->repaint();
  Latencies latencies(64);
  int column = startColumn;
  for (auto _ : state) {
    if (stepColumns != 0) {
      column += stepColumns;
      memo.SetLeftCol(column);
    } else {
      memo.viewport()->update();
    }
    latencies.Time([&] { memo.viewport()->repaint(); });
  }
  latencies.Report(state);
}

/** A UTF-8 text file's contents as UTF-16. */
inline std::u16string ReadUtf8(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}
/** One event the window's thread handled (the outermost one: events sent from inside it count
 *  in its time), as SliceLog keeps the longest. */
struct Slice {
  double Ms = 0;
  double CpuMs = 0;       // of it, the thread's own CPU time (the rest: the thread waited for a core)
  double AtMs = 0;        // when it began, from SliceLog::Start
  int EventType = 0;      // QEvent::Type
  const char* Receiver = "";  // the receiver's class
};

/** The longest events of the window's thread while it is on: which kind of work stalls it. */
class SliceLog {
public:
  static SliceLog& Instance() {
    static SliceLog log;
    return log;
  }
  void Start(std::size_t keep = 8) {
    FSlices.clear();
    FKeep = keep;
    FStart = std::chrono::steady_clock::now();
    FOn = true;
  }
  void Stop() { FOn = false; }
  [[nodiscard]] bool On() const noexcept { return FOn; }
  /** The longest events, longest first. */
  [[nodiscard]] const std::vector<Slice>& Longest() const noexcept { return FSlices; }
  /** The calling thread's CPU time in milliseconds. */
  static double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  void Add(std::chrono::steady_clock::time_point begin, std::chrono::steady_clock::time_point end, double cpuMs, int type,
           const char* receiver) {
    const double ms = std::chrono::duration<double, std::milli>(end - begin).count();
    if (FSlices.size() >= FKeep && ms <= FSlices.back().Ms) return;
    const Slice slice{ms, cpuMs, std::chrono::duration<double, std::milli>(begin - FStart).count(), type, receiver};
    FSlices.insert(std::upper_bound(FSlices.begin(), FSlices.end(), slice, [](const Slice& a, const Slice& b) { return a.Ms > b.Ms; }), slice);
    if (FSlices.size() > FKeep) FSlices.pop_back();
  }
  /** "12.3 ms <type>@<class> at 456 ms; …" */
  [[nodiscard]] std::string Describe() const {
    std::string text;
    for (const Slice& s : FSlices) {
      if (!text.empty()) text += "; ";
      char part[160];
      std::snprintf(part, sizeof part, "%.1f ms (cpu %.1f) event %d to %s at %.0f ms", s.Ms, s.CpuMs, s.EventType, s.Receiver,
                    s.AtMs);
      text += part;
    }
    return text;
  }

private:
  std::vector<Slice> FSlices;
  std::size_t FKeep = 8;
  std::chrono::steady_clock::time_point FStart;
  bool FOn = false;
};

/** The application the benchmarks run: it times each outermost event for SliceLog. */
class TimedApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    SliceLog& log = SliceLog::Instance();
    if (!log.On() || FDepth > 0) return QApplication::notify(receiver, event);
    const int type = event->type();  // the event may be gone after it is handled
    const char* name = receiver != nullptr ? receiver->metaObject()->className() : "";
    ++FDepth;
    const auto begin = std::chrono::steady_clock::now();
    const double cpu = SliceLog::ThreadCpuMs();
    bool handled = false;
    try {
      handled = QApplication::notify(receiver, event);
    } catch (...) {
      --FDepth;
      throw;
    }
    --FDepth;
    log.Add(begin, std::chrono::steady_clock::now(), SliceLog::ThreadCpuMs() - cpu, type, name);
    return handled;
  }

private:
  int FDepth = 0;
};

inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "wexo-bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new TimedApplication(argc, argv);
  return *app;
}

/** The screen the painting benchmarks measure: 1400 × 900 pixels in 10 pt DejaVu Sans Mono. */
template <class Editor>
void UseStandardScreen(Editor& memo) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo.SetFont(font);
  memo.FontChanged();
  memo.resize(1400, 900);
}

/** A new editor holding the 200 MB standard input with an empty undo list, or null when the input
 *  has not been generated. `prepare` readies the editor before the load. */
template <class Editor>
std::unique_ptr<Editor> EditorWithInput(const std::function<void(Editor&)>& prepare = {}) {
  Application();
  const std::string path = StandardInput();
  if (path.empty()) return nullptr;
  auto memo = std::make_unique<Editor>();
  if (prepare) prepare(*memo);
  memo->Lines().LoadFromFile(path);
  memo->ClearUndoList();
  return memo;
}
#endif

}  // namespace wexo::bench
