// The tab row driven with the mouse: a middle click closes (Cancel keeps the tab, active), the
// close buttons follow the setting, double clicks close only when configured and open a new
// document on the empty row, the two context menus with every item, the document list, clone
// names that never stand for an existing file, drags that reorder, move to another window or out
// into a window of their own; and the application-wide input of the window (the wheel over the
// row, Tab between the find boxes, the change check while active, re-wrapping after a resize).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "../AppTestSupport.h"
#include "../MainWindowFixture.h"
#include "app/commands/QXMRUList.h"
#include "app/program/Main.h"
#include "app/search/panel/FindPanel.h"
#include "app/search/panel/HistoryCombo.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "app/window/TabBar.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Sends synthetic mouse, key, wheel and context menu events to a main window, then reads its tabs,
// editors, menus and list of further windows to see what they did. Small helpers turn a tab index
// into the point to hit and an editor into text; the fixture opens known files and clears what
// tests share. Drag tests install a function in the static TMainForm::TabDragHandler, which a
// press and a long enough move call: it performs the drop itself and returns where the pointer
// ended. Prompts are answered from FAnswer and collected in FPrompts, so FAnswer must be set
// before an action that asks.
TDocumentTabBar* tabRow(TMainForm& form) { return static_cast<TPageControl*>(form.PageControl1)->DocumentTabBar(); }

// The point is in the tab row's own coordinates, so it fits events sent to tabRow() and must be
// mapped before it is used with the page control. Ask again after tabs move or close.
QPoint tabCentre(TMainForm& form, int index) { return tabRow(form)->tabRect(index).center(); }

// A null editor gives an empty string, so a failed lookup shows up as a text mismatch instead of a
// crash.
QString memoText(const TQXMemo* memo) { return memo != nullptr ? QString::fromStdU16String(memo->GetText()) : QString(); }

// The keys go to the window handle rather than to an editor, so Qt delivers them to whatever has
// the focus. Callers therefore activate the window and focus the editor first. Only Latin-1
// characters survive the conversion.
void typeText(TMainForm& form, const QString& text) {
  for (const QChar c : text) QTest::keyClick(form.windowHandle(), c.toLatin1());
}

// Delivers just the menu request, synchronously and without any button press. A test that needs
// the press and release around it sends them separately.
void contextMenuAt(QWidget* widget, QPoint at) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
}

// Separators become "-", so a single list comparison checks the items, their order and their
// grouping. Object names are used because the visible texts depend on the language.
QStringList itemNames(const QMenu& menu) {
  QStringList names;
  for (const QAction* item : menu.actions()) names.append(item->isSeparator() ? QStringLiteral("-") : item->objectName());
  return names;
}

class TabBarTest : public test::MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The handler is static and outlives each window. One left by an earlier test would hold
    // references to that test's dead local variables.
    TMainForm::TabDragHandler = nullptr;
  }
  void TearDown() override {
    // An open popup takes the application's mouse and keyboard input, so menus are hidden while
    // the window still exists, before the base class tears down.
    for (QMenu* menu : form().findChildren<QMenu*>()) menu->hide();
    TMainForm::TabDragHandler = nullptr;
    MainWindowFixture::TearDown();
  }
  // Documents a.txt, b.txt, c.txt (in this order) in a shown window; the last is active.
  void openThree() {
    form().show();
    // Tab rectangles and focus are reliable only once the window is really on screen. A failed
    // assertion here leaves this helper alone; the calling test carries on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    while (form().GetPageCount() > 0) form().RemoveDocumentTab(0);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      // Each file holds its own name, for instance "text of b.txt", so a test can tell which page
      // really moved even when captions are changed.
      const QString path = write(QString::fromLatin1(name), QByteArray("text of ") + name);
      ASSERT_TRUE(form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false));
    }
    // Lets pending layout work finish before any test reads tab positions.
    QApplication::processEvents();
  }
  // Read by position, so comparing the list checks the order of the tabs as well as which are
  // open.
  QStringList captions() {
    QStringList list;
    for (int i = 0; i < form().GetPageCount(); ++i) list.append(form().PageControl1->tabText(i));
    return list;
  }
  // Changes the stored setting and nothing else. The close buttons need ApplyTabCloseButtons()
  // afterwards, while the double click setting is effective at the next click.
  void setCustomize(std::u16string_view key, int value) { SettingsIni->WriteInteger(u"Customize", key, value); }
};

