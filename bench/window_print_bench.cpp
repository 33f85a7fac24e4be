/** @file window_print_bench.cpp
 *  Print preview and export figures:
 *  - the preview of the 1 M-line code file (word wrap off, the header "page N of M"): the first
 *    page shown (layout and first page drawn), paging to the last page, and the memory the
 *    layout keeps;
 *  - the HTML export with colours of the 200 MB standard document, encoded as UTF-8, against
 *    the same encoding of the document's rows (the save's work without the disk), and the
 *    export's peak memory over the loaded document. */
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "BenchSupport.h"
#include "PreviewPageBench.h"
#include "app/print/DocumentPrint.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportJob.h"
#include "memo/export/QXMemoExportSink.h"
#include "platform/Codec.h"
#include "text/loadsave/DocumentWriter.h"
#include "text/loadsave/TextWriter.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void InstallCpp(TQXMemo& memo) {
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  static_cast<void>(loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_DATA) + "/Syntax/Cpp.syx", u"C++"));
  memo.Syntax().Installed();
}

/** The 1 M-line C++ file of the colouring benchmarks, generated once. */
std::string CodeFile() {
  const std::string path = bench::DataPath("code_1m.cpp");
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(bench::DataFolder());
    const std::string command = "python3 '" + std::string(WEXO_BENCH_GENERATOR).replace(
                                                  std::string(WEXO_BENCH_GENERATOR).rfind("gen_source_like.py"), 18,
                                                  "gen_code_like.py") +
                                "' cpp '" + path + "' 1000000";
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

void BM_Preview1MLines(benchmark::State& state) {
  bench::Application();
  const std::string path = CodeFile();
  if (path.empty()) {
    state.SkipWithError("no code_1m.cpp");
    return;
  }
  TQXMemo memo;
  memo.Lines().LoadFromFile(path);
  InstallCpp(memo);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo.SetPrintFont(font);
  app::TPrintingSettings settings;
  settings.HeaderRight = u"page $(PageNumber) of $(TotalPage)";
  app::TPrintRequest request;
  request.WordWrap = false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setOutputFormat(QPrinter::PdfFormat);
  double first = 0, last = 0, memory = 0;
  int pages = 0;
  for (auto _ : state) {
    const double before = bench::StatusMB("VmRSS");
    const auto t0 = Clock::now();
    app::TDocumentPrint doc(memo, settings, request);
    doc.Layout(printer);
    bench::DrawPreviewPage(doc, 0);
    const auto t1 = Clock::now();
    bench::DrawPreviewPage(doc, doc.PageCount() - 1);
    const auto t2 = Clock::now();
    // The slowest round: the first one meets a cold line-style cache.
    first = std::max(first, Ms(t1 - t0));
    last = std::max(last, Ms(t2 - t1));
    memory = std::max(memory, bench::StatusMB("VmRSS") - before);
    pages = doc.PageCount();
  }
  state.counters["first_page_ms"] = first;
  state.counters["last_page_ms"] = last;
  state.counters["extra_MB"] = memory;
  state.counters["pages"] = pages;
}
BENCHMARK(BM_Preview1MLines)->Unit(benchmark::kMillisecond)->Iterations(3);

/** Lines encoded as UTF-8 with CR LF and counted, not stored: the figures leave the disk out (a
 *  shared machine's disk has no room for gigabytes of benchmark output). */
class TCountingSink final : public TExportSink {
public:
  void Text(std::u16string_view text) override {
    const bool continuation = FOpen;
    if (!FOpen) {
      if (FLine > 0) FWriter.WriteBreak(TLineBreak::CRLF);
      FOpen = true;
    }
    FWriter.WriteRow(text, FLine, continuation);
  }
  void EndLine() override {
    if (!FOpen) Text({});
    FOpen = false;
    ++FLine;
  }
  std::uint64_t Finish() {
    FWriter.Finish();
    return FBytes;
  }
  // The export job's threads encode their pieces as a UTF-8 file sink's would; their bytes
  // are counted here.
  [[nodiscard]] std::unique_ptr<TExportLineEncoder> LineEncoder() const override {
    return std::make_unique<TExportLineEncoder>(65001);
  }
  void Encoded(std::string_view bytes, std::int64_t lines, std::uint64_t) override {
    FWriter.Flush();
    FBytes += bytes.size();
    FLine += lines;
  }

private:
  std::uint64_t FBytes = 0;
  TTextWriter FWriter{TextFormOfCodePage(65001), 65001, [this](const char*, std::size_t n) { FBytes += n; }};
  std::int64_t FLine = 0;
  bool FOpen = false;
};

void BM_ExportHtml200MB(benchmark::State& state) {
  auto memo = bench::EditorWithInput<TQXMemo>();
  if (!memo) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  InstallCpp(*memo);
  const double loaded = bench::StatusMB("VmRSS");
  double save = 0, html = 0, warm = 0, peak = 0, htmlBytes = 0;
  double jobCold = 0, jobWarm = 0, gapCold = 0, gapWarm = 0, jobPeak = 0;
  int threads = 0, piecesCold = 0, piecesWarm = 0, redoneCold = 0, redoneWarm = 0;
  for (auto _ : state) {
    // The save's work: every row encoded as UTF-8.
    auto t0 = Clock::now();
    {
      TCountingSink plain;
      const int rows = memo->Lines().Count();
      for (int r = 0; r < rows; ++r) plain.Line(memo->Lines().GetLineView(r));
      benchmark::DoNotOptimize(plain.Finish());
    }
    save = Ms(Clock::now() - t0);
    bench::ResetPeak();
    const double base = bench::StatusMB("VmRSS");
    t0 = Clock::now();
    TCountingSink out;
    memo->Export().OutputHTML(false, out);
    htmlBytes = static_cast<double>(out.Finish());
    html = Ms(Clock::now() - t0);
    peak = bench::StatusMB("VmHWM") - base;
    // Again with the line states the first export left (as the window's worker leaves them).
    t0 = Clock::now();
    TCountingSink again;
    memo->Export().OutputHTML(false, again);
    benchmark::DoNotOptimize(again.Finish());
    warm = Ms(Clock::now() - t0);
    // The window's File > Export: the job on its own thread, from no stored states (the
    // window's worker is not running here) and again with the states the exports above left.
    // The window's thread only serves events meanwhile: its longest gap between two turns.
    const auto runJob = [&](double& ms, double& gap, int& pieces, int& redone, bool bCold) {
      if (bCold) memo->LineStyles().ClearLineStyles();
      bench::ResetPeak();
      const double jobBase = bench::StatusMB("VmRSS");
      TCountingSink sink;
      const auto start = Clock::now();
      TQXMemoExportJob job(*memo, TQXMemoExport::TKind::Html, sink, false);
      job.Start();
      auto last = Clock::now();
      gap = 0;
      while (!job.Finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = Clock::now();
        gap = std::max(gap, Ms(now - last));
        last = now;
      }
      job.Wait();
      ms = Ms(Clock::now() - start);
      threads = job.PieceThreads();
      pieces = job.PiecesInParallel();
      redone = job.RowsRedone();
      jobPeak = std::max(jobPeak, bench::StatusMB("VmHWM") - jobBase);
      benchmark::DoNotOptimize(sink.Finish());
    };
    runJob(jobCold, gapCold, piecesCold, redoneCold, true);
    // The states the cold job found are not stored (the window's worker stores them): the
    // window's export stores them here, as the worker would have.
    {
      TCountingSink fill;
      memo->Export().OutputHTML(false, fill);
    }
    runJob(jobWarm, gapWarm, piecesWarm, redoneWarm, false);
  }
  state.counters["job_cold_ms"] = jobCold;
  state.counters["job_warm_ms"] = jobWarm;
  state.counters["job_ratio"] = save > 0 ? jobCold / save : 0;
  state.counters["job_warm_ratio"] = save > 0 ? jobWarm / save : 0;
  state.counters["job_window_gap_ms"] = std::max(gapCold, gapWarm);
  state.counters["job_piece_threads"] = threads;
  state.counters["job_pieces_cold"] = piecesCold;
  state.counters["job_pieces_warm"] = piecesWarm;
  state.counters["job_rows_redone_cold"] = redoneCold;
  state.counters["job_rows_redone_warm"] = redoneWarm;
  state.counters["job_peak_over_loaded"] = loaded > 0 ? jobPeak / loaded : 0;
  state.counters["html_warm_ms"] = warm;
  state.counters["utf8_encode_ms"] = save;
  state.counters["html_ms"] = html;
  state.counters["ratio"] = save > 0 ? html / save : 0;
  state.counters["peak_extra_MB"] = peak;
  state.counters["peak_over_loaded"] = loaded > 0 ? peak / loaded : 0;
  state.counters["html_MB"] = htmlBytes / 1e6;
}
BENCHMARK(BM_ExportHtml200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

/** The editor's save of the 200 MB document against File > Export's job writing its HTML, both
 *  to real files in the working folder (deleted afterwards): the export from no stored states
 *  (just opened) and with the states the window's worker stores, by as many threads as the
 *  process has cores. */
void BM_SaveVersusExportFile200MB(benchmark::State& state) {
  auto memo = bench::EditorWithInput<TQXMemo>();
  if (!memo) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  InstallCpp(*memo);
  const std::string folder = (std::filesystem::current_path() / "export-bench-out").string();
  std::filesystem::create_directories(folder);
  const std::string saved = folder + "/saved.txt";
  const std::string exported = folder + "/exported.html";
  double save = 0, cold = 0, warm = 0, bytes = 0, peak = 0;
  int pieces = 0, threads = 0;
  const double loaded = bench::StatusMB("VmRSS");
  const auto exportFile = [&](double& ms) {
    bench::ResetPeak();
    const double base = bench::StatusMB("VmRSS");
    const auto t0 = Clock::now();
    TQXMemoExportJob job(*memo, TQXMemoExport::TKind::Html, exported, false);
    job.Start();
    job.Wait();
    ms = Ms(Clock::now() - t0);
    peak = std::max(peak, bench::StatusMB("VmHWM") - base);
    pieces = job.PiecesInParallel();
    threads = job.PieceThreads();
    bytes = static_cast<double>(std::filesystem::file_size(exported));
    std::filesystem::remove(exported);
    return job.State() == TQXMemoExportJob::TState::Written;
  };
  for (auto _ : state) {
    auto t0 = Clock::now();
    const TSaveResult result = memo->Lines().SaveToFile(saved, nullptr, TSaveOptions{});
    save = Ms(Clock::now() - t0);
    std::filesystem::remove(saved);
    if (!result.Ok()) {
      state.SkipWithError(result.Message.c_str());
      break;
    }
    memo->LineStyles().ClearLineStyles();
    if (!exportFile(cold)) {
      state.SkipWithError("export failed");
      break;
    }
    {
      // The states the worker stores, stored by the window's export here.
      TCountingSink fill;
      memo->Export().OutputHTML(false, fill);
    }
    if (!exportFile(warm)) {
      state.SkipWithError("export failed");
      break;
    }
  }
  std::filesystem::remove_all(folder);
  state.counters["save_ms"] = save;
  state.counters["export_cold_ms"] = cold;
  state.counters["export_warm_ms"] = warm;
  state.counters["ratio_cold"] = save > 0 ? cold / save : 0;
  state.counters["ratio_warm"] = save > 0 ? warm / save : 0;
  state.counters["pieces_in_parallel"] = pieces;
  state.counters["piece_threads"] = threads;
  state.counters["peak_over_loaded"] = loaded > 0 ? peak / loaded : 0;
  state.counters["html_MB"] = bytes / 1e6;
}
BENCHMARK(BM_SaveVersusExportFile200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace wexo
