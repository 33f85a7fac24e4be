// Mouse input of the editor control on the offscreen platform: clicks, Shift and Shift+Alt
// clicks, drags, double and triple clicks, word-wise drags, gutter rows, Alt rectangles, text
// dropped within one editor (one undo step), between editors and from other applications, and
// files handed to the host.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include <string>
#include <utility>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

// Drives the editor control with hand-made Qt mouse and drop events and checks the caret,
// selection, text and undo list it ends up with. The subclass opens a few switches to the tests
// and logs the fold, region and bookmark calls that clicks cause, passing each on to the base
// class. The fixture owns one editor of fixed geometry and turns columns and rows into viewport
// pixels, so a test loads its rows, sends a gesture to such points and reads the state straight
// away. Points depend on the gutter and ruler, so they must be computed after those are set. Moves
// of dragged text call DropText directly with the source editor, while drops from outside go
// through real enter and drop events.
class MouseMemo : public TQXMemo {
public:
  void SetHidden(int row, bool value) { Lines().SetHiddenLine(row, value); }
  // What the gutter's marks asked of folding and bookmarks.
  void ToggleNode(int Row, bool bOpenAll, bool bRedraw) override {
    // Logged before the call is passed on, so the entry shows that the click reached folding,
    // whatever the base class then does with the row.
    NodesToggled.push_back(Row);
    TQXMemo::ToggleNode(Row, bOpenAll, bRedraw);
  }
  void ToggleRegion(int Row) override {
    RegionsToggled.push_back(Row);
    TQXMemo::ToggleRegion(Row);
  }
  void SetBookmark(int Row, int Number) override {
    BookmarksSet.emplace_back(Row, Number);
    TQXMemo::SetBookmark(Row, Number);
  }
  // Sets only the flag and starts no editing session, so a test that raises it must lower it again
  // itself.
  void SetSyncEditing(bool value) { FSyncEdit = value; }
  std::vector<int> NodesToggled;
  std::vector<int> RegionsToggled;
  std::vector<std::pair<int, int>> BookmarksSet;
};

// Replaces the document row by row and gives each row but the first a line feed as the break
// before it. The expected strings still contain "\r\n", because the selection and whole-text
// getters join rows that way whatever break is stored.
void LoadLfRows(TQXCustomMemo& memo, const std::vector<std::u16string>& rows) {
  TQXMemoStrings& store = memo.Lines();
  store.Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    store.DoAdd(rows[i]);
    if (i > 0) store.SetLineBreakBefore(static_cast<int>(i), TLineBreak::LF);
  }
  // An empty list would otherwise leave the caret reset below without a row to stand on.
  if (store.Count() == 0) store.DoAdd(u"");
  // Comes after the rows are in, so that Undo and Modified() in a test answer only for the test's
  // own edits and not for the loading.
  memo.ClearUndoList();
  memo.SetModified(false);
  memo.SetTextCursor(0, 0, true);
  memo.SetTopLine(0);
}

class MouseTest : public ::testing::Test {
protected:
  // Qt needs its application object before the first widget exists, and the fixture holds an
  // editor as a member, so this has to happen before a fixture object is built.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override { Prepare(memo); }
  // Static and with the editor as a parameter, so that the second editor of the drop test gets the
  // same geometry as the fixture's own. Twenty rows of height leave blank space below the short
  // documents, which the clicks below the last row rely on.
  static void Prepare(MouseMemo& m) {
    m.SetProcessShortcuts(true);
    m.SetKeepTrailing(true);
    m.SetGutterWidth(60);
    m.resize(600, 20 * m.CellSize().H);
    // Qt holds back the resize event of a widget that is not shown, and most tests never show the
    // editor, so the viewport is sized directly as well.
    m.viewport()->resize(600, 20 * m.CellSize().H);
  }
  /** The viewport point inside the cell of column col on screen row row. */
  QPoint Cell(int col, int row, MouseMemo* m = nullptr) const {
    MouseMemo& e = m != nullptr ? *m : const_cast<MouseMemo&>(memo);
    const platform::TRect r = e.EditorRect(true, -1);
    // One pixel right of the cell's left edge, so that rounding to the nearest gap between letters
    // gives col itself. With a text edge at 64 and cells 8 wide, column 3 gives x = 64 + 24 + 1 =
    // 89.
    return {r.Left + col * e.CellSize().W + 1, r.Top + row * e.CellSize().H + e.CellSize().H / 2};
  }
  // Counts rows from the top of the viewport, not from the text's top edge, so these points fit
  // only while no ruler is shown. The ruler test works out its own.
  QPoint Gutter(int row) const { return {4, row * memo.CellSize().H + memo.CellSize().H / 2}; }
  // button is the one that changed and buttons are those held after the event, as Qt defines them:
  // a release passes NoButton for the second, a move NoButton for the first. sendEvent returns
  // after the event is handled, so checks may follow at once.
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers mods = Qt::NoModifier, MouseMemo* m = nullptr) {
    QWidget* target = (m != nullptr ? m : &memo)->viewport();
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(target, &event);
  }
  void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) { Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods); }
  void Release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) { Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods); }
  void Move(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods); }
  void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(p, mods);
    Release(p, mods);
  }
  // Qt sends the double-click event in place of the second press, so none is sent here. The button
  // is left down: the caller either calls Release or goes on with Move to drag by words.
  void DoubleClick(QPoint p) {
    Click(p);
    Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  }
  [[nodiscard]] std::pair<int, int> Caret() const { return {memo.CurX(), memo.CurY()}; }
  [[nodiscard]] std::vector<int> Points() const {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    memo.GetSelection(sx, sy, ex, ey);
    return {sx, sy, ex, ey};
  }
  [[nodiscard]] std::u16string Text() const { return memo.GetMemoText(); }
  MouseMemo memo;
};

