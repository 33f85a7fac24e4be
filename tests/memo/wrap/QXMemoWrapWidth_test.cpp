// Wrapped rows fit the window as painted, on the offscreen platform: random paragraphs of CJK
// ideographs (about two cells each), Arabic (shaped) and Latin are cut by every path that makes
// rows (the whole-document pass, an edit's re-cut, the re-wrap after a resize, the load), and
// no row the painter draws is wider than the columns the window shows. Pure Latin rows keep
// their cell cut: a row of them fills the window to its last column.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "../painter/LinePainterSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/painter/QXMemoLinePainter.h"
#include "memo/wrap/QXMemoRewrap.h"

namespace wexo {
namespace {

enum class WrapWidthScript { Latin, Cyrillic, Cjk, Arabic, Mixed };

/** A paragraph of words of the script (Mixed: each word of any), 150 .. 600 characters. */
std::u16string WrapWidthParagraph(std::mt19937& random, WrapWidthScript script) {
  const std::size_t length = 150 + random() % 451;
  std::u16string text;
  while (text.size() < length) {
    WrapWidthScript word = script;
    if (script == WrapWidthScript::Mixed) word = static_cast<WrapWidthScript>(random() % 4);
    const std::size_t n = 2 + random() % 9;
    for (std::size_t k = 0; k < n; ++k) {
      switch (word) {
        case WrapWidthScript::Latin: text.push_back(static_cast<char16_t>(u'a' + random() % 26)); break;
        case WrapWidthScript::Cyrillic: text.push_back(static_cast<char16_t>(0x0430 + random() % 32)); break;
        case WrapWidthScript::Cjk: text.push_back(static_cast<char16_t>(0x4E00 + random() % 0x3000)); break;
        default: text.push_back(static_cast<char16_t>(0x0627 + random() % 20)); break;
      }
    }
    // Ideographs run on without blanks now and then, as CJK text does.
    if (word == WrapWidthScript::Cjk && random() % 2 == 0) continue;
    text.push_back(random() % 6 == 0 ? u',' : u' ');
  }
  return text;
}

std::vector<std::u16string> WrapWidthDocument(unsigned seed, WrapWidthScript script, int lines) {
  std::mt19937 random(seed);
  std::vector<std::u16string> document;
  for (int i = 0; i < lines; ++i) document.push_back(WrapWidthParagraph(random, script));
  return document;
}

std::u16string WrapWidthJoined(const TQXMemo& memo) {
  std::u16string text;
  for (int i = 0; i < memo.Lines().Count(); ++i) {
    if (i > 0 && !memo.Lines().IsLineWrapped(i)) text += u'\n';
    text += memo.Lines().GetLineView(i);
  }
  return text;
}

class WrapWidthTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::SetUpPaintedEditor(memo, 520, 300);
    memo.SetIndentWrappedLines(false);
    QCoreApplication::processEvents();
  }

  void Load(const std::vector<std::u16string>& lines) {
    memo.SetWordWrap(false);
    TQXMemoStrings& store = memo.Lines();
    store.Clear();
    for (const auto& line : lines) store.DoAdd(line);
    memo.ClearUndoList();
    memo.SetTextCursor(0, 0, true);
  }

  /** The widest row as the painter draws it, in pixels, and the row. */
  std::pair<int, int> WidestPaintedRow() {
    int widest = 0;
    int widestRow = -1;
    const int rows = memo.Lines().Count();
    for (int row = 0; row < rows; ++row) {
      int left = INT_MAX;
      int right = INT_MIN;
      memo.OnPaintSegment = [&](const TPaintSegment& s) {
        if (s.LineEnd || s.LineBreakMark || s.Text.empty()) return;
        left = std::min(left, s.X);
        right = std::max(right, s.X + s.Width);
      };
      static_cast<void>(test::PaintRows(memo, row, 1));
      memo.OnPaintSegment = nullptr;
      if (right > left && right - left > widest) {
        widest = right - left;
        widestRow = row;
      }
    }
    return {widest, widestRow};
  }

