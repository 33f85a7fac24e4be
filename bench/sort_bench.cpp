// Sorting a generated 1-million-line document in natural order, and the undo of that sort, over
// the real line store and the sort record: the time of each and the heap the sort needs at its
// peak beside the document's own size. Lines come from a fixed seed: words, numbers with and
// without leading zeros, blanks and punctuation, about 40 characters each.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <new>
#include <random>
#include <string>

#include <malloc.h>

#include "../tests/text/undo/StoreUndoEditor.h"
#include "text/sort/AdvancedSort.h"
#include "text/undo/SortUndo.h"

using namespace wexo;
using namespace wexo::testing;

// ---- Heap accounting: every allocation, as the allocator sizes it, with its peak --------------
namespace {
// Bytes now in use and the highest sum since the last reset. Both are initialized as constants, so
// they are ready for allocations made before main. Relaxed order is enough, since they are plain
// sums that guard no other data.
std::atomic<long long> gSortHeap{0};
std::atomic<long long> gSortPeak{0};
}  // namespace

// Replaces the allocator's entry for the whole program. The usable size is counted, not the
// requested one, because delete can ask for the same number again from the pointer alone, and the
// sum stays balanced.
void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  const long long now = gSortHeap.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                        static_cast<long long>(malloc_usable_size(p));
  long long peak = gSortPeak.load(std::memory_order_relaxed);
  // A failed exchange loads the current peak into the local one. With now at 120 and a peak of 100
  // that another thread lifts to 130, the retry compares 120 with 130 and stops, so the peak never
  // drops here.
  while (now > peak && !gSortPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  // The size must be read before the free; afterwards the pointer may no longer be asked.
  gSortHeap.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kLines = 1'000'000;

class SortBenchEditor : public StoreUndoEditor {
public:
  TQXMemoStrings* UndoRowStore() override { return &Store(); }
};

// Draws the number of parts, then a word and a number for each, so one more draw changes all later
// lines. A multiple of 7 gets a zero in front: with k = 3, "alpha" and 42 give "alpha042, ". The
// word range 0 to 11 must match the array.
std::u16string SortBenchLine(std::mt19937& rng) {
  static const char16_t* words[] = {u"alpha", u"Beta", u"gamma", u"delta", u"file", u"Item", u"value", u"zeta",
                                    u"omega", u"name", u"entry", u"log"};
  std::uniform_int_distribution<int> word(0, 11);
  std::uniform_int_distribution<int> number(0, 99999);
  std::uniform_int_distribution<int> parts(3, 6);
  std::u16string line;
  for (int k = parts(rng); k > 0; --k) {
    line += words[word(rng)];
    const int n = number(rng);
    std::u16string digits;
    for (char c : std::to_string(n)) digits.push_back(static_cast<char16_t>(c));
    if (n % 7 == 0) line += u"0";
    line += digits;
    line += k % 2 == 0 ? u" " : u", ";
  }
  return line;
}

// Built at the first call and shared by the three benchmarks, so each one starts from the order
// and the undo list that the one before left. It is kept to the end of the process and never
// deleted.
SortBenchEditor& SortBenchDocument() {
  static SortBenchEditor* editor = [] {
    auto* e = new SortBenchEditor;
    std::mt19937 rng(12345);
    std::vector<std::u16string> rows;
    rows.reserve(kLines);
    for (int i = 0; i < kLines; ++i) rows.push_back(SortBenchLine(rng));
    e->Load(rows);
    return e;
  }();
  return *editor;
}

/** The natural sort of the whole document as the editor's command does it: keys, order, one
 *  pass over the rows, the record. */
void SortBenchSort(SortBenchEditor& editor) {
  TQXMemoStrings& store = editor.Store();
  const int n = store.Count();
  const std::vector<int> heads = store.LineHeads(0, n, false);
  std::vector<std::u16string_view> lines;
  lines.reserve(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) lines.push_back(store.GetLineView(r));
  const TSortOutcome outcome = SortLinesByKey(lines, 8, {}, {srtIgnoreBlank}, false);
  // The views point into the store's rows, so they are dropped before the rows change places.
  lines = {};
  store.PermuteLines(heads, outcome.Kept);
  auto record = std::make_unique<TSortUndo>(&editor, TUndoPos{0, 0}, TUndoPos{0, 0});
  // The outcome ends with this function while the record lives on in the undo list, so the record
  // gets its own copy of the order.
  record->SetSorted(0, std::vector<std::int32_t>(outcome.Kept.begin(), outcome.Kept.end()), {}, {});
  editor.List().Add(std::move(record));
}

// The measure for the peak: two bytes a unit plus 24 a row. A million rows of 40 units make 80 MB
// + 24 MB = 104 MB.
double SortBenchDocumentBytes(TQXMemoStrings& store) {
  return static_cast<double>(store.TextUnits() * sizeof(char16_t) + static_cast<std::size_t>(store.Count()) * 24);
}

void BM_SortNaturalMillionLines(benchmark::State& state) {
  SortBenchEditor& editor = SortBenchDocument();
  double peakRatio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Takes back the sort of an earlier run, so that generated lines are sorted and not sorted
    // ones. The list is cleared before the base is read, which keeps old records out of it.
    if (editor.List().CanUndo()) editor.List().Undo();
    editor.List().Clear();
    const long long base = gSortHeap.load();
    // Starting the peak at the base forgets the building of the document. A rise of 52 MB over the
    // base then gives 0.5 for a document of 104 MB.
    gSortPeak.store(base);
    state.ResumeTiming();
    SortBenchSort(editor);
    state.PauseTiming();
    peakRatio = std::max(peakRatio, static_cast<double>(gSortPeak.load() - base) / SortBenchDocumentBytes(editor.Store()));
    state.ResumeTiming();
  }
  state.counters["peak_extra_per_document"] = peakRatio;
  state.counters["lines"] = kLines;
}

