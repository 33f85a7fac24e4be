// The clipboard with the whole 200 MB standard document: Select All and Copy, from the command to
// the return of the event loop that follows (offscreen, both the plain and the exact type
// written), and pasting that clipboard into an empty editor, likewise. One run of each per
// iteration; each iteration starts from a fresh clipboard.
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <chrono>
#include <memory>

#include "memo/control/QXMemo.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

/** The editor holding the standard document, made once for both cases. */
TQXMemo* Standard() {
  static const std::unique_ptr<TQXMemo> memo = EditorWithInput<TQXMemo>();
  return memo.get();
}

void BM_Clipboard_CopyAll200MB(benchmark::State& state) {
  TQXMemo* memo = Standard();
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  std::size_t copied = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    memo->WMCommand(177);  // select all
    state.ResumeTiming();
    copied = memo->CopyToClipboard().size();
    QCoreApplication::processEvents();
  }
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText() || !data->hasFormat(QString::fromLatin1(TQXCustomMemo::kUtf16MimeType))) {
    state.SkipWithError("the clipboard lacks one of its types");
  }
  state.counters["chars"] = static_cast<double>(copied);
}
BENCHMARK(BM_Clipboard_CopyAll200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Clipboard_PasteAll200MB(benchmark::State& state) {
  TQXMemo* memo = Standard();
  if (memo == nullptr) {
    state.SkipWithError(kNoInput);
    return;
  }
  memo->WMCommand(177);
  memo->CopyToClipboard();
  memo->ClearSelection(true);
  QCoreApplication::processEvents();
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<TQXMemo>();
    target->Lines().SetSysTextType(memo->Lines().SysTextType());
    state.ResumeTiming();
    target->PasteFromClipboard(false);
    QCoreApplication::processEvents();
    state.PauseTiming();
    rows = target->Lines().Count();
    target.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["source_rows"] = memo->Lines().Count();
}
BENCHMARK(BM_Clipboard_PasteAll200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
