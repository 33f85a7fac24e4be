// Folding of the editor control on the offscreen platform: nodes, nested nodes, selection folds
// and regions set on the row attributes as the fold scan delivers them; open and close all; the
// caret over folded blocks; edits at folded heads; the gutter's click; the restore strings; wrapped
// end rows; the visible-row mapping against a brute-force model on random fold trees.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "FoldScanTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFolding.h"

namespace wexo {
namespace {

// Opens up protected state of the control so a test can write fold attributes straight onto rows.
// These setters write heads, ends and ids but no closed or hidden flag, so closing a block still
// has to go through the control's own methods.
class FoldMemo : public TQXMemo {
public:
  // Dereferences the store's pointer unchecked, so the row must exist.
  TAttribute& Attr(int row) { return *Lines().GetMutableLineAttribute(row); }
  /** A node head..end with id, as the scan leaves it: committed, and staged for the next
   *  commit. */
  void Node(int head, int end, int id, int level = 1) {
    // Head and end are paired by carrying the same id. Both the live and the Temp fields are
    // written because UpdateFoldData takes over the Temp ones; with the live fields alone, a
    // commit would not find the block staged.
    TAttribute& h = Attr(head);
    TAttribute& e = Attr(end);
    h.SetNodeHead(true), h.SetTempNodeHead(true);
    // A row has a single NodeTopIdNr, so a later call on the same row replaces it: Node(1, 5, 10)
    // followed by Node(2, 5, 11) leaves 11 on row 5. A row that ends two blocks needs
    // NodeTopIdNrList as well.
    h.NodeTopIdNr = h.TempNodeTopIdNr = id;
    h.NodeLevel = h.TempNodeLevel = static_cast<std::int16_t>(level);
    e.SetNodeEnd(true), e.SetTempNodeEnd(true);
    e.NodeTopIdNr = e.TempNodeTopIdNr = id;
  }
  // Differs from Node in its flags and level field, but the id goes into the same NodeTopIdNr.
  // Nodes and regions in one test therefore need different ids, and must not share a row unless
  // the overwritten id is meant.
  void Region(int head, int end, int id, int level = 1) {
    TAttribute& h = Attr(head);
    TAttribute& e = Attr(end);
    h.SetRgn_Begin(true), h.SetTempRgn_Begin(true);
    h.NodeTopIdNr = h.TempNodeTopIdNr = id;
    h.Rgn_Level = h.TempRgn_Level = static_cast<std::int16_t>(level);
    e.SetRgn_End(true), e.SetTempRgn_End(true);
    e.NodeTopIdNr = e.TempNodeTopIdNr = id;
  }
  // Uses an id field of its own, so a row can carry a node's id and a selection fold's id side by
  // side. Nothing is staged here, unlike for nodes and regions.
  void SelFold(int head, int end, int id) {
    Attr(head).SetSelNodeHead(true);
    Attr(head).SelNodeTopIdNr = id;
    Attr(end).SetSelNodeEnd(true);
    Attr(end).SelNodeTopIdNr = id;
  }
  // Writes the field directly instead of going through SetTopLine, so the row is taken exactly as
  // given. Pass a shown row when folds are closed.
  void SetTop(int row) { FTopLine = row; }
  [[nodiscard]] int FoldStart() const { return FCurFoldStart; }
  [[nodiscard]] int FoldEnd() const { return FCurFoldEnd; }
  // Returned as a mutable reference because the fade tests set Inc to 0 to jump to the last step.
  [[nodiscard]] TFoldNodeVisibilityRec& Fade() { return FoldNodesVisibilityRec; }
};

// Row i reads "row i", so rows 0 to 9 are five characters long; the column numbers in the tests
// rest on that. Reloading drops the rows with their fold flags, which lets one test run several
// cases on the same memo.
void Load(FoldMemo& memo, int rows) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (int i = 0; i < rows; ++i) {
    store.DoAdd(u"row " + QString::number(i).toStdU16String());
    if (i > 0) store.SetLineBreakBefore(i, TLineBreak::LF);
  }
  // Without this an Undo in a test could reach back into the loading itself.
  memo.ClearUndoList();
  memo.SetTextCursor(0, 0, true);
  memo.SetTopLine(0);
}

// Gives the rows in ascending order. Tests compare the whole list, so a row hidden too many fails
// just as one hidden too few.
std::vector<int> HiddenRows(FoldMemo& memo) {
  std::vector<int> rows;
  for (int r = 0; r < memo.Lines().Count(); ++r)
    if (memo.Lines().GetHiddenLine(r)) rows.push_back(r);
  return rows;
}

// Both ends are included: Range(3, 5) is {3, 4, 5}. When b is below a the result is empty.
std::vector<int> Range(int a, int b) {
  std::vector<int> v;
  for (int r = a; r <= b; ++r) v.push_back(r);
  return v;
}

/** The rules every fold operation keeps: a visible closed head hides its whole body, a hidden
 *  row lies in such a body, VisibleCount counts the rows shown, the caret is on a shown row. */
std::string Invariants(FoldMemo& memo) {
  // Findings are collected as text rather than a bool, so a failed comparison with "" prints every
  // broken rule with its row.
  std::ostringstream out;
  const TQXMemoStrings& store = memo.Lines();
  const int n = store.Count();
  // Marks the rows that some visible closed head accounts for; whatever is hidden beyond these has
  // no reason to be hidden.
  std::vector<bool> covered(static_cast<std::size_t>(n), false);
  int shown = 0;
  for (int r = 0; r < n; ++r) {
    if (!store.GetHiddenLine(r)) ++shown;
    const TAttribute& a = store.GetLineAttribute(r);
    // Each of the three kinds has its own head and closed flag, and a closed flag counts only
    // together with the head flag of the same kind.
    const bool closed = (a.NodeHead() && a.NodeClosed()) || (a.SelNodeHead() && a.SelNodeClosed()) || (a.Rgn_Begin() && a.Rgn_Closed());
    // A closed head that is itself hidden is skipped, since an outer closed block must account for
    // its rows. With 1..8 and 3..5 both closed, row 3 is hidden and the outer head alone covers
    // 2..8.
    if (!closed || store.GetHiddenLine(r)) continue;
    // The true asks for the end including its wrapped continuation rows, because those are hidden
    // with the block too.
    const int e = memo.GetNodeEndFromTopLine(r, true);
    // A head without an end below it has no body, so there is nothing to check.
    if (e <= r) continue;
    for (int b = r + 1; b <= e; ++b) {
      covered[static_cast<std::size_t>(b)] = true;
      if (!store.GetHiddenLine(b)) out << "row " << b << " of the closed block at " << r << " shows; ";
    }
  }
  // Needs a pass of its own: a row's cover is known only once every head above it has been looked
  // at.
  for (int r = 0; r < n; ++r)
    if (store.GetHiddenLine(r) && !covered[static_cast<std::size_t>(r)]) out << "row " << r << " hidden by nothing; ";
  // The store's count is compared with one made row by row, so a hidden flag changed without
  // adjusting the count shows up here.
  if (store.VisibleCount() != shown) out << "VisibleCount " << store.VisibleCount() << " != " << shown << "; ";
  if (memo.CurY() >= 0 && memo.CurY() < n && store.GetHiddenLine(memo.CurY())) out << "caret on hidden row; ";
  return out.str();
}

/** The committed blocks (head, end) of the live fold fields, regions and selection folds too. */
std::vector<std::pair<int, int>> CommittedBlocks(FoldMemo& memo) {
  // Blocks come out in ascending order of their heads, with the end row itself and not its wrapped
  // continuation rows. The lookup can change NodeTopIdNr on an end row that ends several nodes, so
  // this is not a pure read.
  std::vector<std::pair<int, int>> blocks;
  const TQXMemoStrings& store = memo.Lines();
  for (int r = 0; r < store.Count(); ++r) {
    const TAttribute& a = store.GetLineAttribute(r);
    if (!a.NodeHead() && !a.SelNodeHead() && !a.Rgn_Begin()) continue;
    const int e = memo.GetNodeEndFromTopLine(r, false);
    // Drops heads whose end is missing or not below them.
    if (e > r) blocks.emplace_back(r, e);
  }
  return blocks;
}

/** "a-b x c-d" for every pair of committed blocks that cross (neither inside the other). */
std::string Crossings(FoldMemo& memo) {
  std::string out;
  const auto blocks = CommittedBlocks(memo);
  // The strict a < c reports each crossing once. 1-7 and 5-9 cross, since 1 < 5 <= 7 < 9; 2-7 with
  // 3-5 inside does not, nor do 1-5 and 2-5, which share an end. A block starting on the very row
  // where another ends, such as 2-5 and 5-8, counts as crossing.
  for (const auto& [a, b] : blocks)
    for (const auto& [c, d] : blocks)
      if (a < c && c <= b && b < d)
        out += std::to_string(a) + "-" + std::to_string(b) + " x " + std::to_string(c) + "-" + std::to_string(d) + "; ";
  return out;
}

// Each test gets a fresh fixture and so a fresh memo. Tests either write blocks by hand after Load
// or let LoadScanned derive them from real source text; then they act on the memo and compare
// HiddenRows and Invariants.
class FoldingTest : public ::testing::Test {
protected:
  // Widgets need the application object first. gtest runs this before it constructs the first
  // fixture, whose memo member is a widget.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetKeepTrailing(true);
    memo.SetAutoIndent(false);
    memo.SetProcessShortcuts(true);
    // Fixes where the fold marks are hit: Mark takes a point 4 pixels left of this width, so x is
    // 56.
    memo.SetGutterWidth(60);
    // Twenty rows high. The viewport is sized too, so tests that never show the memo still have
    // room for the rows they use.
    memo.resize(600, 20 * memo.CellSize().H);
    memo.viewport()->resize(600, 20 * memo.CellSize().H);
    memo.SetAllowNodes(true);
    memo.SetRegionNodes(true);
  }
  // sendEvent delivers at once, so a test can check the effect right after the call without
  // running the event loop.
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), QPointF(memo.viewport()->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &event);
  }
  void Click(QPoint p) {
    // Qt reports the buttons held after the event: the left one during the press, none at the
    // release.
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  /** The document with a shipped highlighter, scanned and committed as the worker does. */
  void LoadScanned(const char* file, const char16_t* name, const std::u16string& text) {
    // Installed before the text is set and scanned. A failed ASSERT leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(test::InstallShipped(memo, file, name));
    memo.SetText(text);
    memo.SetRegionNodes(true);
    memo.ClearUndoList();
    memo.SetTextCursor(0, 0, true);
    // Without the scan the rows carry no folds yet, and a test could not close anything.
    Rescan();
  }
  /** The worker's fold scan and commit. */
  void Rescan() {
    TMemoFoldScanSource source(memo);
    TMemoFoldScan scan(source, FoldScanOptionsOf(memo), ids);
    // An unfinished scan returns here, so half-staged fields are not committed.
    ASSERT_EQ(scan.Scan(), TFoldScanResult::Finished);
    memo.UpdateFoldData(false);
  }
  // Belongs to the fixture and not to Rescan, so all rescans of a test draw their fold numbers
  // from the same source. Keeping a block closed across a rescan depends on its number.
  TFoldIdSource ids;
  /** The viewport point of the fold mark on screen row row. */
  QPoint Mark(int row) const { return {memo.GutterWidth() - 4, row * memo.CellSize().H + memo.CellSize().H / 2}; }
  FoldMemo memo;
};

