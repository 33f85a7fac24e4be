// Typing into coloured documents with the background worker running, the editor shown offscreen at
// 1400 × 900 in 10 pt DejaVu Sans Mono, the shipped highlighter installed and the file opened as
// the program opens one (worker halted while the rows arrive, released once they are in):
//   BM_KeyToColouredRowPaint1M  a key at a random place of code_like_1m.cpp (the view brought
//                               there untimed) → end of the paint that draws its row: p50/p99/max,
//                               the key handler alone (handler_p50_us, handler_p99_us), and apart
//                               the keys whose paint redrew more than their row
//   BM_KeyToColouredRowPaintMap1M  the same, forty keys at each place, with the document map off
//                               (/map:0) and on (/map:1)
//   BM_DocMapPaintColoured1M    one paint of every row of the document map of that file in its
//                               syntax colours at a random top row (the whole-document pass done)
//   BM_DocMapScrollColoured1M   the map's paint after the view scrolls by three rows: the map's
//                               picture moved and the rows it exposes drawn (moved_paints)
//   BM_CommentOpenerAtTop       the whole-document pass done, the view at the first row outside
//                               the file's opening comment, "/*" typed at the start of that top
//                               row: the longest stall of the window's thread from the first key
//                               until the worker has rescanned the document (asked for by the
//                               benchmark 1.5 s after the key when typing did not ask), the time
//                               from the opening key to the end of the next paint, the worker's
//                               rescan time, the rows its passes read from the key on (rows_read;
//                               rescan_rows counts from the last pass's first row to the end), and
//                               whether the screen painted after the key (and
//                               after the pass) matches one painted from a fresh scan
//   BM_OpenOneLineJs20MB        minified_20mb.js (one 20 MB row) opened with the JavaScript
//                               highlighter, its rows read on another thread as the window does:
//                               the longest stall and the time to the first coloured paint
//   BM_TypeOneLineJs20MB        keys at random columns of that row, then at its end after
//                               Ctrl+End: key → paint p50/p99 and the longest stall
//                               (from_row_start:1 tokenizes every row from its first character,
//                               without the tokenizer's points inside long rows; keys_per_place:
//                               keys typed at one place before the caret jumps again)
//   BM_ScrollOneLineJs20MB      the view a page to the right per step over the row's rows of
//                               4,096 characters (their forced wrap), then a screen down and
//                               from the left again: each step's repaint p50/p99/max and the
//                               glyph draw calls saved per step; with range 1, the view jumps
//                               to a random column each step instead
//   BM_Folding200MB             the 200 MB standard file opened with the C++ highlighter and
//                               folding on: the longest stall from the worker's release until
//                               its folds are committed, closing and opening one fold in the
//                               middle, a key inside a fold and the stall until the rescan that
//                               follows is committed, and closing and opening all folds
// The stall probe is a precise 2 ms timer of the window's thread; its longest gap between two
// ticks is the longest time the window served no event. stall_idle_ms is the same probe over an
// idle second first (what the machine itself adds). Run one case per process, e.g.
//   build/release/bench/memo_syntaxtyping_bench --benchmark_filter=CommentOpener
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "BenchSupport.h"
#include "DocumentMapBench.h"
#include "StallProbe.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFoldScan.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/painter/QXMemoTokenizerResume.h"
#include "memo/worker/BkThread.h"
#include "platform/Codec.h"
#include "platform/qt/Bitmap.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/DetachedLoad.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

/** The application, which notes when a paint of the watched widget that drew the wanted row ends. */
class TimingApp : public QApplication {
public:
  TimingApp(int& argc, char** argv) : QApplication(argc, argv) {}

  QObject* PaintTarget = nullptr;
  bool WantedRowSeen = false;
  long long WantedPaints = 0;
  Clock::time_point LastPaintEnd;

  bool notify(QObject* receiver, QEvent* event) override {
    const bool watched = event->type() == QEvent::Paint && receiver == PaintTarget;
    const bool result = QApplication::notify(receiver, event);
    if (watched && WantedRowSeen) {
      LastPaintEnd = Clock::now();
      ++WantedPaints;
      WantedRowSeen = false;
    }
    return result;
  }
};

TimingApp& App() {
  static int argc = 1;
  static char name[] = "wexo-syntaxtyping-bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static TimingApp* app = new TimingApp(argc, argv);
  return *app;
}

/** Notes whether a paint drew the wanted row. */
class RowWatch : public TQXCustomMemo::TPaintRecorder {
public:
  int WantedRow = -1;
  int RowsPainted = 0;  // by the paints since it was last zeroed
  void PaintStarted(const QRect&, int) override {}
  void RowPainted(int row) override {
    ++RowsPainted;
    if (row == WantedRow) App().WantedRowSeen = true;
  }
};

void Drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}


void SendKey(QWidget* target, QEvent::Type type, int key, const QString& text,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, key, modifiers, text);
  QCoreApplication::sendEvent(target, &event);
}

