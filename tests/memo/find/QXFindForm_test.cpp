// The incremental find bar on the offscreen platform, driven by real key events and clicks:
// opening it by quick find, the failure colour and beep, next and previous from the keys, hex
// input, its settings and texts through the editor's events, its place over the text area, the
// status events, closing, and searches that run in steps on a larger document.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/find/QXFindForm.h"
#include "memo/find/QXIncrementalSearch.h"
#include "memo/find/QXMemoFind.h"

namespace wexo {
namespace {

class BarMemo : public TQXMemo {
public:
  void Caret(int x, int y) {
    FCurX = x, FCurY = y;
    ClearSelection(false);
  }
};

struct BarSel {
  int sx, sy, ex, ey;
  friend bool operator==(const BarSel&, const BarSel&) = default;
};

std::ostream& operator<<(std::ostream& os, const BarSel& s) {
  return os << '(' << s.sx << ',' << s.sy << ")-(" << s.ex << ',' << s.ey << ')';
}

class FindBarTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(700, 400);
    memo.show();
    memo.Find().OnBeep = [this] { ++beeps; };
    memo.OnMemoReadBooleanSetting = [this](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                           bool& value, bool bDefault) {
      const auto found = settings.find(section + u"/" + key);
      value = found != settings.end() ? found->second : bDefault;
    };
    memo.OnMemoWriteBooleanSetting = [this](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                            bool value) { settings[section + u"/" + key] = value; };
    memo.OnIncrementalChange = [this](TQXCustomMemo*, const std::u16string& text, bool active) {
      reports.push_back(active ? text : u"<end>");
    };
  }
  void Load(const std::u16string& text) {
    memo.SetText(text);
    memo.Caret(0, 0);
  }
  TQFindForm& Open(const std::u16string& word = {}) {
    memo.acnIncrementalSearch(word);
    TQFindForm* bar = memo.Find().FindForm();
    EXPECT_NE(bar, nullptr);
    return *bar;
  }
  BarSel Sel() const {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo.OrderedSelection(sx, sy, ex, ey);
    return {sx, sy, ex, ey};
  }
  static void Type(TQFindForm& bar, const char* text) { QTest::keyClicks(bar.txtFind(), QString::fromLatin1(text)); }
  BarMemo memo;
  int beeps = 0;
  std::map<std::u16string, bool> settings;
  std::vector<std::u16string> reports;
};

TEST_F(FindBarTest, QuickFindOpensAnEmptyBarAndAVisibleOneTakesTheWord) {
  Load(u"alpha beta\r\ngamma beta");
  TQFindForm& bar = Open(u"alpha");
  EXPECT_TRUE(bar.isVisible());
  EXPECT_TRUE(bar.txtFind()->text().isEmpty());  // a word handed to a hidden bar is not shown
  EXPECT_TRUE(bar.FindText().empty());
  EXPECT_FALSE(memo.CanCopy());

  // Visible: the word replaces the text and is searched.
  Type(bar, "gam");
  ASSERT_EQ(Sel(), (BarSel{0, 1, 3, 1}));
  Open(u"beta");
  EXPECT_EQ(bar.txtFind()->text(), QStringLiteral("beta"));
  EXPECT_EQ(bar.FindText(), u"beta");
  EXPECT_EQ(Sel(), (BarSel{6, 0, 10, 0}));
  // An empty word leaves a visible bar's text alone.
  Open(u"");
  EXPECT_EQ(bar.txtFind()->text(), QStringLiteral("beta"));

  // Closed and opened again: empty once more.
  QTest::keyClick(bar.txtFind(), Qt::Key_Escape);
  EXPECT_FALSE(bar.isVisible());
  Open(u"gamma");
  EXPECT_TRUE(bar.isVisible());
  EXPECT_TRUE(bar.txtFind()->text().isEmpty());
}