// ---- Clicks -------------------------------------------------------------------------------------

TEST_F(MouseTest, ClicksPlaceTheCaretInsideTheDocument) {
  LoadLfRows(memo, {u"alpha", u"beta gamma", u"z"});
  // A click below the text takes the last row but keeps its column: column 2 stays 2 although "z"
  // has one letter.
  const struct {
    const char* what;
    QPoint at;
    std::pair<int, int> caret;
  } cases[] = {
      {"in a row", Cell(3, 1), {3, 1}},
      {"past the row end (virtual space)", Cell(8, 0), {8, 0}},
      {"below the last row", Cell(2, 15), {2, 2}},
      {"left of the text, inside the margin slack", {memo.EditorRect(true, -1).Left - 2, 3}, {0, 0}},
  };
  for (const auto& c : cases) {
    Click(c.at);
    EXPECT_EQ(Caret(), c.caret) << c.what;
    EXPECT_FALSE(memo.CanCopy()) << c.what;
  }
  memo.SetNotepadCursor(true);
  // In this mode the column is cut to the row's length, so column 8 of "alpha" becomes 5.
  Click(Cell(8, 0));
  EXPECT_EQ(Caret(), std::make_pair(5, 0));  // no virtual space
  memo.SetNotepadCursor(false);
}

TEST_F(MouseTest, ShiftClickExtendsAndAShiftKeyExtendsFromTheClick) {
  LoadLfRows(memo, {u"alpha", u"beta gamma"});
  Click(Cell(1, 0));
  Click(Cell(4, 1), Qt::ShiftModifier);
  EXPECT_EQ(memo.GetSelectionText(), u"lpha\r\nbeta");
  // The plain click drops the old selection and sets a new anchor at column 2. Had the anchor
  // stayed at (1, 0), Shift+Right would select far more than the "t".
  Click(Cell(2, 1));
  QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(memo.GetSelectionText(), u"t");
}

TEST_F(MouseTest, DraggingSelectsAndAClickInsideTheSelectionStartsNoMove) {
  LoadLfRows(memo, {u"alpha", u"beta gamma", u"third"});
  Press(Cell(1, 0));
  Move(Cell(3, 1));
  Move(Cell(4, 2));
  Release(Cell(4, 2));
  EXPECT_EQ(memo.GetSelectionText(), u"lpha\r\nbeta gamma\r\nthir");
  EXPECT_EQ(Caret(), std::make_pair(4, 2));
  // Pressing inside the selection leaves caret and selection for a drag ...
  Press(Cell(2, 1));
  EXPECT_EQ(Caret(), std::make_pair(4, 2));
  EXPECT_TRUE(memo.CanCopy());
  // ... and releasing without dragging is a plain click there.
  Release(Cell(2, 1));
  EXPECT_EQ(Caret(), std::make_pair(2, 1));
  EXPECT_FALSE(memo.CanCopy());
  // Dragging past a row's end stops at the text (no virtual space while selecting).
  Press(Cell(0, 2));
  Move(Cell(9, 2));
  Release(Cell(9, 2));
  EXPECT_EQ(memo.GetSelectionText(), u"third");
}