/** The p-th percentile (0..100) of `values`, which it sorts. */
double Percentile(std::vector<double>& values, int p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * static_cast<std::size_t>(p) / 100)];
}

double Median(std::vector<double> values) { return Percentile(values, 50); }

const std::filesystem::path kBenchFolder = std::filesystem::path(WEXO_BENCH_GENERATOR).parent_path();

/** A code-like input (kind "cpp" or "js") in the data folder, generated once when missing. */
std::string CodeInput(const char* kind, const char* name) {
  if (std::string found = InputPath(name); !found.empty()) return found;
  const std::string target = DataPath(name);
  std::error_code ignored;
  std::filesystem::create_directories(DataFolder(), ignored);
  const std::string command =
      "python3 '" + (kBenchFolder / "gen_code_like.py").string() + "' " + kind + " '" + target + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(target) ? target : std::string();
}

struct Language {
  const char* Kind;        // for gen_code_like.py
  const char* Input;       // in the data folder
  const char* SyntaxFile;  // shipped definition
  const char16_t* Name;
};
constexpr Language kCpp{"cpp", "code_like_1m.cpp", "Cpp.syx", u"Cpp"};
constexpr Language kJs{"js", "minified_20mb.js", "JavaScript.syx", u"JavaScript"};

/** Installs a shipped highlighter as the window does: loaded into the slots, the worker halted. */
bool InstallHighlighter(TQXMemo& memo, const Language& language) {
  const TQXCustomMemo::HaltScope halt(memo);
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  const std::string file = std::string(WEXO_SHIPPED_SYNTAX) + "/" + language.SyntaxFile;
  if (!loader.LoadStyleFromFile(&memo.Syntax().Slots(), file, language.Name).Ok()) return false;
  memo.Syntax().Installed();
  return true;
}

struct OpenTimes {
  std::uint64_t Passes = 0;    // the worker's passes when it was released
  double LoadMs = 0;           // from the open until the rows are the editor's
  double StallLoadMs = 0;      // longest stall meanwhile
  bool ReadAway = false;       // the rows were read on another thread
};

/** Opens `path` into `memo` as the window does: the editor hidden with its worker halted and
 *  painting held, the highlighter installed, the rows read on another thread while the window
 *  serves its events (read by the window itself when the detached load cannot be taken), then
 *  shown with the worker released. `probe`, when running, measures the load's stalls. */
OpenTimes OpenInto(TQXMemo& memo, const std::string& path, const Language& language, StallProbe* probe) {
  OpenTimes times;
  const auto start = Clock::now();
  memo.setVisible(false);
  memo.SuspendThread(true);
  memo.SetLetRefresh(false);
  memo.SetHasLoaded(false);
  if (!InstallHighlighter(memo, language)) return times;
  memo.Lines().SetCodePage(static_cast<std::uint32_t>(platform::kCodePageAutoDetect));
  {
    const TQXCustomMemo::HaltScope halt(memo);
    TLoadSettings settings = memo.Lines().LoadSettings();
    settings.FileName = path;
    TDetachedLoad load(settings);
    std::atomic<bool> finished{false};
    std::thread reader([&] {
      try {
        load.Load({});
      } catch (...) {
      }
      finished.store(true, std::memory_order_release);
    });
    while (!finished.load(std::memory_order_acquire)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    reader.join();
    times.ReadAway = load.Complete() && memo.Lines().TakeLoadedDocument(load, true);
    if (!times.ReadAway) memo.Lines().LoadFromFile(path, true, nullptr);
  }
  memo.Loaded();
  times.LoadMs = MsSince(start);
  if (probe != nullptr) times.StallLoadMs = probe->LongestMs();
  memo.setVisible(true);
  memo.SetHasLoaded(true);
  memo.SetLetRefresh(true);
  times.Passes = memo.BkThread() != nullptr ? memo.BkThread()->FullPasses() : 0;
  memo.SuspendThread(false);
  memo.ClearUndoList();
  return times;
}

/** A new editor of the standard screen with the program's typing settings, shown. */
std::unique_ptr<TQXMemo> NewEditor() {
  App();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  memo->SetDetectUTF8(true);
  memo->SetProcessShortcuts(true);
  memo->SetAutoCompletionActive(true);
  memo->show();
  Drain();
  return memo;
}

/** Whether the worker has no lexer-state pass left to do (none asked, or one finished since
 *  `passes`). */
bool PassDone(TQXMemo& memo, std::uint64_t passes) {
  TBackgroundThread* worker = memo.BkThread();
  return worker != nullptr && worker->FullPasses() > passes && !memo.UpdateSyntax();
}

/** Serves events until the worker has run a lexer-state pass since `passes` and none is asked
 *  for; false after `timeoutMs`. */
bool AwaitPass(TQXMemo& memo, std::uint64_t passes, int timeoutMs) {
  const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // WEXO_BENCH_TRACE set: the worker's progress once a second on stderr.
  static const bool trace = std::getenv("WEXO_BENCH_TRACE") != nullptr;
  auto traced = Clock::now();
  while (!PassDone(memo, passes)) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (trace && MsSince(traced) > 1000) {
      traced = Clock::now();
      TBackgroundThread* w = memo.BkThread();
      std::fprintf(stderr, "passes %llu rows read %llu update %d first row %d\n",
                   w ? static_cast<unsigned long long>(w->FullPasses()) : 0ull,
                   w ? static_cast<unsigned long long>(w->RowsRead()) : 0ull, memo.UpdateSyntax() ? 1 : 0,
                   w ? w->LastPassFirstRow() : -2);
    }
  }
  return true;
}

