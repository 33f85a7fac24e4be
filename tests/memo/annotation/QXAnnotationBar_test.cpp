// The annotation bar on a document editor: the panel beside the editor, the marks of every
// kind at their rows (pixels of offscreen paints), the click mapping for short, tall, folded and
// wrapped documents and for a panel too low for marks, and when the row marks are recomputed.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>
#include <string>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

constexpr TColor kBack = colors::RGB(255, 255, 255);
constexpr TColor kSel = colors::RGB(0, 0, 200);
constexpr TColor kHit = colors::RGB(250, 150, 0);
constexpr TColor kMark = colors::RGB(0, 160, 0);
constexpr TColor kChanged = colors::RGB(230, 230, 0);
constexpr TColor kSaved = colors::RGB(0, 200, 200);
constexpr TColor kBrace = colors::RGB(200, 0, 0);

QColor Q(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

/** An editor whose fold-block rows a test can set. */
class AnnotationProbe : public TQXMemo {
public:
  using TQXMemo::TQXMemo;
  void SetFoldHighlightRows(int current, int matching) {
    FFoldHighlightCurrent = current;
    FFoldHighlightMatching = matching;
  }
};

/** A tab sheet with an editor of `rows` rows and a 21-pixel annotation bar (thirds of 7). */
class AnnotationBarTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  void Open(int rows, int sheetHeight = 400) {
    Sheet = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Sheet.get());
    layout->setContentsMargins(0, 0, 0, 0);
    Memo = new AnnotationProbe(Sheet.get());
    layout->addWidget(Memo);
    test::useTestFont(*Memo);
    std::u16string text;
    for (int i = 0; i < rows; ++i) text += u"row " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n";
    text.pop_back();
    Memo->SetText(text);
    Memo->SetBkColor(kBack);
    Memo->SetSelBkColor(kSel);
    Memo->SetSearchHighlightColor(kHit);
    Memo->SetBookmarkColor(kMark);
    Memo->SetLineChangedColor(kChanged);
    Memo->SetLineChangedSavedColor(kSaved);
    Memo->SetBraceHighlightTextColor(kBrace);
    Sheet->resize(500, sheetHeight);
    Sheet->show();
    ASSERT_TRUE(test::serveUntil([this] { return Memo->isVisible(); }));
    Memo->CreateAnnotationPanel(Sheet.get(), 21);
    ASSERT_NE(Memo->AnnotationPanel(), nullptr);
    ASSERT_TRUE(test::serveUntil([this] { return Memo->AnnotationPanel()->height() == Sheet->height(); }));
  }
  void TearDown() override {
    Memo = nullptr;
    Sheet.reset();
  }

  [[nodiscard]] TAnnotationGeometry Geometry() const { return Memo->AnnotationBar().Geometry(); }
  /** The middle of a row's band on a bar whose rows are taller than a pixel. */
  [[nodiscard]] int MiddleOf(int row) const {
    const TAnnotationGeometry g = Geometry();
    return (g.RowY(row) + g.RowY(row + 1)) / 2;
  }
  [[nodiscard]] QImage Grab() const { return Memo->AnnotationPanel()->grab().toImage(); }
  void Click(int y) { QTest::mouseClick(Memo->AnnotationPanel(), Qt::LeftButton, {}, QPoint(10, y)); }

  std::unique_ptr<QWidget> Sheet;
  AnnotationProbe* Memo = nullptr;
};

TEST_F(AnnotationBarTest, PanelSitsAtTheEditorsRightAndGoesAgain) {
  Open(20);
  QWidget* panel = Memo->AnnotationPanel();
  EXPECT_TRUE(Memo->HasAnnotationPanel());
  EXPECT_EQ(panel->width(), 21);
  EXPECT_EQ(panel->x(), Memo->geometry().right() + 1);
  EXPECT_EQ(Memo->width() + panel->width(), Sheet->width());
  Memo->FreeAnnotationPanel();
  EXPECT_EQ(Memo->AnnotationPanel(), nullptr);
  EXPECT_FALSE(Memo->HasAnnotationPanel());
  ASSERT_TRUE(test::serveUntil([this] { return Memo->width() == Sheet->width(); }));
  // Shown again: beside the editor once more, not below it.
  Memo->CreateAnnotationPanel(Sheet.get(), 30);
  ASSERT_TRUE(test::serveUntil([this] { return Memo->width() + 30 == Sheet->width(); }));
  EXPECT_EQ(Memo->AnnotationPanel()->x(), Memo->geometry().right() + 1);
}

