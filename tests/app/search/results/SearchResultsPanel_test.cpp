// The results panel in the window: one node per file (paths that share a start included), hits
// labelled with 1-based lines, the hit drawn bold orange and file nodes green; a double click
// or Enter opens the hit in its document (opening it when it is not open); the close button,
// the Search menu's toggle and the panel height the user drags to.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <set>

#include "../../MainWindowFixture.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/search/results/SearchResultsModel.h"
#include "app/search/results/SearchResultsView.h"
#include "app/search/thread/WindowSearch.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

// Each test starts from a shown window with one page and a memo in it, and the captions compared
// below depend on the language file that SetUp puts in place. A test writes files, fills the panel
// through a search, then acts on the view with real key and mouse events and reads back the model,
// the view or the active memo.
class ResultsPanelTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The language file is looked up relative to the test data directory, two levels up, and
    // copied into the test's own config folder. A missing source stops SetUp here instead of
    // failing later on captions.
    const std::filesystem::path shipped = std::filesystem::path(WEXO_TEST_DATA_DIR).parent_path().parent_path() / "data/Language/eng.ini";
    QFile source(QString::fromStdString(shipped.string()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    write(QStringLiteral("config/Wexo/Language/eng.ini"), source.readAll());
    form().resize(800, 600);
    form().show();
    // The first page comes up while events are served, so a test that began earlier could find no
    // memo to work with.
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  }

  search::TSearchResultsModel& model() { return *form().Search().ResultsModel; }
  search::TSearchResultsView& view() { return *form().ExtSearchView; }

  /** Finds `text` in the files of folder `folder` and waits for the end. */
  bool findInFolder(const QString& text, const QString& folder) {
    // The search takes its text, folder and file types from these form fields, so they have to be
    // set before the call. The result is false when the search has not ended within the wait.
    form().FFindText = text;
    form().FAdvSearchOpt.sFolder = file(folder).toStdU16String();
    form().FAdvSearchOpt.sFileTypes = u"*.*";
    form().FindInFiles(false, false);
    return test::serveUntil([this] { return !form().SearchRunning(); });
  }
  /** Opens the file and makes its tab the active one. */
  TQXMemo* open(const QString& path) {
    if (!form().OpenDocument(path, 50001, false, false, false, false, {}, false)) return nullptr;
    return form().GetMemoControl(-1);
  }
  // No memo gives an empty path, so a test can poll the active page without checking for null
  // first.
  static QString pathOf(const TQXMemo* memo) { return memo != nullptr ? QString::fromStdString(memo->FilePath()) : QString(); }
};

TEST_F(ResultsPanelTest, FilesWhosePathsShareAStartGetANodeEachWithTheirCounts) {
  // The first path is a prefix of the second, the case where a node could be mistaken for its
  // neighbour's. The first file has two hits on one line, the second has one, which makes the 3
  // hits in the caption.
  write(QStringLiteral("tree/a.txt"), "gamma x\tgamma\nnone\n");
  write(QStringLiteral("tree/a.txt.bak"), "gamma\n");
  ASSERT_TRUE(findInFolder(QStringLiteral("gamma"), QStringLiteral("tree")));
  ASSERT_EQ(model().rowCount(), 2);
  std::set<QString> nodes;
  for (int row = 0; row < 2; ++row) nodes.insert(model().data(model().index(row, 0)).toString());
  // The set compares the nodes without their order; the order is settled by the label and row
  // count checks below, which need a.txt as node 0.
  EXPECT_EQ(nodes, (std::set<QString>{file(QStringLiteral("tree/a.txt")) + QStringLiteral(" (hits: 2)"),
                                      file(QStringLiteral("tree/a.txt.bak")) + QStringLiteral(" (hits: 1)")}));
  // The hit on the first line reads "Line 1", the tab drawn as a blank.
  const QModelIndex first = model().index(0, 0, model().index(0, 0));
  EXPECT_TRUE(model().data(first).toString().startsWith(QStringLiteral("Line 1:     gamma x gamma"))) << model().data(first).toString().toStdString();
  // The panel shows the summary; the first node is open, the other one closed.
  EXPECT_TRUE(form().SearchResultsVisible());
  // The comparison stops before the total number of files, which is left open.
  EXPECT_TRUE(form().SearchResultHeader->Caption().startsWith(QStringLiteral("Search:  \"gamma\"  (3 hits in 2 of ")))
      << form().SearchResultHeader->Caption().toStdString();
  EXPECT_TRUE(view().IsExpanded(0));
  EXPECT_FALSE(view().IsExpanded(1));
  // Two file nodes plus the two hits of the open one; the hit of the closed node is not counted.
  EXPECT_EQ(view().RowCount(), 4);
}