/** An editor holding `language`'s input, opened, painted, its whole-document pass done. */
std::unique_ptr<TQXMemo> OpenedEditor(const Language& language, std::string& error) {
  const std::string path = CodeInput(language.Kind, language.Input);
  if (path.empty()) {
    error = kNoInput;
    return nullptr;
  }
  std::unique_ptr<TQXMemo> memo = NewEditor();
  const OpenTimes open = OpenInto(*memo, path, language, nullptr);
  if (!memo->HasSyntax()) {
    error = "the highlighter did not load";
    return nullptr;
  }
  Drain();
  if (!AwaitPass(*memo, open.Passes, 300'000)) {
    error = "the whole-document pass did not finish";
    return nullptr;
  }
  Drain();
  return memo;
}

/** Sends the key of `text` and its release; the press alone is timed (the key handler). Returns
 *  the handler's microseconds; `start` is when the press was sent. */
double TypeKey(TQXMemo& memo, int key, const QString& text, Clock::time_point& start) {
  start = Clock::now();
  SendKey(&memo, QEvent::KeyPress, key, text);
  const double handler = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  SendKey(&memo, QEvent::KeyRelease, key, text);
  return handler;
}

// ---- A key at random places of the 1M-row C++ file --------------------------------------------

/** Key → painted row at random places, `keysPerPlace` keys at each, the document map shown or
 *  not. */
void KeyToColouredRowPaint(benchmark::State& state, int keysPerPlace, bool map) {
  std::string error;
  const std::unique_ptr<TQXMemo> memo = OpenedEditor(kCpp, error);
  if (!memo) {
    state.SkipWithError(error.c_str());
    return;
  }
  memo->SetShowDocumentMap(map);
  Drain();
  RowWatch watch;
  memo->SetPaintRecorder(&watch);
  App().PaintTarget = memo->viewport();
  const double idle = IdleStallMs(1000);
  const std::uint64_t passesBefore = memo->BkThread()->FullPasses();
  std::mt19937 rng(11);
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  std::vector<double> handler;
  handler.reserve(static_cast<std::size_t>(state.max_iterations));
  // One probe over the whole run (caret moves included), one from each key to its paint.
  std::vector<double> oneRow, moreRows;
  int moreRowsUnkept = 0;
  StallProbe probe, keyProbe;
  double keyStall = 0;
  std::vector<double> moves;
  probe.Start();
  int keys = 0;
  int missed = 0;
  int row = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (keys % keysPerPlace == 0) {
      const int rows = memo->Lines().Count();
      row = static_cast<int>(rng() % static_cast<unsigned>(rows));
      const int length = memo->GetLineLength(row);
      const auto moveStart = Clock::now();
      memo->SetTextCursor(static_cast<int>(rng() % static_cast<unsigned>(length + 1)), row, true);
      Drain();
      moves.push_back(MsSince(moveStart));
    }
    ++keys;
    watch.WantedRow = row;
    watch.RowsPainted = 0;
    const bool stateKept = memo->Lines().IsLineStyleValid(row);
    App().WantedRowSeen = false;
    const long long painted = App().WantedPaints;
    keyProbe.Start();
    state.ResumeTiming();
    Clock::time_point start;
    handler.push_back(TypeKey(*memo, Qt::Key_X, QStringLiteral("x"), start));
    const bool seen = PumpUntil([&] { return App().WantedPaints > painted; }, 2000);
    state.PauseTiming();
    if (seen) {
      const double micros = std::chrono::duration<double, std::micro>(App().LastPaintEnd - start).count();
      latencies.Add(micros);
      (watch.RowsPainted <= 1 ? oneRow : moreRows).push_back(micros);
      if (watch.RowsPainted > 1 && !stateKept) ++moreRowsUnkept;
    } else {
      ++missed;
    }
    Drain();
    keyStall = std::max(keyStall, keyProbe.LongestMs());
    keyProbe.Stop();
    state.ResumeTiming();
  }
  const double stall = probe.LongestMs();
  const int over16 = probe.Over16();
  probe.Stop();
  memo->SetPaintRecorder(nullptr);
  App().PaintTarget = nullptr;
  latencies.Report(state);
  state.counters["handler_p50_us"] = Percentile(handler, 50);
  state.counters["handler_p99_us"] = Percentile(handler, 99);
  // Keys whose paint drew their row alone, and those that drew more (a changed end state
  // redraws the screen below).
  state.counters["one_row_p50_us"] = Percentile(oneRow, 50);
  state.counters["one_row_p99_us"] = Percentile(oneRow, 99);
  state.counters["more_rows_keys"] = static_cast<double>(moreRows.size());
  state.counters["more_rows_p50_us"] = Percentile(moreRows, 50);
  // Of those, the keys into a row that held no valid stored state before the key.
  state.counters["more_rows_unkept_keys"] = moreRowsUnkept;
  state.counters["missed"] = missed;
  state.counters["stall_keys_ms"] = keyStall;
  state.counters["stall_ms"] = stall;
  state.counters["stalls_over_16ms"] = over16;
  state.counters["stall_idle_ms"] = idle;
  state.counters["move_p50_ms"] = Percentile(moves, 50);
  state.counters["move_max_ms"] = moves.empty() ? 0 : moves.back();
  state.counters["worker_passes"] = static_cast<double>(memo->BkThread()->FullPasses() - passesBefore);
  if (map && memo->DocumentMap() != nullptr) state.counters["map_pictures"] = memo->DocumentMap()->PictureCount();
}
void BM_KeyToColouredRowPaint1M(benchmark::State& state) { KeyToColouredRowPaint(state, static_cast<int>(state.range(0)), false); }
// One key at each random place, and forty at each (typing a word or two where the view is).
BENCHMARK(BM_KeyToColouredRowPaint1M)->Arg(1)->Arg(40)->ArgNames({"keys_per_place"})->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same, forty keys at each place, with the document map off and on.
void BM_KeyToColouredRowPaintMap1M(benchmark::State& state) { KeyToColouredRowPaint(state, 40, state.range(0) != 0); }
BENCHMARK(BM_KeyToColouredRowPaintMap1M)->Arg(0)->Arg(1)->ArgNames({"map"})->Iterations(2000)->Unit(benchmark::kMicrosecond);

