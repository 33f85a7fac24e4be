// Spelling marks and addresses on large documents, with the system's English Hunspell dictionary
// (hunspell-en-us):
// - the worker's check of every row of the 1M-line C++ file of gen_code_like.py (comments and
//   strings): the worker thread's CPU time, the wall time, and the window's longest stall meanwhile;
// - painting a screen (1400 × 900, 10 pt) whose every row holds misspelt words;
// - a word added to the dictionary: the rows on screen of 20 open documents of 1 MB each marked
//   again on the window (the time of that alone, and with the word list's write), the rest by
//   their workers; the editors told the word (argument 1) or not (0);
// - mouse moves over a row of 10 MB with addresses in it: the window's time per move after the
//   first, the row held whole (argument 0) or in the forced-wrap rows the program opens it in
//   (argument 1); the address test alone, and how often the window read the row through (the
//   point-to-column conversion keeps what it learnt of a long row while its text stands).
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "StallProbe.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/spelling/NHunspell.h"
#include "memo/spelling/QXMemoSpelling.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

const std::filesystem::path kBenchFolder = std::filesystem::path(WEXO_BENCH_GENERATOR).parent_path();
const std::filesystem::path kSyntaxFolder = kBenchFolder.parent_path() / "data" / "Syntax";
constexpr const char16_t* kEnglish = u"/usr/share/hunspell/en_US";

std::string CppInput() {
  const char* name = "code_like_1m.cpp";
  if (std::string found = InputPath(name); !found.empty()) return found;
  const std::string target = DataPath(name);
  std::error_code ignored;
  std::filesystem::create_directories(DataFolder(), ignored);
  const std::string command = "python3 '" + (kBenchFolder / "gen_code_like.py").string() + "' cpp '" + target + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(target) ? target : std::string();
}

/** The dictionary the editors ask, as the main window hooks it: allowed while `allowed`. */
struct Speller {
  Speller() {
    ok = dictionary.LoadDictionary(kEnglish, {}, (dir.path() + QStringLiteral("/en_US.user")).toStdU16String()).Ok;
  }
  void Hook(TQXCustomMemo& memo) {
    memo.OnAllowSpellCheck = [this](TQXCustomMemo*, bool& allow) { allow = allowed.load(); };
    memo.OnSpellCheck = [this](TQXCustomMemo*, const std::u16string& word, TElWideStringList*, bool& misspelt) {
      misspelt = allowed.load() && !dictionary.Spell(word);
    };
  }
  QTemporaryDir dir;
  TNHunspell dictionary;
  std::atomic<bool> allowed{false};
  bool ok = false;
};

/** An editor of the standard screen, shown without the focus, asking `speller`. */
std::unique_ptr<TQXMemo> ShownEditor(Speller& speller) {
  auto memo = std::make_unique<TQXMemo>();
  memo->setFocusPolicy(Qt::NoFocus);
  UseStandardScreen(*memo);
  speller.Hook(*memo);
  memo->show();
  QCoreApplication::processEvents();
  return memo;
}