TEST_F(ResultsPanelTest, TheHitIsDrawnBoldOrangeAndFileNodesGreen) {
  write(QStringLiteral("tree/draw.txt"), "before gamma after\n");
  ASSERT_TRUE(findInFolder(QStringLiteral("gamma"), QStringLiteral("tree")));
  ASSERT_EQ(view().RowCount(), 2);
  const QImage image = view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Looks for one pixel of exactly this colour in the band of a row, with the top byte masked off.
  // Blended glyph edges do not match, so the text needs at least one fully covered pixel. The band
  // is row times row height, which holds only while the view is not scrolled.
  const auto rowHas = [&image, this](int row, QRgb colour) {
    for (int y = row * view().RowHeight(); y < (row + 1) * view().RowHeight(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(rowHas(0, qRgb(60, 200, 120)));
  // Each row is also checked for the other row's colour, so a delegate that painted both kinds
  // alike would fail.
  EXPECT_FALSE(rowHas(0, qRgb(220, 120, 40)));
  EXPECT_TRUE(rowHas(1, qRgb(220, 120, 40)));
  EXPECT_FALSE(rowHas(1, qRgb(60, 200, 120)));
  // A selected node takes the highlight's text colour instead of green.
  view().setCurrentIndex(model().index(0, 0));
  const QImage selected = view().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  bool green = false;
  for (int y = 0; y < view().RowHeight(); ++y) {
    for (int x = 0; x < selected.width(); ++x) green = green || (selected.pixel(x, y) & 0xFFFFFF) == (qRgb(60, 200, 120) & 0xFFFFFF);
  }
  EXPECT_FALSE(green);
}

TEST_F(ResultsPanelTest, DoubleClickOpensADocumentThatIsNotOpenAndSelectsTheHit) {
  const QString path = write(QStringLiteral("tree/doc.txt"), "one\r\ntwo gamma\r\n");
  ASSERT_TRUE(findInFolder(QStringLiteral("gamma"), QStringLiteral("tree")));
  // -1 says that no page holds the file yet; otherwise the double click would only have to switch
  // pages.
  ASSERT_EQ(form().FindDocMemo(path), -1);
  // Set beforehand so that the check below can tell that opening a hit clears it.
  form().FFindNew = true;
  const QModelIndex hit = model().index(0, 0, model().index(0, 0));
  const QRect rect = view().visualRect(hit);
  // A hit has a rectangle to click only while its file node is open, as the first node is after a
  // search.
  ASSERT_TRUE(rect.isValid());
  QTest::mouseDClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  ASSERT_TRUE(test::serveUntil([this, &path] { return pathOf(form().GetMemoControl(-1)) == path; }));
  const TQXMemo& memo = *form().GetMemoControl(-1);
  const int pages = form().GetPageCount();
  EXPECT_EQ(memo.SelStartY(), 1);
  EXPECT_EQ(memo.SelStartX(), 4);
  EXPECT_EQ(memo.SelEndX(), 9);
  EXPECT_FALSE(form().FFindNew);

  // A hit whose file has gone, and is not open, opens nothing.
  write(QStringLiteral("gone/x.txt"), "gamma");
  ASSERT_TRUE(findInFolder(QStringLiteral("gamma"), QStringLiteral("gone")));
  // The file goes only after the search, so the panel still holds a hit that points to it.
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("gone/x.txt"))));
  const QModelIndex goneHit = model().index(0, 0, model().index(0, 0));
  QTest::mouseDClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, view().visualRect(goneHit).center());
  // The condition is never true, so this simply serves events for 50 ms; a page opened late would
  // show up in the count below.
  test::serveUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(form().GetPageCount(), pages);
  EXPECT_EQ(pathOf(form().GetMemoControl(-1)), path);
  EXPECT_TRUE(FPrompts.isEmpty());
  EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(ResultsPanelTest, EnterOnAFileNodeActivatesItsDocumentAndSelectsItsFirstHit) {
  const QString path = write(QStringLiteral("doc.txt"), "x\r\nab gamma gamma\r\n");
  TQXMemo* memo = open(path);
  ASSERT_NE(memo, nullptr);
  form().FFindText = QStringLiteral("gamma");
  form().FindAll(false, false, false);
  ASSERT_TRUE(test::serveUntil([this] { return !form().SearchRunning(); }));
  ASSERT_EQ(model().rowCount(), 1);
  // A new page takes over as the active one, so Enter has to bring the document back and not just
  // select in it.
  form().emfNewClick();
  ASSERT_NE(form().GetMemoControl(-1), memo);
  view().setFocus();
  view().setCurrentIndex(model().index(0, 0));
  QTest::keyClick(&view(), Qt::Key_Return);
  // Checked without serving events: the document is already open, so the switch is done by the
  // time the key press returns.
  EXPECT_EQ(form().GetMemoControl(-1), memo);
  // In "ab gamma gamma" the hits span columns 3 to 8 and 9 to 14.
  EXPECT_EQ(memo->SelStartY(), 1);
  EXPECT_EQ(memo->SelStartX(), 3);
  EXPECT_EQ(memo->SelEndX(), 8);
  // Enter on the second hit selects that one; with a modifier it does nothing.
  memo->ShowFindSelection(0, 0, 1);
  view().setFocus();
  view().setCurrentIndex(model().index(1, 0, model().index(0, 0)));
  QTest::keyClick(&view(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(memo->SelStartY(), 0);
  // The keypad's Enter arrives with the keypad modifier set, which must not count as a modifier
  // that blocks the key.
  QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(memo->SelStartX(), 9);
  EXPECT_EQ(memo->SelEndX(), 14);
}

TEST_F(ResultsPanelTest, KeysWalkTheTreeAndOpenOrCloseNodes) {
  write(QStringLiteral("tree/a.txt"), "gamma\ngamma\n");
  write(QStringLiteral("tree/b.txt"), "gamma\n");
  ASSERT_TRUE(findInFolder(QStringLiteral("gamma"), QStringLiteral("tree")));
  ASSERT_EQ(view().RowCount(), 4);  // a, its two hits, b
  view().setFocus();
  view().setCurrentIndex(model().index(0, 0));
  QTest::keyClick(&view(), Qt::Key_Down);
  EXPECT_EQ(view().currentIndex(), model().index(0, 0, model().index(0, 0)));
  // End goes to the last row shown; b is still closed, so that is its node and not its hit.
  QTest::keyClick(&view(), Qt::Key_End);
  EXPECT_EQ(view().currentIndex(), model().index(1, 0));
  QTest::keyClick(&view(), Qt::Key_Right);
  EXPECT_TRUE(view().IsExpanded(1));
  // The four rows before plus b's one hit.
  EXPECT_EQ(view().RowCount(), 5);
  QTest::keyClick(&view(), Qt::Key_Home);
  QTest::keyClick(&view(), Qt::Key_Left);
  EXPECT_FALSE(view().IsExpanded(0));
  // Closing a takes its two hits away: 5 - 2 = 3, with b still open.
  EXPECT_EQ(view().RowCount(), 3);
  // A click on a node's button opens it again.
  const QRect node = view().visualRect(model().index(0, 0));
  // The node's rectangle begins to the right of its button, so the click goes 7 pixels left of it.
  // A change to the indent or the button size has to be followed here.
  QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(node.left() - 7, node.center().y()));
  EXPECT_TRUE(view().IsExpanded(0));
}

TEST_F(ResultsPanelTest, TheCloseButtonAndTheMenuToggleShowAndHideThePanel) {
  write(QStringLiteral("tree/a.txt"), "gamma\n");
  ASSERT_TRUE(findInFolder(QStringLiteral("gamma"), QStringLiteral("tree")));
  ASSERT_TRUE(form().SearchPanel->isVisible());
  QTest::mouseClick(form().SearchResultHeader->btnCloseSearchResult, Qt::LeftButton);
  EXPECT_FALSE(form().SearchPanel->isVisible());
  // Both the widget and the form's own answer are checked, since the menu text and the toggle have
  // to agree with what is on screen.
  EXPECT_FALSE(form().SearchResultsVisible());
  // The Search menu offers to show them, then to hide them.
  app::TMainMenus& menus = *form().MainMenus();
  QAction* item = menus.Item("emsShowSearchResult");
  ASSERT_NE(item, nullptr);
  // The item's text is brought up to date when its menu opens; the test opens no menu, so it makes
  // that call itself before each look at the text.
  menus.MenuOpening("emSearch");
  EXPECT_TRUE(item->text().startsWith(QStringLiteral("Show Search Resul"))) << item->text().toStdString();
  item->trigger();
  EXPECT_TRUE(form().SearchPanel->isVisible());
  EXPECT_TRUE(form().SearchResultsVisible());
  menus.MenuOpening("emSearch");
  EXPECT_TRUE(item->text().startsWith(QStringLiteral("Hide Search Resul"))) << item->text().toStdString();
  item->trigger();
  EXPECT_FALSE(form().SearchPanel->isVisible());
}

TEST_F(ResultsPanelTest, TheHeightTheUserDragsToIsKeptForTheNextShow) {
  write(QStringLiteral("tree/a.txt"), "gamma\n");
  ASSERT_TRUE(findInFolder(QStringLiteral("gamma"), QStringLiteral("tree")));
  ASSERT_TRUE(test::serveUntil([this] { return form().SearchPanel->height() > 0; }));
  // Handle 1 lies between the splitter's first two widgets; Qt keeps handle 0 hidden.
  QSplitterHandle* handle = form().Splitter1->handle(1);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(handle->isVisible());
  const int before = form().SearchPanel->height();
  const QPoint start = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
  const QPoint to = start - QPoint(0, 60);
  // Built by hand because a splitter handle follows a move only when the event reports the left
  // button as held down.
  QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
  const int after = form().SearchPanel->height();
  // Only growth is required, not the full 60 pixels; the height actually reached is what the
  // setting must hold.
  ASSERT_GT(after, before);
  EXPECT_EQ(app::SettingsIni->ReadInteger(u"EditorMisc", u"SearchResultHeight", 0), after);
  // Hidden and shown again: the height comes back.
  form().emsShowSearchResultClick();
  // Written while the panel is hidden, and different from the dragged height, so the next show can
  // reach 150 only by reading the setting, not by the splitter remembering its old size.
  app::SettingsIni->WriteInteger(u"EditorMisc", u"SearchResultHeight", 150);
  form().emsShowSearchResultClick();
  ASSERT_TRUE(test::serveUntil([this] { return form().SearchPanel->height() == 150; }));
}

}  // namespace
}  // namespace wexo
