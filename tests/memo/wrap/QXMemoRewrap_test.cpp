// Re-wrapping after the text width changed, on the offscreen platform: after a resize, a zoom or
// a margin change every row is cut as a fresh wrap at the new width would cut it, the caret
// stays on its character and the view's top on its logical line; the lines in view are cut
// before the rest; edits and another resize while the steps run leave no row at a stale width;
// folded lines stay hidden.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoRewrap.h"
#include "memo/wrap/QXMemoWrap.h"

namespace wexo {
namespace {

/** Paragraph i: words of varying length, 80 to 700 characters, a few with a tab or a CJK run. */
std::u16string RewrapParagraph(int i) {
  std::u16string text;
  const int words = 12 + (i * 37) % 100;
  for (int w = 0; w < words; ++w) {
    const int length = 2 + (i + w * 7) % 9;
    for (int k = 0; k < length; ++k) text += static_cast<char16_t>(u'a' + (i + w + k) % 26);
    if ((i + w) % 29 == 0) text += u"\x4E2D\x6587\x5B57";
    text += (i + w) % 41 == 0 ? u'\t' : u' ';
  }
  return text;
}

std::vector<std::u16string> RewrapDocument(int lines) {
  std::vector<std::u16string> document;
  for (int i = 0; i < lines; ++i) document.push_back(RewrapParagraph(i));
  return document;
}

void RewrapLoad(TQXMemo& memo, const std::vector<std::u16string>& lines) {
  memo.SetWordWrap(false);
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (const auto& line : lines) store.DoAdd(line);
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
  memo.SetWordWrap(true);
}

std::vector<std::u16string> RewrapRows(const TQXMemo& memo) {
  std::vector<std::u16string> rows;
  for (int i = 0; i < memo.Lines().Count(); ++i) rows.emplace_back(memo.Lines().GetLineView(i));
  return rows;
}

/** The logical lines of the memo's rows. */
std::vector<std::u16string> RewrapLines(const TQXMemo& memo) {
  std::vector<std::u16string> lines;
  const TQXMemoStrings& store = memo.Lines();
  for (int i = 0; i < store.Count(); ++i) {
    if (i > 0 && store.IsLineWrapped(i)) lines.back() += store.GetLineView(i);
    else lines.emplace_back(store.GetLineView(i));
  }
  return lines;
}

int RewrapLineOfRow(const TQXMemo& memo, int row) {
  int x = 0;
  memo.Lines().GetUnwrappedPos(x, row);
  return row;
}

int RewrapRowOfLine(const TQXMemo& memo, int line) {
  int column = 0;
  memo.Lines().GetWrappedPos(column, line);
  return line;
}

/** The character after the caret, through its logical position. */
char16_t RewrapCaretCharacter(const TQXMemo& memo) {
  int x = memo.CurX();
  int y = memo.CurY();
  memo.Lines().GetUnwrappedPos(x, y);
  const std::vector<std::u16string> lines = RewrapLines(memo);
  if (y < 0 || y >= static_cast<int>(lines.size())) return u'\0';
  return x < static_cast<int>(lines[static_cast<std::size_t>(y)].size()) ? lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] : u'\0';
}

class RewrapTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    for (TQXMemo* m : {&memo, &reference}) {
      test::useTestFont(*m);
      m->resize(600, 320);
      m->show();
    }
    QCoreApplication::processEvents();
    memo.Rewrap().SetProgress([this](int percent) { percents.push_back(percent); });
  }

  /** The rows a fresh wrap of the memo's text gives at the memo's present size and settings. */
  std::vector<std::u16string> Expected() {
    reference.resize(memo.size());
    reference.SetRightMargin(memo.RightMargin());
    reference.SetWrapAtRightMargin(memo.WrapAtRightMargin());
    reference.SetFontIncreaseValue(memo.FontIncreaseValue());
    reference.SetWordWrap(false);
    TQXMemoStrings& store = reference.Lines();
    store.Clear();
    for (const auto& line : RewrapLines(memo)) store.DoAdd(line);
    reference.LinesChanged(true, false, false);
    reference.ResizeScrollBars(false, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(reference.VisiblePosCount(), memo.VisiblePosCount());
    reference.SetWordWrap(true);
    return RewrapRows(reference);
  }

  /** Serves events until a re-wrap pass has reported its end. */
  bool ServeUntilRewrapped() {
    return test::serveUntil([this] {
      return !percents.empty() && percents.back() == 100 && !memo.Rewrap().Running() && !memo.Rewrap().Settling();
    });
  }

  TQXMemo memo;
  TQXMemo reference;
  std::vector<int> percents;
};

