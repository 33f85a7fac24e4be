// Searches as the window runs them, with the window's thread watched for stalls (a 2 ms timer's
// longest gap, StallProbe.h):
//  - replace all of \bgamma\b by "delta" over the 200 MB standard document (about 1.1 million
//    hits): from the request to the end of the search, then its undo;
//  - replace all of \n by a blank over a 10 MB file (the standard document's first 10 MB, LF
//    breaks: every line joined into one), then its undo;
//  - the same join over 0.1, 0.4, 1.6 and 6.4 MB, and over 6.25, 25 and 100 MB: the time per
//    joined line must stay flat (linear_bound_met: the largest costs at most twice per line what
//    the smallest does), each undo run from the event loop and watched as well, and the longest
//    events of the window's thread named on stderr (SliceLog);
//  - F3 to the one hit at the end of the 200 MB document, plain and by expression, from the top.
//   taskset -c 4,5 build/release/bench/window_search_bench
// Input (WEXO_BENCH_DATA): source_like_200mb.txt from gen_source_like.py.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "StallProbe.h"
#include "app/search/thread/WindowSearch.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/editing/SteppedUndo.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

app::TMainForm& Window() {
  static app::TMainForm* form = [] {
    UseOwnSettings("wexo-search-bench");
    // Questions (the wrap-around at the end) are answered No.
    app::TMainForm::PromptHandler = [](const QString&, const QString&, unsigned) { return app::mrNo; };
    auto* made = new app::TMainForm();
    made->resize(1400, 900);
    made->show();
    PumpFor(300);
    return made;
  }();
  return *form;
}

TQXMemo& Editor() { return *Window().GetMemoControl(-1); }

bool gHoldsStandard = false;  // the editor holds the standard document as loaded

/** The window's editor holding `text`, no undo history. */
void Hold(const std::u16string& text) {
  TQXMemo& memo = Editor();
  memo.Lines().SetText(text);
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
  memo.LinesChanged(true, false, true);
  gHoldsStandard = false;
  PumpFor(100);
}

/** The standard document in the window's editor (loaded once). */
bool HoldStandard() {
  if (gHoldsStandard) return true;
  const std::string path = StandardInput();
  if (path.empty()) return false;
  TQXMemo& memo = Editor();
  memo.Lines().LoadFromFile(path);
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
  memo.LinesChanged(true, false, true);
  PumpFor(300);
  gHoldsStandard = true;
  return true;
}

struct TRun {
  double Seconds = 0;
  double LongestStallMs = 0;
  std::string Slices;  // the longest events of the window's thread, with what they were
  double CpuSeconds = 0;        // every thread of the process
  double WindowCpuSeconds = 0;  // the window's thread
};