TEST_F(AnnotationBarTest, EveryKindOfMarkIsDrawnAtItsRow) {
  Open(30);
  TQXMemoStrings& store = Memo->Lines();
  store.GetMutableLineAttribute(2)->SetChanged(true);
  store.GetMutableLineAttribute(6)->SetChangeSaved(true);
  store.GetMutableLineAttribute(8)->Bookmark = 1;
  store.GetMutableLineAttribute(8)->FindId = 1;  // a bookmark and a hit side by side
  store.GetMutableLineAttribute(12)->FindId = 2;
  Memo->SetSelection(0, 14, 2, 16);
  Memo->SetaCurY(20);
  Memo->DrawAnnotationLine(2);
  const TAnnotationGeometry g = Geometry();
  ASSERT_TRUE(g.Drawable());
  const QImage image = Grab();
  const auto px = [&](int x, int row, int dy = 0) { return image.pixelColor(x, g.RowY(row) + dy); };
  // Change column x 1..6: changed row 2, saved row 6.
  EXPECT_EQ(px(1, 2), Q(kChanged));
  EXPECT_EQ(px(6, 2), Q(kChanged));
  EXPECT_EQ(px(0, 2), Q(kBack));
  EXPECT_EQ(px(7, 2), Q(kBack));
  EXPECT_EQ(px(3, 6), Q(kSaved));
  EXPECT_EQ(px(3, 4), Q(kBack));
  // Bookmark: right third from 2w + 1 to width - 2; hit: middle band w .. 2w - 1.
  EXPECT_EQ(px(15, 8), Q(kMark));
  EXPECT_EQ(px(19, 8), Q(kMark));
  EXPECT_EQ(px(20, 8), Q(kBack));
  EXPECT_EQ(px(7, 8), Q(kHit));
  EXPECT_EQ(px(13, 8, 2), Q(kHit));
  EXPECT_EQ(px(14, 8), Q(kBack));
  EXPECT_EQ(px(10, 12), Q(kHit));
  EXPECT_EQ(px(15, 12), Q(kBack));
  // Selection rows 14..16: the middle band from x 7 to 14, down to row 17's height.
  EXPECT_EQ(px(7, 14), Q(kSel));
  EXPECT_EQ(px(14, 16), Q(kSel));
  EXPECT_EQ(px(10, 17, -1), Q(kSel));
  EXPECT_EQ(px(10, 17), Q(kBack));
  EXPECT_EQ(px(6, 15), Q(kBack));
  // Caret row: two lines across the whole width.
  EXPECT_EQ(px(0, 20), Q(kHit));
  EXPECT_EQ(px(20, 20, 1), Q(kHit));
  EXPECT_EQ(px(20, 20, 2), Q(kBack));
}