// ---- One block ------------------------------------------------------------------------------------

TEST_F(FoldingTest, ToggleNodeHidesTheBodyAndShowsItAgain) {
  // Of ten rows the block 2..5 hides 3, 4 and 5, which leaves seven shown. The head row stays
  // visible.
  Load(memo, 10);
  memo.Node(2, 5, 1);
  // Column 3 of row 7, outside the block. The caret is expected on head row 2 all the same,
  // although row 7 stays shown.
  memo.SetTextCursor(3, 7, true);
  memo.ToggleNode(2, false, false);
  EXPECT_EQ(HiddenRows(memo), Range(3, 5));
  EXPECT_TRUE(memo.IsClosedNode(2));
  EXPECT_EQ(memo.Lines().VisibleCount(), 7);
  EXPECT_EQ(memo.CurY(), 2) << "the caret goes to the head row";
  EXPECT_EQ(Invariants(memo), "");
  memo.ToggleNode(2, false, false);
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  EXPECT_FALSE(memo.IsClosedNode(2));
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, BlocksThatCannotFoldLeaveEverythingAsItWas) {
  // The lambdas capture nothing, so they convert to plain function pointers and each case carries
  // its own setup.
  const struct {
    const char* what;
    void (*set)(FoldMemo&);
  } cases[] = {
      {"no end with the head's id", [](FoldMemo& m) {
         m.Node(2, 5, 1);
         m.Attr(5).NodeTopIdNr = 9;
       }},
      {"the end stands above the head", [](FoldMemo& m) {
         // Row 5 is the head and row 2 the end, both with id 1, so the ids match but the search
         // downward from row 5 must find nothing.
         m.Attr(5).SetNodeHead(true);
         m.Attr(5).NodeTopIdNr = 1;
         m.Attr(2).SetNodeEnd(true);
         m.Attr(2).NodeTopIdNr = 1;
       }},
      {"a negative id", [](FoldMemo& m) { m.Node(2, 5, -1); }},
      {"the end is not enabled", [](FoldMemo& m) {
         // The flags and ids are complete here; the Enabled flag alone keeps the row from serving
         // as an end.
         m.Node(2, 5, 1);
         m.Attr(5).Enabled = false;
       }},
      {"a comment node with FoldComments off", [](FoldMemo& m) {
         m.Node(2, 5, 1);
         m.Attr(2).SetNodeComment(true);
       }},
      {"a selection fold's end for a node head (ids default to 0)", [](FoldMemo& m) {
         // Removes the real end, leaving a head with id 0 and no partner. Row 5 then ends a
         // selection fold and also has the matching id 0 by default, so the kind of end has to be
         // checked along with the id.
         m.Node(2, 8, 0);
         m.Attr(8).SetNodeEnd(false);
         m.SelFold(4, 5, 3);  // row 5 carries NodeTopIdNr 0 by default
       }},
      {"a row that heads nothing", [](FoldMemo&) {}},
  };
  for (const auto& c : cases) {
    Load(memo, 10);
    c.set(memo);
    memo.ToggleNode(2, false, false);
    // Needed for the case with the head at row 5; in the others row 5 heads nothing and this
    // toggle must leave the rows alone.
    memo.ToggleNode(5, false, false);
    EXPECT_EQ(HiddenRows(memo), std::vector<int>{}) << c.what;
    EXPECT_EQ(Invariants(memo), "") << c.what;
  }
  Load(memo, 10);
  memo.Node(2, 5, 1);
  memo.Attr(2).SetNodeComment(true);
  memo.SetFoldComments(true);
  memo.ToggleNode(2, false, false);
  EXPECT_EQ(HiddenRows(memo), Range(3, 5)) << "comment nodes fold with FoldComments on";
  memo.SetFoldComments(false);
}

TEST_F(FoldingTest, FoldingOffLeavesEveryRowShown) {
  Load(memo, 10);
  memo.Node(2, 5, 1);
  memo.Region(6, 8, 2);
  memo.SetAllowNodes(false);
  memo.ToggleNode(2, false, false);
  memo.ToggleRegion(6);
  memo.CloseAllNodes();
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  // With nothing hidden the mapping is plain addition: top row 1 plus screen row 4 is row 5.
  memo.SetTop(1);
  EXPECT_EQ(memo.GetLineFromRow(4, false), 5);
  memo.SetTop(0);
}

// ---- Nested blocks -------------------------------------------------------------------------------

TEST_F(FoldingTest, ReopeningAnOuterBlockRestoresTheInnerStates) {
  // Outer 1..8 holds inner 3..5; the inner is folded first, then the outer.
  const struct {
    const char* what;
    // The last argument of ToggleNode when the outer block is opened again.
    bool openAll;
    bool alwaysCloseNested;
    bool innerFoldedBefore;
    bool viaOpenNode;
    bool innerFoldedAfter;
  } cases[] = {
      {"toggle keeps a folded inner block folded", false, false, true, false, true},
      {"toggle keeps an open inner block open", false, false, false, false, false},
      {"toggle with open-all opens the inner block", true, false, true, false, false},
      {"OpenNode resets the inner block to open", false, false, true, true, false},
      {"always-close-nested folds the inner block", false, true, false, false, true},
  };
  for (const auto& c : cases) {
    Load(memo, 12);
    memo.Node(1, 8, 1, 1);
    memo.Node(3, 5, 2, 2);
    memo.SetAllwaysCloseNestedNodes(c.alwaysCloseNested);
    // The inner block is folded while the outer one is still open, so its closed state exists
    // before the outer block hides it.
    if (c.innerFoldedBefore) memo.ToggleNode(3, false, false);
    memo.ToggleNode(1, false, false);
    // Same result in every case: the closed outer block hides its whole body 2..8, whatever state
    // the inner one is in.
    EXPECT_EQ(HiddenRows(memo), Range(2, 8)) << c.what;
    EXPECT_EQ(Invariants(memo), "") << c.what;
    // Same block, two ways to open it. Toggling without open-all keeps the inner state; this call
    // drops it.
    if (c.viaOpenNode) memo.OpenNode(1, true, true, false);
    else memo.ToggleNode(1, false, c.openAll);
    EXPECT_EQ(memo.IsClosedNode(3), c.innerFoldedAfter) << c.what;
    // With the inner block 3..5 still closed only rows 4 and 5 stay hidden, otherwise none.
    EXPECT_EQ(HiddenRows(memo), c.innerFoldedAfter ? Range(4, 5) : std::vector<int>{}) << c.what;
    EXPECT_EQ(Invariants(memo), "") << c.what;
  }
  memo.SetAllwaysCloseNestedNodes(false);
}

