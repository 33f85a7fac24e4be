// The export on a thread of its own: it writes byte for byte what the window's export writes
// (whose outputs the golden test keeps), while the window paints the same document and the
// worker stores lexer states; a large document goes in pieces by several threads, joined exactly;
// Abort leaves no file and the old target as it was; rows changed under a job stop it with an
// error and no file. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../../common/GuiApplication.h"
#include "../MemoTestSupport.h"
#include "../lexer/LexerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/export/QXMemoExport.h"
#include "memo/export/QXMemoExportJob.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;
using TKind = TQXMemoExport::TKind;

const std::string kJobFixtures = WEXO_TEST_DATA_DIR "/memo/export/golden/";

std::string JobFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/** A shown editor with `fixture` (repeated `copies` times) under a shipped definition. */
std::unique_ptr<TQXMemo> JobEditor(const std::string& fixture, const std::string& syntax, std::u16string_view name,
                                   int copies = 1) {
  auto memo = std::make_unique<TQXMemo>();
  test::useTestFont(*memo);
  const std::string one = JobFileBytes(kJobFixtures + fixture);
  std::string source;
  for (int k = 0; k < copies; ++k) source += one;
  memo->SetText(QString::fromStdString(source).toStdU16String());
  memo->Lines().SetCodePage(65001);
  memo->SetAllowURLClick(true);
  EXPECT_TRUE(test::InstallShipped(*memo, syntax, name));
  memo->resize(600, 300);
  memo->show();
  memo->SuspendThread(false);
  return memo;
}

/** Runs a job to its end while the window paints and scrolls the document. */
TQXMemoExportJob::TState RunJobWhilePainting(TQXMemo& memo, TKind kind, const std::string& path, bool bSelection) {
  TQXMemoExportJob& job = memo.Export().StartJob(kind, path, bSelection);
  int step = 0;
  EXPECT_TRUE(test::serveUntil(
      [&] {
        memo.SetTopLine((step++ * 7) % std::max(1, memo.Lines().Count()));
        memo.repaint();
        return job.Finished();
      },
      120s));
  job.Wait();
  const TQXMemoExportJob::TState state = job.State();
  EXPECT_TRUE(job.Error().empty()) << job.Error();
  memo.Export().EndJob();
  return state;
}

TEST(MemoExportJob, WritesWhatTheWindowsExportWritesWhileTheWindowPaints) {
  test::guiApplication();
  const struct {
    const char* Fixture;
    const char* Syntax;
    const char16_t* Name;
    bool WordWrap;
    int SelFirst, SelLast;
  } cases[] = {
      {"multiline.cpp", "Cpp.syx", u"C++", false, 1, 5},
      {"textwrap_head.py", "Python.syx", u"Python", false, 20, 60},
      {"doctools.js", "JavaScript.syx", u"JavaScript", false, 10, 40},
      {"vector_head.h", "Cpp.syx", u"C++", true, 30, 80},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    auto memo = JobEditor(c.Fixture, c.Syntax, c.Name);
    if (c.WordWrap) {
      memo->SetWrapAtColumnValue(40);
      memo->SetWrapAtColumn(true);
      memo->SetWordWrap(true);
    }
    ASSERT_TRUE(memo->Export().CanExportInBackground());
    for (const TKind kind : {TKind::Html, TKind::HtmlBW, TKind::Rtf}) {
      for (const bool bSelection : {false, true}) {
        SCOPED_TRACE(static_cast<int>(kind) * 2 + (bSelection ? 1 : 0));
        if (bSelection) memo->SetSelection(3, c.SelFirst, 2, c.SelLast);
        else memo->SetSelection(0, 0, 0, 0);
        const std::string window = dir.filePath(QStringLiteral("window.out")).toStdString();
        const std::string job = dir.filePath(QStringLiteral("job.out")).toStdString();
        ASSERT_TRUE(kind == TKind::Html     ? memo->Export().SaveToHTML(window, bSelection)
                    : kind == TKind::HtmlBW ? memo->Export().SaveToHtmlBW(window, bSelection)
                                            : memo->Export().SaveToRTF(window, bSelection));
        // The stored states the window's export left are dropped: the job finds them itself
        // while the worker stores them anew.
        memo->LineStyles().ClearLineStyles();
        EXPECT_EQ(RunJobWhilePainting(*memo, kind, job, bSelection), TQXMemoExportJob::TState::Written);
        const std::string expected = JobFileBytes(window);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(JobFileBytes(job), expected);
      }
    }
    memo->SuspendThread(true);
  }
}

