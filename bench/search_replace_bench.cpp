// Replace-all over the 200 MB standard document: the regular expression \bgamma\b replaced by
// "delta" (about 1.1 million hits) as the search does it (the document's text taken, the pass on
// it, the result applied to the editor as one undo step), then its undo and redo. Reports each
// phase, the peak resident memory above the loaded document, and checks the bytes after undo.
#include <chrono>
#include <string>

#include "BenchSupport.h"
#include "app/search/replace/ReplaceApply.h"
#include "memo/control/QXMemo.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_RegexReplaceAllAndUndo(benchmark::State& state) {
  const double baseMB = wexo::bench::StatusMB("VmRSS");
  auto memo = wexo::bench::EditorWithInput<wexo::TQXMemo>();
  if (!memo) {
    state.SkipWithError(wexo::bench::kNoInput);
    return;
  }
  memo->SetUndoLimit(100);
  const double loadedMB = wexo::bench::StatusMB("VmRSS");
  wexo::search::TReplaceSpec spec;
  spec.Find = u"\\bgamma\\b";
  spec.Replace = u"delta";
  spec.Regular = true;
  spec.Case = true;
  for (auto _ : state) {
    std::size_t originalHash = 0;
    std::size_t originalLength = 0;
    {
      const std::u16string original = wexo::search::ReplaceSnapshot(*memo);
      originalHash = std::hash<std::u16string>{}(original);
      originalLength = original.size();
    }
    // The pass proper starts from here: the text taken, searched, the result applied.
    wexo::bench::ResetPeak();
    const double beforeMB = wexo::bench::StatusMB("VmRSS");
    const Clock::time_point start = Clock::now();
    std::u16string text = wexo::search::ReplaceSnapshot(*memo);
    const double snapshotS = secondsSince(start);
    const Clock::time_point passStart = Clock::now();
    wexo::search::TReplaceResult result =
        wexo::search::ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
    const double passS = secondsSince(passStart);
    const std::size_t count = result.Count;
    text = std::u16string();  // the search lets its copy go once the pass is over
    const Clock::time_point applyStart = Clock::now();
    const wexo::search::TReplaceApplied applied = wexo::search::ApplyReplaceResult(*memo, result);
    const double applyS = secondsSince(applyStart);
    const double totalS = secondsSince(start);
    const double peakMB = wexo::bench::StatusMB("VmHWM");
    if (!applied.Applied) {
      state.SkipWithError("the replace was not applied");
      return;
    }
    const int records = memo->InternalUndoList().Count();

    wexo::bench::ResetPeak();
    Clock::time_point undoStart = Clock::now();
    memo->Undo();
    const double undoS = secondsSince(undoStart);
    const double undoPeakMB = wexo::bench::StatusMB("VmHWM");
    const std::u16string undone = wexo::search::ReplaceSnapshot(*memo);
    const bool same = undone.size() == originalLength && std::hash<std::u16string>{}(undone) == originalHash;
    undoStart = Clock::now();
    memo->Redo();
    const double redoS = secondsSince(undoStart);
    memo->Undo();

    state.SetIterationTime(totalS);
    state.counters["hits"] = static_cast<double>(count);
    state.counters["undo_records"] = records;
    state.counters["snapshot_s"] = snapshotS;
    state.counters["pass_s"] = passS;
    state.counters["apply_s"] = applyS;
    state.counters["replace_total_s"] = totalS;
    state.counters["undo_s"] = undoS;
    state.counters["redo_s"] = redoS;
    state.counters["undo_bytes_equal"] = same ? 1 : 0;
    state.counters["document_MB"] = loadedMB - baseMB;
    state.counters["loaded_rss_MB"] = beforeMB;
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["peak_over_loaded_MB"] = peakMB - beforeMB;
    state.counters["undo_peak_over_loaded_MB"] = undoPeakMB - beforeMB;
    state.counters["peak_over_document"] = (peakMB - baseMB) / (loadedMB - baseMB);
  }
}
BENCHMARK(BM_RegexReplaceAllAndUndo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The pass alone, over the document's text read from its file (no editor): what the search
// thread spends.
void BM_RegexReplacePassOnly(benchmark::State& state) {
  const std::string path = wexo::bench::StandardInput();
  if (path.empty()) {
    state.SkipWithError(wexo::bench::kNoInput);
    return;
  }
  wexo::bench::Application();
  const std::u16string text = wexo::bench::ReadUtf8(path);
  wexo::search::TReplaceSpec spec;
  spec.Find = u"\\bgamma\\b";
  spec.Replace = u"delta";
  spec.Regular = true;
  spec.Case = true;
  std::size_t count = 0;
  for (auto _ : state) {
    const wexo::search::TReplaceResult result = wexo::search::ReplaceAllInText(text, spec, 0, std::u16string_view::npos);
    count = result.Count;
    benchmark::DoNotOptimize(result.Record.get());
  }
  state.counters["hits"] = static_cast<double>(count);
}
BENCHMARK(BM_RegexReplacePassOnly)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
