// The hint window: its drawing modes (the bold piece, the alternatives under separator lines,
// the insight layout's header band, body and code part), the parameter hint shown while typing a
// call of a highlighter's hint lines and hidden by Escape, and the tooltip the host gives for the
// word or the token under the mouse.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QImage>
#include <QTest>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hints/QXHintWindow.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

// The image takes the window's own size, so a pixel position in a test equals a window position.
// The magenta fill is no colour that a test expects, so a spot the window leaves unpainted can't
// pass for a band or a border.
QImage Render(TQXHintWindow& hint) {
  QImage image(hint.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  hint.render(&image);
  return image;
}

TEST(HintWindow, InsightLayoutDrawsHeaderBodyAndCode) {
  test::guiApplication();
  QWidget owner;
  TQXHintWindow hint(&owner);
  hint.resize(200, 120);
  // Active picks the drawing mode: 10 gives the layout with header, body and code, 2 draws part2
  // in bold and 4 draws the text without bold.
  hint.Active = 10;
  hint.list = {u"Header", u"body", u"code one", u"code two"};
  hint.HeaderNr = 0;  // drawn as 1
  hint.CodeStart = 2;
  hint.ColorHeaderBk = colors::RGB(200, 0, 0);
  hint.ColorBodyBk = colors::RGB(0, 200, 0);
  hint.ColorCodeBk = colors::RGB(0, 0, 200);
  hint.ColorHeaderText = hint.ColorBodyText = hint.ColorCodeText = colors::RGB(255, 255, 255);
  const QImage image = Render(hint);
  const int th = hint.TextHeight();
  // Painting itself corrects the field from 0 to 1, so this check has to come after Render.
  EXPECT_EQ(hint.HeaderNr, 1);
  EXPECT_EQ(image.pixelColor(100, 1), QColor(200, 0, 0)) << "the header band";
  EXPECT_EQ(image.pixelColor(150, th + 6), QColor(0, 200, 0)) << "the body";
  // Rows are th + 4 high and start at y = 3, so this is two pixels into row 2, the row CodeStart
  // names. With th = 16 that is 3 + 40 + 2 = 45.
  EXPECT_EQ(image.pixelColor(150, 3 + 2 * (th + 4) + 2), QColor(0, 0, 200)) << "from the code line down";
  EXPECT_EQ(image.pixelColor(0, 60), QColor(200, 0, 0)) << "the border in the header colour";
  // The list has four rows, so 9 names none of them; the pixel that was blue above must now show
  // the body's green.
  hint.CodeStart = 9;  // past the end: never the code colours
  const QImage noCode = Render(hint);
  EXPECT_EQ(noCode.pixelColor(150, 3 + 2 * (th + 4) + 2), QColor(0, 200, 0));
}

TEST(HintWindow, SignatureModesAndAlternatives) {
  test::guiApplication();
  QWidget owner;
  TQXHintWindow hint(&owner);
  hint.resize(300, 60);
  hint.ColorHeaderBk = colors::RGB(0, 0, 0);
  hint.ColorBodyBk = colors::RGB(255, 255, 255);
  hint.ColorBodyText = colors::RGB(0, 0, 0);
  // The first entry is the signature that the three parts spell out; the second is the alternative
  // drawn under the separator.
  hint.list = {u"int a; int b", u"foo(x) and more"};
  hint.part1 = u"int a;";
  hint.part2 = u" int b";
  hint.Active = 2;
  const QImage image = Render(hint);
  const int th = hint.TextHeight();
  // The separator line above the alternative, across the window.
  EXPECT_EQ(image.pixelColor(150, th + 4), QColor(0, 0, 0));
  // One pixel higher is still body background, which pins the top edge of the line.
  EXPECT_EQ(image.pixelColor(150, th + 3), QColor(255, 255, 255));
  // The text after the first opening bracket is kept, up to and including the closing one. Without
  // a closing bracket the rest of the row stays, and without an opening one the whole row.
  EXPECT_EQ(AlternativeHintLine(u"foo(x) and more"), u"x)");
  EXPECT_EQ(AlternativeHintLine(u"no brackets"), u"no brackets");
  EXPECT_EQ(AlternativeHintLine(u"a(b"), u"b");
  // The bold piece is wider than the same text plain.
  hint.list = {u"abc"};
  // With part1 and part3 empty the whole text sits in the bold piece, so the two renders differ
  // only in the mode.
  hint.part1 = u"";
  hint.part2 = u"WWWW";
  hint.part3 = u"";
  hint.Active = 2;
  const QImage bold = Render(hint);
  hint.Active = 4;
  const QImage plain = Render(hint);
  // Finds the rightmost pure black pixel. The border is black here too, as it takes the header
  // colour, so the outer columns and the rows outside 2 to 19 are skipped; otherwise both images
  // would give the border's column.
  const auto inkRight = [](const QImage& i) {
    int right = 0;
    for (int y = 0; y < i.height(); ++y)
      for (int x = 1; x < i.width() - 1; ++x)
        if (i.pixelColor(x, y) == QColor(0, 0, 0) && y > 1 && y < 20) right = std::max(right, x);
    return right;
  };
  EXPECT_GT(inkRight(bold), inkRight(plain));
}

class ParameterHintTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(600, 300);
    memo.SetEnableParamHint(true);
    memo.SetProcessShortcuts(true);
    memo.SetShowParamHintBelow(true);
    // The slots are emptied before the Python style is loaded into them, and Installed() follows
    // once they are filled. The signatures of range and len used below come from that style's hint
    // lines.
    memo.Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    ASSERT_TRUE(loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Python.syx", u"Python").Ok());
    memo.Syntax().Installed();
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  }
  void Type(const QString& text) { QTest::keyClicks(&memo, text); }
  // Null as long as no hint window exists, so a test asserts on it once before reading its fields.
  TQXHintWindow* Hint() { return memo.Hints().HintFormIfAny(); }
  TQXMemo memo;
};