bool NoDictionary(benchmark::State& state, const Speller& speller) {
  if (!speller.ok) state.SkipWithError("no en_US dictionary in /usr/share/hunspell");
  return !speller.ok;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ---- The check of every row of the 1M-line C++ file ----------------------------------------------

void BM_SpellSweep_Cpp1M(benchmark::State& state) {
  const std::string path = CppInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  Application();
  // The window's longest gap with no editor at all: what the machine's load alone costs.
  const double machineStall = IdleStallMs(3000);
  Speller speller;
  if (NoDictionary(state, speller)) return;
  std::unique_ptr<TQXMemo> memo = ShownEditor(speller);
  {
    const TQXCustomMemo::HaltScope halt(*memo);
    memo->Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    if (!loader.LoadStyleFromFile(&memo->Syntax().Slots(), (kSyntaxFolder / "Cpp.syx").string(), u"Cpp").Ok()) {
      state.SkipWithError("the C++ highlighter did not load");
      return;
    }
    memo->Syntax().Installed();
  }
  memo->Lines().LoadFromFile(path, true, nullptr);
  memo->Loaded();
  memo->SuspendThread(false);
  // The line states first, without spelling: the check of every row starts from them.
  if (!PumpUntil([&] { return !memo->UpdateSyntax() && memo->Lines().IsLineStyleValid(memo->Lines().Count() - 1); },
                 600'000)) {
    state.SkipWithError("the lexer pass did not finish");
    return;
  }
  speller.allowed = true;
  TQXMemoSpelling& spelling = memo->Spelling();
  // The same window and document with the worker at its other tasks: what the machine's load and
  // the rest of the worker cost the window, spelling apart.
  const double idleStall = IdleStallMs(3000);
  std::vector<double> cpu, wall, stall, update;
  int over16 = 0;
  for (auto _ : state) {
    const std::uint64_t sweeps = spelling.SweepsDone();
    const std::uint64_t cpuBefore = spelling.SweepCpuNs();
    StallProbe probe;
    probe.Start();
    const auto start = std::chrono::steady_clock::now();
    memo->UpdateSpellCheck();  // a new dictionary: every row again, the answers' cache emptied
    update.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!PumpUntil([&] { return spelling.SweepsDone() > sweeps; }, 600'000)) {
      state.SkipWithError("the check did not finish");
      return;
    }
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    stall.push_back(probe.LongestMs());
    over16 += probe.Over16();
    probe.Stop();
    cpu.push_back(static_cast<double>(spelling.SweepCpuNs() - cpuBefore) / 1e6);
  }
  int marked = 0;
  for (int row = 0; row < memo->Lines().Count(); ++row) marked += memo->Lines().GetLineAttribute(row).SpellList.empty() ? 0 : 1;
  state.counters["worker_cpu_ms"] = Median(cpu);
  state.counters["wall_ms"] = Median(wall);
  state.counters["window_longest_stall_ms"] = Median(stall);
  state.counters["window_stalls_over_16ms"] = over16;
  state.counters["window_update_call_ms"] = Median(update);
  state.counters["window_longest_stall_without_spelling_ms"] = idleStall;
  state.counters["window_longest_stall_without_editor_ms"] = machineStall;
  state.counters["rows"] = memo->Lines().Count();
  state.counters["rows_marked"] = marked;
  memo->StopTimersAndThreads(true);
}
BENCHMARK(BM_SpellSweep_Cpp1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- Prose with misspellings: the paint and the added word ---------------------------------------

/** About `bytes` of prose rows of 60 to 90 characters, a misspelt word ("zq" + letters) every few
 *  words. */
std::u16string Prose(std::size_t bytes, unsigned seed) {
  static const char16_t* kWords[] = {u"the",   u"spelling", u"of",    u"every", u"row",   u"is",    u"checked",
                                     u"while", u"you",      u"type",  u"and",   u"words", u"which", u"are",
                                     u"wrong", u"get",      u"a",     u"line",  u"below", u"them"};
  std::mt19937 random(seed);
  std::u16string text;
  text.reserve(bytes + 128);
  std::u16string row;
  while (text.size() < bytes) {
    row.clear();
    while (row.size() < 60 + random() % 30) {
      if (!row.empty()) row += u' ';
      if (random() % 4 == 0) {
        row += u"zq";
        for (int k = 0; k < 4; ++k) row += static_cast<char16_t>(u'a' + random() % 6);
      } else {
        row += kWords[random() % std::size(kWords)];
      }
    }
    text += row;
    text += u"\n";
  }
  return text;
}

std::unique_ptr<TQXMemo> ProseEditor(Speller& speller, std::size_t bytes, unsigned seed) {
  std::unique_ptr<TQXMemo> memo = ShownEditor(speller);
  memo->SetText(Prose(bytes, seed));
  memo->ClearUndoList();
  memo->SuspendThread(false);
  return memo;
}

bool AllChecked(TQXMemo& memo) {
  return memo.Spelling().PendingSweep() == TSpellSweep::None && memo.Spelling().SweepsDone() > 0 &&
         !memo.Lines().GetLineAttribute(memo.Lines().Count() - 1).SpellCheck();
}

void BM_PaintSpelledScreen(benchmark::State& state) {
  Application();
  Speller speller;
  if (NoDictionary(state, speller)) return;
  // Argument 0: the same screen without marks, what the rest of the paint costs.
  speller.allowed = state.range(0) != 0;
  std::unique_ptr<TQXMemo> memo = ProseEditor(speller, 200'000, 7);
  memo->UpdateSpellCheck();
  int marks = 0;
  for (int row = memo->TopLine(); row <= memo->LastVisibleLine(); ++row)
    marks += static_cast<int>(memo->Lines().GetLineAttribute(row).SpellList.size());
  memo->SuspendThread(true);
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) latencies.Time([&] { memo->viewport()->repaint(); });
  latencies.Report(state);
  state.counters["marks_on_screen"] = marks;
  memo->StopTimersAndThreads(true);
}
BENCHMARK(BM_PaintSpelledScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_AddWord_20DocumentsOf1MB(benchmark::State& state) {
  Application();
  Speller speller;
  if (NoDictionary(state, speller)) return;
  speller.allowed = true;
  std::vector<std::unique_ptr<TQXMemo>> memos;
  for (unsigned i = 0; i < 20; ++i) memos.push_back(ProseEditor(speller, 1'000'000, 100 + i));
  for (auto& memo : memos) memo->UpdateSpellCheck();
  if (!PumpUntil([&] { return std::all_of(memos.begin(), memos.end(), [](auto& m) { return AllChecked(*m); }); }, 600'000)) {
    state.SkipWithError("the first check did not finish");
    return;
  }
  // Every iteration adds one of the misspelt words; all 1296 of them appear in every document.
  std::vector<std::u16string> words;
  for (char16_t a = u'a'; a < u'g'; ++a)
    for (char16_t b = u'a'; b < u'g'; ++b)
      for (char16_t c = u'a'; c < u'g'; ++c)
        for (char16_t d = u'a'; d < u'g'; ++d) words.push_back(std::u16string(u"zq") + a + b + c + d);
  std::mt19937 random(3);
  std::shuffle(words.begin(), words.end(), random);
  std::vector<double> window, rest, recheck;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::u16string word = words[next++ % words.size()];
    std::vector<std::uint64_t> sweeps;
    for (auto& memo : memos) sweeps.push_back(memo->Spelling().SweepsDone());
    const auto start = std::chrono::steady_clock::now();
    speller.dictionary.Add(word);  // the user's word list written to disk
    const auto added = std::chrono::steady_clock::now();
    // What the main window does for every tab; argument 0: the word not told (every mark asked
    // again, as before the word was passed on).
    for (auto& memo : memos) memo->RecheckSpellMarks(state.range(0) != 0 ? std::u16string_view(word) : std::u16string_view());
    const auto marked = std::chrono::steady_clock::now();
    window.push_back(std::chrono::duration<double, std::milli>(marked - start).count());
    recheck.push_back(std::chrono::duration<double, std::milli>(marked - added).count());
    if (!PumpUntil([&] {
          for (std::size_t i = 0; i < memos.size(); ++i)
            if (memos[i]->Spelling().SweepsDone() <= sweeps[i]) return false;
          return true;
        }, 600'000)) {
      state.SkipWithError("the workers did not finish");
      return;
    }
    rest.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - marked).count());
  }
  state.counters["window_ms"] = Median(window);
  state.counters["window_max_ms"] = window.empty() ? 0 : *std::max_element(window.begin(), window.end());
  state.counters["workers_wall_ms"] = Median(rest);
  state.counters["recheck_20_editors_ms"] = Median(recheck);
  state.counters["recheck_20_editors_max_ms"] = recheck.empty() ? 0 : *std::max_element(recheck.begin(), recheck.end());
  for (auto& memo : memos) memo->StopTimersAndThreads(true);
}
BENCHMARK(BM_AddWord_20DocumentsOf1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// ---- Mouse moves over a 10 MB row with addresses -------------------------------------------------

void BM_MouseMove_10MBRowWithAddresses(benchmark::State& state) {
  Application();
  const bool programRows = state.range(0) != 0;
  std::mt19937 random(11);
  std::u16string row;
  row.reserve(10'000'128);
  while (row.size() < 10'000'000) {
    if (random() % 8 == 0) row += u"https://example.org/path/" + std::u16string(1, static_cast<char16_t>(u'a' + random() % 26)) + u"?q=1 ";
    else row += u"lorem ipsum dolor sit amet ";
  }
  auto memo = std::make_unique<TQXMemo>();
  memo->setFocusPolicy(Qt::NoFocus);
  UseStandardScreen(*memo);
  memo->SetAllowURLClick(true);
  memo->show();
  QCoreApplication::processEvents();
  if (programRows) {
    // Opened as the program opens a file: a row this long lies in forced-wrap rows.
    const std::string file = DataPath("spelling_addresses_10mb.txt");
    std::error_code ignored;
    std::filesystem::create_directories(DataFolder(), ignored);
    std::ofstream(file, std::ios::binary) << QString::fromStdU16String(row).toStdString();
    memo->SetForcewrapLength(8192);
    const TQXCustomMemo::HaltScope halt(*memo);
    memo->Lines().LoadFromFile(file, true, nullptr);
  } else {
    memo->SetText(row);
  }
  memo->Loaded();
  memo->ClearUndoList();
  // The view in the middle of the row.
  const int rows = memo->Lines().Count();
  const int middleRow = rows / 2;
  memo->SetTextCursor(programRows ? 4000 : 5'000'000, middleRow, true);
  memo->SetTopLine(std::max(middleRow - 3, 0));
  QCoreApplication::processEvents();
  memo->SuspendThread(true);
  QWidget* view = memo->viewport();
  const int y = (middleRow - memo->TopLine()) * memo->CellSize().H + memo->CellSize().H / 2;
  const auto move = [&](int x) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
  };
  move(300);  // the first move finds the addresses of the row
  Latencies latencies(static_cast<std::size_t>(state.max_iterations));
  std::vector<double> url;
  const int column = memo->CurX();
  int x = 300;
  for (auto _ : state) {
    x = 100 + (x + 37) % 1200;
    latencies.Time([&] { move(x); });
    // The address test alone, at a column of the view.
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(memo->IsPosInURL(memo->Lines().GetLineView(middleRow), column + x / 8, middleRow));
    url.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  latencies.Report(state);
  state.counters["address_test_p50_us"] = Median(url);
  // Times the window read the long row through to learn it is a cell per character.
  state.counters["long_rows_read"] = static_cast<double>(memo->MemoFonts().LongRowsRead());
  state.counters["rows"] = rows;
  state.counters["hand"] = view->cursor().shape() == Qt::PointingHandCursor ? 1 : 0;
  memo->StopTimersAndThreads(true);
}
BENCHMARK(BM_MouseMove_10MBRowWithAddresses)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