TEST_F(FoldingTest, CloseNestedFoldsOnlyTheBlocksInside) {
  Load(memo, 14);
  memo.Node(0, 12, 1, 1);
  memo.Node(2, 4, 2, 2);
  memo.Node(6, 10, 3, 2);
  memo.Node(7, 8, 4, 3);
  // The region 5..11 wraps the nodes 6..10 and 7..8, so closing it hides both.
  memo.Region(5, 11, 5, 1);
  memo.CloseNestedNodes(0);
  EXPECT_FALSE(memo.IsClosedNode(0));
  EXPECT_TRUE(memo.IsClosedNode(2));
  EXPECT_TRUE(memo.IsClosedRegion(5)) << "regions inside are folded too";
  // Block 2..4 hides 3 and 4, the region hides 6 to 11. Rows 0, 1, 2, 5, 12 and 13 stay shown
  // because block 0..12 itself is not closed.
  EXPECT_EQ(HiddenRows(memo), (std::vector<int>{3, 4, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, CloseNearestFoldsTheBlockAroundTheCaret) {
  Load(memo, 14);
  memo.Node(0, 12, 1, 1);
  memo.Node(2, 4, 2, 2);  // ends above the caret
  // Row 6 has head 2 as the nearest one above, but that block ends at row 4. Taking the nearest
  // head without checking its end would fold the wrong block.
  memo.SetTextCursor(0, 6, true);
  memo.CloseNearestNode();
  EXPECT_TRUE(memo.IsClosedNode(0)) << "the block that holds the caret, not the one above it";
  EXPECT_FALSE(memo.IsClosedNode(2));
  EXPECT_EQ(Invariants(memo), "");

  memo.OpenAllNodes(true, false);
  // Row 3 lies in both blocks, and the inner one, 2..4, is expected to close.
  memo.SetTextCursor(0, 3, true);
  memo.CloseNearestNode();
  EXPECT_TRUE(memo.IsClosedNode(2));
  EXPECT_FALSE(memo.IsClosedNode(0));
  // Starts from row 3, which the closed block hides; the search has to work from inside a hidden
  // body.
  memo.OpenNearestNode(3, false);
  EXPECT_FALSE(memo.IsClosedNode(2));
  EXPECT_EQ(Invariants(memo), "");
}

// ---- Selection folds and regions ------------------------------------------------------------------

TEST_F(FoldingTest, SelectionFoldsAndRegionsFoldLikeNodes) {
  Load(memo, 12);
  memo.SelFold(1, 3, 7);
  memo.Region(5, 9, 4);
  // ToggleNode also serves selection folds, while regions have a call of their own. The closed
  // flag that gets set is the selection fold's.
  memo.ToggleNode(1, false, false);
  EXPECT_TRUE(memo.IsClosedNode(1));
  EXPECT_TRUE(memo.Lines().GetLineAttribute(1).SelNodeClosed());
  memo.ToggleRegion(5);
  EXPECT_TRUE(memo.IsClosedRegion(5));
  EXPECT_EQ(HiddenRows(memo), (std::vector<int>{2, 3, 6, 7, 8, 9}));
  EXPECT_EQ(Invariants(memo), "");
  EXPECT_EQ(memo.GetNodeTopFromEndLine(3), 1);
  EXPECT_EQ(memo.GetNodeTopFromEndLine(9), 5);
  // A row that ends nothing comes back unchanged, so callers can compare the result with the row
  // they passed.
  EXPECT_EQ(memo.GetNodeTopFromEndLine(4), 4) << "no end on the row";

  memo.SetTextCursor(0, 6, true);
  // The range is the single hidden row 6; the region is found although its head, row 5, lies
  // outside the range.
  memo.OpenNodesInRange(6, 6);
  EXPECT_FALSE(memo.IsClosedRegion(5));
  memo.SetTextCursor(0, 7, true);
  memo.CloseNearestRegion();
  EXPECT_TRUE(memo.IsClosedRegion(5));
  // Opens what hides row 8 and nothing else: the selection fold 1..3 stays closed, so rows 2 and 3
  // are still hidden.
  memo.OpenNodesOnHiddenLine(8);
  EXPECT_FALSE(memo.IsClosedRegion(5));
  EXPECT_EQ(HiddenRows(memo), (std::vector<int>{2, 3}));
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, ARowThatEndsTwoNodesIsFoundFromEitherHead) {
  Load(memo, 8);
  memo.Node(1, 5, 10);
  memo.Node(2, 5, 11);
  // The second Node call left only id 11 in NodeTopIdNr, so the list is what lets head 1 find its
  // end.
  memo.Attr(5).NodeTopIdNrList = {11, 10};
  EXPECT_EQ(memo.GetNodeEndFromTopLine(1, false), 5);
  // Looking up an end writes the asking head's id into the end row: 10 after asking for row 1, 11
  // after asking for row 2. Code reading NodeTopIdNr on a shared end row sees the last lookup.
  EXPECT_EQ(memo.Lines().GetLineAttribute(5).NodeTopIdNr, 10);
  EXPECT_EQ(memo.GetNodeEndFromTopLine(2, false), 5);
  EXPECT_EQ(memo.Lines().GetLineAttribute(5).NodeTopIdNr, 11);
  EXPECT_EQ(memo.GetNodeTopFromEndLine(5), 2) << "the list's first id";
  // Rows outside the text come back as they were passed; with eight rows the valid ones are 0 to
  // 7.
  EXPECT_EQ(memo.GetNodeEndFromTopLine(-1, false), -1);
  EXPECT_EQ(memo.GetNodeEndFromTopLine(8, false), 8);
}

TEST_F(FoldingTest, FindNodeTopAndRangeHasNodes) {
  Load(memo, 10);
  memo.Node(1, 6, 1);
  memo.Region(3, 5, 2);
  memo.Attr(8).SetNodeHead(true);
  memo.Attr(8).SetNodeEnd(true);  // a block of one row never qualifies
  // The search walks up to a head without asking whether its block reaches the starting row: from
  // row 9 it passes the one-row block at 8 and the region at 3 and gives 1, though that block ends
  // at 6.
  EXPECT_EQ(memo.FindNodeTop(9, 0), 1);
  // The second argument picks the kind: 0 finds nodes and 1 finds regions. With 2 the region at
  // row 3 is found before the node at row 1.
  EXPECT_EQ(memo.FindNodeTop(4, 1), 3);
  EXPECT_EQ(memo.FindNodeTop(4, 2), 3);
  EXPECT_EQ(memo.FindNodeTop(0, 0), -1);
  // Row 5 holds only a region's end, so ends count as well as heads.
  EXPECT_TRUE(memo.RangeHasNodes(5, 5));
  EXPECT_FALSE(memo.RangeHasNodes(7, 7));
  EXPECT_FALSE(memo.RangeHasNodes(5, 10)) << "past the end";
  // A reversed range is false even though rows 5 and 6 both end a block.
  EXPECT_FALSE(memo.RangeHasNodes(6, 5));
}

// ---- All blocks ----------------------------------------------------------------------------------

TEST_F(FoldingTest, CloseAllAndOpenAll) {
  Load(memo, 16);
  memo.Node(0, 6, 1, 1);
  memo.Node(2, 4, 2, 2);
  memo.Region(8, 10, 3, 1);
  memo.SelFold(11, 13, 5);
  // Row 9 lies in the region that is about to close, so the caret cannot stay where it is; it is
  // expected on row 0, with the view scrolled to the top.
  memo.SetTextCursor(2, 9, true);
  memo.CloseAllNodes();
  EXPECT_TRUE(memo.IsClosedNode(0));
  EXPECT_TRUE(memo.IsClosedRegion(8));
  EXPECT_TRUE(memo.IsClosedNode(11));
  // Rows 0, 7, 8, 11, 14 and 15 remain: the three outer heads and the rows outside any block.
  EXPECT_EQ(HiddenRows(memo), (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 10, 12, 13}));
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.TopLine(), 0);
  EXPECT_EQ(Invariants(memo), "");

  memo.OpenAllNodes(true, false);
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  EXPECT_EQ(memo.Lines().VisibleCount(), 16);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(0).NodeHead()) << "the structure stays";

  // Only block 2..4 lies inside another, so it is the only one to close.
  memo.CloseAllNestedNodes();
  EXPECT_TRUE(memo.IsClosedNode(2));
  EXPECT_FALSE(memo.IsClosedNode(0));
  EXPECT_FALSE(memo.IsClosedRegion(8));
  EXPECT_EQ(HiddenRows(memo), Range(3, 4));
  EXPECT_EQ(Invariants(memo), "");

  // Cleared first so that the check at the end proves OpenAllNodes turned it on again.
  memo.SetUpdateFolding(false);
  // With true as the second argument the head flags of nodes and regions go too, not just the
  // closed state; the call above with false kept them.
  memo.OpenAllNodes(true, true);
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  EXPECT_FALSE(memo.Lines().GetLineAttribute(0).NodeHead());
  EXPECT_FALSE(memo.Lines().GetLineAttribute(8).Rgn_Begin());
  EXPECT_TRUE(memo.Lines().GetLineAttribute(11).SelNodeHead()) << "selection folds keep their rows";
  EXPECT_TRUE(memo.UpdateFolding()) << "the worker scans again";
}

