// Saving the 200 MB standard input after a one-line edit, through the editor (save functions,
// worker halt, safe write, saved bookkeeping, stamp read back) and by the line store alone, into
// a RAM-backed folder so that the disk does not decide the figures. The editor's save should stay
// within 1.2 times the store's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** The loaded document, shared by both benchmarks; the target lies in /dev/shm. */
struct Document {
  std::unique_ptr<TQXMemo> memo;
  std::string target;
};

Document* Loaded() {
  static Document* document = [] {
    auto* d = new Document;
    d->memo = EditorWithInput<TQXMemo>([](TQXMemo& m) { m.SetAutoIndent(false); });
    if (!d->memo) return d;
    const std::string folder = "/dev/shm/wexo-save-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    d->target = folder + "/source_like_200mb.txt";
    d->memo->SetFilePath(d->target);
    std::atexit([] { std::filesystem::remove_all(std::filesystem::path(Loaded()->target).parent_path()); });
    return d;
  }();
  return document;
}

/** Runs `operation` once an iteration, each time after an untimed one-line edit (the rows from
 *  `row` on in steps of 7919); null when there is no input. */
template <class Operation>
Document* AfterOneLineEdits(benchmark::State& state, int row, Operation&& operation) {
  Document* d = Loaded();
  if (!d->memo) {
    state.SkipWithError(kNoInput);
    return nullptr;
  }
  for (auto _ : state) {
    state.PauseTiming();
    row = (row + 7919) % d->memo->Lines().Count();
    d->memo->SetTextCursor(0, row, true);
    d->memo->InsertChar(u'x');
    state.ResumeTiming();
    operation(*d);
  }
  return d;
}

/** One save an iteration after an edit; the rate counts the bytes of the saved file. */
template <class Save>
void RunSaves(benchmark::State& state, int row, Save&& save) {
  const Document* d = AfterOneLineEdits(state, row, [&](Document& document) {
    const TSaveResult result = save(document);
    if (!result.Ok()) state.SkipWithError(result.Message.c_str());
  });
  if (d == nullptr) return;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(d->target)));
}

void BM_StoreSave200MB(benchmark::State& state) {
  RunSaves(state, 0, [](Document& d) { return d.memo->Lines().SaveToFile(d.target, nullptr, TSaveOptions{}); });
}
BENCHMARK(BM_StoreSave200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditorSave200MB(benchmark::State& state) {
  RunSaves(state, 1, [](Document& d) { return d.memo->SaveDocument({}); });
}
BENCHMARK(BM_EditorSave200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The after-save bookkeeping alone: the walk over the rows' change marks.
void BM_SavedBookkeeping200MB(benchmark::State& state) {
  const Document* d = AfterOneLineEdits(state, 2, [](Document& document) { document.memo->Saved(true); });
  if (d != nullptr) state.counters["rows"] = d->memo->Lines().Count();
}
BENCHMARK(BM_SavedBookkeeping200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
