// The worker's lexer-state pass, spelling pass and to-do list: every row gets the state a fresh
// scan gives it, an edit makes the next pass resume at its row, a halt stops the pass at once,
// a row the scanner refused holds no valid state, and rows on screen whose state changed are
// repainted; the to-do entries of comments reach the host; marked rows on screen are checked
// again. A soak edits and installs and frees definitions while the worker scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../MemoTestSupport.h"
#include "WorkerTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/worker/BkThread.h"
#include "memo/worker/QXTodoNotes.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

/** An editor that records which rows the window was asked to repaint. */
class RowRepaintMemo : public TQXMemo {
public:
  // The worker calls this class's overrides: it stops before this part of the editor goes.
  ~RowRepaintMemo() override { StopTimersAndThreads(true); }
  void InvalidateLines(int ay, int by) override {
    Repaints.emplace_back(ay, by);
    TQXMemo::InvalidateLines(ay, by);
  }
  std::vector<std::pair<int, int>> Repaints;
};

class SpellingStandIn final : public TSpellingHost {
public:
  bool AllowSpellCheck(TQXCustomMemo& /*memo*/) override { return Allow.load(); }
  std::atomic<bool> Allow{true};
};

class LexerPassTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits();
    Spelling = std::make_shared<SpellingStandIn>();
    TWorkerServices services;
    services.Scanner = test::stubScanner;
    services.Spelling = Spelling;
    TBackgroundThread::SetServices(services);
  }
  static void TearDownTestSuite() {
    TBackgroundThread::SetTiming(TWorkerTiming{});
    TBackgroundThread::SetServices({});
    Spelling.reset();
  }
  void SetUp() override {
    test::workerScanLog().RefuseRow = -1;
    test::workerScanLog().Refusals = 0;
    test::workerScanLog().BlockAtRow = -1;
    test::workerScanLog().Reached = false;
    test::workerScanLog().Go = false;
    Spelling->Allow = false;
  }

  /** Rows of code with block comments opening and closing every few rows. */
  static void FillCode(TQXMemo& memo, int rows) {
    memo.Lines().SetOnChange(nullptr);
    for (int i = 0; i < rows; ++i) {
      switch (i % 7) {
        case 0: memo.Lines().Add(u"int value = 1; /* opens"); break;
        case 2: memo.Lines().Add(u"   still inside */ x = 2;"); break;
        case 4: memo.Lines().Add(u"call(); // a line comment /* not an opener"); break;
        default: memo.Lines().Add(u"plain code row"); break;
      }
    }
  }
  /** Shown without taking the focus: a focus change would halt or release the worker behind
   *  the test's back. */
  static void ShowUnfocused(TQXMemo& memo) {
    memo.setFocusPolicy(Qt::NoFocus);
    memo.show();
  }
  static void RequestFullScan(TQXMemo& memo) {
    memo.SetUpdateSyntax(true);
    memo.SetUpdateFolding(true);
  }
  /** Releases the worker and waits for `passes` finished passes. */
  static bool PassesDone(TQXMemo& memo, std::uint64_t passes, std::chrono::milliseconds bound = 60s) {
    return test::serveUntil([&] { return memo.BkThread() != nullptr && memo.BkThread()->FullPasses() >= passes; }, bound);
  }
  /** A shown editor of rows of code whose first pass is under way. */
  static void ShowScannedCode(TQXMemo& memo, int rows) {
    test::useTestFont(memo);
    memo.resize(500, 300);
    ShowUnfocused(memo);
    test::installStubDefinition(memo);
    FillCode(memo, rows);
    RequestFullScan(memo);
    memo.SuspendThread(false);
  }
  /** An edit as the editing code makes it: under the halt, the states from its row dropped. */
  static void InsertRow(TQXMemo& memo, int row, const char16_t* text) {
    const TQXCustomMemo::HaltScope halt(memo);
    memo.Lines().InsertSilent(row, text);
    memo.ClearLineStylesFrom(row);
    RequestFullScan(memo);
  }

  static inline std::shared_ptr<SpellingStandIn> Spelling;
};