TEST_F(RewrapTest, AWidthChangeRecutsEveryRowKeepingCaretAndTop) {
  struct Case {
    const char* name;
    void (*change)(TQXMemo&);
  };
  const Case cases[] = {
      {"narrower", [](TQXMemo& m) { m.resize(420, 320); }},
      {"wider", [](TQXMemo& m) { m.resize(820, 320); }},
      {"zoom", [](TQXMemo& m) { m.SetFontIncreaseValue(m.FontIncreaseValue() + 3); }},
      {"margin", [](TQXMemo& m) {
         m.SetWrapAtRightMargin(true);
         m.SetRightMargin(47);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo.resize(600, 320);
    memo.SetWrapAtRightMargin(false);
    memo.SetFontIncreaseValue(0);
    QCoreApplication::processEvents();
    RewrapLoad(memo, RewrapDocument(400));
    // Caret inside line 200, the view's top on a continuation row of line 150.
    int caretX = 57, caretY = 200;
    memo.Lines().GetWrappedPos(caretX, caretY);
    memo.SetTextCursor(caretX, caretY, true);
    const char16_t caret = RewrapCaretCharacter(memo);
    ASSERT_NE(caret, u'\0');
    memo.SetTopLine(RewrapRowOfLine(memo, 150) + 1);
    ASSERT_EQ(RewrapLineOfRow(memo, memo.TopLine()), 150);
    const std::vector<std::u16string> before = RewrapRows(memo);
    percents.clear();

    c.change(memo);
    ASSERT_TRUE(ServeUntilRewrapped());
    EXPECT_NE(RewrapRows(memo), before);
    EXPECT_EQ(RewrapRows(memo), Expected());
    EXPECT_EQ(RewrapCaretCharacter(memo), caret);
    EXPECT_EQ(RewrapLineOfRow(memo, memo.TopLine()), 150);
    EXPECT_FALSE(memo.Modified());
  }
}

TEST_F(RewrapTest, TheLinesInViewAreCutFirst) {
  RewrapLoad(memo, RewrapDocument(600));
  memo.SetTopLine(RewrapRowOfLine(memo, 300));
  memo.Rewrap().SetStepBudget(0);
  memo.resize(440, 320);
  QCoreApplication::processEvents();
  memo.Rewrap().Start();
  ASSERT_TRUE(memo.Rewrap().Running());

  const std::vector<std::u16string> expected = Expected();
  // The rows from the top to the bottom of the view are those of the new width already.
  const int top = memo.TopLine();
  ASSERT_EQ(RewrapLineOfRow(memo, top), 300);
  const int referenceTop = RewrapRowOfLine(reference, 300);
  const std::vector<std::u16string> rows = RewrapRows(memo);
  for (int k = 0; k < memo.VisibleRowMax(); ++k) {
    ASSERT_LT(static_cast<std::size_t>(referenceTop + k), expected.size());
    EXPECT_EQ(rows[static_cast<std::size_t>(top + k)], expected[static_cast<std::size_t>(referenceTop + k)]) << k;
  }
  EXPECT_NE(rows, expected);  // the rest waits for the steps

  memo.Rewrap().SetStepBudget(TQXMemoRewrap::kStepBudgetMs);
  memo.Rewrap().Finish();
  EXPECT_FALSE(memo.Rewrap().Running());
  EXPECT_EQ(RewrapRows(memo), expected);
  EXPECT_EQ(RewrapLineOfRow(memo, memo.TopLine()), 300);
}

TEST_F(RewrapTest, EditsWhileTheStepsRunLeaveNoStaleRow) {
  struct Case {
    const char* name;
    void (*edit)(TQXMemo&);
  };
  const Case cases[] = {
      // Lines inserted above the view, re-wrapped and reported as an edit does.
      {"reported insertion", [](TQXMemo& m) {
         const int row = RewrapRowOfLine(m, 5);
         for (int k = 0; k < 3; ++k) m.Lines().InsertQuickLine(row, RewrapParagraph(1000 + k));
         m.InvalidateWrap(row, RewrapRowOfLine(m, 7), false, false, false);
       }},
      // A line removed and one added elsewhere, both reported: the count stays, lines move.
      {"reported move", [](TQXMemo& m) {
         m.Lines().DeleteSilent(RewrapRowOfLine(m, 10), true);
         m.InvalidateWrap(RewrapRowOfLine(m, 10), RewrapRowOfLine(m, 10), false, false, false);
         const int row = RewrapRowOfLine(m, 420);
         m.Lines().InsertQuickLine(row, RewrapParagraph(2000));
         m.InvalidateWrap(row, row, false, false, false);
       }},
      // Lines removed without a report.
      {"silent deletion", [](TQXMemo& m) {
         for (int k = 0; k < 4; ++k) m.Lines().DeleteSilent(RewrapRowOfLine(m, 20), true);
       }},
      // A line's text replaced in place: no line comes or goes.
      {"in-line change", [](TQXMemo& m) { m.Lines().PutQuickLine(RewrapRowOfLine(m, 450), RewrapParagraph(3000)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo.resize(600, 320);
    QCoreApplication::processEvents();
    RewrapLoad(memo, RewrapDocument(500));
    memo.SetTopLine(RewrapRowOfLine(memo, 200));
    memo.Rewrap().SetStepBudget(0);
    memo.resize(430, 320);
    QCoreApplication::processEvents();
    memo.Rewrap().Start();
    ASSERT_TRUE(memo.Rewrap().Running());

    c.edit(memo);
    memo.Rewrap().SetStepBudget(TQXMemoRewrap::kStepBudgetMs);
    memo.Rewrap().Finish();
    EXPECT_FALSE(memo.Rewrap().Running());
    EXPECT_EQ(RewrapRows(memo), Expected());
  }
}

TEST_F(RewrapTest, AnotherResizeDuringTheStepsEndsAtTheLastWidth) {
  RewrapLoad(memo, RewrapDocument(500));
  memo.SetTopLine(RewrapRowOfLine(memo, 100));
  memo.Rewrap().SetStepBudget(0);
  memo.resize(430, 320);
  QCoreApplication::processEvents();
  memo.Rewrap().Start();
  ASSERT_TRUE(memo.Rewrap().Running());
  memo.Rewrap().SetStepBudget(TQXMemoRewrap::kStepBudgetMs);
  percents.clear();
  memo.resize(700, 320);
  ASSERT_TRUE(ServeUntilRewrapped());
  EXPECT_EQ(RewrapRows(memo), Expected());
  EXPECT_EQ(RewrapLineOfRow(memo, memo.TopLine()), 100);
}

TEST_F(RewrapTest, FoldedLinesStayHiddenWithAllTheirRows) {
  RewrapLoad(memo, RewrapDocument(60));
  // Lines 11 .. 13 folded under line 10.
  for (int row = RewrapRowOfLine(memo, 11); row < RewrapRowOfLine(memo, 14); ++row) memo.Lines().SetHiddenLine(row, true);
  percents.clear();
  memo.resize(380, 320);
  ASSERT_TRUE(ServeUntilRewrapped());
  EXPECT_FALSE(memo.Lines().GetHiddenLine(RewrapRowOfLine(memo, 10)));
  for (int row = RewrapRowOfLine(memo, 11); row < RewrapRowOfLine(memo, 14); ++row) {
    EXPECT_TRUE(memo.Lines().GetHiddenLine(row)) << row;
  }
  EXPECT_FALSE(memo.Lines().GetHiddenLine(RewrapRowOfLine(memo, 14)));
}

TEST_F(RewrapTest, ProgressRisesToTheEnd) {
  RewrapLoad(memo, RewrapDocument(3000));
  percents.clear();
  memo.resize(450, 320);
  ASSERT_TRUE(ServeUntilRewrapped());
  ASSERT_GE(percents.size(), 2U);
  for (std::size_t k = 1; k < percents.size(); ++k) EXPECT_GE(percents[k], percents[k - 1]);
  EXPECT_EQ(percents.back(), 100);
}

TEST_F(RewrapTest, UnwrappedAndFixedRowsStayAsTheyAre) {
  // Without word wrap, and in binary mode with its 80-character rows, a new width cuts nothing.
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    memo.resize(600, 320);
    QCoreApplication::processEvents();
    RewrapLoad(memo, RewrapDocument(50));
    if (binary) memo.SetBinaryMode(true);
    else memo.SetWordWrap(false);
    const std::vector<std::u16string> before = RewrapRows(memo);
    percents.clear();
    memo.resize(400, 320);
    QCoreApplication::processEvents();
    memo.Rewrap().CheckWidth();
    EXPECT_FALSE(memo.Rewrap().Settling());
    EXPECT_FALSE(memo.Rewrap().Running());
    EXPECT_TRUE(percents.empty());
    EXPECT_EQ(RewrapRows(memo), before);
    if (binary) memo.SetBinaryMode(false);
  }
}

/** Where two lists of rows first differ, with those rows; empty when they are equal. */
std::string RewrapFirstDifference(const std::vector<std::u16string>& got, const std::vector<std::u16string>& want) {
  const auto text = [](const std::vector<std::u16string>& rows, std::size_t k) {
    return k < rows.size() ? QString::fromStdU16String(rows[k]).toStdString() : std::string("(none)");
  };
  for (std::size_t k = 0; k < std::max(got.size(), want.size()); ++k) {
    if (k >= got.size() || k >= want.size() || got[k] != want[k])
      return "row " + std::to_string(k) + " of " + std::to_string(got.size()) + "/" + std::to_string(want.size()) +
             ": [" + text(got, k) + "] wanted [" + text(want, k) + "]";
  }
  return {};
}

/** A document with one line far longer than a step cuts at once: paragraphs 0 .. 299 joined,
 *  about 100,000 characters, between short lines. */
std::vector<std::u16string> RewrapLongLineDocument() {
  std::u16string line;
  for (int i = 0; i < 300; ++i) line += RewrapParagraph(i);
  std::vector<std::u16string> document = RewrapDocument(30);
  document.insert(document.begin() + 10, line);
  return document;
}

/** Whether every row from `first` to `last` is painted within the window's columns. */
bool RewrapRowsFit(TQXMemo& memo, int first, int last) {
  const int width = memo.VisiblePosCount() * memo.CellWidth();
  for (int row = first; row <= last && row < memo.Lines().Count(); ++row) {
    if (memo.TextLength(row, memo.Lines().GetLineLength(row), false, false) > width) return false;
  }
  return true;
}

// A line too long for one step is cut in parts: the rows in view at once, the rest from the
// line's head on a part a step; at the end every row is as a fresh wrap cuts it, the caret and
// the view's top on their characters.
TEST_F(RewrapTest, ALongLineIsCutInPartsViewFirst) {
  RewrapLoad(memo, RewrapLongLineDocument());
  const int head = RewrapRowOfLine(memo, 10);
  ASSERT_GT(RewrapRowOfLine(memo, 11) - head, 1500);
  memo.SetTopLine(head + 700);
  memo.SetTextCursor(3, head + 710, true);
  const char16_t caret = RewrapCaretCharacter(memo);
  int topX = 0, topY = memo.TopLine();
  memo.Lines().GetUnwrappedPos(topX, topY);
  memo.Rewrap().SetStepBudget(0);
  memo.resize(430, 320);
  QCoreApplication::processEvents();
  memo.Rewrap().Start();
  ASSERT_TRUE(memo.Rewrap().Running());
  // The first step cut the rows in view, not the line: its end keeps the old width.
  EXPECT_TRUE(RewrapRowsFit(memo, memo.TopLine(), memo.TopLine() + memo.VisibleRowMax() - 1));
  EXPECT_EQ(RewrapCaretCharacter(memo), caret);
  const std::vector<std::u16string> expected = Expected();
  const std::vector<std::u16string> rows = RewrapRows(memo);
  const std::size_t end = static_cast<std::size_t>(RewrapRowOfLine(memo, 11));
  const std::size_t expectedEnd = static_cast<std::size_t>(RewrapRowOfLine(reference, 11));
  EXPECT_NE(std::vector<std::u16string>(rows.begin() + static_cast<std::ptrdiff_t>(end - 20), rows.begin() + static_cast<std::ptrdiff_t>(end)),
            std::vector<std::u16string>(expected.begin() + static_cast<std::ptrdiff_t>(expectedEnd - 20),
                                        expected.begin() + static_cast<std::ptrdiff_t>(expectedEnd)));

  memo.Rewrap().SetStepBudget(TQXMemoRewrap::kStepBudgetMs);
  memo.Rewrap().Finish();
  EXPECT_FALSE(memo.Rewrap().Running());
  EXPECT_EQ(RewrapFirstDifference(RewrapRows(memo), Expected()), "");
  EXPECT_EQ(RewrapCaretCharacter(memo), caret);
  int x = 0, y = memo.TopLine();
  memo.Lines().GetUnwrappedPos(x, y);
  EXPECT_EQ(y, topY);
  EXPECT_LE(std::abs(x - topX), memo.VisiblePosCount());
  EXPECT_FALSE(memo.Modified());
}

// Typing into the long line while its parts are cut: the text as typed, and every row cut at the
// new width in the end.
TEST_F(RewrapTest, EditsInALongLineWhileItsPartsAreCut) {
  memo.Rewrap().SetLongLines(4000, 40);  // parts of a few rows: the keys land ahead of and behind them
  RewrapLoad(memo, RewrapLongLineDocument());
  const int head = RewrapRowOfLine(memo, 10);
  memo.Rewrap().SetStepBudget(0);
  memo.resize(450, 320);
  QCoreApplication::processEvents();
  memo.Rewrap().Start();
  memo.Rewrap().SetStepBudget(1);
  for (const int offset : {5, 150, 60, 400}) {
    memo.SetTextCursor(2, head + offset, true);
    memo.InsertChar(u'Q');
    memo.InsertChar(u' ');
    QCoreApplication::processEvents();  // a step or two between the keys
  }
  const std::vector<std::u16string> lines = RewrapLines(memo);
  memo.Rewrap().SetStepBudget(TQXMemoRewrap::kStepBudgetMs);
  memo.Rewrap().Finish();
  EXPECT_FALSE(memo.Rewrap().Running());
  EXPECT_EQ(RewrapLines(memo), lines);
  EXPECT_EQ(RewrapFirstDifference(RewrapRows(memo), Expected()), "");
}

// Switching wrap on for a large document cuts the rows in view at once and the rest in steps;
// the result is the whole pass's, and the document stays unmodified.
TEST_F(RewrapTest, WrapOnForALargeDocumentGoesInSteps) {
  memo.Wrap().SetSteppedWrapUnits(20'000);
  memo.Rewrap().SetLongLines(4000, 40);
  RewrapLoad(memo, RewrapLongLineDocument());
  memo.SetWordWrap(false);
  memo.SetTopLine(RewrapRowOfLine(memo, 12));
  memo.SetTextCursor(4, RewrapRowOfLine(memo, 13), true);
  const char16_t caret = RewrapCaretCharacter(memo);
  memo.Rewrap().SetStepBudget(0);
  const int topLine = RewrapLineOfRow(memo, memo.TopLine());
  memo.SetWordWrap(true);
  EXPECT_TRUE(memo.WordWrap());
  EXPECT_TRUE(memo.Rewrap().Running());
  EXPECT_TRUE(RewrapRowsFit(memo, memo.TopLine(), memo.TopLine() + memo.VisibleRowMax() - 1));
  memo.Rewrap().SetStepBudget(TQXMemoRewrap::kStepBudgetMs);
  memo.Rewrap().Finish();
  EXPECT_EQ(RewrapFirstDifference(RewrapRows(memo), Expected()), "");
  EXPECT_EQ(RewrapCaretCharacter(memo), caret);
  EXPECT_EQ(RewrapLineOfRow(memo, memo.TopLine()), topLine);
  EXPECT_FALSE(memo.Modified());
  memo.Wrap().SetSteppedWrapUnits(TQXMemoWrap::kSteppedWrapUnits);
}

TEST_F(RewrapTest, RewrapsLeaveNoTextGarbage) {
  // Re-cut lines point their rows into the line's text: width changes back and forth write no
  // text, so the store never has to compact a large document in one step. A line whose rows
  // an edit left apart is joined once and cut like the rest.
  RewrapLoad(memo, RewrapDocument(300));
  memo.SetTextCursor(3, RewrapRowOfLine(memo, 40) + 1, true);
  memo.InsertChar(u'x');
  const std::vector<std::u16string> lines = RewrapLines(memo);
  // The first width joins the edited line's rows; from then on nothing is written.
  memo.resize(700, 320);
  QCoreApplication::processEvents();
  memo.Rewrap().Start();
  memo.Rewrap().Finish();
  ASSERT_EQ(RewrapLines(memo), lines);
  const std::size_t garbage = memo.Lines().GarbageUnits();
  const std::size_t live = memo.Lines().TextUnits();
  for (const int width : {420, 820, 600, 500}) {
    SCOPED_TRACE(width);
    percents.clear();
    memo.resize(width, 320);
    QCoreApplication::processEvents();
    memo.Rewrap().Start();
    memo.Rewrap().Finish();
    ASSERT_FALSE(memo.Rewrap().Running());
    EXPECT_EQ(RewrapLines(memo), lines);
    EXPECT_EQ(RewrapRows(memo), Expected());
    EXPECT_EQ(memo.Lines().TextUnits(), live);
    EXPECT_EQ(memo.Lines().GarbageUnits(), garbage);
  }
}

}  // namespace
}  // namespace wexo