TEST_F(AnnotationBarTest, BracketTagAndFoldRowsAreMarked) {
  Open(30);
  Memo->UpdateBraceLines(1, 3, 1, 9);  // shown only with a syntax definition
  const TAnnotationGeometry g = Geometry();
  QImage image = Grab();
  EXPECT_EQ(image.pixelColor(6, g.RowY(3)), Q(kBack));
  TAnnotationState state = Memo->AnnotationState();
  EXPECT_EQ(state.LeftBraceRow, -1);
  // With rows: left bracket x w-1 .. w + w/2 - 1, right bracket w + w/2 + 2 .. 2w.
  state.LeftBraceRow = 3;
  state.RightBraceRow = 9;
  state.TagRows.fill(-1);
  state.TagRows[0] = 11;
  state.TagRows[20] = 13;
  state.FoldRows = {15, -1};
  image = QImage(21, Memo->AnnotationPanel()->height(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    Memo->AnnotationBar().Paint(painter, image.rect(), 21, state);
  }
  const auto px = [&](int x, int row) { return image.pixelColor(x, g.RowY(row)); };
  EXPECT_EQ(px(6, 3), Q(kBrace));
  EXPECT_EQ(px(9, 3), Q(kBrace));
  EXPECT_EQ(px(10, 3), Q(kBack));
  EXPECT_EQ(px(11, 9), Q(kBack));
  EXPECT_EQ(px(12, 9), Q(kBrace));
  EXPECT_EQ(px(14, 9), Q(kBrace));
  EXPECT_EQ(px(10, 11), Q(kSel));
  EXPECT_EQ(px(10, 13), Q(kSel));
  EXPECT_EQ(px(10, 15), Q(kSel));
  EXPECT_EQ(px(10, 14), Q(kBack));
}

TEST_F(AnnotationBarTest, FoldBlockRowsCountOnlyAtHeadsAndEnds) {
  Open(30);
  TQXMemoStrings& store = Memo->Lines();
  store.GetMutableLineAttribute(4)->SetNodeHead(true);
  Memo->SetFoldHighlightRows(4, 7);  // row 7 is neither head nor end
  TAnnotationState state = Memo->AnnotationState();
  EXPECT_EQ(state.FoldRows[0], 4);
  EXPECT_EQ(state.FoldRows[1], -1);
  store.GetMutableLineAttribute(7)->SetSelNodeEnd(true);
  state = Memo->AnnotationState();
  EXPECT_EQ(state.FoldRows[1], 7);
}

TEST_F(AnnotationBarTest, ClicksMoveTheCaretToTheRowUnderTheMouse) {
  struct Case {
    const char* name;
    int rows;
    int clickRow;     // the row whose band is clicked; -1: the first 20 pixels; -2: the bar's foot
    int expectedRow;  // where the caret goes
  };
  const Case cases[] = {
      {"short document", 8, 5, 5},                       // rows spread over the visible rows
      {"short document, below its last row", 8, -2, 7},  // the visible rows beyond the text
      {"first 20 pixels", 200, -1, 0},
      {"rows taller than a pixel", 60, 37, 37},
      {"rows taller than a pixel, last row", 60, 59, 59},
  };
  for (const Case& c : cases) {
    Open(c.rows);
    const TAnnotationGeometry g = Geometry();
    ASSERT_TRUE(g.Drawable()) << c.name;
    ASSERT_LT(g.Rows, g.Height()) << c.name;
    const int y = c.clickRow == -1 ? 10 : c.clickRow == -2 ? g.Bottom - 1 : MiddleOf(c.clickRow);
    Memo->SetTextCursor(3, 1, true);
    Click(y);
    EXPECT_EQ(Memo->CurY(), c.expectedRow) << c.name;
    EXPECT_EQ(Memo->CurX(), 0) << c.name;
    EXPECT_FALSE(Memo->FindScroll()) << c.name;
    TearDown();
  }
}

TEST_F(AnnotationBarTest, ClickOnADocumentTallerThanTheBarGoesToARowOfThatPixel) {
  Open(5000);
  const TAnnotationGeometry g = Geometry();
  ASSERT_GT(g.Rows, 10 * g.Height());
  for (const int target : {0, 1234, 2500, 4999}) {
    const int y = g.RowY(target);
    Click(y);
    const int row = Memo->CurY();
    // The row drawn at the pixel row's top edge: within one pixel's worth of rows of the target.
    EXPECT_LE(g.RowY(row), y) << target;
    EXPECT_GE(g.RowY(row + 1), y) << target;
    EXPECT_LE(std::abs(row - target), g.Rows / g.Height() + 1) << target;
  }
  Click(g.Bottom + 15);  // below the area: the last row
  EXPECT_EQ(Memo->CurY(), 4999);
}

// A mark inside closed folds (a search hit, a bookmark) is clicked to be seen: the folds that
// hide its row open and the caret goes to the row itself.
TEST_F(AnnotationBarTest, ClickOnARowInsideClosedFoldsOpensThem) {
  Open(60);
  Memo->SetAllowNodes(true);
  Memo->SetRegionNodes(true);
  TQXMemoStrings& store = Memo->Lines();
  const auto node = [&](int head, int end, int id) {
    store.GetMutableLineAttribute(head)->SetNodeHead(true);
    store.GetMutableLineAttribute(head)->NodeTopIdNr = id;
    store.GetMutableLineAttribute(end)->SetNodeEnd(true);
    store.GetMutableLineAttribute(end)->NodeTopIdNr = id;
  };
  node(10, 50, 1);
  node(25, 35, 2);
  Memo->ToggleNode(25, false, false);
  Memo->ToggleNode(10, false, false);
  ASSERT_TRUE(Memo->IsLineHidden(30));
  const TAnnotationGeometry g = Geometry();
  // Hidden rows keep their place on the bar: the bar shows the whole document.
  EXPECT_EQ(g.Rows, 60);
  Click(MiddleOf(30));
  EXPECT_EQ(Memo->CurY(), 30);
  EXPECT_FALSE(Memo->IsLineHidden(30));
  EXPECT_FALSE(Memo->IsClosedNode(10));
  EXPECT_FALSE(Memo->IsClosedNode(25));
  EXPECT_EQ(store.VisibleCount(), 60);
  // A row outside every fold leaves the folds as they are.
  Memo->ToggleNode(25, false, false);
  Click(MiddleOf(45));
  EXPECT_EQ(Memo->CurY(), 45);
  EXPECT_TRUE(Memo->IsClosedNode(25));
}

TEST_F(AnnotationBarTest, ClickOnAWrappedRowGoesToThatRow) {
  Open(60);
  Memo->SetWordwrapField(true);
  for (int r = 41; r <= 45; ++r) Memo->SetWrapped(r, true);  // rows 40..45 are one line
  const TAnnotationGeometry g = Geometry();
  EXPECT_EQ(g.Rows, 60);
  Click(MiddleOf(43));
  EXPECT_EQ(Memo->CurY(), 43);
}

TEST_F(AnnotationBarTest, PanelTooLowForMarksPaintsNothingAndClicksGoToTheFirstRow) {
  for (const int height : {30, 59, 60}) {
    Open(500, 400);
    // The editor keeps the sheet higher than that: the bar alone is made that low.
    Memo->AnnotationPanel()->resize(21, height);
    ASSERT_EQ(Memo->AnnotationPanel()->height(), height);
    Memo->Lines().GetMutableLineAttribute(0)->SetChanged(true);
    Memo->Lines().GetMutableLineAttribute(1)->Bookmark = 2;
    Memo->DrawAnnotationLine(1);
    Memo->SetaCurY(0);
    EXPECT_FALSE(Geometry().Drawable()) << height;
    const QImage image = Grab();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 21; ++x) ASSERT_EQ(image.pixelColor(x, y), Q(kBack)) << height << ": " << x << "," << y;
    }
    Memo->SetTextCursor(0, 300, true);
    for (const int y : {0, 10, 25, height - 1}) {
      Click(y);
      EXPECT_EQ(Memo->CurY(), 0) << height << " y " << y;
    }
    TearDown();
  }
}