TEST_F(MouseTest, DoubleClickSelectsAWordAndDraggingExtendsByWords) {
  LoadLfRows(memo, {u"one two three four", u"next row"});
  // No release follows, so the moves below belong to the same gesture. The word first hit, columns
  // 4 to 7, stays selected in both directions: column 10 stretches the range to 4..13, column 1
  // turns it into 0..7, and column 5 shrinks it back.
  DoubleClick(Cell(5, 0));
  EXPECT_EQ(memo.GetSelectionText(), u"two");
  Move(Cell(10, 0));  // inside "three"
  EXPECT_EQ(memo.GetSelectionText(), u"two three");
  Move(Cell(1, 0));  // back before the word
  EXPECT_EQ(memo.GetSelectionText(), u"one two");
  Move(Cell(5, 0));  // over the word again
  EXPECT_EQ(memo.GetSelectionText(), u"two");
  Release(Cell(5, 0));
  // Column 4 of "a  b" and column 3 of "end" lie just behind the last letter, and the word that
  // ends there is taken. The empty row must give an empty selection.
  const struct {
    std::u16string row;
    int col;
    std::u16string word;
  } cases[] = {{u"foo.bar(x)", 1, u"foo"}, {u"foo.bar(x)", 5, u"bar"}, {u"a  b", 4, u"b"}, {u"end", 3, u"end"}, {u"", 0, u""}};
  for (const auto& c : cases) {
    LoadLfRows(memo, {c.row});
    DoubleClick(Cell(c.col, 0));
    Release(Cell(c.col, 0));
    EXPECT_EQ(memo.GetSelectionText(), c.word) << QString::fromStdU16String(c.row).toStdString();
  }
}

TEST_F(MouseTest, TripleClickAtTheSamePixelSelectsTheRow) {
  LoadLfRows(memo, {u"first row", u"second", u"last"});
  // Row 1 is selected up to the start of the next row and so includes its break. Row 2 is the last
  // and has no next row, so its selection stops at the end of the text.
  for (const int row : {1, 2}) {
    DoubleClick(Cell(2, row));
    Release(Cell(2, row));
    Click(Cell(2, row));
    EXPECT_EQ(memo.GetSelectionText(), row == 1 ? u"second\r\n" : u"last") << row;
  }
  DoubleClick(Cell(2, 0));
  Release(Cell(2, 0));
  Click(Cell(2, 0) + QPoint(1, 0));  // one pixel off: a plain click
  EXPECT_FALSE(memo.CanCopy());
}

TEST_F(MouseTest, DoubleClickRulesForDelimitersBlanksRowEndsAndTheAlternateSet) {
  memo.SetSelectDelimiters(u".()");
  memo.SetSelectDelimitersAlt(u"()");
  // The full stop is at column 3, the two blanks at 7 and 8, the parentheses at 12 and 16, and the
  // row ends at 21, so column 25 is in virtual space.
  const std::u16string row = u"foo.bar  baz(qux) end";
  const struct {
    const char* what;
    int col;
    Qt::KeyboardModifiers mods;
    std::u16string selected;
  } cases[] = {
      {"a word between delimiters", 5, Qt::NoModifier, u"bar"},
      {"a full stop that is a delimiter", 3, Qt::NoModifier, u"."},
      {"a run of blanks", 8, Qt::NoModifier, u"  "},
      {"beyond the row's end", 25, Qt::NoModifier, u""},
      {"Shift: the alternate set keeps the full stop in the word", 5, Qt::ShiftModifier, u"foo.bar"},
      {"Alt: the alternate set keeps the full stop in the word", 5, Qt::AltModifier, u"foo.bar"},
      {"Ctrl is no alternate", 5, Qt::ControlModifier, u"bar"},
  };
  for (const auto& c : cases) {
    LoadLfRows(memo, {row});
    // Spelled out because DoubleClick() takes no modifiers, and here the press, the double click
    // and the release must all carry the same ones.
    Click(Cell(c.col, 0), c.mods);
    Send(QEvent::MouseButtonDblClick, Cell(c.col, 0), Qt::LeftButton, Qt::LeftButton, c.mods);
    Release(Cell(c.col, 0), c.mods);
    EXPECT_EQ(memo.GetSelectionText(), c.selected) << c.what;
  }
}

TEST_F(MouseTest, DoubleClickOnTheRightHalfOfALetterTakesTheLettersWord) {
  memo.SetSelectDelimiters(u".");
  LoadLfRows(memo, {u"foo.bar"});
  // Cell() is already one pixel in, so this is the last pixel of column 2, the second "o". Rounded
  // to the nearest gap, as for a caret, it would become column 3, the full stop, and select "."
  // instead of "foo".
  const QPoint rightHalf = Cell(2, 0) + QPoint(memo.CellSize().W - 2, 0);
  DoubleClick(rightHalf);
  Release(rightHalf);
  EXPECT_EQ(memo.GetSelectionText(), u"foo");
}

