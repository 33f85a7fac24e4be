// Colour literals in the editor: swatches painted under the literals of a style sheet, the
// colour hint after a rest of the mouse, and its conversions written back with one Undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <map>
#include <QTest>

#include "../MemoTestSupport.h"
#include "common/ColorMath.h"
#include "common/CssColorNames.h"
#include "memo/colors/ColorHint.h"
#include "memo/colors/QXMemoColors.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/qt/UiStyleMark.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

// Drives a real editor widget with the CSS syntax loaded and checks what its colour support
// paints, reports and writes back. Swatches are judged from a grabbed image of the viewport, by
// the commonest pixel colour over a range of cells. The recogniser is asked through GetColorAtXY,
// and its TColorHintInfo can be passed on to a hint form built by the test. One test instead moves
// the mouse and waits for the editor's own hint. Each test gets a new editor, and SetUp must load
// the style and expose the window before the test body runs.
class MemoColorsTest : public ::testing::Test {
protected:
  // The application object has to exist before the first fixture is built, because the editor is a
  // widget and a member of it.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(700, 300);
    memo.Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    // A failed load ends SetUp here, and the test body is then skipped. Installed is called only
    // once the slots are filled.
    ASSERT_TRUE(loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/css.syx", u"css").Ok());
    memo.Syntax().Installed();
    // Colour names such as "teal" are resolved by this handler, from the same table the literal
    // tests use.
    memo.OnGetHTMLColor = [](TQXCustomMemo*, const std::u16string& name, std::u16string& value) {
      value = colors::CssColorLookUp(name);
    };
    memo.SetHighlightColorValues(true);
    memo.SetEnableColorHint(true);
    memo.show();
    // Grabs and mouse events need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  }
  // Only the viewport is grabbed, so the rectangles of GetCharRect serve directly as pixel
  // positions. That holds at a device pixel ratio of 1.
  QImage Grab() { return memo.viewport()->grab().toImage(); }
  /** The colour most pixels of the cells of columns first..last (0-based) of row `row` have:
   *  the swatch's fill where one is drawn, the row's background where none is. */
  QColor Dominant(const QImage& image, int first, int last, int row) {
    const platform::TRect a = memo.GetCharRect(first, row);
    const platform::TRect b = memo.GetCharRect(last, row);
    std::map<QRgb, int> counts;
    // The margins, two pixels above and below and one at each side, keep edge pixels out of the
    // count.
    for (int y = a.Top + 2; y < a.Bottom - 2; ++y)
      for (int x = a.Left + 1; x < b.Right - 1; ++x) ++counts[image.pixel(x, y)];
    const auto best = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& l, const auto& r) { return l.second < r.second; });
    // Cells too small to leave a pixel inside the margins give an invalid colour instead of
    // reading past the end of the map.
    return best == counts.end() ? QColor() : QColor(best->first);
  }
  TQXMemo memo;
};

TEST_F(MemoColorsTest, SwatchesFillEachLiteralAndSkipTheSelectedOnes) {
  // Row 1, away from the caret row (whose background is the line highlight).
  memo.SetText(u"\na { color: #ff0000; background: rgba(0, 0, 255, 0.5); border-color: teal }\n");
  // The caret goes to the empty first row, so the line highlight stays off the row being measured.
  memo.SetTextCursor(0, 0, true);
  QImage image = Grab();
  EXPECT_EQ(Dominant(image, 11, 17, 1), QColor(255, 0, 0));
  // Half blue over the background.
  const QColor bk = platform::qt::toQColor(platform::qt::colorToRGB(memo.BkColor()));
  // An alpha of 0.5 is 128 parts of 256, and the shift rounds down for negative differences too.
  // From 255 towards 0 this gives 255 - 128 = 127, and from 0 towards 255 it gives 0 + 127 = 127.
  const auto halfWay = [](int back, int fore) { return back + ((fore - back) * 128 >> 8); };
  EXPECT_EQ(Dominant(image, 32, 51, 1), QColor(halfWay(bk.red(), 0), halfWay(bk.green(), 0), halfWay(bk.blue(), 255)));
  EXPECT_EQ(Dominant(image, 69, 72, 1), QColor(0, 128, 128));
  // A partly selected literal loses its swatch; the others keep theirs.
  memo.SetSelection(12, 1, 14, 1);
  image = Grab();
  // Columns 15 to 17 belong to the literal but lie outside the selection, so this shows that the
  // swatch is dropped as a whole and not just hidden under the selection colour.
  EXPECT_NE(Dominant(image, 15, 17, 1), QColor(255, 0, 0));
  EXPECT_EQ(Dominant(image, 69, 72, 1), QColor(0, 128, 128));
  // The selection is cleared first, otherwise its colour would be in the cells that must show the
  // plain background.
  memo.SetSelection(0, 0, 0, 0);
  memo.SetHighlightColorValues(false);
  image = Grab();
  EXPECT_EQ(Dominant(image, 11, 17, 1), bk);
}