// The press and the release are sent apart because they do different work: the press activates and
// marks a tab, the release closes the marked one. The three parts cover an unmodified document, a
// modified one with Cancel, and a mark withdrawn by a menu request.
TEST_F(TabBarTest, MiddleClickClosesOnReleaseAndACancelledCloseLeavesTheTabActive) {
  openThree();
  // An unmodified document closes without a question.
  QTest::mousePress(tabRow(form()), Qt::MiddleButton, {}, tabCentre(form(), 0));
  EXPECT_EQ(form().PageControl1->currentIndex(), 0) << "the press activates the tab it marks";
  EXPECT_EQ(captions().size(), 3) << "nothing closes before the release";
  QTest::mouseRelease(tabRow(form()), Qt::MiddleButton, {}, tabCentre(form(), 0));
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
  EXPECT_TRUE(FPrompts.isEmpty());

  // A modified one asks; Cancel keeps it open and active.
  form().PageControl1->setCurrentIndex(1);
  // Index 0 is b.txt by now, since a.txt has gone. The insertion makes it modified, which gives
  // the close something to ask about.
  form().GetMemoControl(0)->InsertSelection(u"edit ", false, false, false, false, false, true);
  FAnswer = mrCancel;
  QTest::mousePress(tabRow(form()), Qt::MiddleButton, {}, tabCentre(form(), 0));
  QTest::mouseRelease(tabRow(form()), Qt::MiddleButton, {}, tabCentre(form(), 0));
  EXPECT_EQ(FPrompts.size(), 1);
  EXPECT_EQ(captions().size(), 2);
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);
  EXPECT_FALSE(form().FClosingTab) << "a release clears the mark whatever happened";

  // Shift + right click: the menu request clears the mark, so the tab is only activated.
  form().PageControl1->setCurrentIndex(1);
  QTest::mousePress(tabRow(form()), Qt::RightButton, Qt::ShiftModifier, tabCentre(form(), 0));
  // The menu request has to arrive between press and release: after the release the marked tab
  // would already have been handled.
  contextMenuAt(tabRow(form()), tabCentre(form(), 0));
  QTest::mouseRelease(tabRow(form()), Qt::RightButton, Qt::ShiftModifier, tabCentre(form(), 0));
  EXPECT_EQ(captions().size(), 2);
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);
  EXPECT_FALSE(form().TabContextMenu->isVisible());
}

TEST_F(TabBarTest, CloseButtonsFollowTheSetting) {
  openThree();
  struct Case {
    int setting;
    bool closable;
    std::vector<bool> shown;  // per tab, the second one active
  };
  // Setting 1 is the mixed case: the bar stays closable, yet with tab 1 active only that tab shows
  // its button. Setting 2 turns closable off for the whole bar.
  const Case cases[] = {{0, true, {true, true, true}}, {1, true, {false, true, false}}, {2, false, {false, false, false}}};
  for (const Case& c : cases) {
    setCustomize(u"TabCloseBtn", c.setting);
    // Writing the setting does not touch existing tabs; this call brings them in line with it.
    form().ApplyTabCloseButtons();
    form().PageControl1->setCurrentIndex(1);
    TDocumentTabBar* bar = tabRow(form());
    EXPECT_EQ(bar->tabsClosable(), c.closable) << c.setting;
    for (int i = 0; i < 3; ++i) {
      // The style decides which side of a tab carries the close button, so the right side is tried
      // first and the left one after it.
      QWidget* button = bar->tabButton(i, QTabBar::RightSide) != nullptr ? bar->tabButton(i, QTabBar::RightSide)
                                                                         : bar->tabButton(i, QTabBar::LeftSide);
      // A missing button and a hidden one both count as not shown. isVisibleTo(bar) judges the
      // button relative to the bar, independent of whether the window itself is visible.
      EXPECT_EQ(button != nullptr && button->isVisibleTo(bar), c.shown[static_cast<std::size_t>(i)]) << c.setting << " tab " << i;
    }
  }
  // With the active tab's button only, a click where an inactive tab's button would be activates it.
  setCustomize(u"TabCloseBtn", 1);
  form().ApplyTabCloseButtons();
  form().PageControl1->setCurrentIndex(1);
  const QRect inactive = tabRow(form())->tabRect(2);
  // Eight pixels in from the right edge is where the close button would sit. Three tabs must
  // remain afterwards, so a hidden button must not react to the click.
  QTest::mouseClick(tabRow(form()), Qt::LeftButton, {}, QPoint(inactive.right() - 8, inactive.center().y()));
  EXPECT_EQ(form().GetPageCount(), 3);
  EXPECT_EQ(form().PageControl1->currentIndex(), 2);
  // The active tab's button closes it.
  auto* button = qobject_cast<QAbstractButton*>(tabRow(form())->tabButton(2, QTabBar::RightSide));
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(TabBarTest, DoubleClicksCloseOnlyWhenConfiguredAndTheEmptyRowMakesANewDocument) {
  openThree();
  QTest::mouseDClick(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 0));
  EXPECT_EQ(form().GetPageCount(), 3) << "off by default: a double click is a click";
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);

  // No apply call follows, because the setting is looked up when the click is handled.
  setCustomize(u"CloseTabsByDblClick", 1);
  QTest::mouseDClick(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 1));
  EXPECT_EQ(form().GetPageCount(), 3) << "the release that follows closes";
  QTest::mouseRelease(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 1));
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));

  // Right of the last tab: the row's empty part.
  const QPoint empty(form().PageControl1->width() - 60, tabRow(form())->height() / 2);
  // The point is measured in the page control, 60 pixels from its right edge and halfway down the
  // row, and the event goes to the page control instead of the tab row.
  QTest::mouseDClick(form().PageControl1, Qt::LeftButton, {}, empty);
  ASSERT_EQ(form().GetPageCount(), 3);
  // Only the start of the caption is compared, so anything the window adds after the translated
  // word does not matter.
  EXPECT_TRUE(form().PageControl1->tabText(2).startsWith(LangString(u"Misc", u"248", u"New")));
  EXPECT_EQ(form().PageControl1->currentIndex(), 2);
}