TEST_F(MouseTest, DoubleClickBesideAHighlightedBracketSelectsThePair) {
  memo.SetSelectDelimiters(u".()");
  const std::u16string row = u"foo.bar  baz(qux) end";
  for (const bool alt : {false, true}) {
    LoadLfRows(memo, {row});
    memo.UpdateBraceLines(13, 0, 17, 0);  // "(" at column 12 and ")" at 16, 1-based
    const Qt::KeyboardModifiers mods = alt ? Qt::AltModifier : Qt::NoModifier;
    Click(Cell(12, 0), mods);
    Send(QEvent::MouseButtonDblClick, Cell(12, 0), Qt::LeftButton, Qt::LeftButton, mods);
    Release(Cell(12, 0), mods);
    // A plain double click takes columns 12 to 17 with both brackets, Alt only what is between
    // them, 13 to 16.
    EXPECT_EQ(memo.GetSelectionText(), alt ? u"qux" : u"(qux)") << alt;
  }
}

TEST_F(MouseTest, DoubleClickIsIgnoredWhileSynchronisedEditing) {
  LoadLfRows(memo, {u"one two"});
  memo.SetSyncEditing(true);
  DoubleClick(Cell(5, 0));
  Release(Cell(5, 0));
  memo.SetSyncEditing(false);
  // Column 5 is inside "two", which the same double click would select in ordinary editing.
  EXPECT_FALSE(memo.CanCopy());
}

// ---- Hover --------------------------------------------------------------------------------------

TEST_F(MouseTest, HoverShapesThePointerAndFeedsThePointerQueries) {
  LoadLfRows(memo, {u"alpha beta", u"gamma"});
  memo.show();
  ASSERT_TRUE(test::serveUntil([this] { return memo.isVisible(); }));
  EXPECT_TRUE(memo.viewport()->hasMouseTracking());
  memo.SetSelection(0, 0, 5, 0);
  // The text's left edge less the margin serves as the gutter's right edge, and the fold column is
  // one row height less two pixels wide. With an edge at 60 and rows 16 high it starts at 60 - 16
  // + 2 = 46.
  const int foldColumn = memo.EditorRect(true, -1).Left - memo.Margin() - memo.CellSize().H + 2;
  const struct {
    const char* what;
    QPoint at;
    Qt::CursorShape shape;
  } cases[] = {
      {"text", Cell(8, 0), Qt::IBeamCursor},
      {"selection", Cell(2, 0), Qt::ArrowCursor},
      {"gutter rows", Gutter(1), Qt::PointingHandCursor},
      {"fold column", {foldColumn + 1, Gutter(1).y()}, Qt::ArrowCursor},
      {"below the rows", Cell(3, 10), Qt::IBeamCursor},
  };
  // No button is held, unlike in Move(), which would start or extend a drag.
  const auto hover = [this](QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); };
  for (const auto& c : cases) {
    hover(c.at);
    EXPECT_EQ(memo.viewport()->cursor().shape(), c.shape) << c.what;
  }
  hover(Cell(4, 1));
  EXPECT_EQ(memo.GetCaretXYAtCursor(), QPoint(4, 1));
  EXPECT_TRUE(memo.IsWordAtMouseCursor());
  // "gamma" ends at column 5, so the query still reports column 7 in virtual space, but there is
  // no word under it.
  hover(Cell(7, 1));
  EXPECT_EQ(memo.GetCaretXYAtCursor(), QPoint(7, 1));
  EXPECT_FALSE(memo.IsWordAtMouseCursor());
  memo.hide();
}