TEST_F(FindBarTest, ATextThatDoesNotOccurColoursTheBoxAndBeepsUntilItIsDeleted) {
  Load(u"alpha beta\r\ngamma beta");
  TQFindForm& bar = Open();
  const TColor notFound = colors::RGB(255, 220, 200);
  Type(bar, "bet");
  EXPECT_EQ(Sel(), (BarSel{6, 0, 9, 0}));
  EXPECT_EQ(bar.EditColor(), bar.WindowColor());
  EXPECT_EQ(beeps, 0);
  Type(bar, "x");
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(bar.EditColor(), notFound);
  EXPECT_FALSE(memo.CanCopy());
  Type(bar, "y");  // every failed search beeps
  EXPECT_EQ(beeps, 2);
  QTest::keyClick(bar.txtFind(), Qt::Key_Backspace);
  EXPECT_EQ(bar.EditColor(), notFound);
  QTest::keyClick(bar.txtFind(), Qt::Key_Backspace);
  EXPECT_EQ(bar.EditColor(), bar.WindowColor());
  EXPECT_EQ(Sel(), (BarSel{6, 0, 9, 0}));
  for (int i = 0; i < 3; ++i) QTest::keyClick(bar.txtFind(), Qt::Key_Backspace);
  EXPECT_EQ(bar.EditColor(), bar.WindowColor());
  EXPECT_FALSE(memo.CanCopy());  // the empty text clears the selection
  EXPECT_EQ(beeps, 3);           // "betx" failed once more on its way back
}

TEST_F(FindBarTest, EnterAndDownGoToTheNextHitAndUpToThePreviousOne) {
  Load(u"x one\r\nx two\r\nx three");
  memo.SetSearchContinue(false);
  TQFindForm& bar = Open();
  Type(bar, "x");
  ASSERT_EQ(Sel(), (BarSel{0, 0, 1, 0}));
  QTest::keyClick(bar.txtFind(), Qt::Key_Return);
  EXPECT_EQ(Sel(), (BarSel{0, 1, 1, 1}));
  QTest::keyClick(bar.txtFind(), Qt::Key_Down);
  EXPECT_EQ(Sel(), (BarSel{0, 2, 1, 2}));
  QTest::keyClick(bar.txtFind(), Qt::Key_Up);
  EXPECT_EQ(Sel(), (BarSel{0, 1, 1, 1}));
  QTest::keyClick(bar.txtFind(), Qt::Key_Enter);
  EXPECT_EQ(Sel(), (BarSel{0, 2, 1, 2}));
  // The keys are the bar's: the text stays as typed.
  EXPECT_EQ(bar.txtFind()->text(), QStringLiteral("x"));
  // At the end without continuing: beep, colour, and the last hit stays.
  QTest::keyClick(bar.txtFind(), Qt::Key_Down);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(bar.EditColor(), colors::RGB(255, 220, 200));
  EXPECT_EQ(Sel(), (BarSel{0, 2, 1, 2}));
  // The buttons do the same.
  QTest::mouseClick(bar.btnUp(), Qt::LeftButton);
  EXPECT_EQ(Sel(), (BarSel{0, 1, 1, 1}));
  QTest::mouseClick(bar.btnDown(), Qt::LeftButton);
  EXPECT_EQ(Sel(), (BarSel{0, 2, 1, 2}));
}