// ---- The document map of the 1M-row C++ file -------------------------------------------------

/** One paint of every row of the map, in its syntax colours, at a random top row of the view
 *  (moved there untimed); the whole-document pass done, so that every row's state is stored. */
void BM_DocMapPaintColoured1M(benchmark::State& state) {
  std::string error;
  const std::unique_ptr<TQXMemo> memo = OpenedEditor(kCpp, error);
  if (!memo) {
    state.SkipWithError(error.c_str());
    return;
  }
  TimeDocumentMapPaints(state, *memo, [] { Drain(); });
}
BENCHMARK(BM_DocMapPaintColoured1M)->Iterations(300)->Unit(benchmark::kMicrosecond);

/** The map's paint after the view scrolls by three rows (a wheel notch). */
void BM_DocMapScrollColoured1M(benchmark::State& state) {
  std::string error;
  const std::unique_ptr<TQXMemo> memo = OpenedEditor(kCpp, error);
  if (!memo) {
    state.SkipWithError(error.c_str());
    return;
  }
  TimeDocumentMapScrolls(state, *memo, 3, [] { Drain(); });
}
BENCHMARK(BM_DocMapScrollColoured1M)->Iterations(300)->Unit(benchmark::kMicrosecond);

// ---- "/*" at the top row ----------------------------------------------------------------------

/** The text area of the back buffer, rows `screenRows` high. */
QImage TextArea(TQXMemo& memo, int screenRows) {
  const QImage& image = memo.BackBuffer()->Image();
  return image.copy(0, 0, image.width(), std::min(image.height(), screenRows * memo.CellSize().H));
}

/** Rows of the screen (screenRows) whose pixels differ between two pictures of the text area. */
int DifferingSlots(const QImage& a, const QImage& b, int screenRows, int rowHeight) {
  if (a.size() != b.size() || a.format() != b.format()) return screenRows;
  int differing = 0;
  for (int slot = 0; slot < screenRows; ++slot) {
    bool same = true;
    for (int y = slot * rowHeight; y < std::min((slot + 1) * rowHeight, a.height()) && same; ++y) {
      same = std::equal(a.constScanLine(y), a.constScanLine(y) + a.bytesPerLine(), b.constScanLine(y));
    }
    differing += same ? 0 : 1;
  }
  return differing;
}

/** The screen as painted from a fresh scan: every stored state dropped, the worker halted, the
 *  whole screen painted again (the painter scans from the first row of the document). */
QImage FreshScreen(TQXMemo& memo, int screenRows) {
  const TQXCustomMemo::HaltScope halt(memo);
  memo.ClearLineStylesFrom(0);
  memo.Invalidate();
  memo.viewport()->repaint();
  return TextArea(memo, screenRows);
}

/** Rows of first .. last that start inside a block comment, scanned afresh from the document's
 *  first row. */
int RowsStartingInComment(TQXMemo& memo, int first, int last) {
  TStyle style = StartOfDocumentStyle();
  int inComment = 0;
  for (int row = 0; row <= last && row < memo.Lines().Count(); ++row) {
    if (row >= first && style.Properties.InComment()) ++inComment;
    if (!memo.GetUpLineStyle(row, 0, -1, style, false)) return -1;
  }
  return inComment;
}

