// The per-file memory read at start from a FileInfo.xml of about 127 MB (300,001 entries, as
// damage or a foreign writer may leave it; made once in the data folder): the time the read
// takes on the window's thread, the entries it keeps and the resident memory it needs.
#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "app/filememory/FileQ.h"

using namespace wexo;

namespace {

/** A settings folder whose Data/FileInfo.xml holds 300,001 entries. */
QString LargeMemoryFolder() {
  static const QString folder = [] {
    const std::filesystem::path root = bench::DataFolder() / "filememory_127mb";
    const QString file = QString::fromStdString((root / "Data" / "FileInfo.xml").string());
    if (!QFile::exists(file)) {
      QDir().mkpath(QString::fromStdString((root / "Data").string()));
      QFile out(file);
      if (!out.open(QIODevice::WriteOnly)) return QString();
      out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Files version=\"2\">\n");
      for (int i = 0; i <= 300000; ++i)
        out.write(QStringLiteral("  <File LocalFile=\"/home/user/projects/p%1/src/file%1.cpp\" RemoteFile=\"\""
                                 " DateTime=\"45544.5304166667\" LocalRemoteID=\"0\" ReadOnly=\"false\" Wordwrap=\"false\""
                                 " CurX=\"12\" CurY=\"%1\" TopLine=\"%1\" SelStartX=\"0\" SelStartY=\"0\" SelEndX=\"0\""
                                 " SelEndY=\"0\" SelFoldLines=\"\" FoldLines=\"3|17|40|88|\" RegionLines=\"\""
                                 " BookmarkLines=\"12=1|30=4|\" LinemarkLines=\"5|9|\" Enc=\"65001\" EncXML=\"0\""
                                 " BOM=\"false\" HexView=\"0\" RightMargin=\"-10\" HighlightedExpressions=\"\"/>\n")
                      .arg(i)
                      .toUtf8());
      out.write("</Files>\n");
    }
    return QString::fromStdString(root.string());
  }();
  return folder;
}

void BM_StartWithALargeMemoryFile(benchmark::State& state) {
  bench::Application();
  const QString folder = LargeMemoryFolder();
  if (folder.isEmpty()) {
    state.SkipWithError("cannot write the memory file");
    return;
  }
  bench::Latencies reads(8);
  std::size_t entries = 0;
  bench::ResetPeak();
  const double before = bench::StatusMB("VmRSS");
  for (auto _ : state) {
    reads.Time([&] {
      app::TFileQue que(folder, 50);
      entries = que.Entries().size();
      benchmark::DoNotOptimize(que.ReadError());
    });
  }
  reads.Report(state);
  state.counters["file_mb"] =
      static_cast<double>(std::filesystem::file_size(folder.toStdString() + "/Data/FileInfo.xml")) / (1024.0 * 1024.0);
  state.counters["entries_kept"] = static_cast<double>(entries);
  state.counters["peak_extra_mb"] = bench::StatusMB("VmHWM") - before;
}
BENCHMARK(BM_StartWithALargeMemoryFile)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