// ---- Caret, edits and the gutter ------------------------------------------------------------------

TEST_F(FoldingTest, TheCaretMovesOverAFoldedBlock) {
  // With 1..4 closed the shown rows are 0, 1, 5, 6, 7, 8 and 9; all the numbers below follow from
  // this list.
  Load(memo, 10);
  memo.Node(1, 4, 1);
  memo.ToggleNode(1, false, false);
  memo.SetTextCursor(0, 1, true);
  QTest::keyClick(&memo, Qt::Key_Down);
  EXPECT_EQ(memo.CurY(), 5);
  QTest::keyClick(&memo, Qt::Key_Up);
  EXPECT_EQ(memo.CurY(), 1);
  // The second argument is the row wanted. Row 2 is hidden, so the first shown row beyond it, 5,
  // is returned; 100 is limited to the last row, 9.
  EXPECT_EQ(memo.GetNextVisibleLine(1, 2), 5);
  EXPECT_EQ(memo.GetNextVisibleLine(1, 100), 9);
  // The same upward: row 4 is hidden and the next shown row above is 1.
  EXPECT_EQ(memo.GetPrevVisibleLine(5, 4), 1);
  // Counts steps over shown rows, 0 to 1, 5, 6 and 7, which makes four; the sign gives the
  // direction.
  EXPECT_EQ(memo.GetVisibleLines(0, 7), 4);
  EXPECT_EQ(memo.GetVisibleLines(7, 0), -4);
  // Screen rows 0, 1 and 2 show rows 0, 1 and 5.
  EXPECT_EQ(memo.GetLineFromRow(2, false), 5);
  EXPECT_EQ(memo.GetRowFromLine(6), 3);
}

TEST_F(FoldingTest, EnterInAFoldedHeadOpensTheFold) {
  Load(memo, 8);
  memo.Node(1, 4, 1);
  memo.ToggleNode(1, false, false);
  // Column 3 splits "row 1" after "row". The rest becomes row 2, directly below the closed head,
  // where it would otherwise be out of sight.
  memo.SetTextCursor(3, 1, true);
  QTest::keyClick(&memo, Qt::Key_Return);
  EXPECT_EQ(memo.CurY(), 2);
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{}) << "no text may go into the folded rows";
  EXPECT_FALSE(memo.IsClosedNode(1));
  EXPECT_EQ(Invariants(memo), "");

  Load(memo, 8);
  memo.Node(1, 4, 1);
  memo.ToggleNode(1, false, false);
  memo.SetTextCursor(2, 1, true);
  QTest::keyClicks(&memo, "ab");
  // The two characters go in at column 2: "ro", "ab", "w 1".
  EXPECT_EQ(memo.Lines().GetLineString(1), u"roabw 1");
  EXPECT_TRUE(memo.IsClosedNode(1)) << "typing within the head row keeps the fold";
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, DeletingAcrossAFoldedBlockOpensIt) {
  // Backspace at the start of the row after the block joins it with the block's last row.
  Load(memo, 8);
  memo.Node(1, 4, 1);
  memo.ToggleNode(1, false, false);
  memo.SetTextCursor(0, 5, true);
  // The row above in the text is hidden row 4, not the head shown above it. The joined text and
  // the caret land there, so the block has to open.
  QTest::keyClick(&memo, Qt::Key_Backspace);
  EXPECT_EQ(memo.Lines().GetLineString(4), u"row 4row 5");
  EXPECT_EQ(memo.CurY(), 4);
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  EXPECT_EQ(Invariants(memo), "");

  // Delete at the end of the head joins the row after the block to the block's last row.
  Load(memo, 8);
  memo.Node(1, 4, 1);
  memo.ToggleNode(1, false, false);
  // Column 5 is the end of "row 1".
  memo.SetTextCursor(5, 1, true);
  QTest::keyClick(&memo, Qt::Key_Delete);
  EXPECT_EQ(memo.Lines().Count(), 7);
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  EXPECT_EQ(Invariants(memo), "");
}

// An undo that changes a row the user cannot see opens the block that hides it first.
TEST_F(FoldingTest, UndoingAnEditInsideAFoldedBlockOpensIt) {
  Load(memo, 8);
  memo.Node(1, 4, 1);
  memo.SetTextCursor(0, 3, true);
  QTest::keyClicks(&memo, "xy");
  ASSERT_EQ(memo.Lines().GetLineString(3), u"xyrow 3");
  memo.ToggleNode(1, false, false);
  ASSERT_TRUE(memo.Lines().GetHiddenLine(3));
  // Moves the caret away from the edited row, so that the undo itself has to find and open the
  // block.
  memo.SetTextCursor(0, 0, true);
  memo.Undo();
  EXPECT_EQ(memo.Lines().GetLineString(3), u"row 3");
  EXPECT_FALSE(memo.Lines().GetHiddenLine(3));
  EXPECT_FALSE(memo.IsClosedNode(1));
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, DeletingTheHeadOfAFoldedBlockShowsItsRows) {
  Load(memo, 8);
  memo.Node(1, 4, 1);
  memo.ToggleNode(1, false, false);
  // From column 2 of row 0 to column 3 of row 1: "ro" and " 1" join to "ro 1". The head row is
  // gone as a row of its own, so its former body may not stay hidden.
  memo.SetSelection(2, 0, 3, 1);
  QTest::keyClick(&memo, Qt::Key_Delete);
  EXPECT_EQ(memo.Lines().GetLineString(0), u"ro 1");
  EXPECT_EQ(memo.Lines().Count(), 7);
  EXPECT_EQ(Invariants(memo), "");
}

// Edits at a closed fold leave a whole fold state at once, not after the next rescan: no row
// hidden by nothing, no closed head showing a row of its body, the caret never on a hidden row.
TEST_F(FoldingTest, EditsAtAClosedHeadLeaveAWholeFoldStateAtOnce) {
  const struct {
    const char* what;
    void (*edit)(FoldMemo&);
    // The exact rows expected to be hidden after the edit; Invariants alone would accept both an
    // open and a closed block.
    std::vector<int> hidden;
  } cases[] = {
      {"the line command on a closed head does nothing", [](FoldMemo& m) { EXPECT_FALSE(m.DeleteCurrentLine()); },
       Range(2, 4)},
      {"a deleted head row shows its body", [](FoldMemo& m) { EXPECT_TRUE(m.DeleteLine(1)); }, {}},
      {"the selected rows of a closed head deleted", [](FoldMemo& m) {
         // From the start of row 1 to the start of row 2, which is the closed head with its line
         // break. The -1 names no row, so the selection decides.
         m.SetSelection(0, 1, 0, 2);
         EXPECT_TRUE(m.DeleteLine(-1));
       },
       {}},
      {"a paste with two breaks into the head opens it", [](FoldMemo& m) {
         m.SetTextCursor(3, 1, true);
         m.InsertText(u"\nz\n", false);
       },
       {}},
      {"a paste with one break at the head's end", [](FoldMemo& m) {
         m.SetTextCursor(5, 1, true);
         // Only one break, placed at the end of the head's text, so no text of the head moves
         // down; the new row "z" alone must open the block.
         m.InsertText(u"\nz", false);
       },
       {}},
      {"typing in the head keeps the fold", [](FoldMemo& m) {
         m.SetTextCursor(1, 1, true);
         m.InsertText(u"ab", false);
       },
       Range(2, 4)},
  };
  for (const auto& c : cases) {
    Load(memo, 8);
    memo.Node(1, 4, 1);
    memo.ToggleNode(1, false, false);
    // Puts the caret on the closed head, which the line command in the first case acts on.
    memo.SetTextCursor(0, 1, true);
    c.edit(memo);
    EXPECT_EQ(Invariants(memo), "") << c.what;
    EXPECT_EQ(HiddenRows(memo), c.hidden) << c.what;
  }
}

