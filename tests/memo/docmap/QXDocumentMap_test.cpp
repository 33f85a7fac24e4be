// The document map: its font by width, its proportional scrolling, the scroll a click asks for
// (no division by zero with a large font and page), the strip beside a real editor, and its rows
// in their syntax colours with change bars, bookmarks and folded blocks left out.
#include "memo/docmap/QXDocumentMap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cstdlib>

#include "../MemoTestSupport.h"
#include "../editing/EditingTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXLineStyles.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using docmap::TMapBar;

TEST(DocumentMapMetrics, FontHeightByWidth) {
  const std::vector<std::pair<int, int>> widths = {{100, 1}, {170, 1}, {171, 4}, {210, 4}, {250, 5}, {290, 6}, {350, 7}, {500, 8}};
  for (const auto& [width, height] : widths) EXPECT_EQ(docmap::MapFontHeight(0, width, 96), height) << width;
  EXPECT_EQ(docmap::MapFontHeight(12, 100, 96), 12);
  EXPECT_EQ(docmap::MapFontHeight(0, 300, 192), 1);  // at 200 % the widths double: 300 px is the narrowest band
  EXPECT_EQ(docmap::MapFontHeight(0, 360, 192), 8);  // ... and the heights too
}

TEST(DocumentMapMetrics, TheMapScrollsInProportion) {
  // A document that fits shows from its first row.
  EXPECT_EQ(docmap::MapTopLine(TMapBar{50, 40, 5}, 900, 1), 0);
  EXPECT_EQ(docmap::MapTopLine(TMapBar{500, 40, 100}, 900, 1), 0);
  // 10 000 rows, 40 in view, 900 map rows: the last top is 10 000 + 20 - 900.
  EXPECT_EQ(docmap::MapTopLine(TMapBar{10000, 40, 0}, 900, 1), 0);
  EXPECT_EQ(docmap::MapTopLine(TMapBar{10000, 40, 9980}, 900, 1), 9120);
  EXPECT_EQ(docmap::MapTopLine(TMapBar{10000, 40, 4990}, 900, 1), 4560);
}

TEST(DocumentMapMetrics, ClicksScrollWithoutDividingByZero) {
  // The click's place over the track maps to the whole document.
  // Half a frame is 20.5 rows: (460 - 20.5) x 10 000 / 859 = 5116.4.
  EXPECT_EQ(docmap::ScrollRowsForMapY(TMapBar{10000, 40, 0}, 460, 900, 1, 0), 5116);
  EXPECT_EQ(docmap::ScrollRowsForMapY(TMapBar{10000, 40, 116}, 460, 900, 1, 0), 5000);
  // A large map font and a large page: the track is gone; the click goes by the frame.
  for (const int page : {100, 200, 1000}) {
    const int n = docmap::ScrollRowsForMapY(TMapBar{1000, page, 10}, 300, 900, 20, 0);
    EXPECT_GT(n, -2000) << page;
    EXPECT_LT(n, 2000) << page;
  }
  EXPECT_EQ(docmap::ScrollRowsForMapY(TMapBar{10, 5, 0}, 40, 900, 8, 0), 2);  // 40 / 8 - 2.5 = 2.5: floor 2
}

