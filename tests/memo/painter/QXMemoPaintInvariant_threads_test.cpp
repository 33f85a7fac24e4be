// The painter's invariant with the background worker in the loop: after random edits the worker's
// lexer-state pass runs before the rows are painted, and every row still has the segments a fresh
// editor paints on the same text.
#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <string>

#include "../worker/WorkerTestSupport.h"
#include "PaintInvariantSupport.h"
#include "memo/worker/BkThread.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

class PaintInvariantWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits(std::chrono::milliseconds(5));
  }
  static void TearDownTestSuite() { TBackgroundThread::SetTiming(TWorkerTiming{}); }

  /** Asks for a lexer-state pass and serves events until one more has finished. */
  static bool PassRan(TQXMemo& memo) {
    const std::uint64_t before = memo.BkThread()->FullPasses();
    memo.SetUpdateSyntax(true);
    memo.SetUpdateFolding(true);
    return test::serveUntil([&] { return memo.BkThread()->FullPasses() > before; }, 60s);
  }
};

TEST_F(PaintInvariantWorkerTest, RowsPaintLikeAFreshEditorAfterTheWorkersPass) {
  const std::vector<std::string> files = test::ShippedDefinitionFiles();
  ASSERT_GE(files.size(), 30u);
  test::PaintInvariant check(20261217);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    test::SyntaxTraceMemo memo;
    test::SetUpPaintedEditor(memo, 700, 120);
    // The caret's bracket pair is drawn over the colours; a fresh editor has no caret there.
    memo.SetHighlightBraces(false);
    // Shown without the focus: a focus change would halt or release the worker behind the test.
    memo.setFocusPolicy(Qt::NoFocus);
    ASSERT_TRUE(check.Load(memo, file, file == "Html.syx"));
    memo.SetText(test::kPaintPolyglot);
    memo.SuspendThread(false);
    ASSERT_TRUE(PassRan(memo));
    ASSERT_TRUE(check.AgreesWithFresh(memo, "loaded", 9));
    for (int step = 1; step <= 12; ++step) {
      test::RepaintAround(memo, test::RandomPaintEdit(memo, check.Rng()));
      if (step % 4 != 0) continue;
      ASSERT_TRUE(PassRan(memo)) << "edit " << step;
      ASSERT_TRUE(check.AgreesWithFresh(memo, "edit " + std::to_string(step) + " and a pass", 4 + step % 7));
    }
    memo.SuspendThread(true);
  }
}

// A docstring over rows 2-5 with a blank row inside, in a file of 37 rows: the closing quotes
// alone on their row keep the block's colour whichever way the rows are first painted.
TEST_F(PaintInvariantWorkerTest, AClosingDocstringRowKeepsTheBlockColourAfterThePass) {
  QFile file(QStringLiteral(WEXO_TEST_DATA_DIR "/memo/docstring/words.py"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  const std::u16string source(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  const std::string closing = "[\"\"\"]block:Long string";
  // The rows painted before the definition is installed (the plain first paint), or not.
  for (const bool plainFirst : {false, true}) {
    SCOPED_TRACE(plainFirst ? "painted plain first" : "not painted before");
    test::PaintInvariant check(7);
    test::SyntaxTraceMemo memo;
    test::SetUpPaintedEditor(memo, 700, 400);
    memo.setFocusPolicy(Qt::NoFocus);
    memo.SetText(source);
    ASSERT_EQ(memo.Lines().Count(), 36);
    test::PaintedRows painted;
    if (plainFirst) test::PaintScreen(memo, 0, 20, painted);
    ASSERT_TRUE(check.Load(memo, "Python.syx", false));
    test::PaintScreen(memo, 0, 20, painted);
    EXPECT_EQ(test::SyntaxTracer::Format(painted[4]), closing);
    memo.SuspendThread(false);
    ASSERT_TRUE(PassRan(memo));
    // The window's own paint of the whole screen, then of screens scrolled to the block's rows.
    for (const int top : {0, 3, 4}) {
      memo.SetTopLine(top);
      test::PaintedRows window;
      memo.OnPaintSegment = [&](const TPaintSegment& s) { window[s.Line].push_back(s); };
      memo.repaint();
      memo.OnPaintSegment = nullptr;
      EXPECT_EQ(test::SyntaxTracer::Format(window[4]), closing) << "window scrolled to row " << top;
    }
    memo.SetTopLine(0);
    for (const int top : {4, 0, 3}) {
      test::PaintScreen(memo, top, 10, painted);
      EXPECT_EQ(test::SyntaxTracer::Format(painted[4]), closing) << "screen from row " << top;
    }
    EXPECT_TRUE(check.AgreesWithFresh(memo, "after the pass", 6));
    memo.SuspendThread(true);
  }
}

}  // namespace
}  // namespace wexo