TEST_F(TabBarTest, ContextMenusOverATabAndOverTheEmptyRowWithEveryItem) {
  openThree();
  // The menu is requested over tab 1 while tab 2 is active, so the later index check can tell a
  // request from an activation.
  contextMenuAt(tabRow(form()), tabCentre(form(), 1));
  ASSERT_TRUE(form().TabContextMenu->isVisible());
  EXPECT_EQ(itemNames(*form().TabContextMenu),
            (QStringList{"tabOpenInWindow", "tabCloneDocument", "-", "tabClose", "tabCloseAll", "-", "tabReadOnly",
                         "tabClearUndo", "-", "tabPrintPreview", "tabPrint", "-", "tabCopyFilepath"}));
  // Expected texts are read from the language data at run time, so the comparison does not depend
  // on which language is loaded.
  const std::pair<const char*, QString> texts[] = {
      {"tabOpenInWindow", LangString(u"Menu", u"10031")}, {"tabCloneDocument", LangString(u"Menu", u"10033")},
      {"tabClose", LangString(u"Menu", u"0015")},        {"tabCloseAll", LangString(u"Menu", u"0016")},
      {"tabReadOnly", LangString(u"Messages", u"016", u"Read only")},
      {"tabClearUndo", LangString(u"Menu", u"10030")},   {"tabPrintPreview", LangString(u"Menu", u"0008")},
      {"tabPrint", LangString(u"Menu", u"0009")},         {"tabCopyFilepath", LangString(u"Misc", u"059")}};
  for (const auto& [name, text] : texts) {
    auto* item = form().TabContextMenu->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->text(), text) << name;
  }
  EXPECT_FALSE(form().findChild<QAction*>(QStringLiteral("tabReadOnly"))->text().isEmpty());
  EXPECT_EQ(form().PageControl1->currentIndex(), 2) << "the menu request alone activates nothing";
  form().TabContextMenu->hide();

  // Read only through the menu, copy path, clear undo.
  form().PageControl1->setCurrentIndex(0);
  TQXMemo* memo = form().GetMemoControl(0);
  // The same action is triggered twice because it toggles: the first call sets read only, the
  // second takes it back, and the editor must be writable again for the insertion below.
  form().findChild<QAction*>(QStringLiteral("tabReadOnly"))->trigger();
  EXPECT_TRUE(memo->ReadOnly());
  form().findChild<QAction*>(QStringLiteral("tabReadOnly"))->trigger();
  EXPECT_FALSE(memo->ReadOnly());
  form().findChild<QAction*>(QStringLiteral("tabCopyFilepath"))->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), file(QStringLiteral("a.txt")));
  // Gives the history one step to clear and makes the document modified, so the two states can be
  // seen to part: CanUndo() goes false, Modified() stays true.
  memo->InsertSelection(u"x", false, false, false, false, false, true);
  ASSERT_TRUE(memo->CanUndo());
  form().findChild<QAction*>(QStringLiteral("tabClearUndo"))->trigger();
  EXPECT_FALSE(memo->CanUndo());
  EXPECT_TRUE(memo->Modified()) << "clearing the history keeps the text and its state";

  // The empty row: the tab-bar menu, the active tab kept; below the row nothing.
  const QPoint empty(form().PageControl1->width() - 60, tabRow(form())->height() / 2);
  contextMenuAt(form().PageControl1, empty);
  ASSERT_TRUE(form().TabBarContextMenu->isVisible());
  EXPECT_EQ(itemNames(*form().TabBarContextMenu), (QStringList{"tbcCloseAllTabs", "-", "tbcSortTabs"}));
  EXPECT_EQ(form().findChild<QAction*>(QStringLiteral("tbcCloseAllTabs"))->text(), LangString(u"Menu", u"10081"));
  EXPECT_EQ(form().findChild<QAction*>(QStringLiteral("tbcSortTabs"))->text(), LangString(u"Menu", u"10015"));
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);
  form().TabBarContextMenu->hide();
  // Called directly with a point 20 pixels above the bottom edge, well below the tab row. False
  // means that no menu was opened for it.
  EXPECT_FALSE(form().PageControl1ContextPopup(QPoint(20, form().PageControl1->height() - 20), {}));

  // Sort: by caption, letter case aside; the active document stays active.
  form().PageControl1->setTabText(0, QStringLiteral("Zeta.txt"));
  // Only captions change, so tab 1 now reads "alpha.txt" while its page still holds the text of
  // b.txt. That difference lets the last check see whether the page followed its tab.
  form().PageControl1->setTabText(1, QStringLiteral("alpha.txt"));
  form().PageControl1->setCurrentIndex(2);
  form().findChild<QAction*>(QStringLiteral("tbcSortTabs"))->trigger();
  // From Zeta, alpha, c the sort gives alpha, c, Zeta. Comparing by character code would put Zeta
  // first, because capitals come before small letters.
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("alpha.txt"), QStringLiteral("c.txt"), QStringLiteral("Zeta.txt")}));
  // c.txt was active at index 2 and is at index 1 after the sort, so the active tab must be
  // followed by its page, not by its number.
  EXPECT_EQ(form().PageControl1->tabText(form().PageControl1->currentIndex()), QStringLiteral("c.txt"));
  EXPECT_EQ(memoText(form().GetMemoControl(0)), QStringLiteral("text of b.txt")) << "pages move with their tabs";
}

