// Syntax colouring's background work and its cost at opening, over the code-like inputs of
// gen_code_like.py (a C++ file of 1,000,000 lines, about 40 MB, and 20 MB of minified
// JavaScript on one line):
// - the worker's full lexer-state pass over the C++ file: the worker thread's CPU time (its
//   pauses cost none), the wall time, and the rows scanned and stored valid; once with the
//   editor's own scanner and once with a stand-in that only follows block and line comments
//   (what the pass itself costs: reading, publishing under the lock, sharing equal states);
// - opening each file in an editor to its first screen (1400 × 900, 10 pt) with its highlighter
//   against the same open as plain text, alternating the two, as the medians and their ratio.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

const std::filesystem::path kBenchFolder = std::filesystem::path(WEXO_BENCH_GENERATOR).parent_path();
const std::filesystem::path kSyntaxFolder = kBenchFolder.parent_path() / "data" / "Syntax";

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

std::string CppInput() { return CodeInput("cpp", "code_like_1m.cpp"); }
std::string JsInput() { return CodeInput("js", "minified_20mb.js"); }

/** Installs a shipped highlighter as the window does: loaded into the slots, the worker halted. */
bool InstallHighlighter(TQXMemo& memo, const char* file, const char16_t* name) {
  const TQXCustomMemo::HaltScope halt(memo);
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  if (!loader.LoadStyleFromFile(&memo.Syntax().Slots(), (kSyntaxFolder / file).string(), name).Ok()) return false;
  memo.Syntax().Installed();
  return true;
}

/** Serves events until `done` or `bound`. */
template <class Done>
bool ServeUntil(Done done, std::chrono::seconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

/** A stand-in scanner that follows block and line comments only. */
bool CommentsOnly(TQXCustomMemo& memo, int row, int start, int stop, TStyle& state, bool, bool, bool) {
  const std::u16string text = memo.Lines().GetLineStringFromThread(row);
  const std::size_t end = stop < 0 ? text.size() : std::min<std::size_t>(static_cast<std::size_t>(stop), text.size());
  bool block = state.Properties.InComment();
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i + 1 < end; ++i) {
    if (block) {
      if (text[i] == u'*' && text[i + 1] == u'/') block = false, ++i;
    } else if (text[i] == u'/' && text[i + 1] == u'*') {
      block = true, ++i;
    } else if (text[i] == u'/' && text[i + 1] == u'/') {
      break;
    }
  }
  state.Properties.SetInComment(block);
  return true;
}

/** An editor of the standard screen, shown without the focus (its worker stays halted until
 *  released), the C++ highlighter installed and the 1M-line file loaded. */
std::unique_ptr<TQXMemo> CppEditor(const std::string& path) {
  Application();
  auto memo = std::make_unique<TQXMemo>();
  memo->setFocusPolicy(Qt::NoFocus);
  UseStandardScreen(*memo);
  memo->show();
  QCoreApplication::processEvents();
  if (!InstallHighlighter(*memo, "Cpp.syx", u"Cpp")) return nullptr;
  memo->Lines().LoadFromFile(path, true, nullptr);
  memo->Loaded();
  return memo;
}

/** Each timed pass starts with every state dropped, or, with `resumeFromEnd` >= 0, after a
 *  finished pass and an edit that many rows above the last: what a key press costs the worker
 *  (finding the first row without a valid state, then the rows from there). */
void FullPass(benchmark::State& state, bool standIn, int resumeFromEnd = -1) {
  const std::string path = CppInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  TWorkerServices services;
  if (standIn) services.Scanner = CommentsOnly;
  TBackgroundThread::SetServices(services);
  std::unique_ptr<TQXMemo> memo = CppEditor(path);
  TBackgroundThread::SetServices({});
  if (!memo || memo->BkThread() == nullptr) {
    state.SkipWithError("the C++ highlighter did not load");
    return;
  }
  TStyle probe = StartOfDocumentStyle();
  if (!standIn && !memo->GetUpLineStyleFromThread(0, 0, -1, probe, false, false, false, false)) {
    state.SkipWithError("the editor's scanner scans no row yet");
    return;
  }
  std::vector<double> cpu, wall;
  std::uint64_t scanned = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (resumeFromEnd >= 0 && memo->Lines().IsLineStyleValid(memo->Lines().Count() - 1)) {
      const TQXCustomMemo::HaltScope halt(*memo);
      const int row = memo->Lines().Count() - 1 - resumeFromEnd;
      memo->Lines().InsertSilent(row, u"int typed = 0;");
      memo->ClearLineStylesFrom(row);
    } else {
      const TQXCustomMemo::HaltScope halt(*memo);
      memo->ClearLineStylesFrom(0);
    }
    memo->SuspendThread(true);
    const std::uint64_t passes = memo->BkThread()->FullPasses();
    const std::uint64_t rows = memo->BkThread()->RowsRead();
    memo->SetUpdateSyntax(true);
    memo->SetUpdateFolding(true);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    memo->SuspendThread(false);
    const bool done = ServeUntil(
        [&] { return memo->BkThread()->FullPasses() > passes || !memo->UpdateSyntax(); }, std::chrono::seconds(300));
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    if (!done) {
      state.SkipWithError("the pass did not finish");
      return;
    }
    cpu.push_back(static_cast<double>(memo->BkThread()->LastPassCpuNs()) / 1e6);
    scanned = memo->BkThread()->RowsRead() - rows;
    state.ResumeTiming();
  }
  memo->SuspendThread(true);
  int valid = 0;
  for (int row = 0; row < memo->Lines().Count(); ++row) valid += memo->Lines().IsLineStyleValid(row) ? 1 : 0;
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  state.counters["worker_cpu_ms"] = cpu.empty() ? 0 : cpu[cpu.size() / 2];
  state.counters["wall_ms"] = wall.empty() ? 0 : wall[wall.size() / 2];
  state.counters["rows"] = memo->Lines().Count();
  state.counters["rows_scanned"] = static_cast<double>(scanned);
  state.counters["rows_valid"] = valid;
}