  [[nodiscard]] int WrapWidth() const { return memo.VisiblePosCount() * memo.CellWidth(); }

  void ExpectRowsFit(const char* how) {
    SCOPED_TRACE(how);
    const auto [widest, row] = WidestPaintedRow();
    EXPECT_LE(widest, WrapWidth()) << "row " << row << ": "
                                   << QString::fromStdU16String(std::u16string(memo.Lines().GetLineView(row))).toStdString();
  }

  TQXMemo memo;
};

TEST_F(WrapWidthTest, NoPaintedRowIsWiderThanTheWindow) {
  struct Case {
    WrapWidthScript script;
    unsigned seed;
    int width;
  };
  const Case cases[] = {
      {WrapWidthScript::Cjk, 1, 520},    {WrapWidthScript::Arabic, 2, 520}, {WrapWidthScript::Mixed, 3, 520},
      {WrapWidthScript::Mixed, 4, 330},  {WrapWidthScript::Mixed, 5, 760}, {WrapWidthScript::Cyrillic, 6, 420},
      {WrapWidthScript::Arabic, 7, 300}, {WrapWidthScript::Cjk, 8, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " width " << c.width);
    memo.resize(c.width, 300);
    QCoreApplication::processEvents();
    const std::vector<std::u16string> document = WrapWidthDocument(c.seed, c.script, 12);
    Load(document);
    const std::u16string text = WrapWidthJoined(memo);

    // The whole-document pass.
    memo.SetWordWrap(true);
    ASSERT_GT(memo.Lines().Count(), 12);
    ExpectRowsFit("whole pass");

    // An edit's re-cut of its line: a wide character typed at the start of line 3.
    int x = 0, y = 3;
    memo.Lines().GetWrappedPos(x, y);
    memo.SetTextCursor(0, y, true);
    memo.InsertChar(u'\x6F22');
    ExpectRowsFit("edit");
    memo.Undo();

    // The re-wrap after the window got narrower.
    memo.resize(c.width - 90, 300);
    QCoreApplication::processEvents();
    memo.Rewrap().Start();
    memo.Rewrap().Finish();
    ASSERT_FALSE(memo.Rewrap().Running());
    ExpectRowsFit("resize");
    EXPECT_EQ(WrapWidthJoined(memo), text);
    memo.resize(c.width, 300);
    QCoreApplication::processEvents();
    memo.Rewrap().Start();
    memo.Rewrap().Finish();
  }
}

/** Lines that mix tabs with shaped text, as the review's overflow file has them: Hangul, Latin,
 *  an emoji with Hebrew, Cyrillic, two tabs, then n letters x. */
std::u16string TabbedShapedLine(int n) {
  return u"\uD55C\uAD6D\uC5B4rld, \U0001F600\u05E9\u05DC\u05DD\U0001F600 (call) \u043F\u0440\u0438\u0432\u0435\u0442\t\t" +
         std::u16string(static_cast<std::size_t>(n), u'x');
}

/** Random words of Latin, Hebrew, Hangul, Cyrillic and emoji between blanks and tabs. */
std::u16string TabbedShapedRandomLine(std::mt19937& random) {
  std::u16string text = random() % 3 == 0 ? u"\t" : u"";
  const std::size_t length = 40 + random() % 160;
  while (text.size() < length) {
    const std::size_t n = 1 + random() % 7;
    const unsigned script = random() % 5;
    for (std::size_t k = 0; k < n; ++k) {
      switch (script) {
        case 0: text.push_back(static_cast<char16_t>(u'a' + random() % 26)); break;
        case 1: text.push_back(static_cast<char16_t>(0x05D0 + random() % 27)); break;
        case 2: text.push_back(static_cast<char16_t>(0xAC00 + random() % 2000)); break;
        case 3: text.push_back(static_cast<char16_t>(0x0430 + random() % 32)); break;
        default: text += u"\U0001F600"; break;
      }
    }
    text += random() % 4 == 0 ? u"\t" : random() % 5 == 0 ? u"\t\t" : u" ";
  }
  return text;
}