void BM_CommentOpenerAtTop(benchmark::State& state) {
  std::vector<double> stalls, quietStalls, passStalls, toPaint, rescan, rescanCpu, rescanRows, rowsRead, idles;
  int keyAsks = 0;
  int correct = 1, correctAfterPass = 1, differing = 0, commentRows = 0, over16 = 0, top = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    std::unique_ptr<TQXMemo> memo = OpenedEditor(kCpp, error);
    if (!memo) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The top row is the first one outside the file's opening comment, so that the opener
    // changes what follows it.
    top = 1;
    while (top < memo->Lines().Count() && memo->GetUpStyle(top - 1, false).Properties.InComment()) ++top;
    memo->SetTopLine(top);
    memo->SetTextCursor(0, top, true);
    Drain();
    idles.push_back(IdleStallMs(1000));
    const int screenRows = (memo->viewport()->height() + memo->CellSize().H - 1) / memo->CellSize().H;
    RowWatch watch;
    memo->SetPaintRecorder(&watch);
    App().PaintTarget = memo->viewport();
    StallProbe probe;
    state.ResumeTiming();

    const std::uint64_t readBefore = memo->BkThread()->RowsRead();
    probe.Start();
    Clock::time_point start;
    watch.WantedRow = top;
    long long painted = App().WantedPaints;
    TypeKey(*memo, Qt::Key_Slash, QStringLiteral("/"), start);
    PumpUntil([&] { return App().WantedPaints > painted; }, 2000);
    // The opening key, and the paint that draws the rows below it.
    watch.WantedRow = top + 1;
    App().WantedRowSeen = false;
    painted = App().WantedPaints;
    const std::uint64_t passes = memo->BkThread()->FullPasses();
    TypeKey(*memo, Qt::Key_Asterisk, QStringLiteral("*"), start);
    const bool seen = PumpUntil([&] { return App().WantedPaints > painted; }, 2000);
    const Clock::time_point paintEnd = App().LastPaintEnd;
    const QImage afterKey = TextArea(*memo, screenRows);
    // Whether typing asked the worker for a pass; when it did not, the window goes on alone for
    // a while (the worker's delayed repaint from the caret comes in this time), then the pass is
    // asked for as an edit of several rows asks for it.
    const bool asked = memo->UpdateSyntax();
    StallProbe passProbe;
    if (!asked) {
      PumpFor(1500);
      quietStalls.push_back(probe.LongestMs());
      passProbe.Start();
      memo->SetUpdateSyntax(true);
      memo->SetUpdateFolding(true);
    }
    const Clock::time_point rescanStart = asked ? start : Clock::now();
    const bool rescanned = AwaitPass(*memo, passes, 60'000);
    const Clock::time_point rescanEnd = Clock::now();
    PumpFor(100);  // the repaint the pass asks for
    if (!asked) passStalls.push_back(passProbe.LongestMs());
    passProbe.Stop();
    stalls.push_back(probe.LongestMs());
    over16 = std::max(over16, probe.Over16());
    probe.Stop();

    state.PauseTiming();
    memo->SetPaintRecorder(nullptr);
    App().PaintTarget = nullptr;
    if (!seen || !rescanned) {
      state.SkipWithError(!seen ? "no paint after the key" : "the rescan did not finish");
      return;
    }
    keyAsks = asked ? 1 : 0;
    toPaint.push_back(std::chrono::duration<double, std::micro>(paintEnd - start).count());
    rescan.push_back(MsSince(rescanStart, rescanEnd));
    rescanCpu.push_back(static_cast<double>(memo->BkThread()->LastPassCpuNs()) / 1e6);
    rescanRows.push_back(static_cast<double>(memo->Lines().Count() - memo->BkThread()->LastPassFirstRow()));
    rowsRead.push_back(static_cast<double>(memo->BkThread()->RowsRead() - readBefore));
    const QImage afterPass = TextArea(*memo, screenRows);
    const QImage fresh = FreshScreen(*memo, screenRows);
    const int d = DifferingSlots(afterKey, fresh, screenRows, memo->CellSize().H);
    differing = std::max(differing, d);
    if (d != 0) correct = 0;
    if (DifferingSlots(afterPass, fresh, screenRows, memo->CellSize().H) != 0) correctAfterPass = 0;
    commentRows = RowsStartingInComment(*memo, top, top + screenRows - 1);
    memo.reset();
    Drain();
    state.ResumeTiming();
  }
  state.counters["top_row"] = top;
  state.counters["stall_ms"] = Median(stalls);
  state.counters["stall_max_ms"] = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
  state.counters["stalls_over_16ms"] = over16;
  state.counters["stall_idle_ms"] = Median(idles);
  state.counters["key_to_paint_us"] = Median(toPaint);
  state.counters["rescan_ms"] = Median(rescan);
  state.counters["rescan_cpu_ms"] = Median(rescanCpu);
  state.counters["rescan_rows"] = Median(rescanRows);
  state.counters["rows_read"] = Median(rowsRead);
  state.counters["key_asks_pass"] = keyAsks;
  state.counters["stall_before_pass_ms"] = Median(quietStalls);
  state.counters["stall_during_pass_ms"] = Median(passStalls);
  state.counters["screen_correct"] = correct;
  state.counters["screen_correct_after_pass"] = correctAfterPass;
  state.counters["rows_differing"] = differing;
  state.counters["comment_rows_on_screen"] = commentRows;
}
BENCHMARK(BM_CommentOpenerAtTop)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- The 20 MB one-line JavaScript file -------------------------------------------------------