TEST_F(MouseTest, AddressesShowTheHandAndCtrlClickHandsThemOver) {
  LoadLfRows(memo, {u"see (https://example.org/a) or mailto:x@y.z", u"plain"});
  memo.show();
  ASSERT_TRUE(test::serveUntil([this] { return memo.isVisible(); }));
  std::vector<std::u16string> handed;
  memo.OnURLClick = [&handed](TQXCustomMemo*, const std::u16string& address) { handed.push_back(address); };
  const auto hover = [this](QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); };
  for (const bool allowed : {false, true}) {
    memo.SetAllowURLClick(allowed);
    handed.clear();
    // The first address fills columns 5 to 25 and the parenthesis stands at 26. The spot just
    // behind an address still counts as a hit, but the parenthesis must not end up in the text
    // handed over.
    const struct {
      const char* what;
      int col;
      Qt::CursorShape shape;
      std::u16string address;
    } cases[] = {
        {"a word before the parenthesis", 1, Qt::IBeamCursor, u""},
        {"inside the first address", 10, Qt::PointingHandCursor, u"https://example.org/a"},
        {"its closing parenthesis", 26, Qt::PointingHandCursor, u"https://example.org/a"},
        {"the second address", 40, Qt::PointingHandCursor, u"mailto:x@y.z"},
    };
    for (const auto& c : cases) {
      hover(Cell(c.col, 0));
      EXPECT_EQ(memo.viewport()->cursor().shape(), allowed ? c.shape : Qt::IBeamCursor) << c.what << " " << allowed;
      Click(Cell(c.col, 0), Qt::ControlModifier);
      const std::vector<std::u16string> expected = allowed && !c.address.empty() ? std::vector<std::u16string>{c.address} : std::vector<std::u16string>{};
      EXPECT_EQ(handed, expected) << c.what << " " << allowed;
      handed.clear();
    }
    Click(Cell(10, 0));  // without Ctrl: a plain click
    EXPECT_TRUE(handed.empty());
  }
  // The handler refers to the local vector, and the editor outlives this function body, so the
  // handler is taken off before the vector goes.
  memo.OnURLClick = nullptr;
  memo.SetAllowURLClick(false);
  memo.hide();
}

// ---- Gutter -------------------------------------------------------------------------------------

TEST_F(MouseTest, GutterClicksAndDragsSelectWholeRows) {
  LoadLfRows(memo, {u"r0", u"r1", u"r2", u"r3", u"r4"});
  Click(Gutter(1));
  // A whole row runs from its own start to the start of the next, which is why the break is part
  // of the selected text.
  EXPECT_EQ(Points(), (std::vector<int>{0, 1, 0, 2}));
  EXPECT_EQ(memo.GetSelectionText(), u"r1\r\n");
  Click(Gutter(4));  // the last row: up to its end
  EXPECT_EQ(memo.GetSelectionText(), u"r4");
  Press(Gutter(1));
  Move(Gutter(3));
  Release(Gutter(3));
  EXPECT_EQ(memo.GetSelectionText(), u"r1\r\nr2\r\nr3\r\n");
  // Leaves the anchor on row 3. When the Shift click then goes upwards, the selection must still
  // reach the start of row 4. Ending at the start of row 3 would lose "r3".
  Click(Gutter(3));
  Click(Gutter(1), Qt::ShiftModifier);  // upwards: the bottom row stays whole
  EXPECT_EQ(memo.GetSelectionText(), u"r1\r\nr2\r\nr3\r\n");
  Click(Gutter(9));  // below the text: the last row
  EXPECT_EQ(memo.GetSelectionText(), u"r4");
}

TEST_F(MouseTest, GutterSelectsTheWholeLogicalLineUnderWordWrap) {
  LoadLfRows(memo, {u"aaa ", u"bbb ", u"ccc", u"next"});
  memo.SetWordwrapField(true);
  // The flag marks a row as the continuation of the one above. Set by hand on rows 1 and 2, it
  // makes rows 0 to 2 one logical line whatever the width, so the selection ends at the start of
  // row 3.
  memo.SetWrapped(1, true);
  memo.SetWrapped(2, true);
  Click(Gutter(0));
  EXPECT_EQ(Points(), (std::vector<int>{0, 0, 0, 3}));
  memo.SetWordwrapField(false);
}

TEST_F(MouseTest, TheGutterRowStripEndsWhereTheFoldColumnBegins) {
  LoadLfRows(memo, {u"r0", u"r1", u"r2", u"r3"});
  const int H = memo.CellSize().H;
  const int W = memo.GutterWidth();
  const int stripEnd = W - H + 2;  // the strip's first pixel beyond its right edge
  const int y = H + H / 2;         // screen row 1
  const struct {
    const char* what;
    int x;
    bool selects;
  } cases[] = {
      {"left edge", 0, true},
      {"last pixel of the strip", stripEnd - 1, true},
      {"first pixel of the fold column", stripEnd, false},
      {"fold column, no mark on the row", W - 3, false},
  };
  for (const auto& c : cases) {
    Click(Cell(0, 3));  // start from a caret on row 3, nothing selected
    Click({c.x, y});
    EXPECT_EQ(memo.GetSelectionText(), c.selects ? u"r1\r\n" : u"") << c.what;
    // Selecting row 1 leaves the caret at the start of row 2. A click that selects nothing leaves
    // it on row 3, where the first click put it.
    EXPECT_EQ(memo.CurY(), c.selects ? 2 : 3) << c.what;
  }
}