// The sort is prepared with the clock stopped; the undo alone is timed.
void BM_SortNaturalUndo(benchmark::State& state) {
  SortBenchEditor& editor = SortBenchDocument();
  for (auto _ : state) {
    state.PauseTiming();
    if (editor.List().CanUndo()) editor.List().Undo();  // start from the generated order
    editor.List().Clear();
    SortBenchSort(editor);
    // A copy, not a view, as the undo moves the rows. The check below relies on the generated
    // first line differing from the sorted one.
    const std::u16string sortedFirst(editor.Store().GetLineView(0));
    state.ResumeTiming();
    editor.List().Undo();
    state.PauseTiming();
    if (!editor.messages.empty() || std::u16string(editor.Store().GetLineView(0)) == sortedFirst) {
      state.SkipWithError("the undo did not restore the order");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["lines"] = kLines;
}

// Computes the order and throws it away: no row moves and no record is added, so the document
// needs no reset. Collecting the views is part of the time.
void BM_SortNumericMillionLines(benchmark::State& state) {
  SortBenchEditor& editor = SortBenchDocument();
  for (auto _ : state) {
    TQXMemoStrings& store = editor.Store();
    std::vector<std::u16string_view> lines;
    lines.reserve(static_cast<std::size_t>(store.Count()));
    for (int r = 0; r < store.Count(); ++r) lines.push_back(store.GetLineView(r));
    const std::vector<std::u16string> sw = {u"-k6,12"};
    benchmark::DoNotOptimize(SortLinesByKey(lines, 8, sw, {srtIgnoreBlank, srtEvalNumeric}, false));
  }
}

// Real time is what the sort takes by the clock, while the CPU time is summed over all threads of
// the process. Each repetition calls the function anew, so its peak ratio starts at 0.
BENCHMARK(BM_SortNaturalMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SortNaturalUndo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SortNumericMillionLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