TEST_F(FoldingTest, UndoingADeletionAcrossAClosedFoldLeavesAWholeFoldState) {
  Load(memo, 8);
  memo.Node(1, 3, 1);
  memo.ToggleNode(1, false, false);
  // From the middle of the closed head to row 4, the fold's hidden rows with it.
  memo.SetSelection(3, 1, 2, 4);
  QTest::keyClick(&memo, Qt::Key_Delete);
  // The selection spans the three breaks between rows 1 and 4, so eight rows become five.
  ASSERT_EQ(memo.Lines().Count(), 5);
  EXPECT_EQ(Invariants(memo), "");
  memo.Undo();
  ASSERT_EQ(memo.Lines().Count(), 8);
  EXPECT_EQ(memo.Lines().GetLineString(2), u"row 2");
  EXPECT_EQ(Invariants(memo), "") << "the rows the undo brings back are hidden by a fold or shown";
  // Redo repeats the deletion on the restored rows and has to leave a whole fold state as well.
  memo.Redo();
  EXPECT_EQ(Invariants(memo), "");
  // An undo that puts the caret into a closed fold opens it.
  Load(memo, 8);
  memo.Node(1, 5, 1);
  memo.SetTextCursor(0, 3, true);
  // Splits row 3 inside the still open block, so the change to be undone lies among rows the next
  // line hides.
  memo.InsertText(u"x\ny", false);
  memo.ToggleNode(1, false, false);
  memo.SetTextCursor(0, 0, true);
  memo.Undo();
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, TheGutterMarkTogglesAndTheCollapsedMarkOpens) {
  Load(memo, 10);
  memo.Node(1, 4, 1);
  memo.Region(6, 8, 2);
  memo.show();
  // Screen row 1 is row 1 here, since nothing above it is hidden.
  Click(Mark(1));
  EXPECT_TRUE(memo.IsClosedNode(1));
  EXPECT_EQ(HiddenRows(memo), Range(2, 4));
  Click(Mark(3));  // screen row 3 shows row 6 now
  EXPECT_TRUE(memo.IsClosedRegion(6));
  EXPECT_EQ(Invariants(memo), "");
  Click(Mark(3));
  EXPECT_FALSE(memo.IsClosedRegion(6));

  // A double click on the collapsed mark opens the block; one on the text selects a word.
  const int H = memo.CellSize().H;
  // Column 5 ends the text "row 1"; the point lies 23 pixels right of it, on the collapsed mark
  // and past the text.
  const int x = memo.EditorRect(true, 1).Left + memo.TextLength(1, 5, false, false) + 20 + 3;
  const QPoint collapsed(x, memo.EditorRect(true, -1).Top + H + H / 2);
  // A real double click arrives as press, release and then the double click event, so a plain
  // click goes first.
  Click(collapsed);
  Send(QEvent::MouseButtonDblClick, collapsed, Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(memo.IsClosedNode(1));
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  // The double click was used up by the mark and left no selection behind.
  EXPECT_FALSE(memo.CanCopy());
  memo.ToggleNode(1, false, false);
  const QPoint text(memo.EditorRect(true, -1).Left + 2, collapsed.y());
  Click(text);
  Send(QEvent::MouseButtonDblClick, text, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(memo.IsClosedNode(1));
  EXPECT_EQ(memo.GetSelectionText(), u"row");
  memo.hide();
}

// ---- Wrapped rows ---------------------------------------------------------------------------------

TEST_F(FoldingTest, AWrappedEndRowFoldsWithItsContinuationRows) {
  Load(memo, 10);
  memo.Node(1, 3, 1);
  // Rows 4 and 5 are flagged as continuations of end row 3, so the block reaches to row 5 when it
  // is folded.
  memo.Lines().SetLineWrapped(4, true);
  memo.Lines().SetLineWrapped(5, true);
  EXPECT_EQ(memo.GetNodeEndFromTopLine(1, false), 3);
  EXPECT_EQ(memo.GetNodeEndFromTopLine(1, true), 5);
  EXPECT_EQ(memo.GetNodeTopFromEndLine(5), 1) << "from a continuation row of the end";
  memo.ToggleNode(1, false, false);
  EXPECT_EQ(HiddenRows(memo), Range(2, 5));
  EXPECT_EQ(Invariants(memo), "");
  memo.ToggleNode(1, false, false);
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
}

// ---- Restore strings ------------------------------------------------------------------------------

TEST_F(FoldingTest, RestoreStringsAreReadLeniently) {
  EXPECT_EQ(ParseFoldRowList(u"3|10|"), (std::vector<int>{3, 10}));
  // An entry that is no number, negative or too large is skipped and reading goes on. The last 8
  // has no closing bar and is dropped, so only 3 and 7 remain.
  EXPECT_EQ(ParseFoldRowList(u"3|x|-1|99999999999|7|8"), (std::vector<int>{3, 7}));
  EXPECT_EQ(ParseFoldRowList(u""), std::vector<int>{});
  // An entry reads head, closed flag and end. A nested entry may stand before the outer end: in
  // "2:1:5:0:8|10|" the 8 closes fold 5 and the 10 closes fold 2. A closed flag other than 0 or 1
  // drops that entry only.
  const struct {
    std::u16string text;
    std::vector<TSelFoldEntry> folds;
  } cases[] = {
      {u"5:1:9|", {{5, true, 9}}},
      {u"5:0:9|", {{5, false, 9}}},
      {u"2:1:5:0:8|10|", {{2, true, 10}, {5, false, 8}}},  // nested, written in row order
      {u"2:1:10|5:0:8|", {{2, true, 10}, {5, false, 8}}},
      {u"5:7:9|1:1:3|", {{1, true, 3}}},
      {u"4|5:1:", {}},
      {u"a:b:c|", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseSelFoldList(c.text), c.folds) << QString::fromStdU16String(c.text).toStdString();
  // The entry with bookmark 12 is dropped and so is the one whose row is no number; bookmark 0 is
  // kept.
  EXPECT_EQ(ParseBookmarkList(u"2=7|4=12|x=1|6=0|"), (std::vector<std::pair<int, int>>{{2, 7}, {6, 0}}));
}

TEST_F(FoldingTest, RestoreStringsFoldAgainAfterLoading) {
  Load(memo, 30);
  memo.Node(3, 6, 1);
  memo.Node(10, 20, 2);
  memo.Node(12, 14, 3, 2);
  memo.Region(22, 25, 4);
  // Row 12 is listed before row 10, which contains it; 40 is past the last row and x is no number.
  memo.SetFoldLines(u"3|12|10|40|x|");
  // Fold 26 runs closed to 29 and holds the open fold 27 to 28.
  memo.SetSelFoldLines(u"26:1:27:0:28|29|9:0:5|");  // a fold head below its end and a bad row
  // Row 23 heads no region, so that entry must have no effect.
  memo.SetRegionLines(u"22|23|");
  memo.SetBookmarkLines(u"2=7|99=1|");
  // The strings are only remembered until here; the commit applies them once the structure is
  // there. They read back empty afterwards, so a later commit does not fold the same rows again.
  memo.UpdateFoldData(false);
  EXPECT_TRUE(memo.IsClosedNode(3));
  EXPECT_TRUE(memo.IsClosedNode(10));
  EXPECT_TRUE(memo.IsClosedNode(12));
  EXPECT_TRUE(memo.IsClosedRegion(22));
  EXPECT_FALSE(memo.Lines().GetLineAttribute(9).SelNodeHead()) << "9:0:5 makes nothing";
  EXPECT_TRUE(memo.Lines().GetLineAttribute(26).SelNodeHead());
  EXPECT_TRUE(memo.IsClosedNode(26));
  EXPECT_EQ(memo.GetNodeEndFromTopLine(26, false), 29) << "nested pieces pair inner first";
  EXPECT_EQ(memo.GetNodeEndFromTopLine(27, false), 28);
  EXPECT_EQ(memo.Lines().GetLineAttribute(2).Bookmark, 7);
  EXPECT_TRUE(memo.CanSaveFileInfo());
  EXPECT_TRUE(memo.HaveSelNodes());
  EXPECT_EQ(memo.FoldLines(), u"");
  EXPECT_EQ(memo.SelFoldLines(), u"");
  EXPECT_EQ(Invariants(memo), "");

  // What the host stores comes back as it was.
  const TFoldRestoreStrings saved = memo.FoldRestoreStrings();
  // Row 12 is closed too but lies hidden in block 10..20, so it is missing from the string.
  EXPECT_EQ(saved.FoldLines, u"3|10|");
  EXPECT_EQ(saved.RegionLines, u"22|");
  const std::vector<int> hidden = HiddenRows(memo);
  memo.OpenAllNodes(true, false);
  // OpenAllNodes keeps selection folds as structure, so their heads and ends are taken off by
  // hand; otherwise the restore would have nothing to prove.
  for (int r = 0; r < 30; ++r) {
    memo.Attr(r).SetSelNodeHead(false);
    memo.Attr(r).SetSelNodeEnd(false);
  }
  memo.SetFoldLines(saved.FoldLines);
  memo.SetSelFoldLines(saved.SelFoldLines);
  memo.SetRegionLines(saved.RegionLines);
  memo.UpdateFoldData(false);
  EXPECT_EQ(memo.FoldRestoreStrings().SelFoldLines, saved.SelFoldLines);
  EXPECT_FALSE(memo.IsClosedNode(12)) << "hidden folds are not stored";
  // The rows match although block 12 is now open, because the closed block 10..20 hides them all
  // anyway.
  EXPECT_EQ(HiddenRows(memo), hidden);
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, FoldAllAfterLoadingOnlyWithoutRememberedFolds) {
  for (const bool remembered : {false, true}) {
    Load(memo, 12);
    memo.Node(1, 3, 1);
    memo.Node(5, 9, 2);
    memo.Node(6, 7, 3, 2);
    memo.SetOpenAndFoldAll(true);
    // Remembered folds take precedence over fold-all: with "5|" block 5..9 closes and block 1..3
    // stays open.
    if (remembered) memo.SetFoldLines(u"5|");
    memo.UpdateFoldData(true);
    EXPECT_EQ(memo.IsClosedNode(1), !remembered) << remembered;
    EXPECT_TRUE(memo.IsClosedNode(5)) << remembered;
    // The request is used up by the commit, so later rescans do not fold everything again.
    EXPECT_FALSE(memo.OpenAndFoldAll());
    EXPECT_EQ(Invariants(memo), "");
  }
  Load(memo, 12);
  memo.Node(1, 3, 1);
  memo.Node(5, 9, 2);
  memo.Node(6, 7, 3, 2);
  memo.SetOpenAndFoldNested(true);
  memo.UpdateFoldData(true);
  EXPECT_FALSE(memo.IsClosedNode(5));
  EXPECT_TRUE(memo.IsClosedNode(6));
  // Only 6..7 lies inside another block, so row 7 is the one row to hide.
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{7});
}

TEST_F(FoldingTest, RestoreMovesTheCaretOnlyWhenTheUserHasNot) {
  Load(memo, 10);
  memo.SetOpenCurX(2);
  memo.SetOpenCurY(5);
  // Points hold column and row. The selection covers "row" in row 6, and the caret ends there
  // rather than at the remembered row 5.
  memo.SetOpenSelStart(QPoint(0, 6));
  memo.SetOpenSelEnd(QPoint(3, 6));
  memo.UpdateFoldData(false);
  EXPECT_EQ(memo.CurY(), 6);
  EXPECT_EQ(memo.GetSelectionText(), u"row");

  Load(memo, 10);
  // A caret away from the start before the commit counts as moved by the user, so the remembered
  // position is ignored.
  memo.SetTextCursor(1, 1, true);
  memo.SetOpenCurX(2);
  memo.SetOpenCurY(5);
  memo.UpdateFoldData(false);
  EXPECT_EQ(memo.CurY(), 1) << "the user moved the caret first";

  Load(memo, 10);
  memo.SetCanSaveFileInfo(false);
  // Row 50 does not exist among ten rows. Nothing is restored, not even the selection, whose rows
  // would be valid, and the remembered row goes back to 0.
  memo.SetOpenCurY(50);
  memo.SetOpenSelStart(QPoint(0, 1));
  memo.SetOpenSelEnd(QPoint(3, 1));
  memo.UpdateFoldData(false);
  EXPECT_FALSE(memo.CanCopy());
  EXPECT_EQ(memo.OpenCurY(), 0);
  EXPECT_FALSE(memo.CanSaveFileInfo());
}

TEST_F(FoldingTest, TheCommitKeepsClosedFoldsClosedAndHealsBrokenOnes) {
  Load(memo, 14);
  memo.Node(1, 4, 1);
  memo.Node(6, 9, 2);
  memo.Node(10, 12, 4);
  memo.ToggleNode(1, false, false);
  memo.ToggleNode(6, false, false);
  memo.ToggleNode(10, false, false);
  // The scan staged new structure: block 1 as it was (its head keeps its number), block 6 with
  // a longer body, and row 10 no head any more; rows 10 .. 13 a new block.
  for (int r = 0; r < 14; ++r) {
    TAttribute& a = memo.Attr(r);
    a.SetTempNodeHead(false);
    a.SetTempNodeEnd(false);
    a.TempNodeTopIdNr = -1;
  }
  // Writes only the staged fields; the live ones, closed flags included, keep their state until
  // UpdateFoldData.
  const auto stage = [&](int head, int end, int id) {
    memo.Attr(head).SetTempNodeHead(true);
    memo.Attr(head).TempNodeTopIdNr = id;
    memo.Attr(end).SetTempNodeEnd(true);
    memo.Attr(end).TempNodeTopIdNr = id;
  };
  // Blocks 1..4 and 6..9 are staged under the ids they already have, 11..13 under the new id 3,
  // and row 10 gets no staged head.
  stage(1, 4, 1);
  stage(6, 9, 2);
  stage(11, 13, 3);
  // One shown row inside closed block 6..9 is enough to make it broken, although the scan finds
  // the block again.
  memo.Lines().SetHiddenLine(8, false);  // an edit left a row of the second block shown
  memo.UpdateFoldData(true);
  EXPECT_TRUE(memo.IsClosedNode(1)) << "a closed block the scan finds again stays closed";
  EXPECT_FALSE(memo.IsClosedNode(6)) << "a broken block opens";
  EXPECT_FALSE(memo.Lines().GetLineAttribute(10).NodeHead()) << "closed heads take the scan's fields too";
  EXPECT_FALSE(memo.Lines().GetLineAttribute(10).NodeClosed());
  EXPECT_TRUE(memo.Lines().GetLineAttribute(11).NodeHead()) << "and so do the rows a closed block hid";
  // Block 6..9 was opened, and rows 11 and 12 are shown since row 10 no longer heads anything.
  EXPECT_EQ(HiddenRows(memo), Range(2, 4));
  EXPECT_EQ(Invariants(memo), "");
}

// A closed head that an edit turned into no head is opened by the next rescan, and a stale head
// an undo left behind cannot be closed across the real folds.
TEST_F(FoldingTest, TheRescanOpensAClosedFoldWhoseHeadIsNoHead) {
  const std::u16string text = test::Rows({u"int f() {", u"  return 1;", u"}", u"int g;"});
  LoadScanned("Cpp.syx", u"C++", text);
  memo.ToggleNode(0, false, false);
  ASSERT_EQ(HiddenRows(memo), Range(1, 2));
  memo.SetTextCursor(0, 0, true);
  // Turns the head row into a line comment, so its brace opens no block for the scan.
  memo.InsertText(u"//", false);
  Rescan();
  EXPECT_FALSE(memo.IsClosedNode(0));
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  EXPECT_EQ(Invariants(memo), "");

  // The brace taken from a closed head.
  LoadScanned("Cpp.syx", u"C++", text);
  memo.ToggleNode(0, false, false);
  // "int f() {" is nine characters long, so Backspace at column 9 removes the brace.
  memo.SetTextCursor(9, 0, true);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  ASSERT_EQ(memo.Lines().GetLineString(0), u"int f() ");
  Rescan();
  EXPECT_EQ(HiddenRows(memo), std::vector<int>{});
  EXPECT_EQ(Invariants(memo), "");
}

// The region commands act on the regions the scan finds from the definition's region words, and
// a closed region stays closed across the rescan after an edit above it.
TEST_F(FoldingTest, RegionCommandsActOnScannedRegions) {
  LoadScanned("CSharp.syx", u"C#",
              test::Rows({u"class C",               // 0
                          u"{",                     // 1
                          u"    #region Outer",     // 2
                          u"    int a;",            // 3
                          u"    #region Inner",     // 4
                          u"    int b;",            // 5
                          u"    int c;",            // 6
                          u"    #endregion",        // 7
                          u"    #endregion",        // 8
                          u"}"}));                  // 9
  // Row 5 lies in both regions; the inner one, 4..7, is the nearest.
  memo.SetTextCursor(0, 5, true);
  memo.CloseNearestRegion();
  EXPECT_TRUE(memo.IsClosedRegion(4));
  EXPECT_EQ(HiddenRows(memo), Range(5, 7));
  memo.OpenNearestRegion(4, false);
  EXPECT_FALSE(memo.IsClosedRegion(4));
  memo.CloseNestedRegions(2);
  EXPECT_TRUE(memo.IsClosedRegion(4));
  EXPECT_FALSE(memo.IsClosedRegion(2));
  memo.ToggleRegion(2);
  EXPECT_TRUE(memo.IsClosedRegion(2));
  // The inner region is closed as well but hidden inside the outer one, so only row 2 is stored.
  EXPECT_EQ(memo.FoldRestoreStrings().RegionLines, u"2|");
  // A row typed above: the region keeps its number, so it stays closed where it now stands.
  memo.SetTextCursor(0, 0, true);
  memo.InsertText(u"// top\n", false);
  Rescan();
  // The new first row moves the outer region from 2..8 to 3..9, which is why rows 4 to 9 are
  // hidden now.
  EXPECT_TRUE(memo.IsClosedRegion(3));
  EXPECT_EQ(HiddenRows(memo), Range(4, 9));
  EXPECT_EQ(Invariants(memo), "");
  memo.OpenAllNodes(false, false);
  memo.CloseAllNodes();
  EXPECT_TRUE(memo.IsClosedNode(1)) << "the class, the outermost block, closes";
  EXPECT_EQ(Invariants(memo), "");
}

TEST_F(FoldingTest, AStaleHeadLeftByAnUndoNeverCrossesTheRealFolds) {
  LoadScanned("C.syx", u"C",
              test::Rows({u"int a;",              // 0
                          u"int f(void);",        // 1
                          u"/*",                  // 2
                          u"   one",              // 3
                          u"   two",              // 4
                          u"   three",            // 5
                          u"   four",             // 6
                          u"*/",                  // 7
                          u"int b(void)",         // 8
                          u"{",                   // 9
                          u"  return 0;",         // 10
                          u"}"}));                // 11
  memo.SetFoldComments(true);
  // LoadScanned scanned before comment folding was turned on, so the comment fold appears only
  // with this second scan.
  Rescan();
  // The declaration joined with the comment's first row heads the comment fold; the undo splits
  // them again, leaving that head on the declaration; Fold all closes it; the rescan must not keep it.
  memo.SetSelection(12, 1, 0, 2);
  QTest::keyClick(&memo, Qt::Key_Delete);
  ASSERT_EQ(memo.Lines().GetLineString(1), u"int f(void);/*");
  Rescan();
  memo.Undo();
  ASSERT_EQ(memo.Lines().GetLineString(2), u"/*");
  // Closes blocks while the stale head is still in the live fields, which is the state the
  // following rescan has to clean up.
  memo.CloseAllNodes();
  EXPECT_EQ(Invariants(memo), "");
  Rescan();
  EXPECT_EQ(Crossings(memo), "");
  EXPECT_EQ(Invariants(memo), "");
  EXPECT_FALSE(memo.Lines().GetLineAttribute(1).NodeHead());
  // The comment runs from 2 to 7. The function's fold is headed by its declaration in row 8, not
  // by the brace in row 9.
  EXPECT_EQ(CommittedBlocks(memo), (std::vector<std::pair<int, int>>{{2, 7}, {8, 11}}));
}

// ---- Hint, fade and highlight ---------------------------------------------------------------------

TEST_F(FoldingTest, TheFoldHintPreviewsNineRows) {
  Load(memo, 40);
  memo.Node(1, 31, 1);
  memo.Node(33, 35, 2);
  memo.ToggleNode(1, false, false);
  memo.ToggleNode(33, false, false);
  memo.show();
  memo.ShowFoldHint(1);
  TQXFoldHintWindow* hint = memo.Folding().FoldHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  // The closed body has 30 rows; rows 2 to 10 are previewed and the line " ..." stands for the
  // rest, ten lines together.
  ASSERT_EQ(hint->Lines.size(), 10u);
  EXPECT_EQ(hint->Lines[0], u"row 2");
  EXPECT_EQ(hint->Lines[9], u" ...");
  EXPECT_EQ(hint->width(), (memo.width() / 4) * 3);
  // It starts right under the head row, not half-way through the row after the fold.
  EXPECT_EQ(hint->geometry().top(), memo.viewport()->mapToGlobal(QPoint(0, 2 * memo.CellSize().H)).y());
  // The preview must not take activation away from the editor.
  EXPECT_NE(QApplication::activeWindow(), hint);
  memo.Folding().HideFoldHint();
  memo.ShowFoldHint(33);
  // A body of two rows fits whole, so no " ..." is added.
  EXPECT_EQ(hint->Lines, (std::vector<std::u16string>{u"row 34", u"row 35"}));
  memo.Folding().HideFoldHint();
  memo.ShowFoldHint(36);  // not a closed head
  EXPECT_FALSE(hint->isVisible());
  memo.hide();
}

TEST_F(FoldingTest, HoveringTheGutterFadesTheMarksAndPreviewsAClosedFold) {
  Load(memo, 12);
  memo.Node(1, 4, 1);
  memo.Node(6, 8, 2);
  memo.ToggleNode(1, false, false);
  memo.show();
  // Marks that are shown permanently do not fade, so the hover would start nothing.
  memo.SetAlwaysShowFoldNodes(false);
  const auto move = [&](QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); };
  move(Mark(1));
  TQXFoldHintWindow* hint = memo.Folding().FoldHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->Row, 1);
  EXPECT_TRUE(memo.Fade().FadeIn);
  EXPECT_EQ(memo.Fade().Inc, 3);
  move(Mark(3));  // row 6: an open fold shows no hint
  EXPECT_FALSE(hint->isVisible());
  move({memo.EditorRect(true, -1).Left + 40, 5});
  EXPECT_FALSE(memo.Fade().FadeIn) << "leaving the gutter fades the marks out";
  // Stops the running fade so that no tick follows the end of the test.
  memo.FoldNodeFadeTimer.SetEnabled(false);
  memo.SetAlwaysShowFoldNodes(true);
  memo.hide();
}