TEST_F(TabBarTest, DocumentListSortedOnRequestWithTheActiveOneBold) {
  form().show();
  while (form().GetPageCount() > 0) form().RemoveDocumentTab(0);
  // Opened in an order that differs from the sorted one, with mixed capitals: by character code
  // "Beta" would come before "alpha".
  for (const char* name : {"Beta.txt", "alpha.txt", "gamma.txt"}) {
    ASSERT_TRUE(form().OpenDocument(write(QString::fromLatin1(name), "x"), 50001, false, false, false, false, {}, false));
  }
  form().PageControl1->setCurrentIndex(0);
  for (const bool sorted : {false, true}) {
    SettingsIni->WriteBool(u"DocumentListMenu", u"Sorted", sorted);
    // A new menu for each round, so entries of the first round cannot mix with those of the
    // second.
    QMenu menu;
    form().FillDocumentListMenu(menu);
    QStringList shown;
    QStringList bold;
    for (const QAction* item : menu.actions()) {
      shown.append(item->text());
      if (item->font().bold()) bold.append(item->text());
    }
    const QStringList expected = sorted ? QStringList{"alpha.txt", "Beta.txt", "gamma.txt"} : QStringList{"Beta.txt", "alpha.txt", "gamma.txt"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(bold, QStringList{QStringLiteral("Beta.txt")});
    // Choosing an entry activates its tab, whatever the order.
    menu.actions().at(2)->trigger();
    // gamma.txt stands third in both orders and owns tab 2, so the same index is expected in both
    // rounds.
    EXPECT_EQ(form().PageControl1->currentIndex(), 2);
    // Beta.txt has to be active again, as the next round expects it to be the bold entry.
    form().PageControl1->setCurrentIndex(0);
  }
  // The list button opens it.
  static_cast<TPageControl*>(form().PageControl1)->ListButton()->click();
  EXPECT_TRUE(form().PopTabList->isVisible());
  EXPECT_EQ(form().PopTabList->actions().size(), 3);
  form().PopTabList->hide();
}

TEST_F(TabBarTest, ClonesAreNumberedNewDocumentsWhoseNamesNameNoExistingFile) {
  openThree();
  form().PageControl1->setCurrentIndex(0);
  TQXMemo* source = form().GetMemoControl(0);
  // Column 3 is neither the start nor the end of the text, so the clones can be seen to take over
  // the caret.
  source->SetTextCursor(3, 0, true);
  // A file of the second name exists: the clone passes it over and never stands for it.
  const QByteArray unrelated = "someone else's file";
  write(QStringLiteral("a (2).txt"), unrelated);
  for (int i = 0; i < 2; ++i) {
    // Cloning activates another tab, so the source is chosen again each time. The first round
    // takes number 1; the second finds "a (2).txt" on disk and goes on to number 3.
    form().PageControl1->setCurrentIndex(0);
    form().tabCloneDocumentClick();
  }
  ASSERT_EQ(form().GetPageCount(), 5);
  EXPECT_EQ(QString::fromStdString(form().GetMemoControl(3)->FilePath()), file(QStringLiteral("a (1).txt")));
  EXPECT_EQ(QString::fromStdString(form().GetMemoControl(4)->FilePath()), file(QStringLiteral("a (3).txt")));
  for (int index : {3, 4}) {
    const TQXMemo* clone = form().GetMemoControl(index);
    EXPECT_EQ(memoText(clone), QStringLiteral("text of a.txt"));
    EXPECT_EQ(clone->CurX(), 3);
    EXPECT_TRUE(clone->NewDocument()) << "saving goes through Save As";
  }
  // The counter holds the next number to try: 1 and 3 were used, 2 was passed over, which leaves
  // 4.
  EXPECT_EQ(form().FCloneNr, 4);
  QFile kept(file(QStringLiteral("a (2).txt")));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), unrelated);
}

