// The two sides scan at once: the window thread through the line-style cache and a worker
// thread with the worker side's scanner, over a multi-syntax HTML document whose rows switch
// between embedded languages. Each side keeps its own object in force, so both get the states of
// a fresh scan.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "LexerTestSupport.h"

namespace wexo {
namespace {

class ScanSidesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  TQXMemo memo;
};

TEST_F(ScanSidesTest, WindowAndWorkerScanTogether) {
  ASSERT_TRUE(test::InstallShipped(memo, "Html.syx", u"HTML", true));
  std::u16string text;
  for (int i = 0; i < 150; ++i)
    text += u"<p class=\"a\">text</p>\r\n<?php $a = 'x'; /* c\r\nc */ ?>\r\n<script>var s = \"a\"; /* j\r\n*/</script>\r\n"
            u"<style>p { color: red; }</style>\r\n";
  memo.SetText(text);
  const std::vector<TStyle> expected = test::FreshStates(memo);
  memo.ClearLineStylesFrom(0);

  TLineScanOptions options;
  options.IsHtml = memo.IsHtml();
  options.HtmlMultiSyntax = memo.HtmlMultiSyntax();
  TLineScanner& worker = memo.Syntax().Scanner(TSyntaxSide::Worker);
  const int rows = memo.Lines().Count();
  std::atomic<int> workerMismatches{0};
  std::thread thread([&] {
    for (int pass = 0; pass < 3; ++pass) {
      TStyle s = StartOfDocumentStyle();
      for (int r = 0; r < rows; ++r) {
        const std::u16string row = memo.Lines().GetLineStringFromThread(r);
        TLineScanMarks marks(true);
        if (!worker.Scan({row, r, false}, 0, -1, s, options, &marks) ||
            !test::SameState(s, expected[static_cast<std::size_t>(r)]))
          ++workerMismatches;
      }
    }
  });
  int windowMismatches = 0;
  for (int pass = 0; pass < 3; ++pass) {
    memo.ClearLineStylesFrom(0);
    for (int r = 0; r < rows; ++r)
      if (!test::SameState(memo.GetUpStyle(r, false), expected[static_cast<std::size_t>(r)])) ++windowMismatches;
  }
  thread.join();
  EXPECT_EQ(windowMismatches, 0);
  EXPECT_EQ(workerMismatches.load(), 0);
}

}  // namespace
}  // namespace wexo
