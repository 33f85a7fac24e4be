// The invariant of the painter over the line-style cache: for every shipped highlighter, after
// any edit (typing, deleting, pasting across comment and string openers, blank rows, undo), the
// segments of every row (text, colour, font style) equal those a fresh editor paints on the same
// text, whether the row is painted alone or screen by screen, scrolled right or not.
#include <gtest/gtest.h>

#include <string>

#include "PaintInvariantSupport.h"

namespace wexo {
namespace {

class PaintInvariantTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(PaintInvariantTest, EveryShippedHighlighterPaintsLikeAFreshEditorAfterRandomEdits) {
  const std::vector<std::string> files = test::ShippedDefinitionFiles();
  ASSERT_GE(files.size(), 30u);
  test::PaintInvariant check(20261216);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    SCOPED_TRACE(file);
    test::SyntaxTraceMemo memo;
    // Every other editor is narrow: long rows run past the right edge.
    test::SetUpPaintedEditor(memo, i % 2 == 0 ? 1000 : 420, 120);
    ASSERT_TRUE(check.Load(memo, file, file == "Html.syx"));
    memo.SetText(test::kPaintPolyglot);
    ASSERT_TRUE(check.AgreesWithFresh(memo, "loaded", 7));
    for (int step = 1; step <= 30; ++step) {
      test::RepaintAround(memo, test::RandomPaintEdit(memo, check.Rng()));
      if (step % 6 != 0) continue;
      const int leftCol = step % 18 == 0 ? 5 : 0;
      ASSERT_TRUE(check.AgreesWithFresh(memo, "edit " + std::to_string(step), 3 + step % 9, leftCol));
    }
  }
}

}  // namespace
}  // namespace wexo