TEST_F(LexerPassTest, EveryRowGetsTheStateOfAFreshScan) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 3000);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(PassesDone(memo, 1));
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
  EXPECT_EQ(memo.BkThread()->LastPassFirstRow(), 0);
  EXPECT_FALSE(memo.UpdateSyntax());
  EXPECT_FALSE(memo.UpdateFolding());
}

TEST_F(LexerPassTest, TypingAnOpenerAsksThePassToStoreTheRowsBelowAgain) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 3000);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(PassesDone(memo, 1));
  const std::uint64_t passes = memo.BkThread()->FullPasses();
  // Typed as the keyboard types, with no one asking for a pass: the opener changes every row's
  // state below it, and the worker stores them again in the background.
  memo.SetTextCursor(0, 1, true);
  ASSERT_TRUE(memo.InsertChar(u'/'));
  ASSERT_TRUE(memo.InsertChar(u'*'));
  ASSERT_TRUE(PassesDone(memo, passes + 1));
  ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateSyntax() && !memo.UpdateInvalidate(); }));
  // The symbols' repaint drops the states once: one pass follows the keys, not one per request.
  const std::uint64_t cycles = memo.BkThread()->Cycles();
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->Cycles() > cycles + 100; }));
  EXPECT_EQ(memo.BkThread()->FullPasses(), passes + 1);
  const TQXCustomMemo::HaltScope halt(memo);
  for (int row = 0; row < memo.Lines().Count(); ++row) ASSERT_TRUE(memo.Lines().IsLineStyleValid(row)) << row;
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

// A typed character that leaves its row's end state as it was costs the worker's pass that
// row at most, however long the document; a symbol's marks (a to-do marker) are published all
// the same. One that changes the rows below ("/*") has them stored again in the background, up
// to where the change runs out. Either way every row ends with the state of a fresh scan.
TEST_F(LexerPassTest, ATypedCharacterCostsThePassItsRowUnlessItChangesTheRowsBelow) {
  struct Case {
    const char* name;
    int row;
    int column;
    std::u16string keys;
    bool pass;          // a pass follows (a symbol was typed)
    bool changesBelow;
    bool todo;          // the row ends up marked as a to-do row
  };
  // FillCode's rows from here (after the document's first, empty row): an opener, inside the
  // comment, its closer, code, a line comment.
  constexpr int kBase = 6'000 - 6'000 % 7 + 1;
  const std::vector<Case> cases = {
      {"a letter in code", kBase + 3, 5, u"x", false, false, false},
      {"letters inside a block comment", kBase + 1, 3, u"abc", false, false, false},
      {"a symbol in code", kBase + 3, 5, u";", true, false, false},
      {"a to-do marker in a line comment", kBase + 4, 42, u" TODO now;", true, false, true},
      {"an opener", kBase + 3, 0, u"/*", true, true, false},
  };
  for (const Case& c : cases) {
    TQXMemo memo;
    ShowUnfocused(memo);
    test::installStubDefinition(memo);
    FillCode(memo, 12'000);
    RequestFullScan(memo);
    memo.SuspendThread(false);
    ASSERT_TRUE(PassesDone(memo, 1, 240s)) << c.name;
    ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateSyntax(); })) << c.name;
    const std::uint64_t passes = memo.BkThread()->FullPasses();
    const std::uint64_t read = memo.BkThread()->RowsRead();
    memo.SetTextCursor(c.column, c.row, true);
    for (const char16_t key : c.keys) ASSERT_TRUE(memo.InsertChar(key)) << c.name;
    if (c.pass) {
      ASSERT_TRUE(PassesDone(memo, passes + 1, 240s)) << c.name;
    } else {
      const std::uint64_t cycles = memo.BkThread()->Cycles();
      ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->Cycles() > cycles + 60; }, 240s)) << c.name;
    }
    ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateSyntax(); }, 240s)) << c.name;
    if (!c.changesBelow) {
      EXPECT_LE(memo.BkThread()->RowsRead() - read, c.keys.size()) << c.name;
    } else {
      EXPECT_TRUE(memo.Lines().GetStoredLineStyle(c.row + 1).Properties.InComment()) << c.name;
      // The comment closes a few rows down; the rescan stops soon after, not at the end (about
      // 6,000 rows). About 650 rows on a quiet machine, more on a busy
      // one (up to 3,200 seen).
      EXPECT_LT(memo.BkThread()->RowsRead() - read, 4500u) << c.name;
    }
    const TQXCustomMemo::HaltScope halt(memo);
    EXPECT_EQ(memo.Lines().GetLineAttribute(c.row).TodoItem(), c.todo) << c.name;
    EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{}) << c.name;
  }
}