/** CPU time of the process, or of the calling thread. */
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/** Replace all through the window, served until the search has ended. */
TRun ReplaceAllInWindow(const QString& find, const QString& replacement) {
  app::TMainForm& form = Window();
  form.FAdvSearchOpt = search::TAdvSearchOptions{};
  form.FAdvSearchOpt.bRegular = true;
  form.FAdvSearchOpt.bCase = true;
  form.FFindText = find;
  form.FReplaceText = replacement;
  StallProbe probe;
  probe.Start();
  SliceLog::Instance().Start(4);
  const double cpu = CpuSeconds(RUSAGE_SELF);
  const double windowCpu = CpuSeconds(RUSAGE_THREAD);
  const Clock::time_point start = Clock::now();
  form.ReplaceAll(false, find, replacement);
  ServeUntil([&] { return !form.SearchRunning(); }, 600'000);
  TRun run{secondsSince(start), probe.LongestMs(), SliceLog::Instance().Describe(), CpuSeconds(RUSAGE_SELF) - cpu,
           CpuSeconds(RUSAGE_THREAD) - windowCpu};
  SliceLog::Instance().Stop();
  probe.Stop();
  return run;
}

/** The undo as the window's Ctrl+Z runs it, from its event loop: request to the document given
 *  back (a large replace-all's undo goes on in steps after Undo returns), with the window's
 *  thread watched. */
TRun UndoInWindow() {
  StallProbe probe;
  probe.Start();
  SliceLog::Instance().Start(4);
  bool done = false;
  const Clock::time_point start = Clock::now();
  QMetaObject::invokeMethod(
      &Window(), [&done] {
        Editor().Undo();
        done = true;
      }, Qt::QueuedConnection);
  ServeUntil([&] { return done && !UndoStepping(Editor()); }, 600'000);
  TRun run{secondsSince(start), probe.LongestMs(), SliceLog::Instance().Describe()};
  SliceLog::Instance().Stop();
  probe.Stop();
  return run;
}

double UndoSeconds() { return UndoInWindow().Seconds; }

void BM_RegexReplaceAll200MB(benchmark::State& state) {
  if (!HoldStandard()) {
    state.SkipWithError(kNoInput);
    return;
  }
  const double idle = IdleStallMs(300);
  for (auto _ : state) {
    const TRun run = ReplaceAllInWindow(QStringLiteral("\\bgamma\\b"), QStringLiteral("delta"));
    state.SetIterationTime(run.Seconds);
    state.counters["replace_s"] = run.Seconds;
    state.counters["cpu_s"] = run.CpuSeconds;
    state.counters["window_cpu_s"] = run.WindowCpuSeconds;
    state.counters["longest_stall_ms"] = run.LongestStallMs;
    state.counters["idle_stall_ms"] = idle;
    state.counters["undo_records"] = Editor().InternalUndoList().Count();
    state.counters["undo_s"] = UndoSeconds();
    state.counters["hits"] = Window().Search().Results.HitCount();
  }
}
BENCHMARK(BM_RegexReplaceAll200MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/** The standard document's first `units` characters, with LF breaks. */
std::u16string Prefix(std::size_t units) {
  static const std::u16string whole = [] {
    const std::string path = StandardInput();
    return path.empty() ? std::u16string() : ReadUtf8(path).substr(0, 101 * 1000 * 1000);
  }();
  std::u16string text = whole.substr(0, std::min(units, whole.size()));
  std::erase(text, u'\r');
  return text;
}

void BM_JoinEveryLineOf10MB(benchmark::State& state) {
  const std::u16string text = Prefix(10 * 1000 * 1000);
  if (text.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  for (auto _ : state) {
    Hold(text);
    const int lines = Editor().Lines().Count();
    const TRun run = ReplaceAllInWindow(QStringLiteral("\\n"), QStringLiteral(" "));
    state.SetIterationTime(run.Seconds);
    state.counters["lines_joined"] = lines - Editor().Lines().Count();
    // What python3's re.sub('\n', ' ', text) gives: every LF a blank.
    std::u16string joined = text;
    std::replace(joined.begin(), joined.end(), u'\n', u' ');
    state.counters["equals_re_sub"] = Editor().GetText() == joined ? 1 : 0;
    state.counters["replace_s"] = run.Seconds;
    state.counters["cpu_s"] = run.CpuSeconds;
    state.counters["window_cpu_s"] = run.WindowCpuSeconds;
    state.counters["longest_stall_ms"] = run.LongestStallMs;
    state.counters["undo_s"] = UndoSeconds();
    state.counters["undo_lines_back"] = Editor().Lines().Count() == lines ? 1 : 0;
  }
}
BENCHMARK(BM_JoinEveryLineOf10MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The cost of a join must not grow with the joins before it: the same join over texts 4, 16 and
// 64 times the first's size, and over 6.25, 25 and 100 MB (about 2.4 million lines joined into
// one). Each size's replace and undo, and linear_bound_met: the largest's time per joined line at
// most twice the smallest's, for the replace and for its undo.
void JoinLinesScales(benchmark::State& state, std::vector<std::size_t> sizes) {
  if (Prefix(1).empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  for (auto _ : state) {
    std::vector<double> replacePerLine;
    std::vector<double> undoPerLine;
    for (const std::size_t units : sizes) {
      Hold(Prefix(units));
      const int lines = Editor().Lines().Count();
      const TRun run = ReplaceAllInWindow(QStringLiteral("\\n"), QStringLiteral(" "));
      const TRun undoRun = UndoInWindow();
      const double undo = undoRun.Seconds;
      if (Editor().Lines().Count() != lines) state.SkipWithError("the undo did not give the lines back");
      const std::string size = std::to_string(units / 1000) + "k";
      replacePerLine.push_back(run.Seconds / lines * 1e6);
      undoPerLine.push_back(undo / lines * 1e6);
      state.counters["replace_s_" + size] = run.Seconds;
      state.counters["undo_s_" + size] = undo;
      state.counters["stall_ms_" + size] = run.LongestStallMs;
      state.counters["undo_stall_ms_" + size] = undoRun.LongestStallMs;
      state.counters["cpu_s_" + size] = run.CpuSeconds;
      // Which events of the window's thread were the longest (QEvent type, receiver's class).
      std::fprintf(stderr, "%s replace: %s\n%s undo: %s\n", size.c_str(), run.Slices.c_str(), size.c_str(),
                   undoRun.Slices.c_str());
    }
    state.counters["linear_bound_met"] =
        replacePerLine.back() <= 2 * replacePerLine.front() && undoPerLine.back() <= 2 * undoPerLine.front() ? 1 : 0;
    state.SetIterationTime(0.001);
  }
}
BENCHMARK_CAPTURE(JoinLinesScales, Small, std::vector<std::size_t>{100'000, 400'000, 1'600'000, 6'400'000})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JoinLinesScales, To100MB, std::vector<std::size_t>{6'250'000, 25'000'000, 100'000'000})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/** F3 from the top to the one hit at the end of the document. */
void FindAtTheEnd(benchmark::State& state, bool regular) {
  if (!HoldStandard()) {
    state.SkipWithError(kNoInput);
    return;
  }
  app::TMainForm& form = Window();
  TQXMemo& memo = Editor();
  // The one hit: a word the generator never writes, at the end.
  const int last = memo.Lines().Count() - 1;
  if (memo.Lines().GetLineView(last).find(u"zyzzyvaq") == std::u16string_view::npos) {
    memo.SetTextCursor(memo.Lines().GetLineLength(last), last, true);
    memo.SetSelectionText(u" zyzzyvaq");  // untimed: the hit the searches go to
    memo.ClearUndoList();
  }
  const double idle = IdleStallMs(300);
  for (auto _ : state) {
    memo.SetTextCursor(0, 0, true);
    PumpFor(200);  // the jump to the top painted before the press
    form.FAdvSearchOpt = search::TAdvSearchOptions{};
    form.FAdvSearchOpt.bRegular = regular;
    form.FAdvSearchOpt.bFromCursor = true;
    form.FFindText = regular ? QStringLiteral("zyzzyva\\w") : QStringLiteral("zyzzyvaq");
    form.FFindNew = true;
    StallProbe probe;
    probe.Start();
    const Clock::time_point start = Clock::now();
    const int found = form.FindNextInMemo(false, false, true, true);
    const double seconds = secondsSince(start);
    const double stall = probe.LongestMs();
    probe.Stop();
    if (found != 1) state.SkipWithError("the hit at the end was not found");
    state.SetIterationTime(seconds);
    state.counters["find_s"] = seconds;
    state.counters["longest_stall_ms"] = stall;
    state.counters["idle_stall_ms"] = idle;
  }
}

void BM_F3ToTheEndOf200MB(benchmark::State& state) { FindAtTheEnd(state, false); }
void BM_F3ToTheEndOf200MBByExpression(benchmark::State& state) { FindAtTheEnd(state, true); }
BENCHMARK(BM_F3ToTheEndOf200MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F3ToTheEndOf200MBByExpression)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
