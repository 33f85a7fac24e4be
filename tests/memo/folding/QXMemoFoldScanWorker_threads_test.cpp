// The worker's fold scan: a finished scan hands its folds over once, a scan halted half-way
// hands over nothing and leaves the request for the next one; and the fold-block highlight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../worker/WorkerTestSupport.h"
#include "FoldScanTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

const std::u16string kWorkerCpp = test::Rows({
    u"int Main(int argc) {",       // 0
    u"  if (argc) {",              // 1
    u"    return 1;",              // 2
    u"  }",                        // 3
    u"  return 0;",                // 4
    u"}",                          // 5
    u"",                           // 6
    u"int Tiny() { return 1; }",   // 7
    u"int z;"});                   // 8

class FoldWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits();
    test::useStubScanner();
  }
  static void TearDownTestSuite() {
    TBackgroundThread::SetTiming(TWorkerTiming{});
    TBackgroundThread::SetServices({});
  }
  void SetUp() override {
    test::WorkerScanLog& log = test::workerScanLog();
    log.BlockAtRow = -1;
    log.Go = false;
    log.Reached = false;
  }
  void TearDown() override { test::workerScanLog().Go = true; }

  void Load(TQXMemo& memo, const std::u16string& text) {
    const TQXCustomMemo::HaltScope halt(memo);
    ASSERT_TRUE(test::InstallShipped(memo, "Cpp.syx", u"C++"));
    memo.SetText(text);
  }
};

TEST_F(FoldWorkerTest, AFinishedScanHandsItsFoldsOver) {
  TQXMemo memo;
  memo.show();
  Load(memo, kWorkerCpp);
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread() && memo.BkThread()->FoldScans() > 0; }));
  EXPECT_FALSE(memo.UpdateFolding());
  const TQXCustomMemo::HaltScope halt(memo);
  EXPECT_EQ(test::Table(TempFolds(memo)), "0-5 L1 fn 1-3 L2 - 7-7 L1 fn");
}

// In a page with embedded languages the worker takes each row's language from the states the
// pass stored, without asking the window: what it hands over is what a scan on the window finds.
TEST_F(FoldWorkerTest, EmbeddedLanguagesFoldAsAScanOnTheWindowFindsThem) {
  TQXMemo memo;
  memo.show();
  {
    const TQXCustomMemo::HaltScope halt(memo);
    ASSERT_TRUE(test::InstallShipped(memo, "Html.syx", u"HTML", true));
    memo.SetText(test::Rows({u"<html>", u"<body>", u"<script>", u"function f(a) {", u"  if (a) {",
                             u"    return 1;", u"  }", u"  return 0;", u"}", u"</script>", u"<p>text</p>",
                             u"</body>", u"</html>"}));
  }
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread() && memo.BkThread()->FoldScans() > 0; }));
  memo.SuspendThread(true);
  const std::string fromWorker = test::Table(TempFolds(memo));
  TMemoFoldScanSource source(memo);
  TFoldIdSource ids;
  TMemoFoldScan scan(source, FoldScanOptionsOf(memo), ids);
  ASSERT_EQ(scan.Scan(), TFoldScanResult::Finished);
  EXPECT_EQ(fromWorker, test::Table(TempFolds(memo)));
  EXPECT_NE(fromWorker, "") << "the page folds";
}

// Keyword regions and the rows of multi-row strings, as the worker finds them from the states
// the pass stored: regions handed over to the rows' live fields, strings passed over.
TEST_F(FoldWorkerTest, RegionsAndStringsAsTheWorkerFindsThem) {
  TQXMemo memo;
  memo.show();
  {
    const TQXCustomMemo::HaltScope halt(memo);
    ASSERT_TRUE(test::InstallShipped(memo, "Python.syx", u"Python"));
    memo.SetText(test::Rows({u"# region Helpers",  // 0
                             u"def f():",          // 1
                             u"    x = \"\"\"",     // 2
                             u"at column 0",       // 3
                             u"\"\"\"",             // 4
                             u"    return x",      // 5
                             u"# endregion",       // 6
                             u"y = 1"}));          // 7
  }
  memo.SetAllowNodes(true);
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread() && memo.BkThread()->FoldScans() > 0; }));
  memo.SuspendThread(true);
  EXPECT_EQ(test::Table(TempFolds(memo)), "0-6 L1 region 1-5 L1 fn");
  EXPECT_TRUE(memo.Lines().GetLineAttribute(0).Rgn_Begin());
  EXPECT_TRUE(memo.Lines().GetLineAttribute(6).Rgn_End());
  EXPECT_EQ(memo.GetNodeEndFromTopLine(0, false), 6);
  EXPECT_EQ(memo.GetNodeEndFromTopLine(1, false), 5);
}