class DocumentMapWidget : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  /** FMemo shown at 800 x 400 with `rows` and its map; null when the map did not come. */
  TQXDocumentMap* ShowWithMap(const std::vector<std::u16string>& rows) {
    test::PlainEditor(FMemo);
    test::useTestFont(FMemo);
    FMemo.resize(800, 400);
    test::LoadRows(FMemo, rows);
    FMemo.show();
    if (!QTest::qWaitForWindowExposed(&FMemo)) return nullptr;
    FMemo.SetShowDocumentMap(true);
    QCoreApplication::processEvents();
    return FMemo.DocumentMap();
  }
  /** The shipped C++ highlighter with colours of the test's own: text black, keywords red,
   *  types blue, comments green. */
  bool LoadCpp() {
    TQXCustomMemo::HaltScope halt(FMemo);
    FMemo.Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    if (!loader.LoadStyleFromFile(&FMemo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Cpp.syx", u"C++").Ok())
      return false;
    TQXCustomMemoStyles* d = FMemo.Syntax().Slots().SyntaxStyles.get();
    if (d == nullptr || d->KeyWords.size() < 2) return false;
    d->TextColor = kInk;
    d->TextColorBK = d->BkColor = colors::RGB(255, 255, 255);
    d->KeyWords[0]->Color = kKeyword;
    d->KeyWords[1]->Color = kType;
    d->CommentStyle.TextColor = d->LineCommentStyle.TextColor = kComment;
    FMemo.Syntax().Installed();
    return true;
  }
  /** The colour of a bar of text in `ink` on `background`. */
  static QColor Bar(TColor ink, TColor background) {
    const TColor c = BlendColorsByPercent(ink, background, 50);
    return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
  }
  static QColor Q(TColor c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }
  static constexpr TColor kInk = colors::RGB(0, 0, 0);
  static constexpr TColor kKeyword = colors::RGB(200, 0, 0);
  static constexpr TColor kType = colors::RGB(0, 0, 200);
  static constexpr TColor kComment = colors::RGB(0, 160, 0);
  static constexpr TColor kWhite = colors::RGB(255, 255, 255);
  TQXMemo FMemo;
};

TEST_F(DocumentMapWidget, StripFramesTheViewAndAClickScrolls) {
  TQXMemo& memo = FMemo;
  std::vector<std::u16string> rows;
  for (int i = 0; i < 3000; ++i) rows.push_back(std::u16string(static_cast<std::size_t>(i % 60), u'x') + u" word");
  TQXDocumentMap* map = ShowWithMap(rows);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->isVisible());
  EXPECT_GE(map->width(), 100);
  EXPECT_EQ(map->geometry().right(), memo.viewport()->geometry().right());
  const QImage image = map->grab().toImage();
  EXPECT_EQ(map->TopLine(), 0);
  // Rows drawn: the strip is not one colour.
  EXPECT_NE(image.pixelColor(20, 2), image.pixelColor(map->width() - 5, image.height() - 3));

  QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 2, map->height() - 5));
  EXPECT_GT(memo.TopLine(), 1000);
  map->repaint();
  EXPECT_GT(map->TopLine(), 0);
  // Resting on the map shows the text around the row under the pointer.
  map->UpdateDocumentMapPreview(100);
  ASSERT_NE(map->Preview(), nullptr);
  EXPECT_TRUE(map->Preview()->isVisible());
  EXPECT_EQ(map->Preview()->CurrentLine(), map->TopLine() + 100 / map->LineHeight());
  EXPECT_LE(map->Preview()->geometry().right(), map->mapToGlobal(QPoint(0, 0)).x() + 2);
  if (const char* folder = std::getenv("WEXO_SHOT_DIR")) {
    memo.grab().save(QString::fromUtf8(folder) + QStringLiteral("/docmap.png"));
    map->Preview()->grab().save(QString::fromUtf8(folder) + QStringLiteral("/docmap_preview.png"));
  }
  map->HideDocumentMapPreview();
  EXPECT_FALSE(map->Preview()->isVisible());
  // The hex view hides the map; switching it off brings it back.
  memo.SetHexView(true);
  EXPECT_FALSE(map->isVisible());
  memo.SetHexView(false);
  EXPECT_TRUE(map->isVisible());
  memo.SetShowDocumentMap(false);
  EXPECT_FALSE(map->isVisible());
}