TEST_F(TabBarTest, DragStartsPastFivePixelsAndReordersOnTheRow) {
  openThree();
  int drags = 0;
  TMainForm::TabDragHandler = [&](TMainForm& source) {
    ++drags;
    // Index -1 stands for the editor of the current page.
    EXPECT_FALSE(source.GetMemoControl(-1)->MemoActive()) << "the dragged editor is inactive while it travels";
    // Dropped on the last tab's place.
    auto* control = static_cast<TPageControl*>(source.PageControl1);
    // tabCentre() answers in tab row coordinates while DropIndexAt() expects those of the page
    // control, hence the mapping.
    const QPoint at = tabRow(source)->mapTo(control, tabCentre(source, 2));
    source.PageControl1DragDrop(&source, control->currentWidget(), control->DropIndexAt(at));
    // A point inside the source window, so the release is not taken for a drop outside, which
    // would open a new window.
    return source.mapToGlobal(QPoint(10, 10));
  };
  const QPoint press = tabCentre(form(), 0);
  QTest::mousePress(tabRow(form()), Qt::LeftButton, {}, press);
  // Moves are measured from the press: 4 pixels stay under the limit and 7 pass it. The handler
  // runs inside the second move, so the count is already 1 before the release.
  QTest::mouseMove(tabRow(form()), press + QPoint(4, 0));
  EXPECT_EQ(drags, 0);
  QTest::mouseMove(tabRow(form()), press + QPoint(7, 0));
  EXPECT_EQ(drags, 1);
  QTest::mouseRelease(tabRow(form()), Qt::LeftButton, {}, press + QPoint(7, 0));
  // Dropping index 0 on the place of index 2 turns a, b, c into b, c, a: the dragged tab takes
  // that place and the others close up.
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("a.txt")}));
  EXPECT_EQ(form().PageControl1->currentIndex(), 2);
  EXPECT_EQ(memoText(form().GetMemoControl(2)), QStringLiteral("text of a.txt"));
  EXPECT_TRUE(form().GetMemoControl(2)->MemoActive());
}

TEST_F(TabBarTest, WheelOverTheRowScrollsItAndKeepsTheActiveTab) {
  form().show();
  // Twelve long captions in 300 pixels overflow the row; if all tabs fitted there would be nothing
  // to scroll.
  form().resize(300, 300);
  while (form().GetPageCount() > 0) form().RemoveDocumentTab(0);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(form().OpenDocument(write(QStringLiteral("a long file name %1.txt").arg(i), "x"), 50001, false, false, false,
                                    false, {}, false));
  }
  QApplication::processEvents();
  form().PageControl1->setCurrentIndex(0);
  TDocumentTabBar* bar = tabRow(form());
  const int before = bar->tabRect(0).left();
  // An angle of -120 is one wheel step down in Qt's units. The event goes straight to the bar, so
  // the real pointer position plays no part.
  QWheelEvent wheel(QPointF(20, 5), bar->mapToGlobal(QPointF(20, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar, &wheel);
  QApplication::processEvents();
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);
  // The first tab's left edge serves as the scroll position: it gets smaller as the row moves on
  // to later tabs.
  EXPECT_LT(bar->tabRect(0).left(), before) << "the row moved left";
}

