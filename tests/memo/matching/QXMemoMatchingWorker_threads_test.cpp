// The bracket pair around the caret, searched by the worker: the window only hands over where
// the caret is, so neither long rows nor a far partner cost it anything, and the pair the worker
// hands back is the one a search on the window finds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../lexer/LexerTestSupport.h"
#include "../worker/WorkerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/matching/QXMemoMatching.h"
#include "memo/worker/BkThread.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

class EnclosingWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits();
  }
  static void TearDownTestSuite() { TBackgroundThread::SetTiming(TWorkerTiming{}); }

  static std::string Pair(const TQXMemo& memo) {
    const auto point = [](const TBracePoint& p) { return p.Y < 0 ? std::string("-") : std::to_string(p.x) + "," + std::to_string(p.Y); };
    return "L" + point(memo.LeftBrace()) + " R" + point(memo.RightBrace());
  }

  /** Moves the caret and serves the window until the pair is `expected` (or the bound passed).
   *  The window's own bounded search may show one half before the worker hands the whole pair
   *  over, so a first change is not yet the answer. */
  static std::string PairAfterMove(TQXMemo& memo, int x, int y, const std::string& expected) {
    memo.SetTextCursor(x, y, true);
    EXPECT_TRUE(test::serveUntil([&] { return Pair(memo) == expected; }, 30s)) << "no pair came";
    return Pair(memo);
  }
};

TEST_F(EnclosingWorkerTest, LongRowsAndFarPartnersAreSearchedOffTheWindow) {
  TQXMemo memo;
  memo.show();
  // 600 rows of 4,000 characters between the brackets: 2.4 M characters, far beyond what the
  // window's own searches read (which is cut to a single row here).
  std::u16string text = u"(\n";
  for (int i = 0; i < 600; ++i) text += std::u16string(4000, u'x') + u"\n";
  text += u"[ab]\n)";
  {
    const TQXCustomMemo::HaltScope halt(memo);
    memo.Syntax().FreeSyntaxStyles();
    memo.SetText(text);
  }
  memo.Matching().SetBudget({1, 100, 1ms});
  memo.SetHighlightBraces(true);
  memo.SetHighlightBracesWhenInside(true);
  memo.SuspendThread(false);
  EXPECT_EQ(PairAfterMove(memo, 2000, 300, "L1,0 R1,602"), "L1,0 R1,602");
  EXPECT_EQ(PairAfterMove(memo, 2, 601, "L1,601 R4,601"), "L1,601 R4,601");
  memo.SuspendThread(true);
}

TEST_F(EnclosingWorkerTest, WithASyntaxTheWorkerCountsCodeBracketsOnly) {
  TQXMemo memo;
  memo.show();
  const std::u16string text =
      u"int f(int a) {\n"    // 0
      u"  // } (\n"          // 1
      u"  s = \"}\";\n"      // 2
      u"  if (a) {\n"        // 3
      u"    g(a, \")\");\n"  // 4
      u"  }\n"               // 5
      u"}";                  // 6
  {
    const TQXCustomMemo::HaltScope halt(memo);
    ASSERT_TRUE(test::InstallShipped(memo, "Cpp.syx", u"C++"));
    memo.SetText(text);
  }
  memo.SetHighlightBraces(true);
  memo.SetHighlightBracesWhenInside(true);
  memo.SetUpdateSyntax(true);
  memo.SuspendThread(false);
  EXPECT_EQ(PairAfterMove(memo, 2, 2, "L14,0 R1,6"), "L14,0 R1,6");
  EXPECT_EQ(PairAfterMove(memo, 9, 4, "L6,4 R13,4"), "L6,4 R13,4");
  memo.SuspendThread(true);
  // What the window's own search finds.
  memo.SetHasCursorMoved(true);
  memo.Matching().SetBudget({1 << 30, std::int64_t{1} << 40, 60s});
  memo.ScanEnclosingBraces();
  EXPECT_EQ(Pair(memo), "L6,4 R13,4");
}

}  // namespace
}  // namespace wexo
