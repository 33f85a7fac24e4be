// The worker's side of the spelling marks: after UpdateSpellCheck the rows off screen are checked
// by the worker, in slices, also while rows are inserted and deleted above where it has got to;
// a plain document is checked whole once loaded; with a syntax the lexer-state pass checks the
// rows it scans. One host (its word set behind a lock, as the dictionary is) answers both threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "SpellingTestSupport.h"
#include "../worker/WorkerTestSupport.h"
#include "memo/spelling/QXMemoSpelling.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;
using test::MarkedWords;

// The memo is shown and its worker runs, so marks appear at times the test cannot predict. Tests
// therefore wait for a state with a generous bound and halt the worker while they look at many
// rows.
class SpellingWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits();
  }
  // The short waits are static to the worker class; a default timing puts them back for the suites
  // that follow.
  static void TearDownTestSuite() { TBackgroundThread::SetTiming(TWorkerTiming{}); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.resize(500, 300);
    memo.setFocusPolicy(Qt::NoFocus);  // a focus change would halt or release the worker
    host.Hook(memo);
  }
  // Members are destroyed in reverse order, so the host goes before the memo. The hooks hold a
  // pointer to the host, and a worker still running then would ask an object that is gone.
  void TearDown() override { memo.StopTimersAndThreads(true); }

  /** Rows of "the fox" with a misspelt word on every third row. */
  static std::vector<std::u16string> Rows(int n) {
    std::vector<std::u16string> rows;
    // The letter runs from a to z and starts again, for example "b" at row 27. All single letters
    // are in the host's set, so "fxo" stays the only misspelt word of such a row.
    for (int i = 0; i < n; ++i) rows.push_back(i % 3 == 0 ? u"the fxo " + std::u16string(1, u'a' + i % 26) : u"the fox");
    return rows;
  }
  /** Whether every row holds the marks its own text calls for and waits for nothing. */
  bool AllRowsChecked() {
    // Held for the whole loop, so the answer describes one state of the document and not rows seen
    // at different times.
    const TQXCustomMemo::HaltScope halt(memo);
    TQXMemoStrings& store = memo.Lines();
    for (int row = 0; row < store.Count(); ++row) {
      const std::u16string text = store.GetLineString(row);
      // The expectation comes from the row's text, not from its number, so it still holds after
      // rows were inserted or deleted.
      const bool expected = text.find(u"fxo") != std::u16string::npos;
      const std::vector<std::u16string> marks = MarkedWords(memo, row);
      // Three things make a row unfinished: it is still flagged, it should have marks and has
      // none, or it has marks and should have none.
      if (store.GetLineAttribute(row).SpellCheck() || marks.empty() == expected) return false;
    }
    return true;
  }

  TQXMemo memo;
  test::WordListHost host{{u"the", u"fox", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l", u"m",
                           u"n", u"o", u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x", u"y", u"z", u"new"}};
};

// The plain case: the window marks its screen, and the worker brings the other thousands of rows
// to the same state.
TEST_F(SpellingWorkerTest, TheWorkerChecksEveryRowAfterUpdateSpellCheck) {
  test::LoadRows(memo, Rows(6000));
  memo.show();
  // Lets the worker run; the rows were loaded before, so it starts on a complete document.
  memo.SuspendThread(false);
  memo.UpdateSpellCheck();
  EXPECT_EQ(MarkedWords(memo, 0), std::vector<std::u16string>{u"fxo"}) << "on screen at once";
  // The bound only limits a failing run; the wait ends as soon as the condition holds.
  ASSERT_TRUE(test::serveUntilSeldom([&] { return AllRowsChecked(); }, 120s));
}

// The window's budget runs out on a slow host, so rows on screen are left over and have to be
// finished by the worker.
TEST_F(SpellingWorkerTest, RowsOnScreenTheWindowLeftAreTheWorkersFirst) {
  test::LoadRows(memo, Rows(6000));
  memo.show();
  memo.SuspendThread(false);
  host.DelayUs = 3000;  // slower than the window's budget allows for a screen
  memo.UpdateSpellCheck();
  // Back to full speed before waiting, or the worker would pay the delay for its own questions.
  host.DelayUs = 0;
  // Rounds down to a multiple of 3, where Rows puts "fxo": a last visible row of 16 gives 15. The
  // cap of 40 keeps the row near the top however large the window turns out.
  const int last = std::min(memo.LastVisibleLine(), 40) / 3 * 3;  // a row with a misspelt word
  ASSERT_GT(last, 3);
  ASSERT_TRUE(test::serveUntilSeldom([&] { return MarkedWords(memo, last) == std::vector<std::u16string>{u"fxo"}; }, 120s));
  ASSERT_TRUE(test::serveUntilSeldom([&] { return AllRowsChecked(); }, 120s));
}

// Goes through both ways in which marks disappear from the whole document: the check is no longer
// allowed, and a word becomes known.
TEST_F(SpellingWorkerTest, MarksGoEverywhereWithoutADictionaryAndAfterAnAddedWord) {
  // Looks at marks only, not at the flags for a pending check, since an empty document of marks is
  // all that is wanted here.
  const auto noMarks = [&] {
    const TQXCustomMemo::HaltScope halt(memo);
    for (int row = 0; row < memo.Lines().Count(); ++row)
      if (!MarkedWords(memo, row).empty()) return false;
    return true;
  };
  test::LoadRows(memo, Rows(6000));
  memo.show();
  memo.SuspendThread(false);
  memo.UpdateSpellCheck();
  ASSERT_TRUE(test::serveUntilSeldom([&] { return AllRowsChecked(); }, 120s));
  host.Allowed = false;
  memo.UpdateSpellCheck();
  EXPECT_TRUE(MarkedWords(memo, 0).empty()) << "on screen at once";
  ASSERT_TRUE(test::serveUntilSeldom(noMarks, 120s)) << "without a dictionary";
  // The marks have to be back on every row first, otherwise the added word below would have
  // nothing to remove.
  host.Allowed = true;
  memo.UpdateSpellCheck();
  ASSERT_TRUE(test::serveUntilSeldom([&] { return AllRowsChecked(); }, 120s));
  host.Add(u"fxo");
  memo.RecheckSpellMarks();
  EXPECT_TRUE(MarkedWords(memo, 0).empty()) << "on screen at once";
  ASSERT_TRUE(test::serveUntilSeldom(noMarks, 120s)) << "after the word was added";
}

// Checks the narrowed recheck through to the worker, by the questions the host received and not
// only by the marks that are left.
TEST_F(SpellingWorkerTest, AnAddedWordIsAskedAgainOnlyWhereItStands) {
  // Every third row holds "fxo", every other row "wxq": the added word concerns only the first.
  std::vector<std::u16string> rows;
  for (int i = 0; i < 6000; ++i) rows.push_back(i % 3 == 0 ? u"the fxo" : u"the wxq");
  test::LoadRows(memo, rows);
  memo.show();
  memo.SuspendThread(false);
  memo.UpdateSpellCheck();
  // Compares whole rows: each must hold exactly its one word, so a missing or an extra mark both
  // keep the wait going.
  const auto marks = [&](const std::u16string& fxo, const std::u16string& wxq) {
    const TQXCustomMemo::HaltScope halt(memo);
    for (int row = 0; row < memo.Lines().Count(); ++row)
      if (MarkedWords(memo, row) != std::vector<std::u16string>{row % 3 == 0 ? fxo : wxq}) return false;
    return true;
  };
  ASSERT_TRUE(test::serveUntilSeldom([&] { return marks(u"fxo", u"wxq"); }, 120s));
  // Read before the recheck, so that a larger count later means a pass that ended after it.
  const std::uint64_t sweeps = memo.Spelling().SweepsDone();
  host.Add(u"fxo");
  const int asked = host.Asked.load();
  memo.RecheckSpellMarks(u"fxo");
  EXPECT_TRUE(MarkedWords(memo, 0).empty()) << "on screen at once";
  // Waits for the pass and not for the marks: the marks may be gone while the worker still asks,
  // and the list of questions below has to be complete.
  ASSERT_TRUE(test::serveUntilSeldom([&] { return memo.Spelling().SweepsDone() > sweeps; }, 120s));
  const auto noFxo = [&] {
    const TQXCustomMemo::HaltScope halt(memo);
    // Marks must be there exactly where the row number is not divisible by 3, that is on the "wxq"
    // rows.
    for (int row = 0; row < memo.Lines().Count(); ++row)
      if (!MarkedWords(memo, row).empty() != (row % 3 != 0)) return false;
    return true;
  };
  EXPECT_TRUE(noFxo()) << "the worker took the word's marks away everywhere, the others stay";
  const std::vector<std::u16string> again = host.AskedSince(asked);
  EXPECT_EQ(std::count(again.begin(), again.end(), u"wxq"), 0) << "the other marks are not asked again";
  // The window's recheck and the worker's pass may each ask once; further questions would mean
  // asking per row.
  EXPECT_LE(std::count(again.begin(), again.end(), u"fxo"), 2) << "the word once on each thread";
}

// Changes rows near the top while the worker is on its way through 20000 of them, so that the row
// numbers it has reached keep shifting.
TEST_F(SpellingWorkerTest, RowsMovedWhileTheWorkerChecksAreCheckedAllTheSame) {
  test::LoadRows(memo, Rows(20000));
  memo.show();
  memo.SuspendThread(false);
  memo.UpdateSpellCheck();
  for (int round = 0; round < 20; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Declared inside the loop, so the worker is released at the end of each round and gets on
    // between two changes.
    const TQXCustomMemo::HaltScope halt(memo);
    TQXMemoStrings& store = memo.Lines();
    if (round % 2 == 0) {
      // Each deletion moves the rows below up by one, so with k rising this takes every second
      // row: first the old row 100, then 102, 104 and so on.
      for (int k = 0; k < 50; ++k) store.Delete(100 + k);
    } else {
      for (int k = 0; k < 30; ++k) {
        store.InsertSilent(200, u"new fxo row");
        // The inserted row is flagged by hand so that the worker finds it, also when its pass is
        // already beyond row 200.
        store.SetSpellCheck(200, true);
      }
    }
  }
  // Ten rounds delete 50 rows and ten insert 30, which leaves 19800 rows to be right.
  ASSERT_TRUE(test::serveUntilSeldom([&] { return AllRowsChecked(); }, 180s));
}

// No UpdateSpellCheck is called here; the marks have to follow from the load alone.
TEST_F(SpellingWorkerTest, APlainDocumentIsCheckedWholeOnceLoaded) {
  memo.show();
  memo.SuspendThread(false);
  test::LoadRows(memo, Rows(3000));
  // LoadRows fills the store directly, so the memo is told afterwards that its lines are new.
  memo.LinesChanged(true, true, true);
  EXPECT_EQ(MarkedWords(memo, 0), std::vector<std::u16string>{u"fxo"}) << "the first screen at once";
  ASSERT_TRUE(test::serveUntilSeldom([&] { return AllRowsChecked(); }, 120s));
}

// With a syntax the worker needs the lexer state of a row to know what may be checked, so the
// marks come with that pass.
TEST_F(SpellingWorkerTest, WithASyntaxTheLexerPassChecksTheRowsItScans) {
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++").Ok());
  memo.Syntax().Installed();
  std::vector<std::u16string> rows;
  // "int" is not in this host's set, so a check of code would mark every odd row as well, whose
  // comment holds known words only.
  for (int i = 0; i < 3000; ++i) rows.push_back(i % 2 == 0 ? u"int fxo = 1; // the fxo" : u"int fox; /* the fox */");
  test::LoadRows(memo, rows);
  memo.show();
  memo.SuspendThread(false);
  memo.SetUpdateSyntax(true);
  memo.SetUpdateFolding(true);
  ASSERT_TRUE(test::serveUntilSeldom([&] {
    const TQXCustomMemo::HaltScope halt(memo);
    // Rows 2998 and 2999 are the last two. An empty row 2999 alone would prove nothing, as it is
    // empty before the pass too; the mark on 2998 shows that the pass got there.
    return MarkedWords(memo, 2998) == std::vector<std::u16string>{u"fxo"} && MarkedWords(memo, 2999).empty();
  }, 120s));
  EXPECT_EQ(MarkedWords(memo, 0), std::vector<std::u16string>{u"fxo"}) << "the code's fxo is not checked";
}

}  // namespace
}  // namespace wexo