TEST_F(TabBarTest, TabGoesBetweenTheFindBoxesOnlyWhileTheReplaceRowShows) {
  openThree();
  form().ShowSearchPanel(true);
  TFindPanel* panel = form().FFindPanel;
  ASSERT_NE(panel, nullptr);
  panel->cboFind->setEditText(QStringLiteral("needle"));
  // The empty replace box is the case in which Tab copies the find text across. The copy arrives
  // selected, so typing replaces it.
  panel->cboReplace->setEditText(QString());
  panel->cboFind->setFocus();
  QTest::keyClick(panel->cboFind->lineEdit(), Qt::Key_Tab);
  EXPECT_TRUE(panel->cboReplace->lineEdit()->hasFocus());
  EXPECT_EQ(panel->cboReplace->currentText(), QStringLiteral("needle"));
  EXPECT_EQ(panel->cboReplace->lineEdit()->selectedText(), QStringLiteral("needle"));
  QTest::keyClick(panel->cboReplace->lineEdit(), Qt::Key_Tab);
  EXPECT_TRUE(panel->cboFind->lineEdit()->hasFocus());
  // A replace box with text keeps it.
  panel->cboReplace->setEditText(QStringLiteral("kept"));
  QTest::keyClick(panel->cboFind->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(panel->cboReplace->currentText(), QStringLiteral("kept"));
  // Without the replace row the find box keeps the keyboard.
  form().ShowSearchPanel(false);
  // The same panel object is still in use: the second ShowSearchPanel() call only takes the
  // replace row away.
  panel->cboFind->setFocus();
  QTest::keyClick(panel->cboFind->lineEdit(), Qt::Key_Tab);
  EXPECT_TRUE(panel->cboFind->lineEdit()->hasFocus());
}

TEST_F(TabBarTest, ChangeCheckRunsWhileActiveAndEditorsWrapOnceTheSizeSettles) {
  openThree();
  QEvent deactivate(QEvent::WindowDeactivate);
  // The activation events are sent by hand, so the result does not depend on whether the desktop
  // really hands the focus over.
  QApplication::sendEvent(&form(), &deactivate);
  EXPECT_FALSE(form().TimerExternal->isActive());
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form(), &activate);
  EXPECT_TRUE(form().TimerExternal->isActive());
  EXPECT_EQ(form().TimerExternal->interval(), 400);

  // A long line wrapped at the window's edge: narrower, it needs more rows, but only once the
  // size stays put.
  form().resize(900, 600);
  // The file is a single line of 3000 characters with spaces only at offsets 7 and 500, so it is
  // far wider than either window size and wraps into several rows.
  ASSERT_TRUE(form().OpenDocument(write(QStringLiteral("long.txt"), QByteArray(3000, 'w').replace(7, 1, " ").replace(500, 1, " ")),
                                  50001, false, false, false, false, {}, false));
  TQXMemo* memo = form().GetMemoControl(-1);
  memo->SetWordWrap(true);
  // The condition never holds, so this simply serves events for 300 milliseconds and lets the
  // first wrapping finish. The result is ignored on purpose through the trailing true.
  ASSERT_TRUE(test::serveUntil([] { return false; }, std::chrono::milliseconds(300)) || true);
  // Lines() counts wrapped rows here, not lines of the file, so the count grows as the window gets
  // narrower.
  const int wide = memo->Lines().Count();
  form().resize(450, 600);
  QApplication::processEvents();
  // One round of events delivers the resize but is too short for the delayed wrapping, so the old
  // count must still stand.
  EXPECT_EQ(memo->Lines().Count(), wide) << "nothing re-wraps while the size changes";
  EXPECT_TRUE(test::serveUntil([memo, wide] { return memo->Lines().Count() > wide; }, std::chrono::seconds(5)))
      << "re-wrapped once it settled: " << wide;
}

// ---- Several main windows ----------------------------------------------------------------------

TEST_F(TabBarTest, OpenInNewWindowMovesTheEditorWithItsTextHistoryAndState) {
  form().show();
  while (form().GetPageCount() > 0) form().RemoveDocumentTab(0);
  ASSERT_TRUE(form().OpenDocument(write(QStringLiteral("only.txt"), "abc"), 50001, false, false, false, false, {}, false));
  TQXMemo* memo = form().GetMemoControl(0);
  // typeText() relies on the focus, so the window is activated and the editor focused before the
  // first key. The caret at column 3 makes "de" follow "abc".
  QApplication::setActiveWindow(&form());
  memo->SetFocus();
  memo->SetTextCursor(3, 0, true);
  typeText(form(), QStringLiteral("de"));
  ASSERT_EQ(memoText(memo), QStringLiteral("abcde"));

  form().findChild<QAction*>(QStringLiteral("tabOpenInWindow"))->trigger();
  QApplication::processEvents();
  // The list holds the further windows only; the first window is not in it.
  ASSERT_EQ(form().FExtFormList.size(), 1U);
  TMainForm* other = form().GetLastExtForm();
  EXPECT_EQ(form().GetPageCount(), 0) << "the old window stays, without tabs";
  EXPECT_TRUE(form().isVisible());
  ASSERT_EQ(other->GetPageCount(), 1);
  // Comparing pointers shows that the editor object itself moved, which is why its history and
  // modified state can survive.
  EXPECT_EQ(other->GetMemoControl(0), memo) << "the same editor";
  EXPECT_TRUE(memo->Modified());
  EXPECT_EQ(&other->MRU(), &form().MRU()) << "one recent-files list for the process";
  EXPECT_TRUE(other->FIsExternalForm);

  // Keys in the new window reach the editor, and its status bar follows it.
  QApplication::setActiveWindow(other);
  memo->SetFocus();
  typeText(*other, QStringLiteral("f"));
  EXPECT_EQ(memoText(memo), QStringLiteral("abcdef"));
  // After "abcdef" the caret stands at offset 6, which the status bar shows counted from one, as
  // 7.
  EXPECT_EQ(other->StatusBar->PanelText(spCaret).contains(QLatin1Char('7')), true) << other->StatusBar->PanelText(spCaret).toStdString();
  while (memo->CanUndo()) memo->Undo();
  // The steps undone were typed in two windows, "de" in the old one and "f" in the new one, and
  // all belong to one history.
  EXPECT_EQ(memoText(memo), QStringLiteral("abc")) << "the history came along";
  // Undoing everything removed the changes, so one more key makes the document modified again and
  // the close below has a question to ask.
  typeText(*other, QStringLiteral("g"));
  EXPECT_EQ(other->windowTitle(), QStringLiteral("Wexo - ") + file(QStringLiteral("only.txt")));

  // Closing the further window asks for its document; the first window lives on.
  FAnswer = mrNo;
  QPointer<TMainForm> closing = other;
  EXPECT_TRUE(other->close());
  // A window released with deleteLater() goes away only when its deferred delete event is
  // delivered. processEvents() does not promise that, so it is forced here before the pointer is
  // checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FPrompts.size(), 1);
  EXPECT_TRUE(closing.isNull());
  EXPECT_TRUE(form().FExtFormList.empty());
  EXPECT_TRUE(form().isVisible());
}

