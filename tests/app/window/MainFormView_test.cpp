// The View menu: each switch writes its [EditorMisc] key and reaches every editor of the window
// (and the editors opened later), the checks read from the settings at the first show, the
// toolbar, zoom by its keys and by Ctrl+wheel within its bounds, the fonts zoom spreads to
// documents of the active one's extension, and the alternative font.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <functional>
#include <string_view>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "memo/view/QXMemoFonts.h"
#include "text/ini/MemIni.h"

namespace wexo {
namespace {

/** Settings text as the program keeps it: UTF-16LE with its byte-order mark. */
QByteArray ViewSettingsBytes(std::u16string_view text) {
  // Shifting the character's value puts the low byte first whatever the host's byte order: '['
  // (U+005B) goes out as 5B 00.
  QByteArray bytes("\xFF\xFE", 2);
  for (const char16_t c : text) {
    bytes.append(static_cast<char>(c & 0xFF));
    bytes.append(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The tests that preset settings call writeSettings before anything touches form(), because the
// window takes its checks from the settings at its first show. Afterwards they read the result
// back through misc() and zoomSteps(), beside the editors' own state.
class ViewWindowTest : public test::MainWindowFixture {
protected:
  // Replaces the file as a whole, so a key left out of the text is a missing key to the window.
  // Lines end in \r\n.
  void writeSettings(std::u16string_view text) {
    write(QStringLiteral("config/Wexo/Wexo.ini"), ViewSettingsBytes(text));
  }
  /** The window shown with `tabs` new documents, the last one active. */
  void showWithTabs(int tabs) {
    // The ASSERTs end just this helper, not the test that called it. Tabs are added but not
    // closed, so `tabs` must be at least 1.
    form().resize(700, 500);
    form().show();
    // The window makes its first document by itself once shown. Adding tabs before that would take
    // the count past 1, and this wait could then miss its condition.
    ASSERT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    while (form().GetPageCount() < tabs) form().emfNewClick();
    ASSERT_EQ(form().GetPageCount(), tabs);
  }
  /** The active editor holding the keyboard in the active window. */
  TQXMemo& focusActiveEditor() {
    // Index -1 asks for the active page's editor. The waits below are EXPECTs because ASSERT needs
    // a function returning void.
    TQXMemo& memo = *form().GetMemoControl(-1);
    // Qt reports keyboard focus just for a widget in the active window, so the activation has to
    // arrive before setFocus can be waited for.
    form().activateWindow();
    EXPECT_TRUE(test::serveUntil([this] { return QApplication::activeWindow() == &form(); }, std::chrono::seconds(10)));
    memo.setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(test::serveUntil([&] { return memo.hasFocus(); }, std::chrono::seconds(10)));
    return memo;
  }
  // Pass the opposite of the expected value as `fallback`: a key that was not written then fails
  // the check instead of passing by default.
  bool misc(std::u16string_view key, bool fallback) { return app::SettingsIni->ReadBool(u"EditorMisc", key, fallback); }
  // Negative when zoomed out. A missing key reads as 0, the same as no zoom.
  int zoomSteps() { return app::SettingsIni->ReadInteger(u"EditorMisc", u"EditorFontIncrease", 0); }
  QAction* action(std::string_view name) { return form().ActionList()->Action(name); }
};

// One row per switch. Default must be the state a fresh window has without the key, since the
// test's first pass expects the switch to leave it.
struct ViewSwitchCase {
  const char* Action;
  std::u16string_view Key;
  bool Default;
  std::function<bool(const TQXMemo&)> Shown;  // what the editor shows; empty: nothing to see in plain text
};

// Rows share one window, which works because a row's second pass puts its switch back to Default
// before the next row starts.
const ViewSwitchCase kViewSwitchCases[] = {
    {"ShowCursorLineAction", u"ShowCursorLine", false, {}},  // drawn for highlighted documents only
    {"ShowIndentLinesAction", u"IndentLines", false, [](const TQXMemo& m) { return m.ShowIndentLines(); }},
    {"ShowRulerAction", u"ShowRuler", false, [](const TQXMemo& m) { return m.ShowRuler(); }},
    {"ShowLineNumbersAction", u"ShowLineNumbers", true, [](const TQXMemo& m) { return m.LineNumbers(); }},
    {"ShowWhiteSpacesAction", u"ShowWhiteSpaces", false,
     [](const TQXMemo& m) { return m.ShowSpaces() && m.ShowTabs(); }},
    {"ShowLineBreaksAction", u"ShowLineBreaks", false, [](const TQXMemo& m) { return m.ShowCRLF(); }},
};

TEST_F(ViewWindowTest, EachSwitchWritesItsKeyAndChangesEveryEditor) {
  showWithTabs(3);
  for (const ViewSwitchCase& c : kViewSwitchCases) {
    // Names the row in failure messages, which would otherwise point at the same lines for the
    // whole table.
    SCOPED_TRACE(c.Action);
    // Twice: on and back off (the line numbers: off and back on).
    for (const bool expected : {!c.Default, c.Default}) {
      // The first through the menu's item as a click sends it (the check flips before the
      // command runs), the second as a shortcut or macro step would.
      if (expected != c.Default) {
        // Brings the enabled state up to date first: trigger() on a disabled action does nothing,
        // and the failure would show up later as a wrong setting.
        form().ActionList()->UpdateAll();
        ASSERT_TRUE(action(c.Action)->isEnabled());
        action(c.Action)->trigger();
      } else {
        ASSERT_TRUE(form().ActionList()->Execute(c.Action));
      }
      // The fallback is the wrong answer on purpose. For ShowRuler's first pass `expected` is
      // true, so a key that was not written reads as false and fails.
      EXPECT_EQ(misc(c.Key, !expected), expected);
      EXPECT_EQ(action(c.Action)->isChecked(), expected);
      form().ActionList()->UpdateAll();
      EXPECT_EQ(action(c.Action)->isChecked(), expected) << "the update keeps the check";
      for (int i = 0; i < 3; ++i) {
        // Calling an empty std::function throws, so the row without a probe is checked by its
        // setting and its action alone.
        if (c.Shown) {
          EXPECT_EQ(c.Shown(*form().GetMemoControl(i)), expected) << "tab " << i;
        }
      }
    }
  }
  // Index 2 is the last of the three tabs, left active by showWithTabs. Reaching the other editors
  // must not move the user to another tab.
  EXPECT_EQ(form().PageControl1->currentIndex(), 2) << "the active tab stays";
}

// View > Document Map: a switch left on shows the map in every editor, the item, its toolbar
// button and its command switch it off everywhere, and editors opened later follow.
TEST_F(ViewWindowTest, TheDocumentMapFollowsItsSwitch) {
  // The map's switch is on before the first show, so the Execute further down turns it off. The
  // toolbar is switched on because its button is looked up too.
  writeSettings(u"[Window]\r\nShowToolbar=1\r\n[EditorMisc]\r\nShowDocumentMap=1\r\n");
  showWithTabs(2);
  form().ActionList()->UpdateAll();
  QAction* map = action("ShowDocumentMapAction");
  EXPECT_TRUE(map->isEnabled());
  EXPECT_TRUE(map->isChecked());
  // Runs the View menu's opening step as a user would cause it, so the item is looked at in the
  // state the user sees.
  form().MainMenus()->MenuOpening("emView");
  EXPECT_TRUE(form().MainMenus()->Item("emvShowDocumentMap")->isEnabled());
  // The button is found by its object name; findChild gives null when there is none, hence the
  // ASSERT before it is used.
  const auto* button = form().RzToolbar1->findChild<QWidget*>(QStringLiteral("tbDocumentMap"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isEnabled());
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(form().GetMemoControl(i)->ShowDocumentMap()) << i;
  ASSERT_TRUE(form().ActionList()->Execute("ShowDocumentMapAction"));
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(form().GetMemoControl(i)->ShowDocumentMap()) << i;
  // Two tabs exist, so the new editor gets index 2.
  form().emfNewClick();
  EXPECT_FALSE(form().GetMemoControl(2)->ShowDocumentMap()) << "an editor opened later follows";
}

// Starting from the defaults, the three commands turn the ruler on, the line numbers off and the
// white space on. An editor built with plain defaults would fail all three checks.
TEST_F(ViewWindowTest, EditorsOpenedLaterFollowTheSwitches) {
  showWithTabs(1);
  ASSERT_TRUE(form().ActionList()->Execute("ShowRulerAction"));
  ASSERT_TRUE(form().ActionList()->Execute("ShowLineNumbersAction"));
  ASSERT_TRUE(form().ActionList()->Execute("ShowWhiteSpacesAction"));
  form().emfNewClick();
  const TQXMemo* later = form().GetMemoControl(1);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(later->ShowRuler());
  EXPECT_FALSE(later->LineNumbers());
  EXPECT_TRUE(later->ShowSpaces());
}

// Running one switch applies the whole group again from the settings, so it also undoes changes
// made directly on an editor.
TEST_F(ViewWindowTest, AnySwitchReappliesTheOthersWithLineNumbersOnWhenTheKeyIsMissing) {
  writeSettings(u"[EditorMisc]\r\nShowRuler=0\r\n");
  showWithTabs(2);
  TQXMemo* first = form().GetMemoControl(0);
  // These calls bypass the actions and set the first editor against the settings: ruler on despite
  // ShowRuler=0, line numbers and smart highlighting off though their keys are absent.
  first->SetLineNumbers(false);
  first->SetShowRuler(true);
  first->SetSmartHighlight(false);
  // Makes sure showing the window did not write the key; otherwise the value for a missing key
  // would not be tested.
  ASSERT_FALSE(app::SettingsIni->ValueExists(u"EditorMisc", u"ShowLineNumbers"));
  ASSERT_TRUE(form().ActionList()->Execute("ShowWhiteSpacesAction"));
  // Editor 0 was changed by hand and editor 1 was not, yet both must end up alike.
  for (int i = 0; i < 2; ++i) {
    const TQXMemo* memo = form().GetMemoControl(i);
    EXPECT_TRUE(memo->LineNumbers()) << i;
    EXPECT_FALSE(memo->ShowRuler()) << i;
    EXPECT_TRUE(memo->SmartHighlight()) << i;
    EXPECT_TRUE(memo->ShowSpaces()) << i;
  }
}

TEST_F(ViewWindowTest, TheFirstShowChecksTheItemsAndShowsTheToolbarFromTheSettings) {
  // The four [EditorMisc] values are the opposite of the defaults, so a check that ignored the
  // file would fail. ShowLineBreaks and ShowDocumentMap are left out to show that a missing key
  // counts as off.
  writeSettings(u"[Window]\r\nShowToolbar=1\r\n[EditorMisc]\r\nShowRuler=1\r\nShowLineNumbers=0\r\n"
                u"ShowWhiteSpaces=1\r\nIndentLines=1\r\n");
  showWithTabs(1);
  EXPECT_TRUE(action("ShowRulerAction")->isChecked());
  EXPECT_FALSE(action("ShowLineNumbersAction")->isChecked());
  EXPECT_TRUE(action("ShowWhiteSpacesAction")->isChecked());
  EXPECT_TRUE(action("ShowIndentLinesAction")->isChecked());
  EXPECT_FALSE(action("ShowLineBreaksAction")->isChecked());
  EXPECT_FALSE(action("ShowDocumentMapAction")->isChecked());
  const TQXMemo* memo = form().GetMemoControl(0);
  EXPECT_TRUE(memo->ShowRuler());
  EXPECT_FALSE(memo->LineNumbers());
  EXPECT_TRUE(memo->ShowSpaces());

  ASSERT_NE(form().RzToolbar1, nullptr);
  EXPECT_TRUE(form().RzToolbar1->isVisible());
  EXPECT_TRUE(form().menuBar()->isVisible()) << "the toolbar goes below the menus";
  EXPECT_GT(form().menuBar()->height(), 0);
  // QRect's bottom is top + height - 1: a menu bar 24 pixels high at 0 ends at 23, and a toolbar
  // starting at 24 is below it.
  EXPECT_LE(form().menuBar()->geometry().bottom(), form().RzToolbar1->geometry().top());
  QAction* item = form().MainMenus()->Item("emvShowToolbar");
  ASSERT_TRUE(item->isEnabled());
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  EXPECT_FALSE(form().RzToolbar1->isVisible());
  EXPECT_FALSE(item->isChecked());
  // The fallback is true here and false after the second trigger, so both reads fail unless the
  // key was really written.
  EXPECT_FALSE(app::SettingsIni->ReadBool(u"Window", u"ShowToolbar", true));
  item->trigger();
  EXPECT_TRUE(form().RzToolbar1->isVisible());
  EXPECT_TRUE(app::SettingsIni->ReadBool(u"Window", u"ShowToolbar", false));
  // Its buttons carry the names the language file's hints find.
  EXPECT_NE(form().RzToolbar1->findChild<QWidget*>(QStringLiteral("tbWordwrap")), nullptr);
  EXPECT_NE(form().RzToolbar1->findChild<QWidget*>(QStringLiteral("tbDocumentMap")), nullptr);
}

TEST_F(ViewWindowTest, ZoomKeysStepEveryEditorAndStayWithinTheBounds) {
  showWithTabs(2);
  // Keys sent to the window go on to whichever widget has the focus, so the editor must hold it
  // before the first one.
  TQXMemo& memo = focusActiveEditor();
  TQXMemo* other = form().GetMemoControl(0);
  // The bounds apply to the font size, not to the number of steps, so the limits below are
  // computed from this size.
  const int base = memo.BaseFontSize();
  const int basePixels = memo.font().pixelSize();

  // The keypad's plus and the main keys' plus zoom in; minus out; zero back to none.
  QTest::keyClick(form().windowHandle(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(zoomSteps(), 1);
  // Ctrl with the equals key counts as zooming in, so no Shift is needed where plus shares that
  // key.
  QTest::keyClick(form().windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(zoomSteps(), 2);
  EXPECT_EQ(memo.FontIncreaseValue(), 2);
  EXPECT_EQ(other->FontIncreaseValue(), 2);
  EXPECT_GT(memo.font().pixelSize(), basePixels);
  QTest::keyClick(form().windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(zoomSteps(), 1);
  QTest::keyClick(form().windowHandle(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(zoomSteps(), 0);
  EXPECT_EQ(memo.font().pixelSize(), basePixels);
  EXPECT_EQ(other->FontIncreaseValue(), 0);
  // A key that no shortcut took would have reached the focused editor as text.
  EXPECT_EQ(memo.GetText(), u"") << "the keys typed nothing";

  // Far out: the steps stop where the text would fall below or grow beyond the bounds.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(form().ActionList()->Execute("ZoomOutAction"));
  // If the base were 10 and the minimum 4, the steps would stop at 4 - 10 = -6 although thirty
  // were asked for. Thirty is enough as long as the base is at most 30 above the minimum.
  EXPECT_EQ(zoomSteps(), kMinZoomedFontSize - base);
  EXPECT_EQ(memo.FontIncreaseValue(), kMinZoomedFontSize - base);
  EXPECT_GE(memo.CellSize().W, 1);
  EXPECT_GE(memo.CellSize().H, 1);
  app::SettingsIni->WriteInteger(u"EditorMisc", u"EditorFontIncrease", 100000);  // edited by hand
  // The step starts from the stored number, not from the editors, which are still at the minimum.
  // 100000 is brought down to the upper bound rather than kept or refused.
  ASSERT_TRUE(form().ActionList()->Execute("ZoomInAction"));
  EXPECT_EQ(zoomSteps(), kMaxZoomedFontSize - base);
  EXPECT_EQ(other->FontIncreaseValue(), kMaxZoomedFontSize - base);
  ASSERT_TRUE(form().ActionList()->Execute("ZoomResetAction"));
  EXPECT_EQ(zoomSteps(), 0);
  EXPECT_EQ(memo.font().pixelSize(), basePixels);
}

TEST_F(ViewWindowTest, CtrlWheelZoomsUnlessTheSettingsSayNo) {
  showWithTabs(1);
  TQXMemo& memo = focusActiveEditor();
  // Qt counts wheel rotation in eighths of a degree, so 120 is one usual notch of 15 degrees.
  // sendEvent returns after the event is handled, so the checks can follow at once.
  const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF inside(40, 40);
    QWheelEvent event(inside, memo.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(memo.viewport(), &event);
  };
  wheel(120, Qt::ControlModifier);
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(zoomSteps(), 2);
  EXPECT_EQ(memo.FontIncreaseValue(), 2);
  wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(zoomSteps(), 1);
  wheel(120, Qt::NoModifier);
  EXPECT_EQ(zoomSteps(), 1) << "the wheel alone scrolls";
  // Written straight to the settings with the editor already open; the very next wheel event has
  // to respect it.
  app::SettingsIni->WriteBool(u"EditorMisc", u"AllowWheelZoom", false);
  wheel(120, Qt::ControlModifier);
  EXPECT_EQ(zoomSteps(), 1);
  EXPECT_EQ(memo.FontIncreaseValue(), 1);
}

// The step count goes to all editors, but the font goes just to those whose extension matches the
// active document's, ignoring case: b.TXT follows a.txt, c.cpp does not.
TEST_F(ViewWindowTest, ZoomGivesTheActiveFontsToDocumentsOfTheSameExtensionOnly) {
  showWithTabs(1);
  const QString folder = file(QStringLiteral("docs"));
  for (const char* name : {"a.txt", "b.TXT", "c.cpp"}) write(QStringLiteral("docs/") + QLatin1String(name), "x\n");
  for (const char* name : {"a.txt", "b.TXT", "c.cpp"}) {
    ASSERT_TRUE(form().OpenFileWithErrorPrompt(folder + QLatin1Char('/') + QLatin1String(name), 0, false, false,
                                               false, false, false));
  }
  ASSERT_GE(form().GetPageCount(), 3);
  const int pages = form().GetPageCount();
  // Counted from the end, because the window's first empty document may or may not still have a
  // tab. The files were opened in the order a, b, c.
  TQXMemo* a = form().GetMemoControl(pages - 3);
  TQXMemo* b = form().GetMemoControl(pages - 2);
  TQXMemo* c = form().GetMemoControl(pages - 1);
  // A family and size picked to be recognised later. Pixel size 17 shows up as a FontHeight of
  // -17.
  QFont chosen(QStringLiteral("DejaVu Serif"));
  chosen.setPixelSize(17);
  a->SetFont(chosen);
  a->FontChanged();
  // Differs from -17, so the check at the end can tell this value from the current height.
  a->SetOldFontHeight(-15);
  const QString cFamily = c->Font().family();
  const int cHeight = c->FontHeight();
  form().PageControl1->setCurrentIndex(pages - 3);
  // The zoom takes its fonts from the active editor, so the tab change must have reached FMemo
  // first.
  ASSERT_EQ(form().FMemo, a);

  ASSERT_TRUE(form().ActionList()->Execute("ZoomInAction"));
  EXPECT_EQ(b->Font().family(), QStringLiteral("DejaVu Serif"));
  // The height stays at the unzoomed 17 pixels; the zoom is held apart as the step count checked
  // next.
  EXPECT_EQ(b->FontHeight(), -17);
  EXPECT_EQ(b->FontIncreaseValue(), 1);
  EXPECT_EQ(b->font().family(), QStringLiteral("DejaVu Serif")) << "measured in the new font";
  EXPECT_EQ(c->Font().family(), cFamily) << "another extension keeps its font";
  EXPECT_EQ(c->FontHeight(), cHeight);
  EXPECT_EQ(c->FontIncreaseValue(), 1);
  // The old height goes to c as well, although c keeps its own font.
  for (const TQXMemo* memo : {a, b, c}) EXPECT_EQ(memo->OldFontHeight(), -15);
  EXPECT_EQ(form().PageControl1->currentIndex(), pages - 3);
}

TEST_F(ViewWindowTest, UseAltFontSwitchesTheActiveEditorAndZoomMeasuresTheFontInUse) {
  showWithTabs(1);
  TQXMemo& memo = *form().GetMemoControl(-1);
  QFont alt(QStringLiteral("DejaVu Sans"));
  alt.setPixelSize(13);
  memo.SetAltFont(alt);
  memo.SetFont(memo.Font());  // the main font in use, the alternative one ready
  memo.FontChanged();
  ASSERT_FALSE(memo.UseAltFont());
  form().ActionList()->UpdateAll();
  ASSERT_TRUE(action("UseAltFontAction")->isEnabled());
  EXPECT_FALSE(action("UseAltFontAction")->isChecked());

  // trigger() flips the check before the command runs, while the Execute at the end starts without
  // a click; both ways must leave check and editor agreeing.
  action("UseAltFontAction")->trigger();
  EXPECT_TRUE(memo.UseAltFont());
  EXPECT_TRUE(action("UseAltFontAction")->isChecked());
  EXPECT_EQ(memo.font().family(), QStringLiteral("DejaVu Sans"));
  EXPECT_FALSE(app::SettingsIni->ValueExists(u"EditorMisc", u"UseAltFont")) << "no setting";

  // Zooming sets the editor's font again, and must build on the alternative font instead of
  // falling back to the main one.
  ASSERT_TRUE(form().ActionList()->Execute("ZoomInAction"));
  EXPECT_EQ(memo.font().family(), QStringLiteral("DejaVu Sans")) << "still the alternative font";
  EXPECT_TRUE(memo.UseAltFont());

  ASSERT_TRUE(form().ActionList()->Execute("UseAltFontAction"));
  EXPECT_FALSE(memo.UseAltFont());
  // Holds as long as the main font is not DejaVu Sans itself.
  EXPECT_NE(memo.font().family(), QStringLiteral("DejaVu Sans"));
}

}  // namespace
}  // namespace wexo