TEST_F(ParameterHintTest, TypingACallShowsItsSignature) {
  memo.SetText(u"");
  Type(QStringLiteral("n = range("));
  ASSERT_NE(Hint(), nullptr);
  EXPECT_TRUE(Hint()->isVisible());
  EXPECT_EQ(Hint()->part2, u"start,");
  // One comma now stands left of the caret, which moves the bold piece from the first parameter to
  // the second.
  Type(QStringLiteral("0, "));
  EXPECT_EQ(Hint()->part2, u" stop,") << "the bold parameter follows the caret";
  EXPECT_GT(Hint()->y(), memo.CellSize().H / 2) << "below the caret row";
  QTest::keyClick(&memo, Qt::Key_Escape);
  EXPECT_FALSE(Hint()->isVisible());
  QTest::keyClick(&memo, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Hint()->isVisible()) << "Ctrl+Shift+Space";
  Type(QStringLiteral("1)"));
  EXPECT_FALSE(Hint()->isVisible()) << "the call is closed";
  memo.SetEnableParamHint(false);
  // This opens another call, but with the option off the window has to stay hidden.
  Type(QStringLiteral(" + len("));
  EXPECT_FALSE(Hint()->isVisible());
}

TEST_F(ParameterHintTest, TheHostGivesTooltipsForWordsThenTokens) {
  memo.SetText(u"alpha beta.gamma");
  std::vector<std::u16string> asked;
  // The handler captures this flag by reference, so the same handler can accept first and decline
  // later.
  bool wordShows = true;
  memo.OnHintForWord = [&](TQXCustomMemo*, int, int, const std::u16string& value, std::u16string& hint, bool& show) {
    asked.push_back(u"word:" + value);
    hint = u"W " + value;
    show = wordShows;
  };
  memo.OnHintForToken = [&](TQXCustomMemo*, int, int, const std::u16string& value, std::u16string& hint, bool& show) {
    asked.push_back(u"token:" + value);
    hint = u"T " + value;
    show = true;
  };
  const platform::TRect r = memo.EditorRect(true, -1);
  // Column 7 is the e of beta: alpha fills 0 to 4, the blank is 5 and b is 6. The offsets keep the
  // point inside the cell and not on its edge.
  const QPoint onBeta(r.Left + 7 * memo.CellSize().W + 2, r.Top + memo.CellSize().H / 2);
  std::u16string text;
  EXPECT_TRUE(memo.Hints().HintShow(onBeta, text));
  EXPECT_EQ(text, u"W beta.gamma") << "the word runs between blanks";
  wordShows = false;
  EXPECT_TRUE(memo.Hints().HintShow(onBeta, text));
  EXPECT_EQ(text, u"T beta.gamma") << "the word's handler declined: the token's decides";
  EXPECT_EQ(asked.back(), u"token:beta.gamma");
  memo.OnHintForToken = nullptr;
  EXPECT_FALSE(memo.Hints().HintShow(onBeta, text));
  // The word's handler did fill in a hint before it declined, so the text must be cleared and not
  // left as "W beta.gamma".
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace wexo