TEST_F(TabBarTest, ClosingTheFirstWindowTakesOverTheLastFurtherOne) {
  openThree();
  TMainForm* second = form().CreateExtraWindow({write(QStringLiteral("s1.txt"), "s1")});
  TMainForm* third = form().CreateExtraWindow({write(QStringLiteral("t1.txt"), "t1"), write(QStringLiteral("t2.txt"), "t2")});
  ASSERT_EQ(third->GetPageCount(), 2);
  // The first tab is made active, and position and size are changed below, so each thing taken
  // over differs from what the first window had before.
  third->PageControl1->setCurrentIndex(0);
  third->move(third->pos() + QPoint(50, 30));
  third->resize(610, 420);
  const QPoint thirdPlace = third->frameGeometry().topLeft();
  const QPointer<TMainForm> thirdAlive = third;

  // Cancel in a save question leaves every window as it was.
  form().GetMemoControl(0)->InsertSelection(u"x", false, false, false, false, false, true);
  FAnswer = mrCancel;
  EXPECT_FALSE(form().close());
  EXPECT_EQ(form().GetPageCount(), 3);
  EXPECT_EQ(third->GetPageCount(), 2);

  FAnswer = mrNo;
  FPrompts.clear();
  // close() returns false although the documents are gone: the window object refuses to close and
  // takes on the tabs, place and size of the last further window, which is then deleted.
  EXPECT_FALSE(form().close()) << "the first window stays";
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FPrompts.size(), 1) << "only the first window's own documents are asked about";
  EXPECT_TRUE(thirdAlive.isNull());
  EXPECT_EQ(form().frameGeometry().topLeft(), thirdPlace) << "its place";
  EXPECT_EQ(form().size(), QSize(610, 420));
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("t1.txt"), QStringLiteral("t2.txt")}));
  EXPECT_EQ(form().PageControl1->currentIndex(), 0);
  ASSERT_EQ(form().FExtFormList.size(), 1U);
  EXPECT_EQ(form().GetLastExtForm(), second);
  EXPECT_EQ(second->GetPageCount(), 1);
  // The taken-over editors report to the first window now.
  form().GetMemoControl(1)->SetTextCursor(1, 0, true);
  form().PageControl1->setCurrentIndex(1);
  // FMemo must follow the tab change, which shows that the editors taken over are connected to
  // this window and no longer to the deleted one.
  EXPECT_EQ(form().FMemo, form().GetMemoControl(1));
  second->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form().FExtFormList.empty());
}

TEST_F(TabBarTest, DragToAnotherWindowMovesTheTabAndOutsideMakesAWindowOfItsOwn) {
  openThree();
  TMainForm* other = form().CreateExtraWindow({write(QStringLiteral("o.txt"), "o")});
  const QPointer<TMainForm> otherAlive = other;
  // Dropped on the other window's row before its only tab.
  TMainForm::TabDragHandler = [&](TMainForm& source) {
    source.PageControl1DragDrop(&source, nullptr, -1);  // nothing dragged: nothing moves
    // The drag record is shared by all windows. Dropped is put back so that the real drop below
    // starts from a drag that has not been dropped yet.
    CurrentTabDrag().Dropped = false;
    // The drop is called on the receiving window with the source window as argument. Index 0 puts
    // the tab before o.txt.
    other->PageControl1DragDrop(&source, source.PageControl1->currentWidget(), 0);
    return other->mapToGlobal(QPoint(5, 5));
  };
  form().PageControl1->setCurrentIndex(1);
  QTest::mousePress(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 1));
  // This move is purely vertical, so a drag also starts when the pointer leaves along the other
  // axis.
  QTest::mouseMove(tabRow(form()), tabCentre(form(), 1) + QPoint(0, 9));
  QTest::mouseRelease(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 1) + QPoint(0, 9));
  ASSERT_EQ(other->GetPageCount(), 2);
  EXPECT_EQ(other->PageControl1->tabText(0), QStringLiteral("b.txt"));
  EXPECT_EQ(other->PageControl1->currentIndex(), 0);
  EXPECT_EQ(memoText(other->GetMemoControl(0)), QStringLiteral("text of b.txt"));
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));

  // Let go over no window: a new window of its own, the old one keeps its other tabs.
  TMainForm::TabDragHandler = [](TMainForm&) { return QPoint(-5000, -5000); };
  QTest::mousePress(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 0));
  QTest::mouseMove(tabRow(form()), tabCentre(form(), 0) + QPoint(20, 0));
  QTest::mouseRelease(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 0) + QPoint(20, 0));
  // Two further windows now exist: the one created at the start and the one made by this drop,
  // which GetLastExtForm() returns as the newest.
  ASSERT_EQ(form().FExtFormList.size(), 2U);
  TMainForm* made = form().GetLastExtForm();
  ASSERT_EQ(made->GetPageCount(), 1);
  EXPECT_EQ(made->PageControl1->tabText(0), QStringLiteral("a.txt"));
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("c.txt")}));

  // The only tab of a further window dragged onto another window: that window closes.
  TMainForm::TabDragHandler = [&](TMainForm& source) {
    // With a page given, index -1 puts the tab at the end, so a.txt comes back behind c.txt.
    form().PageControl1DragDrop(&source, source.PageControl1->currentWidget(), -1);
    return form().mapToGlobal(QPoint(5, 5));
  };
  const QPointer<TMainForm> madeAlive = made;
  QTest::mousePress(tabRow(*made), Qt::LeftButton, {}, tabCentre(*made, 0));
  QTest::mouseMove(tabRow(*made), tabCentre(*made, 0) + QPoint(20, 0));
  QTest::mouseRelease(tabRow(*made), Qt::LeftButton, {}, tabCentre(*made, 0) + QPoint(20, 0));
  QApplication::processEvents();
  // The emptied window is deleted through a deferred event, so the pointer can be null only after
  // this call.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(madeAlive.isNull());
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("c.txt"), QStringLiteral("a.txt")}));
  EXPECT_EQ(form().FExtFormList.size(), 1U);
  EXPECT_FALSE(otherAlive.isNull());
}