// Brackets the opener puts into the comment leave every row below the comment's end with the
// state it had but for its bracket depths: the rescan stops soon after the comment closes, the
// rows below taking the depths' difference, not at the end of the document.
TEST_F(LexerPassTest, AnOpenerThatCommentsOutBracketsStopsSoonAfterTheCommentCloses) {
  struct Case {
    const char* name;
    std::u16string keys;
    int column;
  };
  const std::vector<Case> cases = {
      {"an opener before a brace and a paren", u"/*", 0},
      {"an opener after a paren", u"/*", 4},
  };
  constexpr int kRows = 12'000;
  // After the document's first, empty row: the first code row of a cycle.
  constexpr int kRow = 6'000 - 6'000 % 7 + 4;
  for (const Case& c : cases) {
    TQXMemo memo;
    ShowUnfocused(memo);
    test::installStubDefinition(memo);
    memo.Lines().SetOnChange(nullptr);
    // Every cycle opens one brace and one paren more than it closes, so the depths grow all the
    // way down and a shifted row differs from its old state everywhere below the edit.
    for (int i = 0; i < kRows; ++i) {
      switch (i % 7) {
        case 0: memo.Lines().Add(u"int value = 1; /* opens"); break;
        case 2: memo.Lines().Add(u"   still inside */ x = 2;"); break;
        case 3: memo.Lines().Add(u"if (a) { call(b[0]"); break;
        case 4: memo.Lines().Add(u"call(); // a line comment {"); break;
        default: memo.Lines().Add(u"plain code row"); break;
      }
    }
    RequestFullScan(memo);
    memo.SuspendThread(false);
    ASSERT_TRUE(PassesDone(memo, 1, 240s)) << c.name;
    ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateSyntax(); }, 240s)) << c.name;
    const std::uint64_t passes = memo.BkThread()->FullPasses();
    const std::uint64_t read = memo.BkThread()->RowsRead();
    memo.SetTextCursor(c.column, kRow, true);
    for (const char16_t key : c.keys) ASSERT_TRUE(memo.InsertChar(key)) << c.name;
    ASSERT_TRUE(PassesDone(memo, passes + 1, 240s)) << c.name;
    ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateSyntax(); }, 240s)) << c.name;
    EXPECT_TRUE(memo.Lines().GetStoredLineStyle(kRow + 1).Properties.InComment()) << c.name;
    // About 650 rows on a quiet machine, more on a busy one (up to 3,200 seen). A rescan to the
    // document's end reads about 6,000.
    EXPECT_LT(memo.BkThread()->RowsRead() - read, 4500u) << c.name;
    const TQXCustomMemo::HaltScope halt(memo);
    EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{}) << c.name;
  }
}

TEST_F(LexerPassTest, APlainEditorKeepsNoStates) {
  TQXMemo memo;
  ShowUnfocused(memo);
  FillCode(memo, 100);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(PassesDone(memo, 1));
  EXPECT_EQ(memo.BkThread()->RowsRead(), 0u);
  EXPECT_FALSE(memo.Lines().IsLineStyleValid(0));
}

