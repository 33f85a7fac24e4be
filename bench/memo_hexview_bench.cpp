// The hex view on the 200 MB standard document: the switch from text to bytes (the document's
// bytes re-read as binary, as View > Hexadecimal view does) against the text open, Ctrl+End with
// its paint, a byte typed to its painted row, and resident memory in each view; and the caret's
// byte offset in the document's encoding (UTF-8, and a page of many bytes per character) both
// ways, as the switch takes it across, with the caret near the end, and the longest slice of the
// switch on the window's thread.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <memory>
#include <thread>

#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexReopenLoad.h"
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
    // As View > Hexadecimal view reopens it: the rows handed to a thread that writes and reads
    // them, the window's thread taking the bytes' rows over.
    hexview::THexReopenLoad job(memo->Lines().LoadSettings());
    memo->Lines().HandRowsTo(job.Source());
    memo->SetBinaryMode(true);
    TLoadSettings settings = memo->Lines().LoadSettings();
    settings.FileName = path;
    job.Start(settings, 0, 0, -1, 0, false);
    TDetachedLoad* load = job.Result();
    if (load == nullptr || !memo->Lines().TakeLoadedDocument(*load, true)) return nullptr;
    memo->SetHexView(true);
  }
  if (switchMs != nullptr) *switchMs = MillisSince(start);
  // The bytes of the switch are let go on a thread of their own: the view's memory is what stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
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

/** The switch both ways as View > Hexadecimal view makes it, the 200 MB document written in
 *  `codePage`, the caret at a random place in its last tenth (the bytes before the caret are what
 *  a walk would go through). The window's thread writes the bytes, taking the caret's offset on
 *  that pass, and takes the rows over; a thread reads them, going to text also finding the
 *  caret's character. Counters: each window-thread slice (its longest is what the window stalls
 *  for), the whole switch, what the caret's offset adds to the write (marked against a plain
 *  write) and what finding the character adds to the thread's read. */
void HexSwitchBothWays(benchmark::State& state, int codePage) {
  Application();
  const std::string path = StandardInput();
  if (path.empty()) {
    state.SkipWithError(kNoInput);
    return;
  }
  TQXMemo memo;
  memo.SetFilePath(path);
  memo.Lines().LoadFromFile(path);
  memo.Lines().SetCodePage(static_cast<std::uint32_t>(codePage));
  memo.ClearUndoList();
  std::mt19937 rng(66);
  Latencies slice(16), marked(16), plain(16), find(16), toHex(16), toText(16);
  int mismatches = 0;
  // One switch as the window makes it: the rows handed to the thread, which writes and reads
  // them; the window's thread takes the new rows over.
  const auto reopen = [&](int toCodePage, int x, int y, std::int64_t& offset, int& bx, int& by) {
    auto start = std::chrono::steady_clock::now();
    hexview::THexReopenLoad job(memo.Lines().LoadSettings());
    memo.Lines().HandRowsTo(job.Source());
    memo.SetBinaryMode(toCodePage == 0);
    if (toCodePage != 0) memo.Lines().SetCodePage(static_cast<std::uint32_t>(toCodePage));
    TLoadSettings settings = memo.Lines().LoadSettings();
    settings.FileName = path;
    job.Start(settings, x, toCodePage == 0 ? y : -1, toCodePage != 0 ? offset : -1, toCodePage, false);
    slice.Add(MillisSince(start) * 1000);
    TDetachedLoad* load = job.Result();
    start = std::chrono::steady_clock::now();
    if (load == nullptr || !memo.Lines().TakeLoadedDocument(*load, true)) ++mismatches;
    memo.SetHexView(toCodePage == 0);
    if (toCodePage == 0) {
      offset = job.CaretOffset();
      memo.HexViewer().HexGotoAddress(offset, false);
    } else {
      memo.SetTextCursor(job.X(), job.Y(), true);
    }
    bx = job.X();
    by = job.Y();
    slice.Add(MillisSince(start) * 1000);
  };
  for (auto _ : state) {
    const int rows = memo.Lines().Count();
    const int y = rows - 1 - static_cast<int>(rng() % static_cast<unsigned>(std::max(1, rows / 10)));
    const int x = static_cast<int>(rng() % static_cast<unsigned>(memo.Lines().GetLineLength(y) + 1));
    {
      hexview::THexBytesStream bytes;
      plain.Time([&] { static_cast<void>(memo.Lines().SaveToFile(path, &bytes)); });
    }
    {
      hexview::THexBytesStream bytes;
      std::int64_t at = -1;
      marked.Time([&] { static_cast<void>(memo.Lines().SaveToStreamMarked(bytes, x, y, at)); });
    }
    std::int64_t offset = -1;
    int bx = 0, by = 0;
    auto start = std::chrono::steady_clock::now();
    reopen(0, x, y, offset, bx, by);
    toHex.Add(MillisSince(start) * 1000);
    start = std::chrono::steady_clock::now();
    reopen(codePage, 0, -1, offset, bx, by);
    toText.Add(MillisSince(start) * 1000);
    if (bx != x || by != y) ++mismatches;
    find.Time([&] { hexview::TextPosOfByteOffset(memo.Lines(), offset, codePage, false, bx, by); });
  }
  const auto p50 = [&state](Latencies& l, const char* name) {
    l.Report(state);
    state.counters[name] = state.counters["p50_us"] / 1000;
  };
  p50(plain, "plain_write_ms");
  p50(marked, "marked_write_ms");
  p50(find, "find_char_ms");
  p50(toHex, "switch_to_hex_ms");
  p50(toText, "switch_to_text_ms");
  slice.Report(state);
  state.counters["longest_window_slice_ms"] = state.counters["max_us"] / 1000;
  state.counters["offset_adds_to_write_ms"] = state.counters["marked_write_ms"] - state.counters["plain_write_ms"];
  state.counters["mismatches"] = mismatches;
  for (const char* gone : {"p50_us", "p99_us", "max_us"}) state.counters.erase(gone);
}

void BM_HexSwitchBothWaysUtf8_200MB(benchmark::State& state) { HexSwitchBothWays(state, platform::kCodePageUtf8); }
BENCHMARK(BM_HexSwitchBothWaysUtf8_200MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HexSwitchBothWaysGb18030_200MB(benchmark::State& state) { HexSwitchBothWays(state, 54936); }
BENCHMARK(BM_HexSwitchBothWaysGb18030_200MB)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
