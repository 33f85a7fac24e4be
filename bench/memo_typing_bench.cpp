// What a key press costs, from the key event: the editor shown offscreen at 1400 × 900 in 10 pt
// DejaVu Sans Mono, opened as the program opens a file (worker halted while the rows arrive).
//   BM_KeyPress200MB      a key press at a random place of the 200 MB standard input: the key
//                         handler's p50/p99 (QTest::keyPress returns once the handler has run)
//   BM_InsertCall200MB    the insert call alone (InsertChar) at random places of the same document
//   BM_KeyToRowPaint1M    key press → end of the paint that draws its row, in a 1-million-row
//                         document (the first million rows of the standard input); handler_p50_us
//                         and paint_p50_us split it into the key handler and the paint event;
//                         /1 with word completion on (its timer started by every key, its word
//                         index built by the worker), /0 without
//   BM_KeyToRowPaintCode1M  the same on the 1 M-line C++-like document (code_like_1m.cpp), /0 with
//                         the document map off, /1 with it on
//   BM_DocMapPaintCode1M  one paint of the document map of that document at a random top row,
//                         every map row drawn (no highlighter: the rows are plain; the coloured
//                         map is memo_syntaxtyping_bench's BM_DocMapPaintColoured1M)
// Each reports p50_us, p99_us and max_us of single keys (paints).
#include <QApplication>
#include <QFont>
#include <QPaintEvent>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "memo/control/QXMemo.h"
#include "text/linestore/QXMemoStrings.h"
#include "BenchSupport.h"
#include "DocumentMapBench.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

using Clock = std::chrono::steady_clock;

/** The application, which notes when a paint of the watched widget ends. */
class TimingApp : public QApplication {
public:
  TimingApp(int& argc, char** argv) : QApplication(argc, argv) {}

  QObject* PaintTarget = nullptr;
  bool WantedRowSeen = false;
  long long WantedPaints = 0;
  Clock::time_point LastPaintEnd;
  Clock::time_point PaintStart;
  Clock::time_point LastPaintStart;

  bool notify(QObject* receiver, QEvent* event) override {
    const bool watched = event->type() == QEvent::Paint && receiver == PaintTarget;
    if (watched) PaintStart = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    if (watched && WantedRowSeen) {
      LastPaintEnd = Clock::now();
      LastPaintStart = PaintStart;
      ++WantedPaints;
      WantedRowSeen = false;
    }
    return result;
  }
};

TimingApp& App() {
  static int argc = 1;
  static char name[] = "wexo-typing-bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static TimingApp* app = new TimingApp(argc, argv);
  return *app;
}

void Drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

template <typename Done>
bool PumpUntil(Done done, int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return true;
}

/** An editor set up as the program sets up one for a file, holding `path`, shown and painted. */
std::unique_ptr<TQXMemo> OpenEditor(const std::string& path) {
  App();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  memo->SetDetectUTF8(true);
  memo->SetProcessShortcuts(true);
  memo->SetAutoCompletionActive(true);
  memo->show();
  Drain();
  memo->SuspendThread(true);
  memo->SetLetRefresh(false);
  memo->SetHasLoaded(false);
  memo->Lines().SetCodePage(50001);
  {
    const TQXCustomMemo::HaltScope halt(*memo);
    memo->Lines().LoadFromFile(path, true, nullptr);
  }
  memo->Loaded();
  memo->SetHasLoaded(true);
  memo->SetLetRefresh(true);
  memo->SuspendThread(false);
  memo->ClearUndoList();
  Drain();
  return memo;
}

/** The 200 MB document, open once for the runs that type into it. */
TQXMemo* LargeEditor() {
  static const std::unique_ptr<TQXMemo> memo = [] {
    const std::string path = StandardInput();
    return path.empty() ? nullptr : OpenEditor(path);
  }();
  return memo.get();
}

/** The first million rows of the standard input, written once per run. */
std::string MillionRowFile() {
  static const std::string path = [] {
    const std::string input = StandardInput();
    if (input.empty()) return std::string();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("wexo-typing-bench-" + std::to_string(::getpid()) + ".txt");
    std::ifstream in(input, std::ios::binary);
    std::ofstream out(file, std::ios::binary);
    std::string line;
    for (int i = 0; i < 1'000'000 && std::getline(in, line); ++i) out << line << '\n';
    static const std::filesystem::path removed = file;
    std::atexit([] { std::filesystem::remove(removed); });
    return file.string();
  }();
  return path;
}

/** Times `type` once an iteration at a random place (row, then column, its end included), the
 *  caret put there and the view brought up to date untimed. */
template <typename Type>
void TypeAtRandomPlaces(benchmark::State& state, TQXMemo* memo, unsigned seed, bool keys, Type type) {
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  const int rows = memo->Lines().Count();
  std::mt19937 rng(seed);
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    state.PauseTiming();
    const int row = static_cast<int>(rng() % static_cast<unsigned>(rows));
    const int length = memo->GetLineLength(row);
    memo->SetTextCursor(static_cast<int>(rng() % static_cast<unsigned>(length + 1)), row, true);
    Drain();
    state.ResumeTiming();
    latencies.Time([&] { type(*memo); });
    if (keys) {
      state.PauseTiming();
      QTest::keyRelease(memo, Qt::Key_X);
      state.ResumeTiming();
    }
  }
  latencies.Report(state);
  state.counters["rows"] = rows;
}