TEST_F(FoldingTest, TheFoldMarksFadeInThreeSteps) {
  memo.SetAlwaysShowFoldNodes(true);
  // While the marks are set to show permanently, a request to hide them is ignored and the timer
  // stays off.
  memo.SetFoldNodesVisible(false);
  EXPECT_TRUE(memo.FoldNodesVisible());
  EXPECT_FALSE(memo.FoldNodeFadeTimer.Enabled());
  memo.SetAlwaysShowFoldNodes(false);
  memo.SetFoldNodesVisible(false);
  // The request itself hides nothing: it sets the counter to 3 and the timer to 10 milliseconds,
  // and the ticks do the rest.
  EXPECT_EQ(memo.Fade().Inc, 3);
  EXPECT_EQ(memo.FoldNodeFadeTimer.Interval(), 10);
  // Called by hand, so the test does not depend on real time.
  memo.FoldNodeFadeTimerTick();
  EXPECT_TRUE(memo.FoldNodesVisible()) << "still fading out";
  // Jumps to the end of the fade; the next tick completes it and only then do the marks count as
  // hidden.
  memo.Fade().Inc = 0;
  memo.FoldNodeFadeTimerTick();
  EXPECT_FALSE(memo.FoldNodesVisible());
  memo.SetFoldNodesVisible(true);
  memo.Fade().Inc = 0;
  memo.FoldNodeFadeTimerTick();
  EXPECT_TRUE(memo.FoldNodesVisible());
  memo.FoldNodeFadeTimer.SetEnabled(false);
  memo.SetAlwaysShowFoldNodes(true);
}