TEST_F(MemoColorsTest, PointRecogniserAtTheCaretsRow) {
  memo.SetText(u"a {\n  color: hsl(120, 100%, 50%);\n}\n");
  TColorHintInfo info;
  EXPECT_EQ(memo.GetColorAtXY(13, 1, info), colors::ColorOf(0, 255, 0));
  EXPECT_EQ(info.TypeUnderCursor, TColorType::clrHSL);
  // Full green is "lime" in CSS; the name "green" stands for 0, 128, 0.
  EXPECT_EQ(info.HTML_Name, u"lime");
  // Column 3 is in the property name "color", which is no colour, and the row 9 asked for next
  // does not exist.
  EXPECT_EQ(memo.GetColorAtXY(3, 1, info), kNoColorValue);
  EXPECT_EQ(memo.GetColorAtXY(1, 9, info), kNoColorValue);
}

TEST_F(MemoColorsTest, RestingOnALiteralShowsTheHintAndAClickConvertsWithOneUndo) {
  memo.SetText(u"a { color: rgb(255, 0, 0); }\n");
  memo.setFocus();
  memo.activateWindow();
  const platform::TRect r = memo.GetCharRect(14, 0);
  QTest::mouseMove(memo.viewport(), QPoint(r.Left + 2, r.Top + 3));
  // The hint appears only after the mouse has rested, so events are served for up to five seconds.
  // The form may not exist yet, hence the null test before isVisible.
  ASSERT_TRUE(test::serveUntil([&] {
    return memo.ColorValues().ColorHintIfAny() != nullptr && memo.ColorValues().ColorHintIfAny()->isVisible();
  }, std::chrono::seconds(5)));
  TColorHintForm& hint = *memo.ColorValues().ColorHintIfAny();
  EXPECT_EQ(hint.lblWeb->text(), "#ff0000");
  EXPECT_EQ(hint.lblHTMLName->text(), "red");
  EXPECT_EQ(hint.lblDec->text(), "255");
  EXPECT_EQ(hint.lblRGB->text(), "rgb(255, 0, 0)");
  // The literal is already in rgb notation, so that label offers no conversion, while the hsl
  // label does.
  EXPECT_FALSE(hint.Clickable(hint.lblRGB));
  EXPECT_EQ(hint.lblHSV->text(), "hsv(0, 100%, 100%)");
  EXPECT_EQ(hint.lblHSL->text(), "hsl(0, 100%, 50%)");
  EXPECT_TRUE(hint.Clickable(hint.lblHSL));
  QTest::mouseClick(hint.lblHSL, Qt::LeftButton);
  EXPECT_FALSE(hint.isVisible());
  // The new literal replaces the old one in place and keeps the blanks after the commas that the
  // row had.
  EXPECT_EQ(memo.Lines().GetLineView(0), u"a { color: hsl(0, 100%, 50%); }");
  memo.Undo();
  EXPECT_EQ(memo.Lines().GetLineView(0), u"a { color: rgb(255, 0, 0); }");
}