// Typing repaints the editor's row, and with it the strip above that row's end: the map shows
// its kept picture then, and draws the edit once typing pauses.
TEST_F(DocumentMapWidget, AnEditShowsInTheMapOnceTypingPauses) {
  TQXMemo& memo = FMemo;
  TQXDocumentMap* map = ShowWithMap(std::vector<std::u16string>(200, u"x word"));
  ASSERT_NE(map, nullptr);
  const QImage before = map->grab().toImage();
  memo.SetTextCursor(0, 0, true);
  for (int i = 0; i < 40; ++i) memo.InsertChar(u'W');
  QCoreApplication::processEvents();
  EXPECT_EQ(map->grab().toImage(), before);
  EXPECT_TRUE(QTest::qWaitFor([&] { return map->grab().toImage() != before; }, 3000));
  // A scroll moves the frame at once.
  const QImage typed = map->grab().toImage();
  memo.SetTopLine(100);
  QCoreApplication::processEvents();
  EXPECT_NE(map->grab().toImage(), typed);
}

// A map font 4 pixels high draws each word as a bar 2 pixels thick, one pixel below the row's top.
TEST_F(DocumentMapWidget, RowsShowSyntaxColoursChangeBarsBookmarksAndSkipFolds) {
  TQXMemo& memo = FMemo;
  ASSERT_TRUE(LoadCpp());
  memo.SetHighlightLine(false);
  memo.SetDocumentMapFontSize(4);
  memo.SetDocumentMapBkColor(kWhite);
  const TColor bookmark = colors::RGB(255, 255, 0), changed = colors::RGB(255, 128, 0), saved = colors::RGB(0, 128, 255);
  memo.SetBookmarkColor(bookmark);
  memo.SetLineChangedColor(changed);
  memo.SetLineChangedSavedColor(saved);
  memo.SetAllowNodes(true);
  std::vector<std::u16string> rows = {u"return 1;",  u"// a comment", u"/* opens", u"inside still", u"*/ x;",
                                      u"plain words", u"plain words",  u"plain words", u"int x;",     u"head {"};
  for (int i = 10; i < 20; ++i) rows.push_back(u"return hidden;");
  rows.push_back(u"return 2;");
  for (int i = 0; i < 60; ++i) rows.push_back(u"x");  // 71 shown rows: the map shows them all
  {
    // The worker stays out: the test decides which states are stored.
    TQXCustomMemo::HaltScope halt(memo);
    test::PlainEditor(memo);
    test::useTestFont(memo);
    memo.resize(800, 400);
    test::LoadRows(memo, rows);
    TQXMemoStrings& store = memo.Lines();
    store.GetMutableLineAttribute(5)->Bookmark = 0;
    store.GetMutableLineAttribute(6)->SetChanged(true);
    store.GetMutableLineAttribute(7)->SetChangeSaved(true);
    store.GetMutableLineAttribute(9)->SetNodeClosed(true);
    for (int i = 10; i < 20; ++i) store.SetHiddenLine(i, true);
  }
  memo.SetTextCursor(0, 75, true);
  memo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  memo.SetShowDocumentMap(true);
  memo.SetTopLine(55);  // the frame over the view lies below the rows looked at
  QCoreApplication::processEvents();
  TQXDocumentMap* map = memo.DocumentMap();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->LineHeight(), 4);
  map->DropPicture();
  const QImage image = map->grab().toImage();
  EXPECT_EQ(map->PlainRows(), 0);
  ASSERT_EQ(map->TopLine(), 0);
  ASSERT_GT(map->PageStartTop(), 12 * 4);
  // The text starts after the fold column and the two-pixel change bar.
  const int text = 3 + 1 + 2;
  const auto barAt = [&](int mapRow) { return image.pixelColor(text + 1, mapRow * 4 + 1); };
  EXPECT_EQ(barAt(0), Bar(kKeyword, kWhite));
  EXPECT_EQ(barAt(1), Bar(kComment, kWhite));
  EXPECT_EQ(barAt(3), Bar(kComment, kWhite)) << "the state the row above left it in";
  EXPECT_EQ(barAt(5), Bar(kInk, bookmark));
  EXPECT_EQ(barAt(8), Bar(kType, kWhite));
  // Bookmark: the row's ground; change bars left of the text.
  EXPECT_EQ(image.pixelColor(text + 1, 5 * 4), Q(bookmark));
  EXPECT_EQ(image.pixelColor(text + 1, 6 * 4), Q(kWhite));
  EXPECT_EQ(image.pixelColor(text - 1, 6 * 4), Q(changed));
  EXPECT_EQ(image.pixelColor(text - 2, 7 * 4 + 3), Q(saved));
  EXPECT_EQ(image.pixelColor(text - 1, 5 * 4), Q(kWhite));
  // The folded block takes no map rows: the row after the fold head is the one after the fold.
  EXPECT_EQ(map->LineAtRow(9), 9);
  EXPECT_EQ(map->LineAtRow(10), 20);
  EXPECT_EQ(map->LineAtRow(11), 21);
  EXPECT_EQ(barAt(10), Bar(kKeyword, kWhite));
  if (const char* folder = std::getenv("WEXO_SHOT_DIR")) image.scaled(image.size() * 4).save(QString::fromUtf8(folder) + QStringLiteral("/docmap_rows.png"));
}

