// The folding actions of the main window's action list run on an offscreen editor whose rows
// carry fold blocks as the fold scan leaves them: nested nodes and regions, folding and unfolding
// around the caret, selection folds made and removed, the caret from block head to block head,
// and when the actions are enabled.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../AppTestSupport.h"
#include "app/commands/Actions.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFolding.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class FoldActionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    FWindow = std::make_unique<QMainWindow>();
    FMemo = new TQXMemo(FWindow.get());
    FWindow->setCentralWidget(FMemo);
    FWindow->resize(800, 600);
    FActions = std::make_unique<TActions>(FWindow.get(), [this] { return FActive ? FMemo : nullptr; },
                                          [this] { return &FSettings; });
    FMemo->SetAllowNodes(true);
    FMemo->SetRegionNodes(true);
    Load(20);
    // 0 { 2 { 4 } 5 { 7 } 9 }   10 #region 11 #region 13 #endregion 14 { 15 } 16 #endregion
    Node(0, 9, 1, 1);
    Node(2, 4, 2, 2);
    Node(5, 7, 3, 2);
    Region(10, 16, 4, 1);
    Region(11, 13, 5, 2);
    Node(14, 15, 6, 2);
  }
  void TearDown() override {
    FActions.reset();
    FWindow.reset();
  }

  void Load(int rows) {
    TQXMemoStrings& store = FMemo->Lines();
    store.Clear();
    for (int i = 0; i < rows; ++i) {
      store.DoAdd(u"row " + QString::number(i).toStdU16String());
      if (i > 0) store.SetLineBreakBefore(i, TLineBreak::LF);
    }
    FMemo->ClearUndoList();
    FMemo->SetTextCursor(0, 0, true);
  }
  TAttribute& Attr(int row) { return *FMemo->Lines().GetMutableLineAttribute(row); }
  void Node(int head, int end, int id, int level) {
    Attr(head).SetNodeHead(true);
    Attr(head).NodeTopIdNr = id;
    Attr(head).NodeLevel = static_cast<std::int16_t>(level);
    Attr(end).SetNodeEnd(true);
    Attr(end).NodeTopIdNr = id;
  }
  void Region(int head, int end, int id, int level) {
    Attr(head).SetRgn_Begin(true);
    Attr(head).NodeTopIdNr = id;
    Attr(head).Rgn_Level = static_cast<std::int16_t>(level);
    Attr(end).SetRgn_End(true);
    Attr(end).NodeTopIdNr = id;
  }
  [[nodiscard]] std::vector<int> Hidden() const {
    std::vector<int> rows;
    for (int r = 0; r < FMemo->Lines().Count(); ++r)
      if (FMemo->Lines().GetHiddenLine(r)) rows.push_back(r);
    return rows;
  }
  /** Runs the action with the caret on `row` and answers the rows hidden afterwards. */
  std::vector<int> RunAt(int row, std::string_view action) {
    FMemo->SetTextCursor(0, row, true);
    EXPECT_TRUE(FActions->Execute(action)) << action;
    EXPECT_FALSE(FMemo->Lines().GetHiddenLine(FMemo->CurY())) << action << ": caret on a hidden row";
    return Hidden();
  }
  [[nodiscard]] bool Enabled(std::string_view name) const { return FActions->Action(name)->isEnabled(); }

  std::unique_ptr<QMainWindow> FWindow;
  TQXMemo* FMemo = nullptr;
  bool FActive = true;
  TMemIniFileW FSettings{"", IniEncoding::Utf16LE};
  std::unique_ptr<TActions> FActions;
};

using Rows = std::vector<int>;