TEST_F(FindBarTest, HexModeTakesHexDigitsOnlyAndMarksWholeCharacters) {
  Load(u"AB CD\r\nxAy");
  memo.SetHexView(true);
  TQFindForm& bar = Open();
  EXPECT_TRUE(bar.mWord()->isHidden());
  EXPECT_FALSE(bar.mHex()->isHidden());
  EXPECT_TRUE(bar.mHex()->isChecked());
  EXPECT_TRUE(bar.HexMode());
  EXPECT_FALSE(bar.mCase()->isEnabled());
  EXPECT_FALSE(bar.mHighlight()->isEnabled());
  EXPECT_FALSE(bar.mSkipTags()->isEnabled());
  Type(bar, "0g0x4 1-");
  EXPECT_EQ(bar.txtFind()->text(), QStringLiteral("0041"));
  // Four digits a character in the hex view of a text document: "0041" is "A".
  EXPECT_EQ(bar.FindText(), u"A");
  ASSERT_EQ(memo.HighlightFinds().Count(), 1);
  EXPECT_EQ(memo.HighlightFinds().Get(0), u"A");
  EXPECT_EQ(Sel(), (BarSel{0, 0, 1, 0}));
  // Incomplete groups mark and search nothing.
  Type(bar, "00");
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);
  EXPECT_EQ(bar.FindText(), u"A");
  Type(bar, "42");
  EXPECT_EQ(bar.FindText(), u"AB");
  EXPECT_EQ(Sel(), (BarSel{0, 0, 2, 0}));
  // Hex off: any text again (the box is emptied as Highlight is on).
  QTest::mouseClick(bar.mHex(), Qt::LeftButton);
  EXPECT_FALSE(bar.HexMode());
  EXPECT_TRUE(bar.txtFind()->text().isEmpty());
  Type(bar, "xA");
  EXPECT_EQ(bar.txtFind()->text(), QStringLiteral("xA"));
  EXPECT_EQ(Sel(), (BarSel{0, 1, 2, 1}));
  memo.SetHexView(false);
}

TEST_F(FindBarTest, OptionsAreReadWhenShownAndWrittenWhenClicked) {
  Load(u"Word word\r\n<word>");
  settings[u"Search/IncrementCase"] = true;
  settings[u"Search/IncrementHighlightAll"] = false;
  memo.OnMemoReadLanguageValue = [](TQXCustomMemo*, const std::u16string& section, const std::u16string& key,
                                    std::u16string& value) { value = section + u"." + key + u":" + value; };
  TQFindForm& bar = Open();
  EXPECT_TRUE(bar.mCase()->isChecked());
  EXPECT_FALSE(bar.mHighlight()->isChecked());
  EXPECT_FALSE(bar.mWord()->isChecked());
  EXPECT_FALSE(bar.mSkipTags()->isChecked());
  EXPECT_FALSE(bar.mStartFromCursor()->isChecked());
  // The texts come through the language event, with the bar's English as the default.
  EXPECT_EQ(bar.mSkipTags()->text(), QStringLiteral("FindReplace.016:Skip tags"));
  EXPECT_EQ(bar.mHighlight()->text(), QStringLiteral("FindReplace.169:Highlight all"));
  EXPECT_EQ(bar.mStartFromCursor()->text(), QStringLiteral("FindReplace.190:Start from the caret"));
  EXPECT_EQ(bar.txtFind()->toolTip(), QStringLiteral("Misc.267:Text to find"));
  EXPECT_EQ(bar.btnClose()->toolTip(), QStringLiteral("Misc.271:Close"));
  EXPECT_EQ(bar.mWord()->toolTip(), QStringLiteral("Hints.290:Whole word"));
  EXPECT_EQ(bar.mCase()->toolTip(), QStringLiteral("Hints.291:Match case"));

  Type(bar, "word");
  EXPECT_EQ(Sel(), (BarSel{5, 0, 9, 0}));  // case: not "Word"
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);
  settings.clear();
  QTest::mouseClick(bar.mCase(), Qt::LeftButton);
  EXPECT_EQ(settings[u"Search/IncrementCase"], false);
  EXPECT_EQ(Sel(), (BarSel{0, 0, 4, 0}));  // searched again
  QTest::mouseClick(bar.mWord(), Qt::LeftButton);
  EXPECT_EQ(settings[u"Search/IncrementWholeWords"], true);
  bar.mSkipTags()->trigger();
  EXPECT_EQ(settings[u"Search/IncrementSkipTags"], true);
  bar.mStartFromCursor()->trigger();
  EXPECT_EQ(settings[u"Search/IncrementStartFromCursor"], true);
  bar.mHighlight()->trigger();
  EXPECT_EQ(settings[u"Search/IncrementHighlightAll"], true);
  ASSERT_EQ(memo.HighlightFinds().Count(), 1);  // marked at once
  EXPECT_EQ(memo.HighlightFinds().Get(0), u"word");
  EXPECT_TRUE(memo.FindAllSettingsRef().bWord);
  EXPECT_TRUE(memo.FindAllSettingsRef().bSkipTags);
  EXPECT_EQ(settings.size(), 5u);

  // Skip tags and whole word: from the caret on row 1 nothing but the tag name is left.
  memo.Caret(0, 1);
  QTest::keyClick(bar.txtFind(), Qt::Key_Backspace);
  Type(bar, "d");
  EXPECT_EQ(beeps, 2);  // "wor" is no whole word, and the tag name is skipped
  // The options button opens the menu below itself.
  QTest::mouseClick(bar.btnOptions(), Qt::LeftButton);
  EXPECT_TRUE(bar.ElPopupMenu1()->isVisible());
  EXPECT_GT(bar.ElPopupMenu1()->y(), bar.btnOptions()->mapToGlobal(QPoint(0, 0)).y());
  bar.ElPopupMenu1()->hide();
}