// Rows whose lexer state is not stored are drawn plain, without a scan on the window's thread,
// and in colour once the states are stored and the worker asks for the map.
TEST_F(DocumentMapWidget, RowsWithoutAStoredStateArePlainUntilItIsStored) {
  TQXMemo& memo = FMemo;
  ASSERT_TRUE(LoadCpp());
  memo.SetHighlightLine(false);
  memo.SetDocumentMapFontSize(4);
  memo.SetDocumentMapBkColor(kWhite);
  const std::vector<std::u16string> rows(3000, u"return 1; // the row is long enough that a walk back from the middle gives up");
  TQXCustomMemo::HaltScope halt(memo);
  test::PlainEditor(memo);
  test::useTestFont(memo);
  memo.resize(800, 400);
  test::LoadRows(memo, rows);
  memo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  memo.SetShowDocumentMap(true);
  memo.SetTopLine(2000);
  QCoreApplication::processEvents();
  TQXDocumentMap* map = memo.DocumentMap();
  ASSERT_NE(map, nullptr);
  memo.ClearLineStylesFrom(0);
  memo.LineStyles().ResetRowsScanned();
  map->DropPicture();
  QImage image = map->grab().toImage();
  ASSERT_GT(map->LineAtRow(0), 0);
  EXPECT_GT(map->PlainRows(), 0);
  EXPECT_EQ(memo.LineStyles().RowsScanned(), 0) << "the map scans nothing to find its first row's state";
  EXPECT_TRUE(memo.UpdateDocumentMap()) << "the map waits for the worker";
  EXPECT_EQ(image.pixelColor(6 + 1, 1), Bar(kInk, kWhite));
  // The worker's pass stores every state; its request repaints the map.
  TStyle state = StartOfDocumentStyle();
  for (int i = 0; i < memo.Lines().Count(); ++i) state = memo.LineStyles().StateAfterRow(i, state, false);
  memo.DoInvalidateDocumentMap();
  QCoreApplication::processEvents();
  image = map->grab().toImage();
  EXPECT_EQ(map->PlainRows(), 0);
  EXPECT_FALSE(memo.UpdateDocumentMap());
  EXPECT_EQ(image.pixelColor(6 + 1, 1), Bar(kKeyword, kWhite));
  // A request with nothing new draws nothing.
  const int painted = map->PictureCount();
  memo.DoInvalidateDocumentMap();
  QCoreApplication::processEvents();
  static_cast<void>(map->grab());
  EXPECT_EQ(map->PictureCount(), painted);
}

