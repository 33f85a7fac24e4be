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

namespace wexo {
namespace {

/** Pieces of script whose tokens run long or decide by what follows them far to the right:
 *  strings and comments longer than the spacing of the points, slashes that open a regular
 *  expression only when a closing slash follows on the row, escapes and line comments. */
std::u16string RandomPiece(std::mt19937& random) {
  static const char16_t* const pieces[] = {
      u"a=b+c;", u"x=/y", u"/", u"\"", u"'", u"`", u"/*", u"*/", u"//", u"\\", u"${", u"}", u"(", u")", u" ",
      u"return ", u"if(a<b){c()}", u"0x1F", u"12.5e3", u"http://e.com/p", u"\u00e9", u"\t",
  };
  std::u16string s = pieces[random() % std::size(pieces)];
  // Now and then a run long enough to carry a token over several points.
  if (random() % 6 == 0) s += std::u16string(100 + random() % 300, random() % 2 ? u'q' : u' ');
  return s;
}

std::u16string RandomRow(std::mt19937& random, int length) {
  std::u16string row;
  while (static_cast<int>(row.size()) < length) row += RandomPiece(random);
  row.resize(static_cast<std::size_t>(length));
  return row;
}

// A slash that divides until a closing slash is typed far to its right: the tokens between
// turn into one regular expression, though the text at the points left of the key did not change.
TEST_F(TokenizerResumeTest, AKeyFarRightOfATokenThatLooksAheadRepaintsIt) {
  std::u16string row = u"x=/ab";
  while (row.size() < 2400) row += u"a+b;c-d;";
  test::SyntaxTraceMemo memo;
  Prepare(memo, row);
  for (const int c : {300, 900, 1500, 2000}) {
    memo.FLeftCol = c;
    static_cast<void>(test::PaintRows(memo, 0, 1));
  }
  memo.SetTextCursor(2200, 0, true);
  static_cast<void>(memo.InsertChar(u'/'));
  const std::u16string now = memo.GetText();
  for (const int c : {2100, 1400, 600}) {
    memo.FLeftCol = c;
    ASSERT_EQ(test::PaintRows(memo, 0, 1), Fresh(now, c, 1)) << "left column " << c;
  }
}

// Random rows and random edits (typed and deleted pieces, near the window and far from it), each
// window painted from the points against a fresh editor's paint from the rows' starts.
TEST_F(TokenizerResumeTest, RandomRowsAndEditsPaintAsFromTheRowsStart) {
  std::mt19937 random(2027);
  std::u16string text;
  for (int r = 0; r < 3; ++r) text += RandomRow(random, 2500) + u"\r\n";
  test::SyntaxTraceMemo memo;
  Prepare(memo, text);
  for (int step = 0; step < 24; ++step) {
    // Points taken over several windows, then an edit, then windows compared.
    for (int k = 0; k < 3; ++k) {
      memo.FLeftCol = static_cast<int>(random() % 2500);
      static_cast<void>(test::PaintRows(memo, 0, 3));
    }
    const int row = static_cast<int>(random() % 3);
    const int length = memo.GetLineLength(row);
    const int column = static_cast<int>(random() % static_cast<unsigned>(length + 1));
    memo.SetTextCursor(column, row, true);
    if (random() % 3 == 0 && column + 4 < length) {
      memo.SetSelection(column, row, column + 1 + static_cast<int>(random() % 3), row);
      memo.DeleteSelection(true, true, false, false);
    } else {
      for (const char16_t c : RandomPiece(random).substr(0, 8)) static_cast<void>(memo.InsertChar(c));
    }
    const std::u16string now = memo.GetText();
    const int left = std::max(0, column - static_cast<int>(random() % 400));
    for (const int c : {left, static_cast<int>(random() % 2500)}) {
      memo.FLeftCol = c;
      ASSERT_EQ(test::PaintRows(memo, 0, 3), Fresh(now, c, 3))
          << "step " << step << ", edit at row " << row << " column " << column << ", left column " << c;
    }
  }
}

}  // namespace
}  // namespace wexo