TEST_F(FindBarTest, TheBarSitsAtTheTopRightOfTheTextAreaLeftOfTheMap) {
  Load(u"text");
  TQFindForm& bar = Open();
  const QPoint origin = memo.viewport()->mapTo(&memo, QPoint(0, 0));
  EXPECT_EQ(bar.y(), origin.y() + 1);
  EXPECT_EQ(bar.x() + bar.width(), origin.x() + memo.viewport()->width());
  EXPECT_EQ(bar.height(), bar.RzToolbar1()->height() + 4);
  EXPECT_EQ(bar.btnUp()->width(), bar.txtFind()->height());
  EXPECT_EQ(bar.RzToolbar1()->x() + bar.RzToolbar1()->width(), bar.width() - 5);
  EXPECT_EQ(bar.txtFind()->x() + bar.txtFind()->width(), bar.RzToolbar1()->x() - 10);
  QTest::keyClick(bar.txtFind(), Qt::Key_Escape);

  memo.SetShowDocumentMap(true);
  memo.resize(800, 400);
  Open();
  const int map = memo.DocumentMapStripWidth();
  EXPECT_EQ(bar.x() + bar.width(), origin.x() + memo.viewport()->width() - map);
  // It follows the editor's size.
  memo.resize(900, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.x() + bar.width(), origin.x() + memo.viewport()->width() - memo.DocumentMapStripWidth());
  memo.SetShowDocumentMap(false);
}

TEST_F(FindBarTest, ClosingRemovesTheMarksAndEndsTheStatusText) {
  Load(u"one two one");
  TQFindForm& bar = Open();
  Type(bar, "one");
  ASSERT_EQ(memo.HighlightFinds().Count(), 1);
  // Opening searches the empty text, which ends the status text.
  EXPECT_EQ(reports, (std::vector<std::u16string>{u"<end>", u"o", u"on", u"one"}));
  QTest::keyClick(bar.btnClose(), Qt::Key_Escape);  // Esc anywhere on the bar
  EXPECT_FALSE(bar.isVisible());
  EXPECT_EQ(memo.HighlightFinds().Count(), 0);
  EXPECT_EQ(reports.back(), u"<end>");
  EXPECT_EQ(Sel(), (BarSel{0, 0, 3, 0}));  // the hit stays selected

  // Without Highlight the marks of another search stay.
  Open();
  bar.mHighlight()->trigger();
  memo.AddHighlightFindToList(u"two", false, false, false);
  QTest::mouseClick(bar.btnClose(), Qt::LeftButton);
  EXPECT_FALSE(bar.isVisible());
  EXPECT_EQ(memo.HighlightFinds().Count(), 1);
}