/** The painted pieces of a row: where each starts and ends in the row and on the screen. */
struct PaintedPiece {
  int From, To;    // units of the row
  int Left, Right;  // pixels
};
std::vector<PaintedPiece> PaintedPieces(TQXMemo& memo, int row) {
  std::vector<PaintedPiece> pieces;
  memo.OnPaintSegment = [&](const TPaintSegment& s) {
    if (!s.LineEnd && !s.LineBreakMark && !s.Text.empty())
      pieces.push_back({s.OutputPos, s.OutputPos + static_cast<int>(s.Text.size()), s.X, s.X + s.Width});
  };
  static_cast<void>(test::PaintRows(memo, row, 1));
  memo.OnPaintSegment = nullptr;
  return pieces;
}

/** The right edge of the widest row as painted, from the text area's left edge, and the worst
 *  distance between a painted piece's edge and the caret's place at it. */
std::pair<int, int> WidestRowAndCaretGap(TQXMemo& memo, int& widestRow) {
  const platform::TRect area = memo.EditorRect(true, -1);
  int widest = 0;
  int worst = 0;
  for (int row = 0; row < memo.Lines().Count(); ++row) {
    const std::vector<PaintedPiece> pieces = PaintedPieces(memo, row);
    if (pieces.empty()) continue;
    if (pieces.back().Right - area.Left > widest) {
      widest = pieces.back().Right - area.Left;
      widestRow = row;
    }
    // Each piece starts and ends where the caret before and after it stands.
    const int origin = pieces.front().Left;
    for (const PaintedPiece& piece : pieces) {
      worst = std::max(worst, std::abs(piece.Left - origin - memo.TextLength(row, piece.From, false, false)));
      worst = std::max(worst, std::abs(piece.Right - origin - memo.TextLength(row, piece.To, false, false)));
    }
  }
  return {widest, worst};
}

// Rows that mix tabs with Hebrew, emoji and Hangul stay inside the window with white-space marks
// on and off, indented continuation rows or not; the painter puts every piece of text where
// the caret measures it, and where it stands with the marks shown.
TEST_F(WrapWidthTest, TabbedShapedRowsFitAndTheCaretMeetsTheText) {
  std::vector<std::u16string> document;
  for (int n = 40; n <= 98; n += 2) document.push_back(TabbedShapedLine(n));
  std::mt19937 random(29);
  for (int i = 0; i < 20; ++i) document.push_back(TabbedShapedRandomLine(random));
  memo.SetTabSize(4);
  memo.SetPreserveTab(true);
  for (const int width : {980, 763, 520}) {
    for (const bool marks : {false, true}) {
      for (const bool indent : {false, true}) {
        SCOPED_TRACE(testing::Message() << "width " << width << (marks ? " marks" : "") << (indent ? " indented" : ""));
        memo.resize(width, 300);
        QCoreApplication::processEvents();
        memo.SetShowSpaces(marks);
        memo.SetShowTabs(marks);
        memo.SetIndentWrappedLines(indent);
        Load(document);
        memo.SetWordWrap(true);
        const platform::TRect area = memo.EditorRect(true, -1);
        int row = -1;
        const auto [widest, worst] = WidestRowAndCaretGap(memo, row);
        EXPECT_LE(widest, area.Width()) << "row " << row;
        EXPECT_LE(worst, memo.CellWidth() / 2);
      }
    }
  }
}