TEST_F(FoldingTest, TheBlockAroundTheCaretIsFoundOncePerRow) {
  Load(memo, 12);
  memo.Node(1, 8, 1);
  memo.Node(3, 5, 2);
  memo.SetHighlightFoldBlock(true);
  memo.SetTextCursor(0, 4, true);
  // True means the block to highlight has changed and a repaint is worthwhile.
  EXPECT_TRUE(memo.CheckFoldHighlight());
  EXPECT_EQ(std::make_pair(memo.FoldStart(), memo.FoldEnd()), std::make_pair(3, 5));
  EXPECT_FALSE(memo.CheckFoldHighlight()) << "same row";
  memo.SetTextCursor(0, 7, true);
  EXPECT_TRUE(memo.CheckFoldHighlight());
  EXPECT_EQ(std::make_pair(memo.FoldStart(), memo.FoldEnd()), std::make_pair(1, 8));
  memo.SetTextCursor(0, 10, true);
  // Changes from 1..8 to no block, which is reported as a change, with -1 for the start.
  EXPECT_TRUE(memo.CheckFoldHighlight());
  EXPECT_EQ(memo.FoldStart(), -1);
  memo.SetTextCursor(0, 11, true);
  // A different row, but still in no block, so nothing has changed.
  EXPECT_FALSE(memo.CheckFoldHighlight());
}

// ---- Random fold trees ----------------------------------------------------------------------------

/** The rows shown, top to bottom. */
std::vector<int> ShownRows(FoldMemo& memo) {
  std::vector<int> shown;
  for (int r = 0; r < memo.Lines().Count(); ++r)
    if (!memo.Lines().GetHiddenLine(r)) shown.push_back(r);
  return shown;
}

/** The rows that head a block of the live fields. */
std::vector<int> HeadRows(FoldMemo& memo) {
  std::vector<int> heads;
  // Includes heads hidden inside closed blocks; callers that stand for a user must filter those.
  for (const auto& block : CommittedBlocks(memo)) heads.push_back(block.first);
  return heads;
}