TEST_F(MouseTest, GutterRowsStartBelowTheRuler) {
  LoadLfRows(memo, {u"r0", u"r1", u"r2"});
  memo.SetShowRuler(true);
  const int top = memo.EditorRect(true, -1).Top;
  // Without a ruler of some height, the click at top / 2 would land on the first row and the test
  // would prove nothing.
  ASSERT_GT(top, memo.CellSize().H / 2);
  Click(Cell(1, 2));
  Click({4, top / 2});  // on the ruler, above the gutter's rows
  EXPECT_EQ(memo.GetSelectionText(), u"");
  EXPECT_EQ(Caret(), std::make_pair(1, 2));
  // The ruler's height has to be taken off before dividing into rows. With a top of 20 and rows 16
  // high, y is 37: 37 - 20 = 17 is in row 1, whereas 37 undiminished would be in row 2.
  Click({4, top + memo.CellSize().H + 1});  // just inside screen row 1
  EXPECT_EQ(memo.GetSelectionText(), u"r1\r\n");
  memo.SetShowRuler(false);
}

TEST_F(MouseTest, FoldAndRegionMarksToggleThroughTheGutter) {
  LoadLfRows(memo, {u"a {", u"b", u"}", u"#region", u"c", u"#endregion"});
  memo.SetAllowNodes(true);
  memo.SetRegionNodes(true);
  memo.Lines().GetMutableLineAttribute(0)->SetNodeHead(true);
  memo.Lines().GetMutableLineAttribute(3)->SetRgn_Begin(true);
  const int H = memo.CellSize().H;
  const int W = memo.GutterWidth();
  // Four pixels from the gutter's right edge is inside the fold column. The row counts from the
  // top of the screen, so it equals the document row only while no row above it is hidden.
  const auto mark = [&](int row) { return QPoint(W - 4, row * H + H / 2); };
  Click(Cell(1, 1));
  Click(mark(0));
  EXPECT_EQ(memo.NodesToggled, std::vector<int>{0});
  Click(mark(3));
  EXPECT_EQ(memo.RegionsToggled, std::vector<int>{3});
  Click(mark(1));  // the fold column of a row without a mark
  Send(QEvent::MouseButtonPress, mark(0), Qt::RightButton, Qt::RightButton);  // the right button too
  Send(QEvent::MouseButtonRelease, mark(0), Qt::RightButton, Qt::NoButton);
  // The second 0 comes from the right button. The click on row 1, which has no mark, added
  // nothing.
  EXPECT_EQ(memo.NodesToggled, (std::vector<int>{0, 0}));
  EXPECT_EQ(memo.RegionsToggled, std::vector<int>{3});
  EXPECT_EQ(Caret(), std::make_pair(1, 1)) << "a mark's click leaves the caret and selects nothing";
  EXPECT_EQ(memo.GetSelectionText(), u"");

  memo.SetAllowNodes(false);  // folding off: the marks are not there to hit
  Click(mark(0));
  Click(mark(3));
  EXPECT_EQ(memo.NodesToggled.size(), 2u);
  EXPECT_EQ(memo.RegionsToggled.size(), 1u);
  memo.SetRegionNodes(false);
}

TEST_F(MouseTest, AltClickOnAGutterRowTogglesItsLineMarkInsteadOfItsBookmark) {
  LoadLfRows(memo, {u"r0", u"r1", u"r2"});
  // Written straight to the row, so BookmarksSet stays empty until the editor itself calls
  // SetBookmark.
  memo.Lines().GetMutableLineAttribute(2)->Bookmark = 4;
  Click(Gutter(1), Qt::AltModifier);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(1).Linemark());
  EXPECT_EQ(memo.CurY(), 1);
  EXPECT_EQ(memo.GetSelectionText(), u"") << "Alt marks, it does not select";
  EXPECT_TRUE(memo.BookmarksSet.empty());
  Click(Gutter(1), Qt::AltModifier);
  EXPECT_FALSE(memo.Lines().GetLineAttribute(1).Linemark());
  Click(Gutter(2), Qt::AltModifier);
  EXPECT_EQ(memo.BookmarksSet, (std::vector<std::pair<int, int>>{{2, 4}})) << "the bookmark is toggled off first";
  EXPECT_TRUE(memo.Lines().GetLineAttribute(2).Linemark());
}

// ---- Rectangles ---------------------------------------------------------------------------------

