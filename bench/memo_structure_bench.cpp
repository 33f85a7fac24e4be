// The code-structure lists on large inputs:
// - the tag list of the 50 MB XML document of gen_xml_like.py (xml_like_50mb.xml in
//   WEXO_BENCH_DATA, generated when missing), built by the editor's worker with the shipped XML
//   highlighter right after its first full pass, while the window serves events: the longest
//   stall of the window's thread from the worker's release to the hand-over (a precise 2 ms
//   timer of that thread; its longest gap between two ticks), the same probe over an idle window
//   for comparison, the time to the hand-over (lexer pass, fold scan and tag scan), the entries
//   and the resident memory of the process;
// - the list of that document asked for on demand once it lies above the size limit;
// - the same scan headless over the editor's rows (no worker, no window), as the scan's cost;
// - the function list of code_like_1m.cpp (gen_code_like.py) with the shipped C++ highlighter,
//   its folds scanned and committed beforehand.
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "StallProbe.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFoldScan.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/structure/QXMemoStructure.h"
#include "memo/structure/QXMemoTagScan.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"

using namespace wexo;
using wexo::bench::PumpFor;
using wexo::bench::PumpUntil;
using wexo::bench::StallProbe;

namespace {

using Clock = std::chrono::steady_clock;
const std::filesystem::path kBenchFolder = std::filesystem::path(WEXO_BENCH_GENERATOR).parent_path();

/** An input of one of the generators in the data folder, generated once when missing. */
std::string Input(const char* script, const char* args, const char* name) {
  if (std::string found = bench::InputPath(name); !found.empty()) return found;
  const std::string target = bench::DataPath(name);
  std::error_code ignored;
  std::filesystem::create_directories(bench::DataFolder(), ignored);
  const std::string command = "python3 '" + (kBenchFolder / script).string() + "' " + args + " '" + target + "'";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(target) ? target : std::string();
}

using wexo::bench::ReadUtf8;

bool Install(TQXMemo& memo, const char* file, const char16_t* name) {
  const TQXCustomMemo::HaltScope halt(memo);
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  if (!loader.LoadStyleFromFile(&memo.Syntax().Slots(), (std::filesystem::path(WEXO_SHIPPED_SYNTAX) / file).string(), name).Ok())
    return false;
  memo.Syntax().Installed();
  return true;
}


/** The XML document, shown with its highlighter; nullptr without the input. */
TQXMemo* XmlEditor() {
  static TQXMemo* memo = []() -> TQXMemo* {
    const std::string path = Input("gen_xml_like.py", "", "xml_like_50mb.xml");
    if (path.empty()) return nullptr;
    bench::Application();
    auto* m = new TQXMemo();
    m->resize(1400, 900);
    m->setFocusPolicy(Qt::NoFocus);
    m->show();
    if (!Install(*m, "XML.syx", u"XML")) return nullptr;
    m->SetXML(true);
    m->SetText(ReadUtf8(path));
    return m;
  }();
  return memo;
}

// The first list of the document, built by the worker right after its first full pass: from the
// release of the worker to the hand-over, with the window's thread probed all along.
void BM_TagListXml50MBOnTheWorker(benchmark::State& state) {
  TQXMemo* memo = XmlEditor();
  if (memo == nullptr) {
    state.SkipWithError("no xml_like_50mb.xml (bench/gen_xml_like.py)");
    return;
  }
  const double idle = [] {
    StallProbe probe;
    probe.Start();
    PumpFor(1000);
    const double ms = probe.LongestMs();
    probe.Stop();
    return ms;
  }();
  int entries = 0;
  double handedAt = 0;
  auto start = Clock::now();
  memo->OnUpdateCodeExplorerTagsList = [&](TQXCustomMemo*, TElWideStringList* list, bool, bool& bReturn) {
    entries = list->Count();
    handedAt = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bReturn = true;
  };
  double stall = 0;
  for (auto _ : state) {
    StallProbe probe;
    probe.Start();
    start = Clock::now();
    memo->SuspendThread(false);
    if (!PumpUntil([&] { return entries > 0; }, 900'000)) {
      state.SkipWithError("no hand-over");
      return;
    }
    stall = probe.LongestMs();
    probe.Stop();
    state.SetIterationTime(handedAt / 1000.0);
  }
  state.counters["rows"] = memo->Lines().Count();
  state.counters["entries"] = entries;
  state.counters["stall_max_ms"] = stall;
  state.counters["stall_idle_ms"] = idle;
  state.counters["pass_and_list_ms"] = handedAt;
  state.counters["rss_mb"] = bench::StatusMB("VmRSS");
}
BENCHMARK(BM_TagListXml50MBOnTheWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same document above the size limit: nothing is listed unasked; then the list is asked for
// once, and the time from the request to the hand-over is measured with the window probed.
void BM_TagListXml50MBOnDemand(benchmark::State& state) {
  TQXMemo* memo = XmlEditor();
  if (memo == nullptr) {
    state.SkipWithError("no xml_like_50mb.xml (bench/gen_xml_like.py)");
    return;
  }
  int lists = 0;
  double handedAt = 0;
  auto start = Clock::now();
  memo->OnUpdateCodeExplorerTagsList = [&](TQXCustomMemo*, TElWideStringList*, bool, bool& bReturn) {
    ++lists;
    handedAt = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    bReturn = true;
  };
  memo->Structure().SetTagListLimit(std::int64_t{1} << 20);
  memo->SuspendThread(false);
  memo->SetUpdateCodeExplorerTags(true);
  if (!PumpUntil([&] { return !memo->UpdateCodeExplorerTags() && memo->BkThread()->FullPasses() > 0; }, 900'000)) {
    state.SkipWithError("the first pass never ended");
    return;
  }
  PumpFor(2000);
  const int unasked = lists;
  double stall = 0;
  for (auto _ : state) {
    StallProbe probe;
    probe.Start();
    start = Clock::now();
    memo->Structure().RequestTagList();
    if (!PumpUntil([&] { return lists > unasked; }, 900'000)) {
      state.SkipWithError("no hand-over on demand");
      return;
    }
    stall = probe.LongestMs();
    probe.Stop();
    state.SetIterationTime(handedAt / 1000.0);
  }
  state.counters["unasked_lists"] = unasked;
  state.counters["stall_max_ms"] = stall;
  state.counters["request_to_list_ms"] = handedAt;
}
BENCHMARK(BM_TagListXml50MBOnDemand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

/** The editor's logical lines, read directly (the worker holds the rows the same way). */
class RowsSource final : public TTagScanSource {
public:
  explicit RowsSource(TQXMemo& memo) : FLines(memo.Lines()) {}
  int RowCount() override { return FLines.Count(); }
  void Line(int row, TTagScanLine& line) override {
    int rows = 1;
    line.Text = FLines.GetUnwrappedLine(row, rows);
    line.Rows = rows;
  }
  bool CodeAt(int, int, bool) override { return true; }
  void SetTagId(int, int) override {}
  bool Interrupted() override { return false; }

private:
  TQXMemoStrings& FLines;
};

void BM_TagScanXml50MBHeadless(benchmark::State& state) {
  TQXMemo* memo = XmlEditor();
  if (memo == nullptr) {
    state.SkipWithError("no xml_like_50mb.xml (bench/gen_xml_like.py)");
    return;
  }
  const TQXCustomMemo::HaltScope halt(*memo);
  std::vector<std::u16string> list;
  for (auto _ : state) {
    RowsSource source(*memo);
    benchmark::DoNotOptimize(ScanTags(TTagScanKind::Xml, source, list));
  }
  state.counters["entries"] = static_cast<double>(list.size());
  state.counters["MB"] = 50;
}
BENCHMARK(BM_TagScanXml50MBHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FunctionListCodeLike1M(benchmark::State& state) {
  static TQXMemo* memo = []() -> TQXMemo* {
    const std::string path = Input("gen_code_like.py", "cpp", "code_like_1m.cpp");
    if (path.empty()) return nullptr;
    bench::Application();
    auto* m = new TQXMemo();
    m->SetText(ReadUtf8(path));
    if (!Install(*m, "Cpp.syx", u"Cpp")) return nullptr;
    TStyle style = StartOfDocumentStyle();
    for (int r = 0; r < m->Lines().Count(); ++r) {
      static_cast<void>(m->GetUpLineStyle(r, 0, -1, style, false));
      TStyle stored = style;
      stored.SetCachedValid(true);
      m->Lines().SetLineStyle(r, stored);
    }
    TMemoFoldScanSource source(*m);
    TFoldIdSource ids;
    TMemoFoldScan scan(source, FoldScanOptionsOf(*m), ids);
    static_cast<void>(scan.Scan());
    for (int r = 0; r < m->Lines().Count(); ++r) m->CopyTempToLineAttribute(r);
    return m;
  }();
  if (memo == nullptr) {
    state.SkipWithError("no code_like_1m.cpp (bench/gen_code_like.py)");
    return;
  }
  TElWideStringList list;
  for (auto _ : state) memo->GetFunctionList(list);
  state.counters["rows"] = memo->Lines().Count();
  state.counters["entries"] = list.Count();
}
BENCHMARK(BM_FunctionListCodeLike1M)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
