/** @file window_hexprint_bench.cpp
 *  Print preview of the 200 MB standard document in the hex view (its bytes re-read as binary,
 *  as View > Hexadecimal view does, and as UTF-16 units in text mode): the first page shown
 *  (layout and first page drawn), paging to the last page, and the memory the layout keeps. */
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <chrono>
#include <memory>

#include "BenchSupport.h"
#include "PreviewPageBench.h"
#include "app/print/DocumentPrint.h"
#include "memo/control/QXMemo.h"
#include "memo/hexview/QXHexView.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/** The standard document in the hex view: as bytes (binary) or as its text's units. */
std::unique_ptr<TQXMemo> HexDocument(bool bBinary) {
  bench::Application();
  const std::string path = bench::StandardInput();
  if (path.empty()) return nullptr;
  auto memo = std::make_unique<TQXMemo>();
  bench::UseStandardScreen(*memo);
  memo->SetBinaryMode(bBinary);
  memo->Lines().LoadFromFile(path);
  memo->ClearUndoList();
  memo->SetHexView(true);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo->SetFont(font);
  return memo;
}

void PreviewHex(benchmark::State& state, bool bBinary) {
  auto memo = HexDocument(bBinary);
  if (!memo) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  app::TPrintingSettings settings;
  settings.HeaderRight = u"page $(PageNumber) of $(TotalPage)";
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setOutputFormat(QPrinter::PdfFormat);
  double first = 0, last = 0, middle = 0, memory = 0;
  int pages = 0;
  for (auto _ : state) {
    const double before = bench::StatusMB("VmRSS");
    const auto t0 = Clock::now();
    app::TDocumentPrint doc(*memo, settings, {});
    doc.Layout(printer);
    bench::DrawPreviewPage(doc, 0);
    const auto t1 = Clock::now();
    bench::DrawPreviewPage(doc, doc.PageCount() - 1);
    const auto t2 = Clock::now();
    bench::DrawPreviewPage(doc, doc.PageCount() / 2);
    const auto t3 = Clock::now();
    first = std::max(first, Ms(t1 - t0));
    last = std::max(last, Ms(t2 - t1));
    middle = std::max(middle, Ms(t3 - t2));
    memory = std::max(memory, bench::StatusMB("VmRSS") - before);
    pages = doc.PageCount();
  }
  state.counters["first_page_ms"] = first;
  state.counters["last_page_ms"] = last;
  state.counters["middle_page_ms"] = middle;
  state.counters["extra_MB"] = memory;
  state.counters["pages"] = pages;
  state.counters["units"] = static_cast<double>(memo->HexViewer().UnitCount());
}

void BM_PreviewHexBinary200MB(benchmark::State& state) { PreviewHex(state, true); }
BENCHMARK(BM_PreviewHexBinary200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewHexText200MB(benchmark::State& state) { PreviewHex(state, false); }
BENCHMARK(BM_PreviewHexText200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace wexo
