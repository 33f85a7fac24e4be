// The undo engine's memory and speed: bytes per record for 100,000 single-character edits at
// scattered places (each its own record), and pasting 50 MB of text (1 million lines) into a
// 1-million-row document, then undoing it in one step, over the real line store; with the
// engine's own shares (making the record, checking the text on undo) apart.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

#include "../tests/text/undo/StoreUndoEditor.h"

using namespace wexo;
using namespace wexo::testing;

// ---- Heap accounting: every allocation of the program, as the allocator sizes it -------------
namespace {
std::atomic<long long> gHeapBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  gHeapBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  gHeapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

/** Freed memory stays with the process (as in a long-running editor after its first large edit),
 *  so that the figures show the work and not the first touch of fresh pages, which costs ~25 µs
 *  per page on some virtual machines; the page-fault counters show what remains. */
const bool gWarmHeap = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return true;
}();

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

constexpr int kScatteredEdits = 100'000;
constexpr int kRows = 1'000'000;
constexpr int kLineLength = 50;

/** 100,000 typed characters at random places of a large document, none merging with another;
 *  the counter is the heap the list holds per record (record, text, list slot, allocator
 *  rounding), measured around the Adds. */
void BM_UndoMemoryScatteredEdits(benchmark::State& state) {
  StoreUndoEditor editor;
  editor.Load({u""});
  for (auto _ : state) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> line(0, kRows - 1);
    std::uniform_int_distribution<int> column(0, 79);
    TQXUndoList list;
    list.SetMasterMemo(&editor);
    list.SetLimit(INT_MAX);
    list.SetByteLimit(0);
    const long long before = gHeapBytes.load();
    for (int i = 0; i < kScatteredEdits; ++i) {
      const TUndoPos at{column(rng), line(rng)};
      list.Add(std::make_unique<TInsertCharUndo>(&editor, at, TUndoPos{at.X + 1, at.Y}, TUndoText(u"a")));
    }
    const long long held = gHeapBytes.load() - before;
    if (list.Count() != kScatteredEdits) state.SkipWithError("records merged");
    state.counters["bytes_per_record"] = static_cast<double>(held) / kScatteredEdits;
    state.counters["list_estimate_per_record"] = static_cast<double>(list.MemoryBytes()) / kScatteredEdits;
  }
}
BENCHMARK(BM_UndoMemoryScatteredEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

std::u16string MakeLine(int i) {
  std::u16string line = u"line " + std::u16string(static_cast<std::size_t>(kLineLength - 12), u'x');
  const std::string number = std::to_string(i);
  line.append(number.begin(), number.end());
  line.resize(kLineLength, u'.');
  return line;
}

/** 1 million lines of 50 characters with CR LF breaks: about 52 million characters. */
const std::u16string& Clip() {
  static const std::u16string clip = [] {
    std::u16string text;
    text.reserve(static_cast<std::size_t>(kRows) * (kLineLength + 2));
    for (int i = 0; i < kRows; ++i) {
      text += MakeLine(i);
      if (i + 1 < kRows) text += u"\r\n";
    }
    return text;
  }();
  return clip;
}

StoreUndoEditor& MillionRowEditor() {
  static StoreUndoEditor* editor = [] {
    auto* e = new StoreUndoEditor();
    e->Store().Clear();
    for (int i = 0; i < kRows; ++i) e->Store().DoAdd(MakeLine(i));
    e->List().SetByteLimit(0);
    return e;
  }();
  return *editor;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

/** Paste (split into lines, rows inserted into the store, the record made and added), then one
 *  undo that restores the document byte for byte; both timed apart, the undo as the counter. */
void BM_Paste50MBIntoMillionRowsAndUndo(benchmark::State& state) {
  StoreUndoEditor& editor = MillionRowEditor();
  const std::u16string& clip = Clip();
  const std::u16string original = editor.Text();
  double undoSeconds = 0;
  for (auto _ : state) {
    editor.MoveCaret({25, kRows / 2});
    const long faults = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    editor.Paste(clip);
    const auto pasted = std::chrono::steady_clock::now();
    editor.List().Undo();
    const auto undone = std::chrono::steady_clock::now();
    state.counters["page_faults"] = static_cast<double>(MinorFaults() - faults);
    state.SetIterationTime(Seconds(pasted - start));
    undoSeconds = Seconds(undone - pasted);
    state.PauseTiming();
    if (!editor.messages.empty() || editor.Store().Count() != kRows || editor.Text() != original)
      state.SkipWithError("undo did not restore the document");
    editor.List().Clear();
    state.ResumeTiming();
    state.counters["undo_ms"] = undoSeconds * 1000;
  }
}
BENCHMARK(BM_Paste50MBIntoMillionRowsAndUndo)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

/** The engine's share of the paste: the text split into characters and breaks, and the record. */
void BM_PasteRecordShare(benchmark::State& state) {
  StoreUndoEditor editor;
  editor.Load({u""});
  const std::u16string& clip = Clip();
  for (auto _ : state) {
    TUndoText text = TUndoText::FromPlainText(clip);
    const TUndoPos end = text.EndFrom({0, 0});
    editor.List().Add(std::make_unique<TPasteUndo>(&editor, TUndoPos{}, end, TUndoPos{}, std::move(text)));
    state.PauseTiming();
    editor.List().Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteRecordShare)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

/** The engine's share of the undo: the check that the document holds the recorded text. */
void BM_UndoCheckShare(benchmark::State& state) {
  const TUndoText recorded = TUndoText::FromPlainText(Clip());
  const TUndoText taken = recorded.Clone();
  for (auto _ : state) benchmark::DoNotOptimize(taken.SameContent(recorded));
}
BENCHMARK(BM_UndoCheckShare)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

/** Enter pressed many times in a row: each new line merges into the one typing record, so the
 *  record's text is appended to a line break at a time. The cost per key must not grow with the
 *  keys before it (linear_bound_met: 160,000 keys cost at most twice per key what 10,000 do). */
void BM_TypedLinesMergeIntoOneRecord(benchmark::State& state) {
  StoreUndoEditor editor;
  editor.Load({u""});
  for (auto _ : state) {
    std::vector<double> perKey;
    for (const int keys : {10'000, 40'000, 160'000}) {
      TQXUndoList list;
      list.SetMasterMemo(&editor);
      list.SetLimit(INT_MAX);
      list.SetByteLimit(0);
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < keys; ++i) {
        TUndoText line;
        line.AppendBreak(TLineBreak::LF);
        list.Add(std::make_unique<TInsertCharUndo>(&editor, TUndoPos{0, i}, TUndoPos{0, i + 1}, std::move(line)));
      }
      const double seconds = Seconds(std::chrono::steady_clock::now() - start);
      if (list.Count() != 1) state.SkipWithError("the keys did not merge");
      perKey.push_back(seconds / keys * 1e9);
      state.counters["ns_per_key_" + std::to_string(keys / 1000) + "k"] = perKey.back();
    }
    state.counters["linear_bound_met"] = perKey.back() <= 2 * perKey.front() ? 1 : 0;
  }
}
BENCHMARK(BM_TypedLinesMergeIntoOneRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