TEST(MemoExportJob, ALargeDocumentGoesInPiecesByTheJobsThreadsJoinedExactly) {
  test::guiApplication();
  const struct {
    const char* Fixture;
    const char* Syntax;
    const char16_t* Name;
    int Copies;
    bool WordWrap;
  } cases[] = {
      {"multiline.cpp", "Cpp.syx", u"C++", 600, false},
      {"vector_head.h", "Cpp.syx", u"C++", 40, false},
      {"vector_head.h", "Cpp.syx", u"C++", 25, true},
      {"textwrap_head.py", "Python.syx", u"Python", 27, false},
      {"doctools.js", "JavaScript.syx", u"JavaScript", 33, false},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    auto memo = JobEditor(c.Fixture, c.Syntax, c.Name, c.Copies);
    memo->SuspendThread(true);
    if (c.WordWrap) {
      memo->SetWrapAtColumnValue(40);
      memo->SetWrapAtColumn(true);
      memo->SetWordWrap(true);
    }
    ASSERT_GT(memo->Lines().Count(), 5000);
    for (const TKind kind : {TKind::Html, TKind::Rtf}) {
      SCOPED_TRACE(static_cast<int>(kind));
      if (kind == TKind::Rtf && &c != &cases[0]) continue;  // the pieces are joined alike
      const std::string window = dir.filePath(QStringLiteral("window.out")).toStdString();
      // The window's export stores the states of the rows as it goes, as the worker would.
      ASSERT_TRUE(kind == TKind::Html ? memo->Export().SaveToHTML(window, false)
                                      : memo->Export().SaveToRTF(window, false));
      const std::string expected = JobFileBytes(window);
      for (const bool parallel : {true, false}) {
        const std::string path = dir.filePath(QStringLiteral("job.out")).toStdString();
        TQXMemoExportJob job(*memo, kind, path, false);
        job.SetParallel(parallel);
        job.Start();
        job.Wait();
        ASSERT_EQ(job.State(), TQXMemoExportJob::TState::Written) << job.Error();
        if (parallel) EXPECT_GT(job.PiecesInParallel(), 0);
        else EXPECT_EQ(job.PiecesInParallel(), 0);
        EXPECT_TRUE(JobFileBytes(path) == expected) << (parallel ? "two threads" : "one thread");
      }
    }
  }
}

TEST(MemoExportJob, AbortLeavesNoFileAndTheOldTargetAsItWas) {
  test::guiApplication();
  auto memo = JobEditor("vector_head.h", "Cpp.syx", u"C++", 40);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string fresh = dir.filePath(QStringLiteral("fresh.html")).toStdString();
  const std::string kept = dir.filePath(QStringLiteral("kept.html")).toStdString();
  std::ofstream(kept, std::ios::binary) << "old";
  for (const std::string& path : {fresh, kept}) {
    TQXMemoExportJob& job = memo->Export().StartJob(TKind::Html, path, false);
    EXPECT_GT(job.RowsTotal(), 1000);
    // Aborted once it is under way, the window painting meanwhile.
    ASSERT_TRUE(test::serveUntil([&] {
      memo->repaint();
      return job.RowsDone() > 0 || job.Finished();
    }, 60s));
    job.Abort();
    job.Wait();
    EXPECT_EQ(job.State(), TQXMemoExportJob::TState::Aborted);
    memo->Export().EndJob();
  }
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fresh)));
  EXPECT_EQ(JobFileBytes(kept), "old");
  // No temporary is left beside them.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.html")});
  memo->SuspendThread(true);
}

TEST(MemoExportJob, RowsChangedUnderAJobStopItWithAnErrorAndNoFile) {
  test::guiApplication();
  auto memo = JobEditor("multiline.cpp", "Cpp.syx", u"C++", 100);
  memo->SuspendThread(true);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath(QStringLiteral("changed.rtf")).toStdString();
  // Prepared, then the rows change before it runs: it finds them changed at its first look.
  TQXMemoExportJob job(*memo, TKind::Rtf, path, false);
  ASSERT_GT(job.RowsTotal(), 300);
  memo->Lines().Add(u"one more");
  job.Start();
  job.Wait();
  EXPECT_EQ(job.State(), TQXMemoExportJob::TState::Failed);
  EXPECT_EQ(job.Error(), "The document changed while it was being exported.");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

}  // namespace
}  // namespace wexo