// The highlight of the caret's block repaints the window every few cycles; it changes no row's
// state, so an idle editor is scanned once, not again and again from the caret down.
TEST_F(LexerPassTest, TheCaretBlockHighlightAsksForNoNewPass) {
  TQXMemo memo;
  memo.SetAllowNodes(true);
  memo.SetHighlightCurrentNode(true);
  ShowScannedCode(memo, 2000);
  ASSERT_TRUE(PassesDone(memo, 1));
  const std::uint64_t passes = memo.BkThread()->FullPasses();
  const std::uint64_t cycles = memo.BkThread()->Cycles();
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->Cycles() > cycles + 100; }));
  EXPECT_EQ(memo.BkThread()->FullPasses(), passes);
  EXPECT_TRUE(memo.Lines().IsLineStyleValid(1999));
}

// An edit drops the states from its row on; the next pass scans from there, not from the top,
// and the rows below get the states the edit gave them.
TEST_F(LexerPassTest, AnEditMakesThePassResumeAtItsRow) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 3000);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(PassesDone(memo, 1));
  const std::uint64_t before = test::workerScanLog().ThreadRows.load();
  InsertRow(memo, 2500, u"/* opened by the edit");
  ASSERT_TRUE(PassesDone(memo, 2));
  EXPECT_EQ(memo.BkThread()->LastPassFirstRow(), 2500);
  EXPECT_EQ(test::workerScanLog().ThreadRows.load() - before, static_cast<std::uint64_t>(memo.Lines().Count() - 2500));
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
  EXPECT_TRUE(memo.Lines().GetStoredLineStyle(2500).Properties.InComment());
}

// Rows are inserted while a long pass runs: the pass stops, and the next one starts at the
// inserted row, keeping everything stored above it.
TEST_F(LexerPassTest, APassInterruptedByAnEditKeepsItsRowsAbove) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 60000);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->RowsRead() > 10000; }, 240s));
  {
    const TQXCustomMemo::HaltScope halt(memo);
    ASSERT_EQ(memo.BkThread()->FullPasses(), 0u) << "the pass must still be running for this test";
    memo.Lines().InsertSilent(1000, u"x */ closes nothing");
    memo.ClearLineStylesFrom(1000);
    RequestFullScan(memo);
  }
  ASSERT_TRUE(PassesDone(memo, 1, 240s));
  EXPECT_EQ(memo.BkThread()->LastPassFirstRow(), 1000) << "the pass resumed at the edit, not at row 0";
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

// A row appended while the pass scans (appending needs no halt) makes the pass stop and ask for
// itself again; the fold scan that follows a pass in the same cycle must not run after an
// unfinished one, or it would answer the fold request and the pass would never be due again.
TEST_F(LexerPassTest, APassStoppedByAnAppendedRowRunsAgain) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 2000);
  test::workerScanLog().BlockAtRow = 1200;
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([] { return test::workerScanLog().Reached.load(); }));
  memo.Lines().Add(u"/* appended while the worker scans");
  test::workerScanLog().Go = true;
  ASSERT_TRUE(PassesDone(memo, 1));
  EXPECT_EQ(memo.BkThread()->LastPassFirstRow(), 1200) << "rows stored before the stop are kept";
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

TEST_F(LexerPassTest, AHaltStopsThePassAtOnce) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 100000);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->RowsRead() > 1000; }, 240s));
  {
    const TQXCustomMemo::HaltScope halt(memo);
    const std::uint64_t atHalt = memo.BkThread()->RowsRead();
    EXPECT_FALSE(test::serveUntil([&] { return memo.BkThread()->RowsRead() != atHalt; }, 100ms))
        << "a halted worker scans no further row";
    EXPECT_TRUE(memo.UpdateSyntax()) << "the unfinished pass is still asked for";
  }
  ASSERT_TRUE(PassesDone(memo, 1, 240s));
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