TEST_F(MemoColorsTest, AlphaLiteralFillsTheHintWithTheAlphaNotations) {
  memo.SetText(u"a { color: #FF000080; }\n");
  TColorHintInfo info;
  ASSERT_NE(memo.GetColorAtXY(14, 0, info), kNoColorValue);
  TColorHintForm hint(&memo);
  // The form is filled directly from the recognised record, without waiting for the mouse.
  hint.Fill(info.Color, info.Color, info);
  EXPECT_EQ(hint.lblWeb->text(), "#ff000080");
  EXPECT_FALSE(hint.Clickable(hint.lblWeb));
  // The source literal has no commas with blanks behind them, so the notations are written without
  // blanks. The alpha byte 80 hex is shown as 0.5.
  EXPECT_EQ(hint.lblRGB->text(), "rgba(255,0,0,0.5)");
  EXPECT_EQ(hint.lblHSV->text(), "hsva(0,100%,100%,0.5)");
  EXPECT_EQ(hint.lblHSL->text(), "hsla(0,100%,50%,0.5)");
  EXPECT_TRUE(hint.Clickable(hint.lblRGB));
  // Near the screen's corner the popup stays on the screen.
  hint.ShowAt(QPoint(0, 0));
  EXPECT_GE(hint.x(), 0);
  EXPECT_GE(hint.y(), 0);
}

// The hint takes its colours from the interface style at every showing: the desktop's window
// colour and text, or a style's panel colour framed in its button shadow, dark looks included.
TEST_F(MemoColorsTest, TheHintFollowsTheInterfaceStyle) {
  memo.SetText(u"a { color: teal; }\n");
  TColorHintInfo info;
  ASSERT_NE(memo.GetColorAtXY(12, 0, info), kNoColorValue);
  // The palette belongs to the whole application, so a copy is kept to put back at the end.
  const QPalette desktop = QApplication::palette();
  QPalette dark = desktop;
  dark.setColor(QPalette::Window, QColor(40, 40, 40));
  dark.setColor(QPalette::Base, QColor(20, 20, 20));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Dark, QColor(90, 90, 90));
  TColorHintForm hint(&memo);
  struct Look {
    const char* Style;
    QColor Background, Frame, Text;
  };
  // "Windows" takes Base, Window and Text for background, frame and text; "Tablet Dark" takes
  // Window, Dark and Text. The third entry returns to "Windows" under the dark palette, so colours
  // kept from an earlier showing would be noticed.
  const Look looks[] = {{"Windows", desktop.color(QPalette::Base), desktop.color(QPalette::Window), desktop.color(QPalette::Text)},
                        {"Tablet Dark", QColor(40, 40, 40), QColor(90, 90, 90), QColor(230, 230, 230)},
                        {"Windows", QColor(20, 20, 20), QColor(40, 40, 40), QColor(230, 230, 230)}};
  for (const Look& look : looks) {
    qApp->setProperty(platform::qt::kUiStyleProperty, QString::fromLatin1(look.Style));
    // The first entry is known by its address, which works only because the loop takes the entries
    // by reference.
    QApplication::setPalette(&look == &looks[0] ? desktop : dark);
    hint.Fill(info.Color, info.Color, info);
    // These checks do not stop the test when they fail, so the style and palette are still
    // restored below.
    EXPECT_EQ(hint.Shape1->palette().color(QPalette::Window), look.Background) << look.Style;
    EXPECT_EQ(hint.Shape1->palette().color(QPalette::WindowText), look.Frame) << look.Style;
    EXPECT_EQ(hint.lblRGB->palette().color(QPalette::WindowText), look.Text) << look.Style;
  }
  // An invalid QVariant removes the dynamic property, which would otherwise stay set for the tests
  // that follow.
  qApp->setProperty(platform::qt::kUiStyleProperty, QVariant());
  QApplication::setPalette(desktop);
}

}  // namespace
}  // namespace wexo
