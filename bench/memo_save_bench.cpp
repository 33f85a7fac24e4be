// Saving the 200 MB standard input after a one-line edit, through the editor (save functions,
// worker halt, safe write, saved bookkeeping, stamp read back) and by the line store alone, into
// a RAM-backed folder so that the disk does not decide the figures. The editor's save should stay
// within 1.2 times the store's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "memo/QXMemo.h"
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

void OneLineEdit(TQXMemo& memo, int& row) {
  row = (row + 7919) % memo.Lines().Count();
  memo.SetTextCursor(0, row, true);
  memo.InsertChar(u'x');
}

void BM_StoreSave200MB(benchmark::State& state) {
  Document* d = Loaded();
  if (!d->memo) {
    state.SkipWithError(kNoInput);
    return;
  }
  int row = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OneLineEdit(*d->memo, row);
    state.ResumeTiming();
    const TSaveResult result = d->memo->Lines().SaveToFile(d->target, nullptr, TSaveOptions{});
    if (!result.Ok()) state.SkipWithError(result.Message.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(d->target)));
}
BENCHMARK(BM_StoreSave200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditorSave200MB(benchmark::State& state) {
  Document* d = Loaded();
  if (!d->memo) {
    state.SkipWithError(kNoInput);
    return;
  }
  int row = 1;
  for (auto _ : state) {
    state.PauseTiming();
    OneLineEdit(*d->memo, row);
    state.ResumeTiming();
    const TSaveResult result = d->memo->SaveDocument({});
    if (!result.Ok()) state.SkipWithError(result.Message.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(std::filesystem::file_size(d->target)));
}
BENCHMARK(BM_EditorSave200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

namespace {

// The after-save bookkeeping alone: the walk over the rows' change marks.
void BM_SavedBookkeeping200MB(benchmark::State& state) {
  Document* d = Loaded();
  if (!d->memo) {
    state.SkipWithError(kNoInput);
    return;
  }
  int row = 2;
  for (auto _ : state) {
    state.PauseTiming();
    OneLineEdit(*d->memo, row);
    state.ResumeTiming();
    d->memo->Saved(true);
  }
  state.counters["rows"] = d->memo->Lines().Count();
}
BENCHMARK(BM_SavedBookkeeping200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