void BM_OpenOneLineJs20MB(benchmark::State& state) {
  const std::string path = CodeInput(kJs.Kind, kJs.Input);
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  std::vector<double> stalls, loadStalls, afterStalls, firstPaint, loads, passes, idles;
  bool readAway = false;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TQXMemo> memo = NewEditor();
    RowWatch watch;
    watch.WantedRow = 0;
    memo->SetPaintRecorder(&watch);
    App().PaintTarget = memo->viewport();
    App().WantedRowSeen = false;
    const long long painted = App().WantedPaints;
    idles.push_back(IdleStallMs(1000));
    StallProbe probe;
    state.ResumeTiming();

    probe.Start();
    const auto start = Clock::now();
    const OpenTimes open = OpenInto(*memo, path, kJs, &probe);
    probe.Start();  // from here: the first paint and the worker's pass
    const bool seen = PumpUntil([&] { return App().WantedPaints > painted; }, 60'000);
    const Clock::time_point paintEnd = App().LastPaintEnd;
    const bool passed = AwaitPass(*memo, open.Passes, 300'000);
    const double passMs = MsSince(start);
    PumpFor(500);
    const double after = probe.LongestMs();
    probe.Stop();

    state.PauseTiming();
    memo->SetPaintRecorder(nullptr);
    App().PaintTarget = nullptr;
    if (!seen || !passed || !memo->HasSyntax()) {
      state.SkipWithError(!seen ? "no first paint" : !passed ? "the whole-document pass did not finish" : "no highlighter");
      return;
    }
    loads.push_back(open.LoadMs);
    loadStalls.push_back(open.StallLoadMs);
    afterStalls.push_back(after);
    stalls.push_back(std::max(open.StallLoadMs, after));
    firstPaint.push_back(MsSince(start, paintEnd));
    passes.push_back(passMs);
    readAway = open.ReadAway;
    rows = memo->Lines().Count();
    memo.reset();
    Drain();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["read_away"] = readAway ? 1 : 0;
  state.counters["load_ms"] = Median(loads);
  state.counters["first_paint_ms"] = Median(firstPaint);
  state.counters["whole_pass_done_ms"] = Median(passes);
  state.counters["stall_ms"] = Median(stalls);
  state.counters["stall_load_ms"] = Median(loadStalls);
  state.counters["stall_after_load_ms"] = Median(afterStalls);
  state.counters["stall_idle_ms"] = Median(idles);
}
BENCHMARK(BM_OpenOneLineJs20MB)->Iterations(3)->Unit(benchmark::kMillisecond);

/** Keys into the one row: at random columns (the view brought there untimed), or at its end
 *  after Ctrl+End. */
void TypeIntoOneLine(benchmark::State& state, bool atEnd) {
  std::string error;
  const std::unique_ptr<TQXMemo> memo = OpenedEditor(kJs, error);
  if (!memo) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Range 1: every row tokenized from its start, as before the tokenizer's points.
  memo->TokenizerResume().SetEnabled(state.range(0) == 0);
  RowWatch watch;
  memo->SetPaintRecorder(&watch);
  App().PaintTarget = memo->viewport();
  const double idle = IdleStallMs(1000);
  if (atEnd) {
    SendKey(memo.get(), QEvent::KeyPress, Qt::Key_End, QString(), Qt::ControlModifier);
    SendKey(memo.get(), QEvent::KeyRelease, Qt::Key_End, QString(), Qt::ControlModifier);
    Drain();
  }
  std::mt19937 rng(13);
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  std::vector<double> handler;
  std::vector<double> oneRow, moreRows;
  int moreRowsUnkept = 0;
  StallProbe probe, keyProbe;
  double keyStall = 0;
  std::vector<double> moves;
  std::int64_t moveRowsScanned = 0;  // most rows the window's thread scanned for one move
  const int keysPerPlace = std::max<int>(1, static_cast<int>(state.range(1)));
  int keysHere = 0;
  probe.Start();
  int missed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    int row = memo->CurY();
    if (!atEnd && keysHere++ % keysPerPlace == 0) {
      row = static_cast<int>(rng() % static_cast<unsigned>(memo->Lines().Count()));
      const int length = memo->GetLineLength(row);
      const auto moveStart = Clock::now();
      const std::int64_t scanned = memo->LineStyles().RowsScanned();
      memo->SetTextCursor(static_cast<int>(rng() % static_cast<unsigned>(length + 1)), row, true);
      Drain();
      moves.push_back(MsSince(moveStart));
      moveRowsScanned = std::max(moveRowsScanned, memo->LineStyles().RowsScanned() - scanned);
    }
    watch.WantedRow = row;
    watch.RowsPainted = 0;
    const bool stateKept = memo->Lines().IsLineStyleValid(row);
    App().WantedRowSeen = false;
    const long long painted = App().WantedPaints;
    keyProbe.Start();
    state.ResumeTiming();
    Clock::time_point start;
    handler.push_back(TypeKey(*memo, Qt::Key_X, QStringLiteral("x"), start));
    const bool seen = PumpUntil([&] { return App().WantedPaints > painted; }, 5000);
    state.PauseTiming();
    if (seen) {
      const double micros = std::chrono::duration<double, std::micro>(App().LastPaintEnd - start).count();
      latencies.Add(micros);
      (watch.RowsPainted <= 1 ? oneRow : moreRows).push_back(micros);
      if (watch.RowsPainted > 1 && !stateKept) ++moreRowsUnkept;
    } else {
      ++missed;
    }
    Drain();
    keyStall = std::max(keyStall, keyProbe.LongestMs());
    keyProbe.Stop();
    state.ResumeTiming();
  }
  const double stall = probe.LongestMs();
  const int over16 = probe.Over16();
  probe.Stop();
  memo->SetPaintRecorder(nullptr);
  App().PaintTarget = nullptr;
  latencies.Report(state);
  state.counters["handler_p50_us"] = Percentile(handler, 50);
  state.counters["handler_p99_us"] = Percentile(handler, 99);
  // Keys whose paint drew their row alone, and those that drew more (a changed end state
  // redraws the screen below).
  state.counters["one_row_p50_us"] = Percentile(oneRow, 50);
  state.counters["one_row_p99_us"] = Percentile(oneRow, 99);
  state.counters["more_rows_keys"] = static_cast<double>(moreRows.size());
  state.counters["more_rows_p50_us"] = Percentile(moreRows, 50);
  // Of those, the keys into a row that held no valid stored state before the key.
  state.counters["more_rows_unkept_keys"] = moreRowsUnkept;
  state.counters["missed"] = missed;
  state.counters["stall_keys_ms"] = keyStall;
  state.counters["stall_ms"] = stall;
  state.counters["stalls_over_16ms"] = over16;
  state.counters["stall_idle_ms"] = idle;
  state.counters["move_p50_ms"] = Percentile(moves, 50);
  state.counters["move_max_ms"] = moves.empty() ? 0 : moves.back();
  state.counters["rows"] = memo->Lines().Count();
  state.counters["row_length"] = memo->GetLineLength(memo->CurY());
  state.counters["move_rows_scanned_max"] = static_cast<double>(moveRowsScanned);
}

void BM_TypeOneLineJs20MB(benchmark::State& state) { TypeIntoOneLine(state, false); }
BENCHMARK(BM_TypeOneLineJs20MB)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 40})
    ->ArgNames({"from_row_start", "keys_per_place"})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