void BM_LexerPass_Cpp1M_EditorScanner(benchmark::State& state) { FullPass(state, false); }
BENCHMARK(BM_LexerPass_Cpp1M_EditorScanner)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_LexerPass_Cpp1M_StandInScanner(benchmark::State& state) { FullPass(state, true); }
BENCHMARK(BM_LexerPass_Cpp1M_StandInScanner)->Unit(benchmark::kMillisecond)->Iterations(3);
// The first iteration is a whole pass; the median is that of the resumed ones.
void BM_LexerPass_Cpp1M_ResumeNearTheEnd_StandInScanner(benchmark::State& state) { FullPass(state, true, 100); }
BENCHMARK(BM_LexerPass_Cpp1M_ResumeNearTheEnd_StandInScanner)->Unit(benchmark::kMillisecond)->Iterations(5);

struct OpenTimes {
  double Total = 0;  // highlighter, load and first paint
  double Paint = 0;  // the first paint alone
};

/** One open: a new editor of the standard screen, the highlighter (when given) installed, the
 *  file loaded, the first screen painted; the editor is freed outside the time. */
OpenTimes OpenOnce(const std::string& path, const char* syntaxFile, const char16_t* syntaxName) {
  using Clock = std::chrono::steady_clock;
  auto memo = std::make_unique<TQXMemo>();
  memo->setFocusPolicy(Qt::NoFocus);
  UseStandardScreen(*memo);
  memo->show();
  QCoreApplication::processEvents();
  const auto start = Clock::now();
  if (syntaxFile != nullptr) InstallHighlighter(*memo, syntaxFile, syntaxName);
  memo->Lines().LoadFromFile(path, true, nullptr);
  memo->Loaded();
  const auto loaded = Clock::now();
  memo->viewport()->repaint();
  const auto painted = Clock::now();
  memo.reset();
  QCoreApplication::processEvents();
  return {std::chrono::duration<double, std::milli>(painted - start).count(),
          std::chrono::duration<double, std::milli>(painted - loaded).count()};
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

/** Plain and coloured opens alternate, each going first every other round (A B B A), so that
 *  a busy machine and warm caches weigh on both alike. */
void OpenColouredAgainstPlain(benchmark::State& state, const std::string& path, const char* syntaxFile,
                              const char16_t* syntaxName) {
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  Application();
  std::vector<double> plain, coloured, plainPaint, colouredPaint;
  bool plainFirst = true;
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      if ((i == 0) == plainFirst) {
        const OpenTimes t = OpenOnce(path, nullptr, nullptr);
        plain.push_back(t.Total), plainPaint.push_back(t.Paint);
      } else {
        const OpenTimes t = OpenOnce(path, syntaxFile, syntaxName);
        coloured.push_back(t.Total), colouredPaint.push_back(t.Paint);
      }
    }
    plainFirst = !plainFirst;
  }
  const double p = Median(plain);
  const double c = Median(coloured);
  state.counters["plain_ms"] = p;
  state.counters["coloured_ms"] = c;
  state.counters["ratio"] = p > 0 ? c / p : 0;
  state.counters["plain_paint_ms"] = Median(plainPaint);
  state.counters["coloured_paint_ms"] = Median(colouredPaint);
}

void BM_OpenToFirstScreen_Cpp1M(benchmark::State& state) {
  OpenColouredAgainstPlain(state, CppInput(), "Cpp.syx", u"Cpp");
}
BENCHMARK(BM_OpenToFirstScreen_Cpp1M)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_OpenToFirstScreen_MinifiedJs20MB(benchmark::State& state) {
  OpenColouredAgainstPlain(state, JsInput(), "JavaScript.syx", u"JavaScript");
}
BENCHMARK(BM_OpenToFirstScreen_MinifiedJs20MB)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