// A row the scanner did not scan (hex view, painting suspended) is never stored as valid, nor is
// any row below it, whose start state would be a guess; the pass is tried again later.
TEST_F(LexerPassTest, ARowTheScannerRefusedHoldsNoValidState) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 500);
  test::workerScanLog().RefuseRow = 300;
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([] { return test::workerScanLog().Refusals.load() > 0; }));
  {
    const TQXCustomMemo::HaltScope halt(memo);
    for (int row = 0; row < 300; ++row) ASSERT_TRUE(memo.Lines().IsLineStyleValid(row)) << row;
    for (int row = 300; row < memo.Lines().Count(); ++row) ASSERT_FALSE(memo.Lines().IsLineStyleValid(row)) << row;
    EXPECT_EQ(memo.BkThread()->FullPasses(), 0u) << "an unfinished pass is not counted as done";
    EXPECT_TRUE(memo.UpdateSyntax()) << "the pass is still asked for";
    test::workerScanLog().RefuseRow = -1;
  }
  ASSERT_TRUE(PassesDone(memo, 1));
  EXPECT_EQ(memo.BkThread()->LastPassFirstRow(), 300);
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

// Rows on screen whose start state the pass changed are repainted by the window; a pass that
// changed nothing on screen asks for no repaint.
TEST_F(LexerPassTest, RowsOnScreenWhoseStateChangedAreRepainted) {
  RowRepaintMemo memo;
  ShowScannedCode(memo, 400);
  ASSERT_TRUE(PassesDone(memo, 1));
  const int last = memo.LastVisibleLine();
  ASSERT_GT(last, 3);
  // The window may have stored the states of the rows on screen while it painted them before
  // the pass came by; either way every row now holds a fresh scan's state, and whatever the
  // first pass asked to repaint lies on screen below the first changed row.
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
  test::serveUntil([] { return false; }, 50ms);
  const std::vector<TStyle> fresh = test::freshStates(memo);
  const auto opener = std::find_if(fresh.begin(), fresh.end(), [](const TStyle& s) { return !(s == StartOfDocumentStyle()); });
  for (const auto& [from, to] : memo.Repaints) {
    EXPECT_GE(from, static_cast<int>(opener - fresh.begin()) + 1);
    EXPECT_LE(to, last);
  }

  memo.Repaints.clear();
  InsertRow(memo, 390, u"plain text far below the screen");
  ASSERT_TRUE(PassesDone(memo, 2));
  test::serveUntil([] { return false; }, 50ms);
  EXPECT_TRUE(memo.Repaints.empty()) << "nothing on screen changed";

  // No paint until the pass asked for one: a paint would store the rows' new states itself and
  // leave the pass nothing to correct (on a slow machine it can come first).
  memo.viewport()->setUpdatesEnabled(false);
  InsertRow(memo, 0, u"/* an opener at the top");
  ASSERT_TRUE(PassesDone(memo, 3));
  ASSERT_TRUE(test::serveUntil([&] { return !memo.Repaints.empty(); }, 5s));
  memo.viewport()->setUpdatesEnabled(true);
  // The opener changes the rows down to the next closer, on screen.
  EXPECT_EQ(memo.Repaints.front().first, 1) << "row 0's own colours do not depend on its end state";
  EXPECT_GE(memo.Repaints.front().second, 1);
  EXPECT_LE(memo.Repaints.front().second, memo.LastVisibleLine());
}