// The other ways of wrapping keep those rows inside their limit too: at the right margin, at the
// window's edge exactly, and at complex-script break opportunities.
TEST_F(WrapWidthTest, TabbedShapedRowsFitEveryWrapMode) {
  std::vector<std::u16string> document;
  for (int n = 40; n <= 98; n += 4) document.push_back(TabbedShapedLine(n));
  std::mt19937 random(31);
  for (int i = 0; i < 10; ++i) document.push_back(TabbedShapedRandomLine(random));
  memo.SetTabSize(4);
  memo.SetPreserveTab(true);
  memo.resize(980, 300);
  QCoreApplication::processEvents();
  const platform::TRect area = memo.EditorRect(true, -1);
  struct Mode {
    const char* name;
    bool margin, absolute, complex;
  };
  for (const Mode mode : {Mode{"right margin 60", true, false, false}, Mode{"absolute", false, true, false},
                          Mode{"complex breaks", false, false, true}}) {
    SCOPED_TRACE(mode.name);
    memo.SetRightMargin(60);
    memo.SetWrapAtRightMargin(mode.margin);
    memo.SetWrapAtAbsoluteMargin(mode.absolute);
    memo.SetWrapAtComplexBreakpoints(mode.complex);
    Load(document);
    memo.SetWordWrap(true);
    int row = -1;
    const auto [widest, worst] = WidestRowAndCaretGap(memo, row);
    EXPECT_LE(widest, mode.margin ? 60 * memo.CellWidth() : area.Width()) << "row " << row;
    EXPECT_LE(worst, memo.CellWidth() / 2);
  }
  memo.SetWrapAtRightMargin(false);
  memo.SetWrapAtAbsoluteMargin(false);
  memo.SetWrapAtComplexBreakpoints(false);
}

// Without wrap the text after the tabs stands at the editor's tab stop whether the marks are
// shown or not.
TEST_F(WrapWidthTest, TabsAfterShapedTextStopAtTheTabSize) {
  memo.SetTabSize(4);
  memo.SetPreserveTab(true);
  memo.resize(900, 300);
  Load({TabbedShapedLine(3)});
  std::vector<int> places;
  const int length = static_cast<int>(memo.Lines().GetLineView(0).size());
  for (const bool marks : {false, true}) {
    memo.SetShowSpaces(marks);
    memo.SetShowTabs(marks);
    const std::vector<PaintedPiece> pieces = PaintedPieces(memo, 0);
    ASSERT_FALSE(pieces.empty());
    ASSERT_EQ(pieces.back().To, length);
    places.push_back(pieces.back().Right - pieces.front().Left);
    EXPECT_EQ(places.back(), memo.TextLength(0, length, false, false));
  }
  EXPECT_EQ(places[0], places[1]);
}

TEST_F(WrapWidthTest, LoadingWrappedCutsToThePaintedWidth) {
  for (const WrapWidthScript script : {WrapWidthScript::Cjk, WrapWidthScript::Arabic, WrapWidthScript::Mixed}) {
    SCOPED_TRACE(static_cast<int>(script));
    const std::vector<std::u16string> document = WrapWidthDocument(11 + static_cast<unsigned>(script), script, 10);
    std::u16string text;
    for (const auto& line : document) text += line + u"\r\n";
    memo.SetWordWrap(true);
    memo.Lines().Clear();
    memo.Lines().SetTextStr(text);
    ASSERT_GT(memo.Lines().Count(), 10);
    ExpectRowsFit("load");
  }
}

TEST_F(WrapWidthTest, LatinRowsKeepTheCellCut) {
  // Words of four letters and a blank: a row of 5k characters ends the row exactly at the
  // window's last column when the columns are a multiple of five.
  memo.resize(520, 300);
  QCoreApplication::processEvents();
  std::u16string line;
  for (int i = 0; i < 400; ++i) line += u"abcd ";
  Load({line});
  memo.SetWordWrap(true);
  const int columns = memo.VisiblePosCount();
  ASSERT_GT(memo.Lines().Count(), 2);
  EXPECT_EQ(static_cast<int>(memo.Lines().GetLineView(0).size()), columns - columns % 5);
  const auto [widest, row] = WidestPaintedRow();
  EXPECT_LE(widest, WrapWidth());
  EXPECT_GE(widest, WrapWidth() - 5 * memo.CellWidth());
}

}  // namespace
}  // namespace wexo