// ---- Searches in steps -----------------------------------------------------------------------------

std::u16string BarRows(int count, int needleRow) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    text += i == needleRow ? u"row with the needle" : u"row with nothing";
    if (i + 1 < count) text += u"\r\n";
  }
  return text;
}

TEST_F(FindBarTest, AStepwiseSearchEndsLikeTheWholeOneAndANewKeyStopsIt) {
  Load(BarRows(3000, 2500));
  TQXIncrementalSearch& search = memo.Find().Incremental();
  search.SetStepRows(100);
  TQFindForm& bar = Open();
  Type(bar, "need");
  // "n" is found at once; "ne" … "need" search on between events.
  EXPECT_TRUE(search.Busy());
  EXPECT_FALSE(memo.CanCopy());
  ASSERT_TRUE(test::serveUntil([&] { return !search.Busy(); }));
  EXPECT_EQ(Sel(), (BarSel{13, 2500, 17, 2500}));
  EXPECT_EQ(bar.EditColor(), bar.WindowColor());

  // A key while a search runs ends it: only the last text's result counts.
  Type(bar, "lz");
  EXPECT_TRUE(search.Busy());
  ASSERT_TRUE(test::serveUntil([&] { return !search.Busy(); }));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(bar.EditColor(), colors::RGB(255, 220, 200));
  EXPECT_FALSE(memo.CanCopy());

  // Next and previous in steps, around the end without asking.
  bar.txtFind()->clear();
  Type(bar, "needle");
  ASSERT_TRUE(test::serveUntil([&] { return !search.Busy(); }));
  memo.SetSearchContinue(true);
  memo.SetSearchContinueMessage(u"");
  QTest::keyClick(bar.txtFind(), Qt::Key_Down);
  ASSERT_TRUE(test::serveUntil([&] { return !search.Busy(); }));
  EXPECT_EQ(Sel(), (BarSel{13, 2500, 19, 2500}));  // around the document to the same hit
  EXPECT_EQ(beeps, 1);

  // A step to the next hit that is stopped by closing keeps the hit it started from.
  QTest::keyClick(bar.txtFind(), Qt::Key_Up);
  EXPECT_TRUE(search.Busy());
  QTest::keyClick(bar.txtFind(), Qt::Key_Escape);
  EXPECT_FALSE(search.Busy());
  EXPECT_EQ(Sel(), (BarSel{13, 2500, 19, 2500}));
  search.SetStepRows(0);
}

TEST_F(FindBarTest, LongRowsSearchedInPiecesFindWhatTheWholeSearchFinds) {
  std::mt19937 rng(11);
  const std::u16string alphabet = u"ab _";
  const std::u16string patterns[] = {u"ab", u"a", u"bab", u"a_b", u"B", u"abab"};
  const auto randomRow = [&](int length) {
    std::u16string row;
    for (int i = 0; i < length; ++i) row += alphabet[rng() % alphabet.size()];
    return row;
  };
  for (int round = 0; round < 300; ++round) {
    const int length = 5 + static_cast<int>(rng() % 60);
    Load(randomRow(length) + u"\r\n" + randomRow(8));
    const std::u16string& pattern = patterns[rng() % std::size(patterns)];
    TQXFindOptions options = TQXFindOption::frDownward;
    if (rng() % 2 != 0) options |= TQXFindOption::frWord;
    if (rng() % 2 != 0) options |= TQXFindOption::frCase;
    const int x = static_cast<int>(rng() % static_cast<unsigned>(length + 1));
    memo.Caret(x, 0);
    const bool whole = memo.FindText(pattern, options, -1, -1, -1, -1, false);
    const BarSel expected = Sel();

    memo.Caret(x, 0);
    TQXMemoFind::TFindRun run;
    TQXMemoFind::TFindBudget budget;
    budget.RowChunk = 1 + rng() % 4;
    budget.MaxRows = 1;
    TQXMemoFind::TFindStatus status = memo.Find().BeginFind(run, pattern, options, -1, -1, -1, -1);
    int steps = 0;
    while (status == TQXMemoFind::TFindStatus::Pending && steps++ < 10000) status = memo.Find().ContinueFind(run, budget);
    EXPECT_EQ(status == TQXMemoFind::TFindStatus::Found, whole) << round;
    EXPECT_EQ(Sel(), expected) << round;
  }
}