TEST_F(FoldActionsTest, FoldNestedClosesTheBlocksInsideTheInnermostBlockAroundTheCaret) {
  struct Case {
    const char* Action;
    int Caret;
    Rows Hidden;
  };
  const Case cases[] = {
      // Inside the outer node, outside the inner ones: both inner nodes fold, the outer stays.
      {"FoldNestedAction", 1, {3, 4, 6, 7}},
      // The innermost block around row 3 is the node 2..4, with nothing inside.
      {"FoldNestedAction", 3, {}},
      // On a region head: the region and the node inside it fold.
      {"FoldNestedAction", 10, {12, 13, 15}},
      // Outside every block.
      {"FoldNestedAction", 18, {}},
      // The regions inside the region around the caret; the node in it stays open.
      {"FoldNestedRegionsAction", 14, {12, 13}},
      {"FoldNestedRegionsAction", 1, {}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    EXPECT_EQ(RunAt(c.Caret, c.Action), c.Hidden) << c.Action << " at " << c.Caret;
    EXPECT_EQ(FMemo->CurY(), c.Caret) << c.Action << " at " << c.Caret;
  }
}

TEST_F(FoldActionsTest, FoldAndUnfoldAroundTheCaretAndEverywhere) {
  EXPECT_EQ(RunAt(3, "FoldNearestAction"), (Rows{3, 4}));
  EXPECT_EQ(RunAt(2, "UnfoldNearestAction"), Rows{});
  EXPECT_EQ(RunAt(12, "FoldNearestRegionAction"), (Rows{12, 13}));
  EXPECT_EQ(RunAt(11, "UnfoldNearestRegionAction"), Rows{});
  const Rows all = RunAt(5, "FoldAllAction");
  EXPECT_EQ(all, (Rows{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(FMemo->CurY(), 0);
  EXPECT_EQ(RunAt(0, "UnfoldAllAction"), Rows{});
}

TEST_F(FoldActionsTest, NextAndPreviousNodeStepOverShownHeadsOnly) {
  const Rows forward = {2, 5, 10, 11, 14, 14};  // the last step finds nothing and stays
  for (const int expected : forward) {
    ASSERT_TRUE(FActions->Execute("NextNodeAction"));
    EXPECT_EQ(FMemo->CurY(), expected);
    EXPECT_EQ(FMemo->CurX(), 0);
  }
  const Rows backward = {11, 10, 5, 2, 0, 0};
  for (const int expected : backward) {
    ASSERT_TRUE(FActions->Execute("PreviousNodeAction"));
    EXPECT_EQ(FMemo->CurY(), expected);
  }
  // Heads inside a folded block are passed over.
  RunAt(0, "FoldNearestAction");
  ASSERT_TRUE(FActions->Execute("NextNodeAction"));
  EXPECT_EQ(FMemo->CurY(), 10);
  FMemo->SetTextCursor(0, 19, true);
  ASSERT_TRUE(FActions->Execute("PreviousNodeAction"));
  EXPECT_EQ(FMemo->CurY(), 14);
  // A comment block is a head only while comments fold.
  Attr(17).SetNodeHead(true), Attr(17).SetNodeComment(true), Attr(17).NodeTopIdNr = 7;
  Attr(18).SetNodeEnd(true), Attr(18).NodeTopIdNr = 7;
  FMemo->SetTextCursor(0, 16, true);
  ASSERT_TRUE(FActions->Execute("NextNodeAction"));
  EXPECT_EQ(FMemo->CurY(), 16);
}

TEST_F(FoldActionsTest, SelectionFoldsAreMadeFromTheSelectionAndRemovedAtTheCaret) {
  // Rows 17..19 selected to the middle of row 19: one fold, folded, caret on its head.
  FMemo->SetSelection(2, 17, 3, 19);
  ASSERT_TRUE(FActions->Execute("FoldFromSelectionAction"));
  EXPECT_EQ(Hidden(), (Rows{18, 19}));
  EXPECT_EQ(FMemo->CurY(), 17);
  EXPECT_TRUE(FMemo->Lines().GetLineAttribute(17).SelNodeHead());
  EXPECT_TRUE(FMemo->Lines().GetLineAttribute(19).SelNodeEnd());
  // The same rows again: they carry a fold already.
  FMemo->SetSelection(0, 17, 3, 19);
  ASSERT_TRUE(FActions->Execute("FoldFromSelectionAction"));
  EXPECT_EQ(Hidden(), (Rows{18, 19}));
  ASSERT_TRUE(FActions->Execute("UnfoldNearestAction"));
  EXPECT_EQ(Hidden(), Rows{});

  // A fold that would cross it is refused, and so is one of a single row.
  FMemo->SetSelection(0, 16, 0, 19);  // 16..18: ends inside, starts outside
  ASSERT_TRUE(FActions->Execute("FoldFromSelectionAction"));
  EXPECT_FALSE(FMemo->Lines().GetLineAttribute(16).SelNodeHead());
  FMemo->SetSelection(0, 18, 1, 18);  // one row
  ASSERT_TRUE(FActions->Execute("FoldFromSelectionAction"));
  EXPECT_FALSE(FMemo->Lines().GetLineAttribute(18).SelNodeHead());

  // Removing at a row inside the outer fold takes the outer one away, its rows shown.
  RunAt(17, "FoldNearestAction");
  EXPECT_EQ(Hidden(), (Rows{18, 19}));
  EXPECT_EQ(RunAt(17, "RemoveSelectionFoldAction"), Rows{});
  EXPECT_FALSE(FMemo->Lines().GetLineAttribute(17).SelNodeHead());
  EXPECT_FALSE(FMemo->Lines().GetLineAttribute(19).SelNodeEnd());
  // Nothing to remove any more.
  EXPECT_EQ(RunAt(18, "RemoveSelectionFoldAction"), Rows{});
}

TEST_F(FoldActionsTest, ASelectionFoldOnANodeHeadFoldsItsOwnRows) {
  // Row 2 heads the node 2..4; the selection fold takes rows 2..3 only.
  FMemo->SetSelection(0, 2, 1, 3);
  ASSERT_TRUE(FActions->Execute("FoldFromSelectionAction"));
  EXPECT_EQ(Hidden(), Rows{3});
  EXPECT_TRUE(FMemo->Lines().GetLineAttribute(2).SelNodeClosed());
  EXPECT_FALSE(FMemo->Lines().GetLineAttribute(2).NodeClosed());
  EXPECT_EQ(RunAt(2, "UnfoldNearestAction"), Rows{});
  EXPECT_EQ(RunAt(2, "FoldNearestAction"), Rows{3});
  EXPECT_EQ(RunAt(2, "RemoveSelectionFoldAction"), Rows{});
  // The node is its own again (the fixture's nodes stand for a highlighter's: the editor
  // without one stops folding with its last selection fold).
  FMemo->SetRegionNodes(true);
  EXPECT_EQ(RunAt(2, "FoldNearestAction"), (Rows{3, 4}));
  // A folded head takes no selection fold: its hidden rows are not the user's to pick.
  FMemo->SetSelection(0, 2, 0, 6);
  ASSERT_TRUE(FActions->Execute("FoldFromSelectionAction"));
  EXPECT_FALSE(FMemo->Lines().GetLineAttribute(2).SelNodeHead());
  EXPECT_EQ(Hidden(), (Rows{3, 4}));
}

TEST_F(FoldActionsTest, SelectionFoldsFoldWithoutAHighlighter) {
  Load(10);
  FMemo->SetRegionNodes(false);
  // Whole rows 3 and 4 selected: the selection ends at column 0 of row 5.
  FMemo->SetSelection(0, 3, 0, 5);
  ASSERT_TRUE(FActions->Execute("FoldFromSelectionAction"));
  EXPECT_TRUE(FMemo->RegionNodes());
  EXPECT_EQ(Hidden(), Rows{4});
  // The worker commits its fold data and the text changes: the fold stays a fold that opens.
  FMemo->UpdateFoldData(false);
  FMemo->CheckForNodes(0);
  EXPECT_TRUE(FMemo->RegionNodes());
  EXPECT_EQ(RunAt(3, "UnfoldNearestAction"), Rows{});
  EXPECT_EQ(RunAt(3, "FoldNearestAction"), Rows{4});
  EXPECT_EQ(RunAt(3, "RemoveSelectionFoldAction"), Rows{});
  EXPECT_FALSE(FMemo->RegionNodes()) << "the last selection fold gone, nothing folds";
  EXPECT_FALSE(FMemo->HaveSelNodes());
}

TEST_F(FoldActionsTest, EnabledOnATextEditorOnly) {
  const char* folding[] = {"FoldNearestAction", "FoldNearestRegionAction", "FoldNestedAction", "FoldFromSelectionAction",
                           "RemoveSelectionFoldAction", "FoldAllAction", "UnfoldNearestAction",
                           "UnfoldNearestRegionAction", "UnfoldAllAction", "NextNodeAction", "PreviousNodeAction"};
  const std::vector<std::string> missing = FActions->MissingEditorCommands();
  FActions->UpdateAll();
  for (const char* name : folding) {
    EXPECT_TRUE(std::find(missing.begin(), missing.end(), name) == missing.end()) << name;
    EXPECT_TRUE(Enabled(name)) << name;
  }
  EXPECT_TRUE(Enabled("FoldNestedRegionsAction"));
  FMemo->SetBinaryMode(true);
  FActions->UpdateAll();
  for (const char* name : folding) EXPECT_FALSE(Enabled(name)) << name;
  EXPECT_TRUE(Enabled("FoldNestedRegionsAction")) << "it has no update rule";
  // Without an editor the always-enabled one does nothing.
  FMemo->SetBinaryMode(false);
  FActive = false;
  FMemo->SetTextCursor(0, 14, true);
  EXPECT_TRUE(FActions->Execute("FoldNestedRegionsAction"));
  EXPECT_EQ(Hidden(), Rows{});
}

}  // namespace
