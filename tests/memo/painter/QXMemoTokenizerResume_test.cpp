// Long rows painted from the tokenizer's points: a window of a row scrolled far to the right,
// or painted again after a key, looks exactly as when the row is tokenized from its start.
#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <string>
#include <vector>

#include "LinePainterSupport.h"
#include "memo/painter/QXMemoTokenizerResume.h"
#include "SyntaxTraceSupport.h"

namespace wexo {
namespace {

using test::SyntaxTracer;

/** Minified script as a bundler leaves it: strings with escapes, template strings, regular
 *  expressions, a URL, a comment that runs into the next row, numbers and operators. */
std::u16string MinifiedRows(int rows, int length) {
  static const char16_t* const pieces[] = {
      u"function ab(a,b){var c=a+123;if(c>b){return c}else{return b-12}}",
      u"var s={k:0x1F,s:\"q\\\"u\\\\\",l:[1,2,3],f:function(x){return x*2}};",
      u"m=/^[a-z]+\\/(\\d{2,4})$/gi.test(t);",
      u"t=`tmpl ${a} and ${b+1}`;",
      u"/*!keep this*/",
      u"u=\"http://example.com/x?y=1\";",
      u"for(var i=0;i<n.length;i++){n[i]='x\\'y'+i}",
      u"p.prototype.q=function(){return this.r&&'x'};",
  };
  std::mt19937 random(5);
  std::u16string text;
  for (int r = 0; r < rows; ++r) {
    std::u16string row;
    while (static_cast<int>(row.size()) < length) row += pieces[random() % std::size(pieces)];
    row.resize(static_cast<std::size_t>(length));
    // The last row but one leaves a comment open for the row below.
    if (r == rows - 2) row += u"/* open";
    text += row + u"\r\n";
  }
  return text;
}

class TokenizerResumeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  static void Prepare(test::SyntaxTraceMemo& memo, const std::u16string& text) {
    test::SetUpPaintedEditor(memo, 900, 200);
    ASSERT_TRUE(SyntaxTracer::LoadShipped(memo, "JavaScript.syx", u"JavaScript"));
    memo.SetText(text);
  }
  /** The rows painted at leftCol by an editor that keeps no points. */
  static QImage Fresh(const std::u16string& text, int leftCol, int rows) {
    test::SyntaxTraceMemo fresh;
    Prepare(fresh, text);
    fresh.FLeftCol = leftCol;
    return test::PaintRows(fresh, 0, rows);
  }
};

TEST_F(TokenizerResumeTest, AWindowFarRightPaintsAsFromTheRowsStart) {
  const std::u16string text = MinifiedRows(4, 3000);
  test::SyntaxTraceMemo memo;
  Prepare(memo, text);
  ASSERT_EQ(memo.Lines().Count(), 5);
  // A page to the right at a time, then back, then jumps.
  std::vector<int> columns;
  for (int c = 0; c < 3000; c += 97) columns.push_back(c);
  for (const int c : {2950, 1500, 40, 2200, 700, 2999}) columns.push_back(c);
  for (const int c : columns) {
    memo.FLeftCol = c;
    const QImage kept = test::PaintRows(memo, 0, 5);
    ASSERT_EQ(kept, Fresh(text, c, 5)) << "left column " << c;
  }
  EXPECT_GT(memo.TokenizerResume().PointCount(), 4u * 3000 / TTokenizerResume::kSpacing / 2);
}

TEST_F(TokenizerResumeTest, AfterEditsTheRowPaintsAsFromItsStart) {
  std::u16string text = MinifiedRows(3, 3000);
  test::SyntaxTraceMemo memo;
  Prepare(memo, text);
  struct Edit {
    int row;
    int column;
    std::u16string typed;
  };
  // Far from the window, just left of it, inside it; quotes and comment openers that change
  // every token after them; a character the pen cannot pass a cell at a time.
  const Edit edits[] = {{1, 100, u"x"},   {1, 2500, u"\""}, {1, 2380, u"/*"}, {0, 2590, u"'"},
                        {1, 2600, u"\u00e9\u4e2d"}, {1, 10, u"`"},  {2, 2000, u"//"}};
  for (const Edit& e : edits) {
    memo.FLeftCol = 2400;
    static_cast<void>(test::PaintRows(memo, 0, 4));
    memo.SetTextCursor(e.column, e.row, true);
    for (const char16_t c : e.typed) static_cast<void>(memo.InsertChar(c));
    memo.FLeftCol = 2400;
    const std::u16string now = memo.GetText();
    for (const int c : {2400, 2300, 2560}) {
      memo.FLeftCol = c;
      ASSERT_EQ(test::PaintRows(memo, 0, 4), Fresh(now, c, 4))
          << "after typing at row " << e.row << " column " << e.column << ", left column " << c;
    }
  }
}

// A row whose start state changes (a comment opened above) drops its points.
TEST_F(TokenizerResumeTest, ARowHandedAnotherStateStartsOver) {
  std::u16string text = MinifiedRows(3, 3000);
  test::SyntaxTraceMemo memo;
  Prepare(memo, text);
  memo.FLeftCol = 2000;
  static_cast<void>(test::PaintRows(memo, 0, 4));
  memo.SetTextCursor(0, 0, true);
  for (const char16_t c : std::u16string(u"/*")) static_cast<void>(memo.InsertChar(c));
  const std::u16string now = memo.GetText();
  memo.FLeftCol = 2000;
  EXPECT_EQ(test::PaintRows(memo, 0, 4), Fresh(now, 2000, 4));
}

}  // namespace
}  // namespace wexo
