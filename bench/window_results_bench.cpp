// The results panel with every hit of "gamma" in the standard 200 MB document (about 1.1 million):
// filling it as the window receives the hits (batches of the search thread's size, each batch
// published to the tree, then the end of the search), the memory the hits take, and the cost
// of a wheel step and of a page down at random places in the expanded tree, each with its
// repaint. The hits are located untimed beforehand, as the search thread would deliver them.
// Last, the whole Find All with the document in the window's editor: the search thread's own
// work included, from the request to the end of the search.
//   taskset -c 4,5 build/release/bench/window_results_bench
// Input (WEXO_BENCH_DATA): source_like_200mb.txt from gen_source_like.py.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/program/Main.h"
#include "app/search/engine/HitLocation.h"
#include "app/search/engine/TextMatcher.h"
#include "app/search/results/SearchResultsView.h"
#include "app/search/thread/SearchHost.h"
#include "app/search/thread/AdvSearchThread.h"
#include "app/search/thread/WindowSearch.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "BenchSupport.h"
#include "BenchWindow.h"

using namespace wexo;
using namespace wexo::bench;
using namespace wexo::search;

namespace {

/** The hits of "gamma" in the standard document, as the thread reports them, batch by batch. */
class HitSource {
public:
  explicit HitSource(const std::u16string& text, std::u16string path)
      : FText(text), FPath(std::move(path)), FMatcher(TTextMatcher::Create({u"gamma", true, false, false, false})),
        FTracker(text) {}

