/** @file memo_export_floor_bench.cpp
 *  How far below the export's time nothing can go: the HTML of the 200 MB standard document is
 *  several times the document's size, and its bytes have to reach the disk. Against the editor's
 *  save of the document to a real file:
 *  - write_ms: the export's byte count written through the safe save from a ready buffer of its
 *    own HTML (nothing tokenized, nothing encoded);
 *  - sink_ms: the same amount of its HTML lines handed to the export's file sink (encoded to
 *    UTF-8 and written, nothing tokenized);
 *  - export_ms: the real export of the document into the file sink (one thread).
 *  Files go to a folder in the working folder and are deleted afterwards. */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportSink.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/SafeSave.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using Clock = std::chrono::steady_clock;

double FloorMs(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/** Passes the lines on to a file sink, keeping the first few megabytes of them as a sample. */
class TSamplingSink final : public TExportSink {
public:
  explicit TSamplingSink(TExportSink& target) : FTarget(target) {}
  void Text(std::u16string_view text) override {
    FTarget.Text(text);
    if (FUnits < kSampleUnits) {
      if (!FOpen) FSample.emplace_back();
      FSample.back().append(text);
      FUnits += text.size();
    }
    FOpen = true;
  }
  void EndLine() override {
    if (!FOpen) Text({});
    FTarget.EndLine();
    FOpen = false;
  }
  [[nodiscard]] const std::vector<std::u16string>& Sample() const noexcept { return FSample; }

private:
  static constexpr std::size_t kSampleUnits = std::size_t{4} << 20;
  TExportSink& FTarget;
  std::vector<std::u16string> FSample;
  std::size_t FUnits = 0;
  bool FOpen = false;
};

void BM_ExportFloor200MB(benchmark::State& state) {
  auto memo = bench::EditorWithInput<TQXMemo>();
  if (!memo) {
    state.SkipWithError(bench::kNoInput);
    return;
  }
  memo->Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  static_cast<void>(
      loader.LoadStyleFromFile(&memo->Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++"));
  memo->Syntax().Installed();
  const std::filesystem::path folder = std::filesystem::current_path() / "export-floor-out";
  std::filesystem::create_directories(folder);
  const std::string saved = (folder / "saved.txt").string();
  const std::string exported = (folder / "exported.html").string();
  double save = 0, exportMs = 0, write = 0, sinkMs = 0, bytes = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!memo->Lines().SaveToFile(saved, nullptr, TSaveOptions{}).Ok()) {
      state.SkipWithError("save failed");
      break;
    }
    save = FloorMs(Clock::now() - t0);
    std::filesystem::remove(saved);

    std::vector<std::u16string> sample;
    t0 = Clock::now();
    {
      TExportFileSink file(exported, 65001, false);
      TSamplingSink sampling(file);
      memo->Export().OutputHTML(false, sampling);
      file.Commit();
      sample = sampling.Sample();
    }
    exportMs = FloorMs(Clock::now() - t0);
    bytes = static_cast<double>(std::filesystem::file_size(exported));
    std::filesystem::remove(exported);

    // The sample as the file holds it (the document's text is ASCII: one byte per unit).
    std::string ready;
    for (const std::u16string& line : sample) {
      for (const char16_t c : line) ready.push_back(static_cast<char>(c < 0x80 ? c : '?'));
      ready += "\r\n";
    }
    const auto total = static_cast<std::uint64_t>(bytes);
    t0 = Clock::now();
    {
      platform::SafeFileWriter writer(exported, total);
      for (std::uint64_t done = 0; done < total;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(ready.size(), total - done));
        writer.write(ready.data(), n);
        done += n;
      }
      writer.commit();
    }
    write = FloorMs(Clock::now() - t0);
    std::filesystem::remove(exported);

    t0 = Clock::now();
    {
      TExportFileSink file(exported, 65001, false);
      for (std::uint64_t done = 0; done < total;) {
        for (const std::u16string& line : sample) {
          file.Line(line);
          done += line.size() + 2;
          if (done >= total) break;
        }
      }
      file.Commit();
    }
    sinkMs = FloorMs(Clock::now() - t0);
    std::filesystem::remove(exported);
  }
  std::filesystem::remove_all(folder);
  state.counters["save_ms"] = save;
  state.counters["html_MB"] = bytes / 1e6;
  state.counters["export_ms"] = exportMs;
  state.counters["write_ms"] = write;
  state.counters["sink_ms"] = sinkMs;
  state.counters["export_ratio"] = save > 0 ? exportMs / save : 0;
  state.counters["write_ratio"] = save > 0 ? write / save : 0;
  state.counters["sink_ratio"] = save > 0 ? sinkMs / save : 0;
}
BENCHMARK(BM_ExportFloor200MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace wexo