void BM_TypeOneLineJs20MB_AtEnd(benchmark::State& state) { TypeIntoOneLine(state, true); }
BENCHMARK(BM_TypeOneLineJs20MB_AtEnd)
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"from_row_start", "keys_per_place"})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);


/** Horizontal scroll steps over the one row's force-wrapped rows, each step's repaint timed. */
void BM_ScrollOneLineJs20MB(benchmark::State& state) {
  std::string error;
  const std::unique_ptr<TQXMemo> memo = OpenedEditor(kJs, error);
  if (!memo) {
    state.SkipWithError(error.c_str());
    return;
  }
  const bool jumps = state.range(0) != 0;
  // Range 1 of the second argument: every row tokenized from its start, as before the points.
  memo->TokenizerResume().SetEnabled(state.range(1) == 0);
  const int page = std::max(1, memo->VisiblePosCount());
  const int screen = std::max(1, memo->VisibleRowMax());
  const int width = memo->GetLineLength(memo->Lines().Count() / 2);
  std::mt19937 rng(17);
  int top = memo->Lines().Count() / 2;
  int column = 0;
  memo->SetTopLine(top);
  memo->SetLeftCol(0);
  memo->viewport()->repaint();
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  const std::uint64_t merged = memo->GlyphCache().RunsMerged();
  for (auto _ : state) {
    if (jumps) {
      column = static_cast<int>(rng() % static_cast<unsigned>(std::max(1, width - page)));
    } else {
      column += page;
      if (column + page > width) {
        column = 0;
        top += screen;
        if (top + screen >= memo->Lines().Count()) top = 0;
        memo->SetTopLine(top);
      }
    }
    memo->SetLeftCol(column);
    latencies.Time([&] { memo->viewport()->repaint(); });
  }
  latencies.Report(state);
  state.counters["row_length"] = width;
  state.counters["page_columns"] = page;
  state.counters["tokenizer_points"] = static_cast<double>(memo->TokenizerResume().PointCount());
  // Glyph draw calls a step saves by drawing a row's runs one per face and colour.
  state.counters["calls_merged_per_step"] =
      static_cast<double>(memo->GlyphCache().RunsMerged() - merged) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ScrollOneLineJs20MB)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"jumps", "from_row_start"})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// ---- Folding on the 200 MB standard file ------------------------------------------------------