TEST_F(FoldWorkerTest, AScanHaltedHalfWayHandsNothingOver) {
  TQXMemo memo;
  memo.show();
  Load(memo, kWorkerCpp);
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread() && memo.BkThread()->FoldScans() > 0; }));
  const std::uint64_t scans = memo.BkThread()->FoldScans();

  // The next scan is held where it tests the one-line body of row 7 (the worker's own scanner),
  // and the editor halts the worker meanwhile.
  test::WorkerScanLog& log = test::workerScanLog();
  log.BlockAtRow = 7;
  memo.SetUpdateFolding(true);
  ASSERT_TRUE(test::serveUntil([&] { return log.Reached.load(); }));
  std::thread release([&log] {
    std::this_thread::sleep_for(30ms);
    log.Go = true;
  });
  memo.SuspendThread(true);  // returns once the worker holds no row
  release.join();
  EXPECT_EQ(memo.BkThread()->FoldScans(), scans);
  // The worker asks again once it has let go of the rows, which may be just after the halt.
  EXPECT_TRUE(test::serveUntil([&] { return memo.UpdateFolding(); }, 5s)) << "the request stays for the next scan";

  log.BlockAtRow = -1;
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->FoldScans() > scans; }));
}

// A long document is handed over in slices, the window serving its events between them; every
// row's folds arrive, those of the last rows included.
TEST_F(FoldWorkerTest, ALongDocumentIsHandedOverWhole) {
  TQXMemo memo;
  memo.show();
  std::u16string text;
  constexpr int kFunctions = 24'000;  // 72,000 rows: more than one slice
  for (int i = 0; i < kFunctions; ++i) text += u"int F() {\n  return 1;\n}\n";
  Load(memo, text);
  memo.SetAllowNodes(true);
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread() && memo.BkThread()->FoldScans() > 0; }, 60s));
  memo.SuspendThread(true);
  int heads = 0, ends = 0;
  for (int r = 0; r < memo.Lines().Count(); ++r) {
    const TAttribute& a = memo.Lines().GetLineAttribute(r);
    heads += a.NodeHead() ? 1 : 0;
    ends += a.NodeEnd() ? 1 : 0;
  }
  EXPECT_EQ(heads, kFunctions);
  EXPECT_EQ(ends, kFunctions);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(3 * (kFunctions - 1)).NodeHead()) << "the last slice arrived";
}

TEST_F(FoldWorkerTest, FoldBlockAroundTheCaret) {
  TQXMemo memo;
  memo.show();
  Load(memo, kWorkerCpp);
  memo.SetAllowNodes(true);
  memo.SetHighlightFoldBlock(true);
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread() && memo.BkThread()->FoldScans() > 0; }));
  {
    // What the editor's commit does with the folds (the scan wrote only the Temp fields).
    const TQXCustomMemo::HaltScope halt(memo);
    for (int r = 0; r < memo.Lines().Count(); ++r) memo.CopyTempToLineAttribute(r);
  }
  memo.SetCurY(2);
  EXPECT_TRUE(test::serveUntil([&] { return memo.CurFoldStart() == 1 && memo.CurFoldEnd() == 3; }));
  memo.SetCurY(4);
  EXPECT_TRUE(test::serveUntil([&] { return memo.CurFoldStart() == 0 && memo.CurFoldEnd() == 5; }));
  memo.SetCurY(8);
  EXPECT_TRUE(test::serveUntil([&] { return memo.CurFoldStart() == -1 && memo.CurFoldEnd() == -1; }));
}

}  // namespace
}  // namespace wexo