// A scroll by a few rows moves the map's picture and draws only the rows it exposes: the
// picture is the one a paint of every row gives, scrolling down and up, comments open across
// the rows exposed and folded blocks included.
TEST_F(DocumentMapWidget, AScrollMovesThePictureAsAFullPaintWouldDrawIt) {
  TQXMemo& memo = FMemo;
  ASSERT_TRUE(LoadCpp());
  memo.SetHighlightLine(false);
  memo.SetDocumentMapFontSize(4);
  std::vector<std::u16string> rows;
  const std::u16string kinds[] = {u"/* opens", u"return 1;", u"inside words", u"closes */ x;", u"int y = 2;", u"  plain x", u"// line"};
  for (int i = 0; i < 3000; ++i) rows.push_back(kinds[(i * 5 + i / 7) % 7]);
  TQXCustomMemo::HaltScope halt(memo);
  TQXDocumentMap* map = ShowWithMap(rows);
  ASSERT_NE(map, nullptr);
  TStyle state = StartOfDocumentStyle();
  for (int i = 0; i < memo.Lines().Count(); ++i) state = memo.LineStyles().StateAfterRow(i, state, false);
  // Folded blocks above and below the view: the map's rows step over them.
  memo.SetAllowNodes(true);
  for (const auto& [head, last] : {std::pair{979, 990}, std::pair{1040, 1052}, std::pair{1100, 1400}}) {
    memo.Lines().GetMutableLineAttribute(head)->SetNodeClosed(true);
    for (int i = head + 1; i <= last; ++i) memo.Lines().SetHiddenLine(i, true);
  }
  memo.SetTopLine(1000);
  QCoreApplication::processEvents();
  map->DropPicture();
  static_cast<void>(map->grab());
  for (const int top : {1004, 1011, 1009, 1001, 1030}) {
    const int shifts = map->ShiftCount();
    memo.SetTopLine(top);
    QCoreApplication::processEvents();
    const QImage moved = map->grab().toImage();
    EXPECT_GT(map->ShiftCount(), shifts) << top;
    map->DropPicture();
    const QImage whole = map->grab().toImage();
    EXPECT_EQ(moved, whole) << top;
  }
}

// Glyphs rather than bars: in the preview, and in a map wide enough for a font of 8 pixels.
TEST_F(DocumentMapWidget, ThePreviewAndAWideMapDrawGlyphsInTheirColours) {
  ASSERT_TRUE(LoadCpp());
  FMemo.SetHighlightLine(false);
  std::vector<std::u16string> rows(200, u"return returned;");
  TQXDocumentMap* map = ShowWithMap(rows);
  ASSERT_NE(map, nullptr);
  const auto reddish = [](const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 120 && c.green() < 80 && c.blue() < 80) ++red;
      }
    return red;
  };
  map->repaint();
  map->UpdateDocumentMapPreview(60);
  ASSERT_NE(map->Preview(), nullptr);
  EXPECT_GT(reddish(map->Preview()->grab().toImage()), 20) << "keywords drawn in the keyword colour";
  map->HideDocumentMapPreview();
  FMemo.SetDocumentMapWidth(400);
  QCoreApplication::processEvents();
  map->DropPicture();
  const QImage wide = map->grab().toImage();
  ASSERT_EQ(map->LineHeight(), 8);
  EXPECT_GT(reddish(wide), 100);
  EXPECT_EQ(map->PlainRows(), 0);
}

// A map font taller than the control and a page larger than the map leave no track for the
// click arithmetic: clicks and drags scroll within the document, whatever the place.
TEST_F(DocumentMapWidget, ALargeFontAndPageNeitherDivideByZeroNorScrollOut) {
  TQXMemo& memo = FMemo;
  std::vector<std::u16string> rows;
  for (int i = 0; i < 400; ++i) rows.push_back(u"row " + std::u16string(static_cast<std::size_t>(i % 30), u'x'));
  TQXDocumentMap* map = ShowWithMap(rows);
  ASSERT_NE(map, nullptr);
  for (const int font : {60, 200, 1000}) {
    memo.SetDocumentMapFontSize(font);
    map->DropPicture();
    map->repaint();
    for (const int y : {0, 1, map->height() / 2, map->height() - 1, map->height() + 50}) {
      QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 2, std::min(y, map->height() - 1)));
      map->ScrollFromDocumentMap(y);
      EXPECT_GE(memo.TopLine(), 0) << font << ' ' << y;
      EXPECT_LT(memo.TopLine(), memo.Lines().Count()) << font << ' ' << y;
    }
    map->UpdateDocumentMapPreview(map->height() - 1);
    map->HideDocumentMapPreview();
  }
}

}  // namespace
}  // namespace wexo