/** One random edit where a user can make it, from a shown row: the line command, a paste with
 *  and without breaks, Backspace at a row's start, a deletion from a shown row across closed
 *  folds, undo and redo. Returns what it did. An undo right after an edit gives the text back. */
std::string RandomEdit(FoldMemo& memo, std::mt19937& rng) {
  const std::vector<int> shown = ShownRows(memo);
  // Draws from the list made before the edit, and needs at least one shown row for the modulo.
  const auto pick = [&] { return shown[rng() % shown.size()]; };
  // The + 1 allows the position behind the last character and keeps the modulo from being zero on
  // an empty row.
  const auto column = [&](int row) { return static_cast<int>(rng() % (memo.Lines().GetLineLength(row) + 1)); };
  const int y = pick();
  memo.SetTextCursor(column(y), y, true);
  // Kept to tell whether the edit changed anything and to compare after the undo.
  const std::u16string before = memo.Lines().GetText();
  std::string what;
  switch (rng() % 8) {
    case 0: what = "line command"; memo.DeleteCurrentLine(); break;
    case 1: what = "delete line"; memo.DeleteLine(-1); break;
    case 2: what = "paste with breaks"; memo.InsertText(rng() % 2 == 0 ? u"a\nb\n" : u"x\n", false); break;
    case 3: what = "typing"; memo.InsertText(u"q", false); break;
    case 4:
      what = "backspace at a row's start";
      memo.SetTextCursor(0, y, true);
      QTest::keyClick(&memo, Qt::Key_Backspace);
      break;
    case 5: {
      const int y2 = pick();
      what = "selection deleted";
      // The smaller row goes first, so the selection runs downward and may take closed folds
      // between the two rows with it.
      memo.SetSelection(column(std::min(y, y2)), std::min(y, y2), column(std::max(y, y2)), std::max(y, y2));
      QTest::keyClick(&memo, Qt::Key_Delete);
      break;
    }
    // Redo and undo return early: an Undo after them would not lead back to the text saved above.
    case 6: what = "redo"; memo.Redo(); return what;
    default: what = "undo"; memo.Undo(); return what;
  }
  // Some edits do nothing, such as the line command on a closed head. Undoing then would take back
  // an older edit and the comparison would fail for no reason, so the text must have changed.
  if (rng() % 3 == 0 && memo.Lines().GetText() != before) {
    what += ", undone";
    memo.Undo();
    EXPECT_EQ(memo.Lines().GetText(), before) << what;
  }
  return what;
}

TEST_F(FoldingTest, RandomFoldTreesKeepTheInvariantsAndTheMapping) {
  // A fixed seed makes the runs repeatable, so a round and step named in a failure can be reached
  // again.
  std::mt19937 rng(20261216);
  for (int round = 0; round < 12; ++round) {
    const int n = 60;
    Load(memo, n);
    // A random tree of properly nested blocks.
    int id = 0;
    // Works as a stack: an end closes the head opened last, so blocks nest and cannot cross. Heads
    // still open after the last row are never written.
    std::vector<std::pair<int, int>> open;  // head, level
    for (int r = 0; r < n; ++r) {
      // One row in six tries to open a block and one in six to close one. A row does one or the
      // other, so no row ends one block and heads the next.
      const int roll = static_cast<int>(rng() % 6);
      if (roll == 0 && r + 2 < n) {
        // The level is the depth at the head: with two blocks still open the new one gets level 3.
        open.emplace_back(r, static_cast<int>(open.size()) + 1);
      } else if (roll == 1 && !open.empty() && open.back().first < r) {
        memo.Node(open.back().first, r, id++, open.back().second);
        open.pop_back();
      }
    }
    // Fold operations, and edits at the folds (the state is checked at once: no rescan follows).
    for (int step = 0; step < 60; ++step) {
      // Taken anew at each step because edits move, remove and add rows.
      const std::vector<int> heads = HeadRows(memo);
      const int count = memo.Lines().Count();
      std::string what = "fold operation";
      if (heads.empty() || rng() % 2 == 0) {
        what = RandomEdit(memo, rng);
      } else {
        // May be a hidden head, which the fold operations have to cope with too.
        const int h = heads[rng() % heads.size()];
        switch (rng() % 6) {
          case 0: memo.ToggleNode(h, false, rng() % 2 == 0); break;
          case 1: memo.OpenNode(h, rng() % 2 == 0, false, false); break;
          case 2: memo.CloseNestedNodes(h); break;
          case 3: memo.SetTextCursor(0, static_cast<int>(rng() % count), true), memo.CloseNearestNode(); break;
          // The two rows are drawn independently, so the range can be reversed and can lie in
          // hidden rows.
          case 4: memo.OpenNodesInRange(static_cast<int>(rng() % count), static_cast<int>(rng() % count)); break;
          default: rng() % 4 == 0 ? memo.CloseAllNodes() : memo.ToggleNode(h, true, false); break;
        }
      }
      // Stops at the first broken state, since every later step would only build on it.
      ASSERT_EQ(Invariants(memo), "") << "round " << round << " step " << step << ": " << what;
      // The mapping against the rows shown.
      const std::vector<int> shown = ShownRows(memo);
      // Any shown row may be the top, so the mapping is tested with folds above, at and below it.
      memo.SetTop(shown[rng() % shown.size()]);
      const int top = memo.TopLine();
      const auto topAt = std::find(shown.begin(), shown.end(), top) - shown.begin();
      // Walks the shown rows from the top downward and checks both directions: screen row k must
      // give the k-th of them, and that row must give k back.
      for (int k = 0; topAt + k < static_cast<long>(shown.size()); ++k) {
        ASSERT_EQ(memo.GetLineFromRow(k, true), shown[static_cast<std::size_t>(topAt + k)]) << "screen row " << k;
        ASSERT_EQ(memo.GetRowFromLine(shown[static_cast<std::size_t>(topAt + k)]), k);
      }
      memo.SetTop(0);
    }
  }
}

// The same on real code with its scanned folds: edits at closed folds, rescans now and then.
// Between rescans the state is whole at once; after a rescan no two folds cross and no closed
// flag stays on a row that heads nothing.
TEST_F(FoldingTest, RandomEditsAndRescansOfRealCodeKeepTheFoldState) {
  std::mt19937 rng(57);
  // Three copies of the same code with namespaces, functions, if and else blocks, comments and
  // regions, so edits can join pieces of neighbouring folds.
  std::u16string text;
  for (int k = 0; k < 3; ++k) {
    text += test::Rows({u"namespace n {", u"int f(int a)", u"{", u"  if (a) {", u"    a = 1;", u"  } else {", u"    a = 2;",
                        u"  }", u"  return a;", u"}", u"/*", u" * one", u" * two", u" * three", u" */",
                        u"#pragma region R", u"struct S {", u"  int g() {", u"    return 2;", u"  }", u"};",
                        u"#pragma endregion", u"}", u""});
    text += u"\r\n";
  }
  for (int round = 0; round < 12; ++round) {
    LoadScanned("Cpp.syx", u"C++", text);
    // Set after the load, so it takes effect at the round's next rescan; even rounds fold
    // comments, odd ones do not.
    memo.SetFoldComments(round % 2 == 0);
    for (int step = 0; step < 50; ++step) {
      std::string what = "fold operation";
      // Of ten rolls 0 to 3 edit, 4 to 6 toggle a head, 7 closes all and 8 and 9 rescan. When
      // there is no head to toggle, 4 to 6 rescan as well.
      const int roll = static_cast<int>(rng() % 10);
      const std::vector<int> heads = HeadRows(memo);
      if (roll < 4) {
        what = RandomEdit(memo, rng);
      } else if (roll < 7 && !heads.empty()) {
        const int h = heads[rng() % heads.size()];
        // A user cannot click a hidden head, so such a pick is passed over.
        if (!memo.Lines().GetHiddenLine(h)) {
          const TAttribute& a = memo.Lines().GetLineAttribute(h);
          a.Rgn_Begin() ? memo.ToggleRegion(h) : memo.ToggleNode(h, false, false);
        }
      } else if (roll == 7) {
        what = "close all";
        memo.CloseAllNodes();
      } else {
        what = "rescan";
        Rescan();
        // Checked only after a rescan: edits in between may leave old heads that cross until the
        // scan replaces them.
        EXPECT_EQ(Crossings(memo), "") << "round " << round << " step " << step;
        for (int r = 0; r < memo.Lines().Count(); ++r) {
          const TAttribute& a = memo.Lines().GetLineAttribute(r);
          EXPECT_FALSE((a.NodeClosed() && !a.NodeHead()) || (a.Rgn_Closed() && !a.Rgn_Begin()))
              << "round " << round << " step " << step << " row " << r;
        }
      }
      ASSERT_EQ(Invariants(memo), "") << "round " << round << " step " << step << ": " << what;
    }
  }
}

}  // namespace
}  // namespace wexo