constexpr Language kStandardCpp{"", kStandardInputName, "Cpp.syx", u"Cpp"};

/** Serves events until the worker has committed a fold scan since `scans` and none is asked for. */
bool AwaitFoldScan(TQXMemo& memo, std::uint64_t scans, int timeoutMs) {
  return PumpUntil([&] {
    return memo.BkThread()->FoldScans() > scans && !memo.UpdateFolding() && !memo.UpdateSyntax();
  }, timeoutMs);
}

/** The first fold head at or below `row` that ends below it; -1 when there is none. */
int FoldHeadFrom(TQXMemo& memo, int row) {
  for (int r = row; r < memo.Lines().Count(); ++r) {
    const TAttribute& a = memo.Lines().GetLineAttribute(r);
    if (a.NodeHead() && !a.NodeClosed()) return r;
  }
  return -1;
}

void BM_Folding200MB(benchmark::State& state) {
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  std::vector<double> idles, scanStalls, scanMs, toggleCloseMs, toggleOpenMs, keyStalls, rescanMs, closeAll, openAll;
  double folds = 0, rows = 0;
  for (auto _ : state) {
    idles.push_back(IdleStallMs(1000));
    std::unique_ptr<TQXMemo> memo = NewEditor();
    memo->SetAllowNodes(true);
    const OpenTimes open = OpenInto(*memo, path, kStandardCpp, nullptr);
    StallProbe probe;
    probe.Start();
    const auto scanStart = Clock::now();
    if (!AwaitPass(*memo, open.Passes, 600'000) || !AwaitFoldScan(*memo, 0, 600'000)) {
      state.SkipWithError("the passes did not finish");
      return;
    }
    scanMs.push_back(MsSince(scanStart));
    PumpFor(200);
    scanStalls.push_back(probe.LongestMs());
    probe.Stop();
    rows = memo->Lines().Count();
    folds = static_cast<double>(TempFolds(*memo).size());

    // One fold in the middle, closed and opened again with the view on it.
    const int head = FoldHeadFrom(*memo, memo->Lines().Count() / 2);
    if (head < 0) {
      state.SkipWithError("no fold in the second half");
      return;
    }
    memo->SetTextCursor(0, head, true);
    Drain();
    auto start = Clock::now();
    memo->ToggleNode(head, false, false);
    memo->viewport()->repaint();
    toggleCloseMs.push_back(MsSince(start));
    start = Clock::now();
    memo->ToggleNode(head, false, false);
    memo->viewport()->repaint();
    toggleOpenMs.push_back(MsSince(start));

    // A key inside the fold's body: the rows below change, the worker scans again and commits.
    const std::uint64_t scans = memo->BkThread()->FoldScans();
    memo->SetTextCursor(0, head + 1, true);
    Drain();
    probe.Start();
    start = Clock::now();
    TypeKey(*memo, Qt::Key_BraceLeft, QStringLiteral("{"), start);
    if (!memo->UpdateFolding()) memo->SetUpdateFolding(true);
    if (!AwaitFoldScan(*memo, scans, 600'000)) {
      state.SkipWithError("the rescan did not finish");
      return;
    }
    rescanMs.push_back(MsSince(start));
    PumpFor(200);
    keyStalls.push_back(probe.LongestMs());
    probe.Stop();

    start = Clock::now();
    memo->CloseAllNodes();
    memo->viewport()->repaint();
    closeAll.push_back(MsSince(start));
    start = Clock::now();
    memo->OpenAllNodes(false, false);
    memo->viewport()->repaint();
    openAll.push_back(MsSince(start));
    memo.reset();
    Drain();
  }
  state.counters["rows"] = rows;
  state.counters["folds"] = folds;
  state.counters["stall_idle_ms"] = Median(idles);
  state.counters["scan_ms"] = Median(scanMs);
  state.counters["scan_stall_ms"] = Median(scanStalls);
  state.counters["scan_stall_max_ms"] = *std::max_element(scanStalls.begin(), scanStalls.end());
  state.counters["toggle_close_ms"] = Median(toggleCloseMs);
  state.counters["toggle_open_ms"] = Median(toggleOpenMs);
  state.counters["key_rescan_ms"] = Median(rescanMs);
  state.counters["key_rescan_stall_ms"] = Median(keyStalls);
  state.counters["key_rescan_stall_max_ms"] = *std::max_element(keyStalls.begin(), keyStalls.end());
  state.counters["close_all_ms"] = Median(closeAll);
  state.counters["open_all_ms"] = Median(openAll);
}
BENCHMARK(BM_Folding200MB)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
