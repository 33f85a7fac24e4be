// The painter's invariant with the background worker in the loop: after random edits the worker's
// lexer-state pass runs before the rows are painted, and every row still has the segments a fresh
// editor paints on the same text.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "PaintInvariantSupport.h"
#include "memo/worker/BkThread.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

class PaintInvariantWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    TWorkerTiming timing;
    timing.StartDelay = 1ms;
    timing.CycleWait = 2ms;
    timing.PauseWait = 5ms;
    timing.InactiveWait = 5ms;
    TBackgroundThread::SetTiming(timing);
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

}  // namespace
}  // namespace wexo