// A pass that stops before its end still has the rows it corrected on screen repainted: the
// next pass resumes below them and would never see that they changed.
TEST_F(LexerPassTest, RowsAnUnfinishedPassCorrectedAreRepaintedAllTheSame) {
  RowRepaintMemo memo;
  ShowScannedCode(memo, 400);
  ASSERT_TRUE(PassesDone(memo, 1));
  test::serveUntil([] { return false; }, 50ms);
  memo.Repaints.clear();

  test::workerScanLog().BlockAtRow = 300;
  InsertRow(memo, 0, u"/* an opener at the top");
  ASSERT_TRUE(test::serveUntil([] { return test::workerScanLog().Reached.load(); }));
  memo.Lines().Add(u"appended while the worker scans");
  test::workerScanLog().Go = true;
  ASSERT_TRUE(PassesDone(memo, 2));
  ASSERT_TRUE(test::serveUntil([&] { return !memo.Repaints.empty(); }, 5s));
  EXPECT_EQ(memo.Repaints.front().first, 1);
  EXPECT_GE(memo.Repaints.front().second, memo.LastVisibleLine());
  EXPECT_EQ(memo.BkThread()->LastPassFirstRow(), 300) << "the second pass resumed below the screen";
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

TEST_F(LexerPassTest, TheToDoListHoldsTheMarkersOfComments) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  memo.Lines().SetOnChange(nullptr);
  memo.Lines().Clear();
  memo.Lines().Add(u"// TODO fix it");
  memo.Lines().Add(u"int x; // NOTE a TODO b");
  memo.Lines().Add(u"/* TODO close */ code();");
  memo.Lines().Add(u"// ends with TODO");
  memo.Lines().Add(u"call(TODO_in_code);");
  memo.Lines().Add(u"/* open");
  memo.Lines().Add(u"   NOTE inside a block");
  memo.Lines().Add(u"*/");
  std::vector<std::pair<std::u16string, TCEListItemType>> handed;
  int bookmarkRefreshes = 0;
  memo.OnUpdateTodoList = [&](TQXCustomMemo*, TElWideStringList* list) {
    if (list == nullptr) {
      ++bookmarkRefreshes;
      return;
    }
    handed.clear();
    for (int i = 0; i < list->Count(); ++i) {
      const auto* object = dynamic_cast<const TCEListObjectType*>(list->GetObject(i));
      handed.emplace_back(list->Get(i), object != nullptr ? object->itemType : TCEListItemType::ceNone);
    }
  };
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return !handed.empty(); }));
  const std::vector<std::pair<std::u16string, TCEListItemType>> expected = {
      {u"1. TODO fix it", TCEListItemType::ceTodo},
      {u"2. NOTE a TODO b", TCEListItemType::ceNote},
      {u"3. TODO close ", TCEListItemType::ceTodo},
      {u"7. NOTE inside a block", TCEListItemType::ceNote},
  };
  EXPECT_EQ(handed, expected);
  EXPECT_GT(bookmarkRefreshes, 0) << "the bookmark entries are refreshed with the list";
  const TQXCustomMemo::HaltScope halt(memo);
  EXPECT_FALSE(memo.Lines().GetLineAttribute(3).TodoItem()) << "a marker with nothing after it is no marker";
  EXPECT_FALSE(memo.Lines().GetLineAttribute(4).TodoItem()) << "a marker in code marks no row";
}

TEST_F(LexerPassTest, TheToDoListFollowsAnEdit) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 2000);
  std::vector<std::u16string> handed;
  memo.OnUpdateTodoList = [&](TQXCustomMemo*, TElWideStringList* list) {
    if (list == nullptr) return;
    handed.clear();
    for (int i = 0; i < list->Count(); ++i) handed.push_back(list->Get(i));
  };
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(PassesDone(memo, 1));
  const std::uint64_t scans = memo.BkThread()->TodoScans();
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->TodoScans() > scans; }));
  EXPECT_EQ(handed, std::vector<std::u16string>{});
  // Both rows go below rows of code (the document starts with an empty row): a line comment
  // inside a block comment is no line comment.
  InsertRow(memo, 1503, u"// TODO added later");
  InsertRow(memo, 12, u"// NOTE above it");
  ASSERT_TRUE(test::serveUntil([&] { return handed.size() == 2; }));
  EXPECT_EQ(handed, (std::vector<std::u16string>{u"13. NOTE above it", u"1505. TODO added later"}));
}