TEST_F(FindBarTest, TheEditorsEndStopsARunningSearch) {
  for (const bool next : {false, true}) {
    auto other = std::make_unique<BarMemo>();
    other->SetText(BarRows(2000, 1999));
    other->acnIncrementalSearch(u"");
    other->Find().OnBeep = [] {};
    QTest::keyClicks(other->Find().FindForm()->txtFind(), QStringLiteral("needle"));
    // On a loaded machine the first search may still be running; Up must start from its find.
    for (int i = 0; i < 100000 && other->Find().Incremental().Busy(); ++i) QCoreApplication::processEvents();
    other->Find().Incremental().SetStepRows(50);
    QTest::keyClicks(other->Find().FindForm()->txtFind(), next ? QStringLiteral("") : QStringLiteral("s"));
    if (next) QTest::keyClick(other->Find().FindForm()->txtFind(), Qt::Key_Up);
    ASSERT_TRUE(other->Find().Incremental().Busy()) << next;
    other.reset();
  }
  // The timer went with it: serving events touches nothing freed.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  SUCCEED();
}

// ---- Occurrences ------------------------------------------------------------------------------------

TEST_F(FindBarTest, OccurrencesOfTheWordTheSelectionOrTheTokenAtTheCaret) {
  Load(u"foo bar foo\r\nbar foo.");
  std::u16string word;
  memo.Caret(1, 0);  // inside the first "foo": the search goes on from the caret
  ASSERT_TRUE(memo.acnNextOccurrence(word));
  EXPECT_EQ(word, u"foo");
  EXPECT_EQ(Sel(), (BarSel{8, 0, 11, 0}));
  word.clear();  // the selection is the text now
  ASSERT_TRUE(memo.acnNextOccurrence(word));
  EXPECT_EQ(Sel(), (BarSel{4, 1, 7, 1}));
  word.clear();
  EXPECT_FALSE(memo.acnNextOccurrence(word));
  EXPECT_EQ(word, u"foo");
  // Backward from the end; at a separator the token left of the caret.
  memo.Caret(8, 1);
  word.clear();
  ASSERT_TRUE(memo.acnPreviousOccurrence(word));
  EXPECT_EQ(word, u"foo");
  EXPECT_EQ(Sel(), (BarSel{4, 1, 7, 1}));
  // At a token's end the search takes that token first, then the one before.
  memo.Caret(3, 1);
  word.clear();
  ASSERT_TRUE(memo.acnPreviousOccurrence(word));
  EXPECT_EQ(word, u"bar");
  EXPECT_EQ(Sel(), (BarSel{0, 1, 3, 1}));
  word.clear();
  ASSERT_TRUE(memo.acnPreviousOccurrence(word));
  EXPECT_EQ(Sel(), (BarSel{4, 0, 7, 0}));
  // A word given is searched as it is.
  word = u"oo";
  memo.Caret(0, 0);
  ASSERT_TRUE(memo.acnNextOccurrence(word));
  EXPECT_EQ(Sel(), (BarSel{1, 0, 3, 0}));
  // Nothing at the caret: nothing to search.
  Load(u"a   b");
  memo.Caret(3, 0);
  word.clear();
  EXPECT_FALSE(memo.acnNextOccurrence(word));
  EXPECT_TRUE(word.empty());
}

}  // namespace
}  // namespace wexo