TEST_F(TabBarTest, WhatTheDragSystemSawDecidesWhetherTheDropWasOutsideOurWindows) {
  // The pointer's place alone cannot tell: another program's window may stand in front of ours
  // there, and the drag system then delivers the drag to that program.
  struct Case {
    const char* Name;
    // What the drag system reported, written into the shared drag record by the handler.
    bool OverOwnWindow;
    // Where the pointer is said to have ended: the centre of the source window, or a point far off
    // the screen.
    bool PointInsideOurWindow;
    // The expected result. In each row it is the opposite of OverOwnWindow, whatever the point
    // says.
    bool NewWindow;
  } cases[] = {
      {"another program's window in front of ours", false, true, true},
      {"our own window where nothing takes tabs", true, true, false},
      {"the drag system said ours, the place lies beyond", true, false, false},
  };
  openThree();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.Name);
    // Counts are compared with those before each case because the cases build on one another: the
    // first takes a tab away, leaving two of three, and the other two must change nothing.
    const std::size_t windowsBefore = form().FExtFormList.size();
    const int tabsBefore = form().GetPageCount();
    TMainForm::TabDragHandler = [&each](TMainForm& source) {
      CurrentTabDrag().OverOwnWindow = each.OverOwnWindow;
      return each.PointInsideOurWindow ? source.mapToGlobal(source.rect().center()) : QPoint(-5000, -5000);
    };
    QTest::mousePress(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 0));
    QTest::mouseMove(tabRow(form()), tabCentre(form(), 0) + QPoint(20, 0));
    QTest::mouseRelease(tabRow(form()), Qt::LeftButton, {}, tabCentre(form(), 0) + QPoint(20, 0));
    EXPECT_EQ(form().FExtFormList.size(), windowsBefore + (each.NewWindow ? 1 : 0));
    EXPECT_EQ(form().GetPageCount(), tabsBefore - (each.NewWindow ? 1 : 0));
  }
}

TEST_F(TabBarTest, MultiSwitchAndTheNewWindowRequestOpenTheFilesInAFurtherWindow) {
  form().show();
  const QString a = write(QStringLiteral("m1.txt"), "one");
  const QString b = write(QStringLiteral("m2.txt"), "two");
  const int before = form().GetPageCount();
  // Each parameter ends with a bar, so this is the switch followed by one path.
  form().FParamStrings = QStringLiteral("/MULTI|") + a + QLatin1Char('|');
  form().ProcessCommandLine(false);
  ASSERT_EQ(form().FExtFormList.size(), 1U);
  EXPECT_EQ(form().GetPageCount(), before);
  EXPECT_EQ(QString::fromStdString(form().GetLastExtForm()->GetMemoControl(0)->FilePath()), a);
  // This time there is no switch; the true passed below is what asks for a new window.
  form().FParamStrings = b + QLatin1Char('|');
  form().ProcessCommandLine(true);
  ASSERT_EQ(form().FExtFormList.size(), 2U);
  EXPECT_EQ(QString::fromStdString(form().GetLastExtForm()->GetMemoControl(0)->FilePath()), b);
  // The parameters are used up by the call, so a later one does not open the same files again.
  EXPECT_TRUE(form().FParamStrings.isEmpty());
}

}  // namespace
