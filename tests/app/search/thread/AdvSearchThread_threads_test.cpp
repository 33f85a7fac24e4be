// The search thread over real editors: the active document's ranges and the column search, all
// open documents, comments and strings skipped by the lexer's real states, failures of the
// expression, and the ends a user can force: the tab closed mid-search, the search stopped by a
// new one, the owner gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestHost.h"

namespace wexo {
namespace {

using search::TAdvSearchOptions;
using search::TAdvSearchThread;
using search::TSearchError;
using search::TSearchHit;

// Drives TAdvSearchThread against the fixture's host, which plays the window. A test adds tabs,
// fills the options and either calls host.run, which hands back the outcome, or builds the thread
// itself so that it can step in midway. What the search reports gathers in the host's fields, such
// as Hits, Batches, Probes, Ends and Done. Several tests loop over cases on one host, so leftovers
// of the round before must be cleared or counted in. The interrupting tests serve events until a
// first batch or probe, act, and then look at what still ran.
class AdvSearchThreadTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  test::SearchTestHost host;
};

/** "line:column:match|line text" of every hit. */
std::vector<std::string> Described(const std::vector<TSearchHit>& hits) {
  std::vector<std::string> out;
  for (const TSearchHit& h : hits) {
    out.push_back(std::to_string(h.Line) + ":" + std::to_string(h.PosX) + ":" + QString::fromStdU16String(h.Match).toStdString() +
                  "|" + QString::fromStdU16String(h.LineText).toStdString());
  }
  return out;
}

TEST_F(AdvSearchThreadTest, FindAllInTheActiveDocumentHonoursItsRange) {
  const std::u16string text = u"beta one\r\ntwo beta BETA\r\nbeta";
  struct Case {
    const char* name;
    bool fromCursor, up, selection, column, matchCase;
    int caretX, caretY;
    int selStartX, selStartY, selEndX, selEndY;  // equal points: no selection
    std::vector<std::string> expected;
  };
  // Points are x before y, from 0. In "two beta BETA" the hits cover columns 4 to 7 and 9 to 12.
  // An upward search with the caret at 8 still takes the first one; with the caret at 5 that hit
  // would be cut, so it is dropped. The selection from (9,1) to (3,1) runs backwards: its start is
  // 3, so the hit at 4 is found although the caret stands at 9. The column selection from (0,0) to
  // (8,1) covers columns 0 to 7 of two rows and leaves out BETA.
  const std::vector<Case> cases = {
      {"whole text", false, false, false, false, false, 0, 0, 0, 0, 0, 0,
       {"0:0:beta|beta one", "1:4:beta|two beta BETA", "1:9:BETA|two beta BETA", "2:0:beta|beta"}},
      {"match case", false, false, false, false, true, 0, 0, 0, 0, 0, 0,
       {"0:0:beta|beta one", "1:4:beta|two beta BETA", "2:0:beta|beta"}},
      {"from the caret", true, false, false, false, false, 5, 1, 0, 0, 0, 0,
       {"1:9:BETA|two beta BETA", "2:0:beta|beta"}},
      {"from the start up to the caret", true, true, false, false, false, 8, 1, 0, 0, 0, 0,
       {"0:0:beta|beta one", "1:4:beta|two beta BETA"}},
      {"a hit across the caret is not up to it", true, true, false, false, false, 5, 1, 0, 0, 0, 0,
       {"0:0:beta|beta one"}},
      {"from the selection's start", true, false, false, false, false, 9, 1, 9, 1, 3, 1,
       {"1:4:beta|two beta BETA", "1:9:BETA|two beta BETA", "2:0:beta|beta"}},
      {"in the selection", false, false, true, false, false, 0, 2, 2, 0, 0, 2,
       {"1:4:beta|two beta BETA", "1:9:BETA|two beta BETA"}},
      {"in a column selection", false, false, true, true, false, 0, 0, 0, 0, 8, 1,
       {"0:0:beta|beta one", "1:4:beta|two beta BETA"}},
      {"in a column selection, match case", false, false, true, true, true, 0, 0, 4, 1, 13, 2,
       {"1:4:beta|two beta BETA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Tabs.clear();
    host.Hits.clear();
    TQXMemo* memo = host.addTab(text, "/d/a.txt");
    memo->SetColumnMode(c.column);
    memo->SetTextCursor(c.caretX, c.caretY, true);
    memo->SetSelectionSilent(c.selStartX, c.selStartY, c.selEndX, c.selEndY);
    TAdvSearchOptions o = test::FindAllOptions(u"beta");
    o.bFromCursor = c.fromCursor;
    o.bUp = c.up;
    o.bFromSelection = c.selection;
    o.bCase = c.matchCase;
    const search::TSearchOutcome outcome = host.run(o);
    EXPECT_EQ(outcome.Error, TSearchError::None);
    EXPECT_FALSE(outcome.Cancelled);
    EXPECT_EQ(Described(host.Hits), c.expected);
    for (const TSearchHit& h : host.Hits) EXPECT_EQ(h.File, u"/d/a.txt");
    // Ends is not reset between cases, so the expected value is the case's index plus one: the
    // third case expects 3. The pointer difference needs c to be a reference into cases; a copy
    // would have another address.
    EXPECT_EQ(host.Ends, static_cast<int>(&c - cases.data()) + 1);  // the end step ran each time
  }
  EXPECT_FALSE(host.OffThread);
}

TEST_F(AdvSearchThreadTest, AnExpressionInAColumnSelectionBeginsInsideIt) {
  TQXMemo* memo = host.addTab(u"beta one\r\ntwo beta BETA\r\nbeta", "/d/a.txt");
  memo->SetColumnMode(true);
  memo->SetSelectionSilent(0, 0, 4, 2);  // columns 0 to 3 of every row
  TAdvSearchOptions o = test::FindAllOptions(u"b\\w+");
  o.bRegular = true;
  o.bFromSelection = true;
  host.run(o);
  EXPECT_EQ(Described(host.Hits), (std::vector<std::string>{"0:0:beta|beta one", "2:0:beta|beta"}));
}

TEST_F(AdvSearchThreadTest, AnExpressionSeesTheWholeDocumentAcrossLines) {
  host.addTab(u"first a\r\nb second\r\nthird a\r\nb", "/d/x.txt");
  // The doubled backslashes leave \r and \n for the expression engine to read. A hit is placed by
  // its first character, here the a at column 6, and its line text is that first line alone.
  TAdvSearchOptions o = test::FindAllOptions(u"a\\r\\nb");
  o.bRegular = true;
  host.run(o);
  EXPECT_EQ(Described(host.Hits), (std::vector<std::string>{"0:6:a\r\nb|first a", "2:6:a\r\nb|third a"}));
}

TEST_F(AdvSearchThreadTest, CountingReportsEveryHitWithoutLocatingIt) {
  host.addTab(u"ab x ab\r\nAB", "/d/c.txt");
  TAdvSearchOptions o = test::FindAllOptions(u"ab");
  o.bCount = true;
  o.bListItemsFound = false;
  host.run(o);
  ASSERT_EQ(host.Hits.size(), 3u);
  EXPECT_EQ(host.Hits[2].Match, u"AB");
  for (const TSearchHit& h : host.Hits) EXPECT_TRUE(h.LineText.empty());
}

TEST_F(AdvSearchThreadTest, AllOpenDocumentsAreSearchedInTabOrder) {
  host.addTab(u"x foo", "/d/1.txt");
  host.addTab(u"", "", false);  // a tab without an editor
  host.addTab(u"", "/d/empty.txt");
  host.addTab(u"foo\r\nfoo", "/d/3.txt");
  // The last tab is active, yet hits are expected from tab 0 onwards: the order does not start at
  // the active document.
  host.Active = 3;
  TAdvSearchOptions o = test::FindAllOptions(u"foo");
  o.bCurrent = false;
  o.bAllOpen = true;
  const search::TSearchOutcome outcome = host.run(o);
  ASSERT_EQ(host.Hits.size(), 3u);
  EXPECT_EQ(host.Hits[0].File, u"/d/1.txt");
  EXPECT_EQ(host.Hits[0].PosX, 2);
  EXPECT_EQ(host.Hits[1].File, u"/d/3.txt");
  EXPECT_EQ(host.Hits[2].Line, 1);
  EXPECT_EQ(outcome.FilesSearched, 2);  // the empty one is passed over
}

TEST_F(AdvSearchThreadTest, CommentsAndStringsAreSkippedByTheLexersOwnStates) {
  const std::u16string text =
      u"int foo = 1; // foo\r\n"
      u"/* foo\r\n"
      u"   foo */ const char* s = \"foo\";\r\n"
      u"foo();";
  struct Case {
    const char* name;
    bool comments, strings, regular;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nothing skipped", false, false, false, {"0:4", "0:16", "1:3", "2:3", "2:27", "3:0"}},
      {"comments", true, false, false, {"0:4", "2:27", "3:0"}},
      {"strings", false, true, false, {"0:4", "0:16", "1:3", "2:3", "3:0"}},
      {"both", true, true, false, {"0:4", "3:0"}},
      {"an expression is never filtered", true, true, true, {"0:4", "0:16", "1:3", "2:3", "2:27", "3:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Tabs.clear();
    host.Hits.clear();
    TQXMemo* memo = host.addTab(text, "/d/a.cpp");
    ASSERT_TRUE(test::InstallCpp(*memo));
    TAdvSearchOptions o = test::FindAllOptions(u"foo");
    o.bSkipComments = c.comments;
    o.bSkipStrings = c.strings;
    o.bRegular = c.regular;
    host.run(o);
    std::vector<std::string> found;
    for (const TSearchHit& h : host.Hits) found.push_back(std::to_string(h.Line) + ":" + std::to_string(h.PosX));
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(AdvSearchThreadTest, ABadOrRunawayExpressionEndsWithItsReason) {
  host.addTab(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "/d/r.txt");
  TAdvSearchOptions o = test::FindAllOptions(u"(");
  o.bRegular = true;
  search::TSearchOutcome outcome = host.run(o);
  EXPECT_EQ(outcome.Error, TSearchError::BadPattern);
  EXPECT_FALSE(outcome.ErrorMessage.empty());
  EXPECT_EQ(host.Ends, 1);

  // Nested repeats can divide the run of a in exponentially many ways, and the closing b keeps $
  // from matching, so plain backtracking would try them all. The search has to give up with
  // LimitHit instead of running on.
  o.sFind = u"(a*)*(a+)+$";
  outcome = host.run(o);
  EXPECT_EQ(outcome.Error, TSearchError::LimitHit);
  EXPECT_TRUE(host.Hits.empty());
}

TEST_F(AdvSearchThreadTest, ClosingTheTabMidSearchEndsTheDocumentCleanly) {
  // The first round catches the search while it delivers batches of hits, the second while it asks
  // the lexer about comments. host.run returns after the end, so the thread is built by hand here.
  for (const bool probing : {false, true}) {
    SCOPED_TRACE(probing ? "while probing the lexer" : "while listing");
    host.Tabs.clear();
    host.Hits.clear();
    host.Batches = 0;
    TQXMemo* memo = host.addTab(test::ManyHits(20000), "/d/big.txt");
    ASSERT_TRUE(test::InstallCpp(*memo));
    TAdvSearchOptions o = test::FindAllOptions(u"ab");
    o.bSkipComments = probing;
    // The first round's outcome would satisfy the second round's wait for Done at once.
    host.Done.reset();
    TAdvSearchThread thread(host, o);
    thread.Start();
    ASSERT_TRUE(test::serveUntil([&] { return host.Batches >= 1 || host.Probes >= 1; }));
    host.Tabs.clear();  // the user closed the tab between two steps
    ASSERT_TRUE(test::serveUntil([&] { return host.Done.has_value(); }));
    EXPECT_EQ(host.Done->Error, TSearchError::None);
    if (probing) {
      EXPECT_LT(host.Hits.size(), 100000u);  // the document's end came with the next probe
    }
  }
}

// Stop(true) is called on the very thread that has to serve the search's steps. If it merely
// waited, the worker would wait for its step and the stop for the worker, and neither would move.
TEST_F(AdvSearchThreadTest, StoppingWithoutServingEventsNeverDeadlocks) {
  host.addTab(test::ManyHits(3000), "/d/big.txt");
  for (int round = 0; round < 5; ++round) {
    host.Done.reset();
    host.Ends = 0;
    TAdvSearchThread thread(host, test::FindAllOptions(u"ab"));
    thread.Start();
    // No event loop runs here: the stop serves the steps itself. The end step still runs.
    thread.Stop(true);
    EXPECT_FALSE(thread.Running());
    EXPECT_LE(host.Ends, 1);
  }
  // The condition is always false, so events are served for the whole 50 ms. A finish notice still
  // in the queue would arrive in that time and set Done.
  test::serveUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(host.Done.has_value());  // a stopped search has no end handler
}

TEST_F(AdvSearchThreadTest, ASecondSearchStopsTheFirstMidWay) {
  host.addTab(test::ManyHits(3000), "/d/big.txt");
  auto first = std::make_unique<TAdvSearchThread>(host, test::FindAllOptions(u"ab"));
  first->Start();
  ASSERT_TRUE(test::serveUntil([&] { return host.Batches >= 1; }));
  first->Stop(true);
  first.reset();
  EXPECT_EQ(host.Ends, 1);
  // The first search has ended, so no late batch can mix ab hits into the new list. Four "b a"
  // hits are expected on each of the 3000 lines, 12000 in all.
  host.Hits.clear();
  const search::TSearchOutcome outcome = host.run(test::FindAllOptions(u"b a"));
  EXPECT_FALSE(outcome.Cancelled);
  EXPECT_EQ(host.Hits.size(), 3000u * 4u);
}

TEST_F(AdvSearchThreadTest, TheOwnerGoingMidSearchRunsNothingMore) {
  // A host apart from the fixture's, so that it can be destroyed within the test. The thread was
  // built on it, so the thread goes first and the host after.
  auto owned = std::make_unique<test::SearchTestHost>();
  owned->addTab(test::ManyHits(3000), "/d/big.txt");
  auto thread = std::make_unique<TAdvSearchThread>(*owned, test::FindAllOptions(u"ab"));
  thread->Start();
  ASSERT_TRUE(test::serveUntil([&] { return owned->Batches >= 1; }));
  const int batches = owned->Batches;
  thread.reset();  // as the window does when it goes: no further step
  EXPECT_EQ(owned->Batches, batches);
  // Destroying the thread differs from Stop(true), after which one end step is expected: here not
  // even that may run.
  EXPECT_EQ(owned->Ends, 0);
  owned.reset();
  // A step left in the queue would now meet a destroyed host; serving events once more brings it
  // out.
  test::serveUntil([] { return false; }, std::chrono::milliseconds(50));
}

TEST_F(AdvSearchThreadTest, TheEndHandlerMayDestroyTheThread) {
  host.addTab(u"x y x", "/d/a.txt");
  auto thread = std::make_unique<TAdvSearchThread>(host, test::FindAllOptions(u"x"));
  // The handler destroys the thread while the thread's own notice is still being delivered, so
  // nothing may touch the thread once the handler has returned. The null pointer is also what the
  // wait below looks for.
  host.onDone = [&] { thread.reset(); };
  thread->Start();
  ASSERT_TRUE(test::serveUntil([&] { return thread == nullptr; }));
  EXPECT_EQ(host.Hits.size(), 2u);
}

TAdvSearchOptions ReplaceOptions(const std::u16string& find, const std::u16string& replace) {
  TAdvSearchOptions o = test::FindAllOptions(find);
  o.sReplace = replace;
  o.bReplace = true;
  o.bListItemsReplaced = true;
  return o;
}

TEST_F(AdvSearchThreadTest, ReplaceAllChangesTheDocumentInOneUndoStep) {
  struct Case {
    const char* name;
    bool fromCursor, selection, column, matchCase;
    int caretX, caretY, selStartX, selStartY, selEndX, selEndY;
    std::u16string expected;
    int count;
  };
  const std::u16string text = u"a x a\r\nA a\na";
  // Each replacement is one character longer than what it replaces, so a change moves the later
  // hits on its line. In the column case column 0 of rows 0 to 2 is selected; match case spares
  // the A of row 1, which leaves two replacements.
  const std::vector<Case> cases = {
      {"whole text", false, false, false, false, 0, 0, 0, 0, 0, 0, u"bb x bb\r\nbb bb\nbb", 5},
      {"match case", false, false, false, true, 0, 0, 0, 0, 0, 0, u"bb x bb\r\nA bb\nbb", 4},
      {"from the caret", true, false, false, false, 1, 0, 0, 0, 0, 0, u"a x bb\r\nbb bb\nbb", 4},
      {"from the caret on a later line", true, false, false, false, 1, 1, 0, 0, 0, 0, u"a x a\r\nA bb\nbb", 2},
      {"in a column selection, match case", false, true, true, true, 0, 0, 0, 0, 1, 2, u"bb x a\r\nA a\nbb", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Tabs.clear();
    host.Hits.clear();
    TQXMemo* memo = host.addTab(text, "/d/r.txt");
    memo->SetColumnMode(c.column);
    memo->SetTextCursor(c.caretX, c.caretY, true);
    memo->SetSelectionSilent(c.selStartX, c.selStartY, c.selEndX, c.selEndY);
    TAdvSearchOptions o = ReplaceOptions(u"a", u"bb");
    o.bFromCursor = c.fromCursor;
    o.bFromSelection = c.selection;
    o.bCase = c.matchCase;
    const search::TSearchOutcome outcome = host.run(o);
    EXPECT_EQ(outcome.Error, TSearchError::None) << QString::fromStdU16String(outcome.ErrorMessage).toStdString();
    EXPECT_EQ(memo->GetText(), c.expected);
    EXPECT_EQ(outcome.SearchCount, c.count);
    EXPECT_EQ(host.Count, c.count);
    EXPECT_EQ(host.Hits.size(), static_cast<std::size_t>(c.count));
    for (const TSearchHit& h : host.Hits) {
      EXPECT_TRUE(h.Replace);
      // The length is that of the inserted bb, not of the a that was found.
      EXPECT_EQ(h.Length, 2);
    }
    EXPECT_TRUE(memo->Modified());
    EXPECT_FALSE(memo->ReadOnly());  // the pass's hold has ended
    // A single undo has to take back the whole pass, five replacements in the first case.
    memo->Undo();
    EXPECT_EQ(memo->GetText(), text);
  }
}

TEST_F(AdvSearchThreadTest, AReplaceLeavesCommentsAndStringsWhenAskedAndHoldsTheDocumentMeanwhile) {
  TQXMemo* memo = host.addTab(u"foo(); // foo\r\nx = \"foo\"; foo();", "/d/r.cpp");
  ASSERT_TRUE(test::InstallCpp(*memo));
  bool heldWhileAsked = false;
  TAdvSearchOptions o = ReplaceOptions(u"foo", u"bar");
  o.bSkipComments = true;
  o.bSkipStrings = true;
  // Runs in the middle of the pass, when the lexer is asked, and notes whether the editor is
  // read-only at that moment. After the run the hold is over and could no longer be seen.
  host.onProbe = [&] { heldWhileAsked = memo->ReadOnly(); };
  host.run(o);
  // The handler refers to locals of this test, while the host belongs to the fixture and outlives
  // them.
  host.onProbe = nullptr;
  EXPECT_TRUE(heldWhileAsked);
  EXPECT_FALSE(memo->ReadOnly());
  EXPECT_EQ(memo->GetText(), u"bar(); // foo\r\nx = \"foo\"; bar();");
  EXPECT_EQ(host.Done->SearchCount, 2);
}

TEST_F(AdvSearchThreadTest, AReplaceStoppedOrClosedMidwayChangesNothing) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "the tab closed" : "stopped");
    host.Tabs.clear();
    // A probe count left from the first round would end the wait below before the second search
    // had got that far.
    host.Probes = 0;
    host.Ends = 0;
    TQXMemo* memo = host.addTab(test::ManyHits(20000), "/d/big.cpp");
    ASSERT_TRUE(test::InstallCpp(*memo));
    TAdvSearchOptions o = ReplaceOptions(u"ab", u"x");
    o.bSkipStrings = true;
    host.Done.reset();
    auto thread = std::make_unique<search::TAdvSearchThread>(host, o);
    thread->Start();
    ASSERT_TRUE(test::serveUntil([&] { return host.Probes >= 1; }));
    if (close) {
      host.Tabs.clear();
      // With the tab gone the search runs to its own end and reports through Done. The stopped one
      // is judged by its end step and the untouched editor instead.
      ASSERT_TRUE(test::serveUntil([&] { return host.Done.has_value(); }));
      EXPECT_EQ(host.Done->SearchCount, 0);
    } else {
      thread->Stop(true);
      EXPECT_EQ(host.Ends, 1);
      EXPECT_FALSE(memo->ReadOnly());
      EXPECT_EQ(memo->GetText(), test::ManyHits(20000));
      EXPECT_FALSE(memo->Modified());
    }
    thread.reset();
  }
}

}  // namespace
}  // namespace wexo