  /** The next batch; empty at the end. */
  std::vector<TSearchHit> Next() {
    std::vector<TSearchHit> batch;
    batch.reserve(TAdvSearchThread::kHitBatch);
    THit hit;
    while (batch.size() < TAdvSearchThread::kHitBatch &&
           FMatcher->Next(FText, FPos, FText.size(), hit) == TMatchStatus::Found) {
      THitLocation where = FTracker.Locate(hit.From);
      TSearchHit item;
      item.File = FPath;
      item.LineText = std::move(where.LineText);
      item.Match = u"gamma";
      item.Line = where.Line;
      item.PosX = where.PosX;
      item.FoundLength = static_cast<int>(hit.Length);
      item.Length = static_cast<int>(hit.Length);
      item.TextOffset = where.TextOffset;
      batch.push_back(std::move(item));
      FPos = hit.From + hit.Length;
    }
    return batch;
  }

private:
  const std::u16string& FText;
  std::u16string FPath;
  std::unique_ptr<TTextMatcher> FMatcher;
  TLineTracker FTracker;
  std::size_t FPos = 0;
};

struct Bench {
  std::u16string Text;
  std::unique_ptr<app::TMainForm> Form;
  std::size_t Hits = 0;
};

Bench& Shared() {
  static Bench* bench = [] {
    auto* made = new Bench;
    UseOwnSettings("wexo-results-bench");
    const std::string path = StandardInput();
    if (!path.empty()) made->Text = ReadUtf8(path);
    made->Form = std::make_unique<app::TMainForm>();
    made->Form->resize(1400, 900);
    made->Form->show();
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return made;
  }();
  return *bench;
}

struct FillTimes {
  double Add = 0;      // AddSearchItem for every hit
  double Publish = 0;  // the tree told of each batch
  double End = 0;      // the end handler and the first paint
};

/** One listed search's worth of hits into the window; returns the seconds the window spent. */
double Fill(Bench& bench, FillTimes* times = nullptr) {
  app::TMainForm& form = *bench.Form;
  TWindowSearch& search = form.Search();
  TAdvSearchOptions& o = form.FAdvSearchOpt;
  o = TAdvSearchOptions{};
  o.sFind = u"gamma";
  o.bCurrent = o.bListItemsFound = true;
  search.ClearResults();
  form.ShowSearchResults(true);
  form.FSearchCount = form.FSearchTotal = form.FSearchFileNr = form.FSearchFileTotal = 0;
  search.FSearchFiles.clear();
  HitSource source(bench.Text, u"/bench/source_like_200mb.txt");
  double seconds = 0;
  for (;;) {
    std::vector<TSearchHit> batch = source.Next();
    if (batch.empty()) break;
    const auto start = std::chrono::steady_clock::now();
    for (const TSearchHit& hit : batch) form.AddSearchItem(hit);
    const auto added = std::chrono::steady_clock::now();
    if (search.OnChanged) search.OnChanged();
    const auto published = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(published - start).count();
    if (times != nullptr) {
      times->Add += std::chrono::duration<double>(added - start).count();
      times->Publish += std::chrono::duration<double>(published - added).count();
    }
  }
  const auto start = std::chrono::steady_clock::now();
  TSearchOutcome outcome;
  outcome.Options = o;
  outcome.FilesSearched = 1;
  form.AdvSearchThreadsDone(outcome);
  form.ExtSearchView->viewport()->repaint();
  const double end = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  seconds += end;
  if (times != nullptr) times->End += end;
  bench.Hits = search.Results.HitCount();
  return seconds;
}

void BM_FillResultsPanel(benchmark::State& state) {
  Bench& bench = Shared();
  if (bench.Text.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  double heapPerHit = 0;  // the heap's part (file nodes, the tree's numbers per node)
  double rssPerHit = 0;   // everything the process gained, the store's blocks included
  FillTimes times;
  for (auto _ : state) {
    bench.Form->Search().ClearResults();
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    const double rssBefore = StatusMB("VmRSS");
    state.SetIterationTime(Fill(bench, &times));
    const std::size_t after = mallinfo2().uordblks;
    heapPerHit = static_cast<double>(after - before) / static_cast<double>(bench.Hits);
    rssPerHit = (StatusMB("VmRSS") - rssBefore) * 1024 * 1024 / static_cast<double>(bench.Hits);
  }
  state.counters["hits"] = static_cast<double>(bench.Hits);
  state.counters["store_bytes_per_hit"] =
      static_cast<double>(bench.Form->Search().Results.MemoryBytes()) / static_cast<double>(bench.Hits);
  state.counters["heap_bytes_per_hit"] = heapPerHit;
  state.counters["rss_bytes_per_hit"] = rssPerHit;
  const double runs = static_cast<double>(state.iterations());
  state.counters["add_ms"] = times.Add * 1000 / runs;
  state.counters["publish_ms"] = times.Publish * 1000 / runs;
  state.counters["end_ms"] = times.End * 1000 / runs;
}

/** Scrolls the filled, expanded tree at random places; each step is timed with its repaint. */
void ScrollSteps(benchmark::State& state, bool page) {
  Bench& bench = Shared();
  if (bench.Text.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  if (bench.Hits == 0) Fill(bench);
  TSearchResultsView& view = *bench.Form->ExtSearchView;
  QWidget* viewport = view.viewport();
  QScrollBar* bar = view.verticalScrollBar();
  std::mt19937 random(7);
  Latencies latencies(1000);
  for (auto _ : state) {
    state.PauseTiming();
    bar->setValue(static_cast<int>(random() % static_cast<unsigned>(bar->maximum() + 1)));
    viewport->repaint();
    state.ResumeTiming();
    latencies.Time([&] {
      if (page) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      } else {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
      }
      viewport->repaint();
    });
  }
  latencies.Report(state);
  state.counters["rows"] = static_cast<double>(view.RowCount());
}

void BM_WheelStep(benchmark::State& state) { ScrollSteps(state, false); }
void BM_PageDown(benchmark::State& state) { ScrollSteps(state, true); }

void BM_FindAllEndToEnd(benchmark::State& state) {
  Bench& bench = Shared();
  const std::string path = StandardInput();
  if (bench.Text.empty() || path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  app::TMainForm& form = *bench.Form;
  TQXMemo* memo = form.GetMemoControl(-1);
  if (memo == nullptr) {
    state.SkipWithError("no editor");
    return;
  }
  if (memo->Lines().Count() < 2) {
    memo->Lines().LoadFromFile(path);
    memo->ClearUndoList();
  }
  for (auto _ : state) {
    form.FAdvSearchOpt = TAdvSearchOptions{};
    form.FFindText = QStringLiteral("gamma");
    form.FindAll(false, false, false);
    while (form.SearchRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    form.ExtSearchView->viewport()->repaint();
  }
  state.counters["hits"] = static_cast<double>(form.Search().Results.HitCount());
}

BENCHMARK(BM_FillResultsPanel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WheelStep)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);
BENCHMARK(BM_FindAllEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
