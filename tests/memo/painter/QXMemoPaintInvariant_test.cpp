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

// Before the worker's pass, a row far below an edit that changed what the rows carry (a string
// or here-document opened over blank rows) is painted from the exact state above the edit, not
// from a guess at a blank row, as long as the rows between are few enough to rescan.
TEST_F(PaintInvariantTest, RowsFarBelowAnEditPaintLikeAFreshEditorBeforeAnyPass) {
  struct Case {
    const char* file;
    std::u16string row;  // the text of most rows; every seventh row is blank
    std::u16string opener;  // typed at the start of row 5
  };
  const Case cases[] = {
      {"Python.syx", u"value = compute(1, 'x')  # note", u"\"\"\""},
      {"Shell.syx", u"echo \"$HOME\" | grep -v x", u"`"},
      {"Shell.syx", u"echo \"$HOME\" | grep -v x", u"cat <<EOF "},
      {"Cpp.syx", u"int value = compute(1, 'x');", u"/*"},
  };
  test::PaintInvariant check(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::SyntaxTraceMemo memo;
    test::SetUpPaintedEditor(memo, 1000, 120);
    ASSERT_TRUE(check.Load(memo, c.file, false));
    std::u16string text;
    for (int r = 0; r < 300; ++r) text += (r % 7 == 6 ? std::u16string() : c.row) + u"\r\n";
    memo.SetText(text);
    test::PaintedRows painted;
    test::PaintScreen(memo, 0, memo.Lines().Count(), painted);
    memo.SetTextCursor(0, 5, true);
    for (const char16_t ch : c.opener) static_cast<void>(memo.InsertChar(ch));
    test::RepaintAround(memo, 5);
    ASSERT_TRUE(check.AgreesWithFresh(memo, "after the opener", 10));
  }
}

}  // namespace
}  // namespace wexo