// Rows on screen marked for checking are checked again by the worker; a row
// inside a fold loses its marks but stays marked until it is shown; rows off screen wait.
TEST_F(LexerPassTest, TheSpellingPassChecksTheMarkedRowsOnScreen) {
  TQXMemo memo;
  test::useTestFont(memo);
  memo.resize(500, 300);
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 400);
  ASSERT_GT(memo.LastVisibleLine(), 6);
  // The lexer pass the definition asked for runs first, before spelling is allowed: a
  // spelling-aware pass starts every row's marks over, which is not what this test looks at.
  RequestFullScan(memo);
  memo.SuspendThread(false);
  ASSERT_TRUE(PassesDone(memo, 1));
  {
    const TQXCustomMemo::HaltScope halt(memo);
    for (const int row : {2, 4, 5, 300}) {
      TAttribute* attribute = memo.Lines().GetMutableLineAttribute(row);
      attribute->SetSpellCheck(true);
      attribute->SpellList.push_back(TSpellRec{});
    }
    memo.Lines().SetHiddenLine(5, true);
  }
  test::workerScanLog().SpellingRelexes = 0;
  Spelling->Allow = true;
  const std::uint64_t spellPasses = memo.BkThread()->SpellPasses();
  // A pass has ended once the next one begins.
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->SpellPasses() >= spellPasses + 2; }));
  const TQXCustomMemo::HaltScope halt(memo);
  EXPECT_GE(test::workerScanLog().SpellingRelexes.load(), 2u);
  for (const int row : {2, 4}) {
    EXPECT_FALSE(memo.Lines().GetLineAttribute(row).SpellCheck()) << row;
    EXPECT_TRUE(memo.Lines().GetLineAttribute(row).SpellList.empty()) << row;
  }
  EXPECT_TRUE(memo.Lines().GetLineAttribute(5).SpellCheck()) << "checked once shown";
  EXPECT_TRUE(memo.Lines().GetLineAttribute(5).SpellList.empty()) << "its old marks are gone";
  // Its marks may have been started over by a lexer pass the repaint from the caret asked for;
  // the spelling pass itself leaves rows off screen alone.
  EXPECT_TRUE(memo.Lines().GetLineAttribute(300).SpellCheck()) << "off screen: not checked yet";
}

TEST_F(LexerPassTest, NoSpellingPassWhenTheHostDoesNotAllowIt) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 50);
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return memo.BkThread()->Cycles() > 120; }));
  EXPECT_EQ(memo.BkThread()->SpellPasses(), 0u);
}

// The soak: edits that open and close comments, and definitions freed and installed again, all
// under the halt while the worker scans; once the requests are served, every row holds the
// state of a fresh scan.
TEST_F(LexerPassTest, EditsAndDefinitionSwitchesWhileTheWorkerScans) {
  TQXMemo memo;
  ShowUnfocused(memo);
  test::installStubDefinition(memo);
  FillCode(memo, 20000);
  RequestFullScan(memo);
  memo.SuspendThread(false);
  std::mt19937 random(29);
  const char16_t* texts[] = {u"/* opener", u"closer */", u"// line /*", u"plain", u""};
  for (int round = 0; round < 300; ++round) {
    const unsigned action = random() % 10;
    const int rows = memo.Lines().Count();
    const int row = static_cast<int>(random() % static_cast<unsigned>(rows));
    if (action < 6) {
      InsertRow(memo, row, texts[random() % std::size(texts)]);
    } else if (action < 8) {
      const TQXCustomMemo::HaltScope halt(memo);
      memo.Lines().DeleteLinesSilent(row, std::min(row + 3, rows - 2), false);
      memo.ClearLineStylesFrom(row);
      RequestFullScan(memo);
    } else if (action == 8) {
      const TQXCustomMemo::HaltScope halt(memo);
      memo.Syntax().FreeSyntaxStyles();
    } else {
      test::installStubDefinition(memo, round % 2 == 0 ? u"Stub" : u"Other");
      RequestFullScan(memo);
    }
    test::serveUntil([] { return false; }, std::chrono::milliseconds(random() % 8));
  }
  test::installStubDefinition(memo);
  RequestFullScan(memo);
  ASSERT_TRUE(test::serveUntil([&] { return !memo.UpdateSyntax(); }, 240s));
  EXPECT_EQ(test::rowsUnlikeAFreshScan(memo), std::vector<int>{});
}

}  // namespace
}  // namespace wexo