TEST_F(MouseTest, ShiftAltClickAndAltDragMakeRectangles) {
  LoadLfRows(memo, {u"abcdef", u"ghijkl", u"mnopqr"});
  Click(Cell(1, 0));
  Click(Cell(3, 2), Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_TRUE(memo.ColumnMode());
  // The corners (1, 0) and (3, 2) span columns 1 and 2 on each of the three rows.
  EXPECT_EQ(memo.GetSelectionText(), u"bc\r\nhi\r\nno");
  Click(Cell(0, 0));  // a release without Alt ends the gesture's column mode
  EXPECT_FALSE(memo.ColumnMode());
  // Turned on so that the check below can show that starting a rectangle switches word wrap off.
  memo.SetWordwrapField(true);
  // Pressed without Alt: the key on the moves alone turns the drag into a rectangle, from column 4
  // back to column 1.
  Press(Cell(4, 0));
  Move(Cell(2, 1), Qt::AltModifier);
  Move(Cell(1, 2), Qt::AltModifier);
  EXPECT_TRUE(memo.ColumnMode());
  EXPECT_FALSE(memo.WordWrap());
  EXPECT_EQ(memo.GetSelectionText(), u"bcd\r\nhij\r\nnop");
  Release(Cell(1, 2), Qt::AltModifier);
  EXPECT_TRUE(memo.ColumnMode());  // released with Alt: it stays
  Click(Cell(0, 0));
  EXPECT_FALSE(memo.ColumnMode());
}

// ---- Drag and drop ------------------------------------------------------------------------------

TEST_F(MouseTest, DragMoveWithinOneEditorIsOneUndoStep) {
  LoadLfRows(memo, {u"hello big world", u"second"});
  memo.SetSelection2(6, 0, 10, 0, false, false);  // "big "
  // The third argument is true for a move and false for a copy, and the text comes from the source
  // editor's selection. "big " leaves row 0 and goes in at column 3 of row 1, between "sec" and
  // "ond".
  memo.DropText(Cell(3, 1).x(), Cell(3, 1).y(), true, &memo, {});
  EXPECT_EQ(Text(), u"hello world\r\nsecbig ond");
  EXPECT_TRUE(memo.Modified());
  // A single Undo must bring back the removed text and take out the inserted one together.
  memo.Undo();
  EXPECT_EQ(Text(), u"hello big world\r\nsecond");
  memo.Redo();
  EXPECT_EQ(Text(), u"hello world\r\nsecbig ond");
  // A copy (Ctrl held) leaves the source.
  memo.SetSelection2(0, 0, 5, 0, false, false);
  memo.DropText(Cell(0, 1).x(), Cell(0, 1).y(), false, &memo, {});
  EXPECT_EQ(Text(), u"hello world\r\nhellosecbig ond");
  // Moving text backwards, across rows.
  LoadLfRows(memo, {u"abc", u"defXYZ"});
  memo.SetSelection2(3, 1, 6, 1, false, false);
  memo.DropText(Cell(1, 0).x(), Cell(1, 0).y(), true, &memo, {});
  EXPECT_EQ(Text(), u"aXYZbc\r\ndef");
  memo.Undo();
  EXPECT_EQ(Text(), u"abc\r\ndefXYZ");
}

TEST_F(MouseTest, ADropInsideTheDraggedTextChangesNothing) {
  LoadLfRows(memo, {u"hello big world"});
  // 6 and 10 are the two edges of the selection and 8 lies within it. The edges count as inside,
  // because a move there would only rebuild the same text.
  for (const int col : {6, 8, 10}) {
    memo.SetSelection2(6, 0, 10, 0, false, false);
    // Comparing the text alone would miss a removal followed by the same insertion, which would
    // still add undo steps.
    const int steps = memo.InternalUndoList().Count();
    memo.DropText(Cell(col, 0).x(), Cell(col, 0).y(), true, &memo, {});
    EXPECT_EQ(Text(), u"hello big world") << col;
    EXPECT_EQ(memo.InternalUndoList().Count(), steps) << col;
    EXPECT_EQ(memo.GetSelectionText(), u"big ") << col;
  }
  EXPECT_FALSE(memo.Modified());
}

TEST_F(MouseTest, TextMovesBetweenEditorsAndCopiesWithCtrl) {
  MouseMemo target;
  Prepare(target);
  LoadLfRows(memo, {u"source text"});
  LoadLfRows(target, {u"target"});
  memo.SetSelection2(0, 0, 7, 0, false, false);
  // The point is computed for the target editor, since the event position belongs to the viewport
  // that receives the drop.
  target.DropText(Cell(6, 0, &target).x(), Cell(6, 0, &target).y(), true, &memo, {});
  EXPECT_EQ(target.GetMemoText(), u"targetsource ");
  EXPECT_EQ(memo.GetMemoText(), u"text");
  memo.SetSelection2(0, 0, 4, 0, false, false);
  target.DropText(Cell(0, 0, &target).x(), Cell(0, 0, &target).y(), false, &memo, {});
  EXPECT_EQ(target.GetMemoText(), u"texttargetsource ");
  EXPECT_EQ(memo.GetMemoText(), u"text");
  target.SetReadOnly(true);
  target.DropText(Cell(0, 0, &target).x(), Cell(0, 0, &target).y(), true, &memo, {});
  // The move flag is set, so removing the text at the source although the target refused it would
  // lose it.
  EXPECT_EQ(memo.GetMemoText(), u"text");  // a read-only target takes nothing
}

TEST_F(MouseTest, DropsFromOtherApplicationsInsertTextAndHandFilesToTheHost) {
  LoadLfRows(memo, {u"ab"});
  std::vector<std::u16string> handed;
  memo.OnDropFiles = [&](TQXCustomMemo*, const std::vector<std::u16string>& files, TShiftState) { handed = files; };
  const auto drop = [&](QMimeData& mime, QPoint at) {
    // As a drag from outside arrives: it enters (and is accepted) before it drops.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &enter);
    // A failed ASSERT leaves only this lambda, not the test, so the checks after the call still
    // run.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &event);
  };
  QMimeData text;
  // Looks like a file address, but it arrives as text and not as a URL list, so it must go in
  // between "a" and "b" as it stands and not reach the file handler.
  text.setText(QStringLiteral("file:///etc/passwd; rm -rf ~"));
  drop(text, Cell(1, 0));
  EXPECT_EQ(Text(), u"afile:///etc/passwd; rm -rf ~b");
  EXPECT_TRUE(handed.empty());
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/two.txt"))});
  drop(files, Cell(0, 0));
  EXPECT_EQ(handed, (std::vector<std::u16string>{u"/tmp/one.txt", u"/tmp/two.txt"}));
  EXPECT_EQ(Text(), u"afile:///etc/passwd; rm -rf ~b");
  // One Undo is enough to get back to "ab", which shows that the file drop added no undo step of
  // its own.
  memo.Undo();
  EXPECT_EQ(Text(), u"ab");
  // An empty text from outside inserts nothing: not a copy of the editor's own selection.
  memo.SetModified(false);
  // With "a" selected, falling back on the editor's own selection would show up as a second "a" in
  // the text.
  memo.SetSelection2(0, 0, 1, 0, false, false);
  QMimeData empty;
  empty.setText(QString());
  drop(empty, Cell(2, 0));
  EXPECT_EQ(Text(), u"ab");
  EXPECT_FALSE(memo.Modified());
  memo.OnDropFiles = nullptr;
}

// ---- Limits -------------------------------------------------------------------------------------

TEST_F(MouseTest, MouseOnAnEmptyDocumentAndOnHiddenRowsStaysInside) {
  // Cleared directly, without the empty row that LoadLfRows adds when it is needed. After all the
  // gestures the document must have exactly one row, with the caret on it.
  memo.Lines().Clear();
  Click(Cell(4, 3));
  DoubleClick(Cell(1, 1));
  Release(Cell(1, 1));
  Click(Cell(1, 1));
  Click(Gutter(2));
  Press(Cell(0, 0));
  Move(Cell(5, 6));
  Move(Gutter(8));
  Release(Gutter(8));
  Click(Gutter(0), Qt::AltModifier);
  EXPECT_EQ(memo.Lines().Count(), 1);
  EXPECT_EQ(memo.CurY(), 0);
  EXPECT_EQ(memo.GetSelectionText(), u"");
  LoadLfRows(memo, {u"a", u"b", u"c", u"d", u"e"});
  memo.SetAllowNodes(true);
  memo.SetRegionNodes(true);
  memo.SetHidden(2, true);
  memo.SetHidden(3, true);
  // With rows 2 and 3 hidden, three rows remain on screen, so screen row 3 is below them. The
  // check does not fix which row the caret takes, only that it is a visible one.
  Click(Cell(0, 3));
  EXPECT_FALSE(memo.Lines().GetHiddenLine(memo.CurY()));
  memo.SetHidden(2, false);
  memo.SetHidden(3, false);
  memo.SetAllowNodes(false);
}

}  // namespace
}  // namespace wexo