TEST_F(AnnotationBarTest, RowMarksAreRecomputedOnlyWhenTheyChanged) {
  Open(2000);
  TQXAnnotationBar& bar = Memo->AnnotationBar();
  static_cast<void>(Grab());
  const auto built = bar.Rebuilds();
  // Repaints of unchanged marks (caret moves, selections, scrolling) reuse the cache.
  Memo->SetTextCursor(0, 100, true);
  static_cast<void>(Grab());
  Memo->SetSelection(0, 100, 3, 120);
  Memo->InvalidateLines(100, 120);
  static_cast<void>(Grab());
  Memo->SetTopLine(500);
  static_cast<void>(Grab());
  EXPECT_EQ(bar.Rebuilds(), built);
  // An edit changes a row's mark and asks for a refresh; the refresh rebuilds once and
  // clears the request.
  Memo->SetTextCursor(0, 700, true);
  Memo->InsertText(u"x", false);
  EXPECT_TRUE(bar.MarksDirty());
  EXPECT_TRUE(Memo->UpdateAnnotationBar());
  Memo->DoInvalidateAnnotationBar();
  EXPECT_EQ(bar.Rebuilds(), built + 1);
  EXPECT_FALSE(Memo->UpdateAnnotationBar());
  EXPECT_EQ(bar.Cache().ChangeAt(Geometry().RowY(700) - Geometry().Top), TAnnotationChange::Changed);
  Memo->DoInvalidateAnnotationBar();
  EXPECT_EQ(bar.Rebuilds(), built + 1);
  // Saving only repaints, but the marks turn from changed to saved.
  Memo->Saved(false);
  EXPECT_TRUE(Memo->UpdateAnnotationBar());
  Memo->DoInvalidateAnnotationBar();
  EXPECT_EQ(bar.Cache().ChangeAt(Geometry().RowY(700) - Geometry().Top), TAnnotationChange::Saved);
  // A new height is a new layout: the next paint rebuilds at once.
  const auto before = bar.Rebuilds();
  Sheet->resize(500, 300);
  ASSERT_TRUE(test::serveUntil([this] { return Memo->AnnotationPanel()->height() == 300; }));
  static_cast<void>(Grab());
  EXPECT_EQ(bar.Rebuilds(), before + 1);
  EXPECT_EQ(bar.Cache().Geometry(), Geometry());
}

TEST(AnnotationBarWithoutPanel, RowChangesLeaveTheBarAlone) {
  test::guiApplication();
  TQXMemo memo;
  memo.SetText(u"a\nb\nc");
  memo.DrawAnnotationLine(1);
  EXPECT_FALSE(memo.UpdateAnnotationBar());
  EXPECT_EQ(memo.AnnotationPanel(), nullptr);
  memo.AnnotationPanelBarClick(100);  // no panel: nothing moves
  EXPECT_EQ(memo.CurY(), 0);
  memo.DoInvalidateAnnotationBar();
  EXPECT_EQ(memo.AnnotationBar().Rebuilds(), 0u);
}

}  // namespace
}  // namespace wexo