void BM_KeyPress200MB(benchmark::State& state) {
  TypeAtRandomPlaces(state, LargeEditor(), 5, true, [](TQXMemo& m) { QTest::keyPress(&m, Qt::Key_X); });
}
BENCHMARK(BM_KeyPress200MB)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_InsertCall200MB(benchmark::State& state) {
  TypeAtRandomPlaces(state, LargeEditor(), 6, false, [](TQXMemo& m) { m.InsertChar(u'x'); });
}
BENCHMARK(BM_InsertCall200MB)->Iterations(3000)->Unit(benchmark::kMicrosecond);

/** Notes whether a paint drew the row typed into. */
class RowWatch : public TQXCustomMemo::TPaintRecorder {
public:
  int WantedRow = -1;
  int Paints = 0;        // paints since the key
  int RowsPainted = 0;   // rows they drew
  int Shifted = 0;       // rows the back buffer moved by
  void PaintStarted(const QRect&, int shiftedRows) override {
    ++Paints;
    Shifted += shiftedRows;
  }
  void RowPainted(int row) override {
    ++RowsPainted;
    if (row == WantedRow) App().WantedRowSeen = true;
  }
};

/** Key → painted row on `path`, with word completion and the document map as asked. */
void KeyToRowPaint(benchmark::State& state, const std::string& path, bool completion, bool map) {
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  const std::unique_ptr<TQXMemo> memo = OpenEditor(path);
  memo->SetWordCompleteActive(completion);
  memo->SetShowDocumentMap(map);
  RowWatch watch;
  memo->SetPaintRecorder(&watch);
  App().PaintTarget = memo->viewport();
  const int top = memo->Lines().Count() / 2;
  memo->SetTopLine(top);
  Drain();
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  Latencies handler(static_cast<std::size_t>(state.max_iterations));
  Latencies paint(static_cast<std::size_t>(state.max_iterations));
  int row = top + 10;
  int keys = 0;
  int missed = 0;
  // WEXO_TYPING_TRACE=FILE: one line per key (total, handler and paint µs, paints, rows drawn,
  // rows shifted), for a look at the slowest keys.
  std::unique_ptr<std::ofstream> trace;
  if (const char* file = std::getenv("WEXO_TYPING_TRACE")) trace = std::make_unique<std::ofstream>(file);
  for (auto _ : state) {
    state.PauseTiming();
    // Forty keys on a row, then the next row of the screen.
    if (keys % 40 == 0) {
      row = top + 10 + (keys / 40) % 30;
      memo->SetTextCursor(4, row, true);
      Drain();
    }
    ++keys;
    watch.WantedRow = row;
    watch.Paints = watch.RowsPainted = watch.Shifted = 0;
    App().WantedRowSeen = false;
    const long long painted = App().WantedPaints;
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    QTest::keyPress(memo.get(), Qt::Key_X);
    const Clock::time_point handled = Clock::now();
    QTest::keyRelease(memo.get(), Qt::Key_X);
    const bool seen = PumpUntil([&] { return App().WantedPaints > painted; }, 2000);
    state.PauseTiming();
    if (seen) {
      latencies.Add(std::chrono::duration<double, std::micro>(App().LastPaintEnd - start).count());
      handler.Add(std::chrono::duration<double, std::micro>(handled - start).count());
      paint.Add(std::chrono::duration<double, std::micro>(App().LastPaintEnd - App().LastPaintStart).count());
      if (trace)
        *trace << std::chrono::duration<double, std::micro>(App().LastPaintEnd - start).count() << ' '
               << std::chrono::duration<double, std::micro>(handled - start).count() << ' '
               << std::chrono::duration<double, std::micro>(App().LastPaintEnd - App().LastPaintStart).count() << ' '
               << watch.Paints << ' ' << watch.RowsPainted << ' ' << watch.Shifted << ' ' << keys << '\n';
    } else {
      ++missed;
    }
    Drain();
    state.ResumeTiming();
  }
  memo->SetPaintRecorder(nullptr);
  App().PaintTarget = nullptr;
  handler.Report(state);
  const double handlerMedian = state.counters["p50_us"];
  paint.Report(state);
  const double paintMedian = state.counters["p50_us"];
  latencies.Report(state);
  state.counters["handler_p50_us"] = handlerMedian;
  state.counters["paint_p50_us"] = paintMedian;
  state.counters["missed"] = missed;
}
void BM_KeyToRowPaint1M(benchmark::State& state) { KeyToRowPaint(state, MillionRowFile(), state.range(0) != 0, false); }
BENCHMARK(BM_KeyToRowPaint1M)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_KeyToRowPaintCode1M(benchmark::State& state) {
  KeyToRowPaint(state, InputPath("code_like_1m.cpp"), false, state.range(0) != 0);
}
BENCHMARK(BM_KeyToRowPaintCode1M)->ArgName("map")->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_DocMapPaintCode1M(benchmark::State& state) {
  const std::string path = InputPath("code_like_1m.cpp");
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  const std::unique_ptr<TQXMemo> memo = OpenEditor(path);
  TimeDocumentMapPaints(state, *memo, [] { Drain(); });
}
BENCHMARK(BM_DocMapPaintCode1M)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
