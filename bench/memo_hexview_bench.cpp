// The hex view on the 200 MB standard document: the switch from text to bytes (the document's
// bytes re-read as binary, as View > Hexadecimal view does) against the text open, Ctrl+End with
// its paint, a byte typed to its painted row, and resident memory in each view; and the caret's
// byte offset in the document's encoding (UTF-8, and a page of many bytes per character) both
// ways, as the switch takes it across, with the caret near the end.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <memory>

#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexTextOffsets.h"
#include "memo/hexview/QXHexView.h"
#include "platform/Codec.h"
#include "text/strings/Streams.h"
#include "BenchSupport.h"

using namespace wexo;
using namespace wexo::bench;

namespace {

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/** Paints the view into an image of the standard screen's size. */
void PaintHex(TQXMemo& memo, QImage& image) {
  QPainter painter(&image);
  memo.HexViewer().Paint(painter, image.rect());
}

std::unique_ptr<TQXMemo> HexEditor(double* switchMs, double* textMB, double* hexMB) {
  Application();
  const std::string path = StandardInput();
  if (path.empty()) return nullptr;
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  memo->Lines().LoadFromFile(path);
  memo->ClearUndoList();
  if (textMB != nullptr) *textMB = StatusMB("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  {
    TMemoryStream bytes;
    static_cast<void>(memo->Lines().SaveToFile(path, &bytes));
    memo->Lines().Clear();
    memo->SetBinaryMode(true);
    bytes.Seek(0, TSeekOrigin::soBeginning);
    memo->Lines().LoadFromFile(path, true, &bytes);
    memo->SetHexView(true);
  }
  if (switchMs != nullptr) *switchMs = MillisSince(start);
  if (hexMB != nullptr) *hexMB = StatusMB("VmRSS");
  return memo;
}

void BM_TextOpen200MB(benchmark::State& state) {
  Application();
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  for (auto _ : state) {
    TQXMemo memo;
    memo.Lines().LoadFromFile(path);
    benchmark::DoNotOptimize(memo.Lines().Count());
  }
}
BENCHMARK(BM_TextOpen200MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HexSwitch200MB(benchmark::State& state) {
  double ms = 0, textMB = 0, hexMB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TQXMemo> memo;
    state.ResumeTiming();
    memo = HexEditor(&ms, &textMB, &hexMB);
    if (!memo) {
      state.SkipWithError(kNoInput);
      return;
    }
    state.SetIterationTime(ms / 1000);
    state.counters["switch_ms"] = ms;
    state.counters["text_rss_MB"] = textMB;
    state.counters["hex_rss_MB"] = hexMB;
    state.counters["hex_over_text"] = textMB > 0 ? hexMB / textMB : 0;
    state.PauseTiming();
    memo.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HexSwitch200MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HexCtrlEndPainted200MB(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = HexEditor(nullptr, nullptr, nullptr);
  if (!memo) {
    state.SkipWithError(kNoInput);
    return;
  }
  QImage image(1400, 900, QImage::Format_RGB32);
  Latencies latencies(64);
  for (auto _ : state) {
    memo->HexViewer().HexGotoAddress(0, false);
    latencies.Time([&] {
      memo->HexViewer().HexKeyDown(Qt::Key_End, Qt::ControlModifier);
      PaintHex(*memo, image);
    });
  }
  latencies.Report(state);
}
BENCHMARK(BM_HexCtrlEndPainted200MB)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_HexTypedBytePainted200MB(benchmark::State& state) {
  const std::unique_ptr<TQXMemo> memo = HexEditor(nullptr, nullptr, nullptr);
  if (!memo) {
    state.SkipWithError(kNoInput);
    return;
  }
  TQXHexView& hex = memo->HexViewer();
  memo->SetOverwrite(true);
  hex.SetActiveArea(true);
  std::mt19937_64 rng(65);
  const std::int64_t count = hex.UnitCount();
  QImage image(1400, 900, QImage::Format_RGB32);
  Latencies latencies(4096);
  for (auto _ : state) {
    state.PauseTiming();
    hex.HexGotoAddress(static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(count)), false);
    PaintHex(*memo, image);
    state.ResumeTiming();
    latencies.Time([&] {
      char16_t first = u'4';
      hex.HexKeyPress(first);
      char16_t second = u'1';
      hex.HexKeyPress(second);
      PaintHex(*memo, image);
    });
  }
  latencies.Report(state);
}
BENCHMARK(BM_HexTypedBytePainted200MB)->Iterations(2000)->Unit(benchmark::kMicrosecond);

/** The caret's byte offset in `codePage` and back, at a random place in the last tenth of the
 *  200 MB document (the offsets before the caret are what grows). */
void HexSwitchOffsets(benchmark::State& state, int codePage) {
  Application();
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  TQXMemo memo;
  memo.Lines().LoadFromFile(path);
  const TQXMemoStrings& store = memo.Lines();
  std::mt19937 rng(66);
  Latencies there(static_cast<std::size_t>(state.max_iterations));
  Latencies back(static_cast<std::size_t>(state.max_iterations));
  int mismatches = 0;
  for (auto _ : state) {
    const int rows = store.Count();
    const int y = rows - 1 - static_cast<int>(rng() % static_cast<unsigned>(std::max(1, rows / 10)));
    const int x = static_cast<int>(rng() % static_cast<unsigned>(store.GetLineLength(y) + 1));
    std::int64_t offset = 0;
    there.Time([&] { offset = hexview::ByteOffsetOfTextPos(store, x, y, codePage, true); });
    int bx = 0, by = 0;
    back.Time([&] { hexview::TextPosOfByteOffset(store, offset, codePage, true, bx, by); });
    if (bx != x || by != y) ++mismatches;
  }
  there.Report(state);
  state.counters["to_bytes_p99_ms"] = state.counters["p99_us"] / 1000;
  back.Report(state);
  state.counters["to_text_p99_ms"] = state.counters["p99_us"] / 1000;
  state.counters["mismatches"] = mismatches;
}

void BM_HexSwitchOffsetUtf8_200MB(benchmark::State& state) { HexSwitchOffsets(state, platform::kCodePageUtf8); }
BENCHMARK(BM_HexSwitchOffsetUtf8_200MB)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_HexSwitchOffsetGb18030_200MB(benchmark::State& state) { HexSwitchOffsets(state, 54936); }
BENCHMARK(BM_HexSwitchOffsetGb18030_200MB)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
