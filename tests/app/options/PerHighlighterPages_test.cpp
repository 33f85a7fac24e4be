// The pages "Highlight and margin" and "Font and tabs" and the colour rows: each control writes its
// key (with the marker of its section) and, after Apply, the editor shows the behaviour; the
// override boxes of a highlighter's entry copy and give back its values; "Text" owns every key;
// choosing and showing entries writes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <functional>

#include "OptionsFixture.h"
#include "app/options/ColorControls.h"
#include "app/options/FontCombos.h"
#include "app/options/OptionPages.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {
namespace {

namespace optcolours = platform::qt;
using app::SettingsIni;

// Runs the dialog over a settings file whose syntax list holds one highlighter, HTML, and keeps
// two helpers: one picks a highlighter entry as a user would, the other takes a snapshot of the
// settings table. The tests act on real controls, then look at two places: the table, which
// changes at once, and the active editor, which is checked after Apply.
class PerHighlighterPagesTest : public test::OptionsFixture {
protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    // The file has to be on disk before showWindow brings the window up, because the tests pick
    // HTML as entry 4 of the highlighter combo.
    writeSettings(u"[Syntaxlist]\r\nCount=1\r\nList=HTML|\r\n");
    showWindow();
  }
  /** Chooses an entry of the highlighter combo as the user does. */
  void chooseEntry(app::TOptionDialog& dialog, int index) {
    QComboBox* combo = dialog.HighlighterCombo();
    combo->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand.
    emit combo->activated(index);
  }
  // Serialises the table in memory, not the file on disk, so a write shows up even if nothing has
  // been saved yet.
  QByteArray tableText() {
    TElWideStringList lines;
    SettingsIni->GetStrings(lines);
    return QString::fromStdU16String(lines.GetText()).toUtf8();
  }
};

// One row of the table test: which control on which page, what is done to it, and the two results
// expected.
struct PageCase {
  const char* Control;
  int Page;
  // The widget arrives as a plain QWidget and each action casts it without a check, so the cast
  // must match the real class of the named control.
  std::function<void(QWidget*)> Act;                   // what the user does to the control
  // These are views that own nothing; rows must use literals or other text that outlives them.
  std::u16string_view Section, Key, Value;             // what it writes
  std::function<bool(const TQXMemo&)> EditorShows;     // what the editor does after Apply
};

TEST_F(PerHighlighterPagesTest, EachControlWritesItsKeyAndTheEditorFollows) {
  // The value is captured by copy because the returned action runs long after spinTo has ended. A
  // spin box signals only a real change, so the number must differ from the one shown.
  const auto spinTo = [](int value) { return [value](QWidget* w) { static_cast<QSpinBox*>(w)->setValue(value); }; };
  // A click toggles, so the expected value is the opposite of the starting state: TabAsSpaces
  // starts off and gives 1, WrapMarkers starts on and gives 0.
  const auto click = [](QWidget* w) { static_cast<QAbstractButton*>(w)->click(); };
  // The rows share one dialog and one table, so earlier changes stay in force for later rows; each
  // row has a key of its own.
  const PageCase cases[] = {
      {"TextTabSize", app::opFonts, spinTo(6), u"Default FontAndTabs", u"TabSize", u"6",
       [](const TQXMemo& m) { return m.TabSize() == 6; }},
      {"TextFontEx", app::opFonts, spinTo(2), u"Default FontAndTabs", u"FontEx", u"2",
       [](const TQXMemo& m) { return m.CharSpaceEx() == 2; }},
      {"switch_TabAsSpaces", app::opFonts, click, u"Default FontAndTabs", u"TabAsSpaces", u"1",
       [](const TQXMemo& m) { return m.TabAsSpaces(); }},
      {"switch_SmartTab", app::opFonts, click, u"Default FontAndTabs", u"SmartTab", u"1",
       [](const TQXMemo& m) { return m.SmartTab(); }},
      {"switch_AutoBlockOnLine", app::opFonts, click, u"Default FontAndTabs", u"AutoBlockOnLine", u"1",
       [](const TQXMemo& m) { return m.AutoBlockOnLine(); }},
      {"txtSelectDelimiters", app::opFonts,
       [](QWidget* w) {
         auto* edit = static_cast<QLineEdit*>(w);
         // With the old text selected, the first key typed replaces it, leaving exactly the two
         // delimiters.
         edit->selectAll();
         QTest::keyClicks(edit, QStringLiteral(".;"));
       },
       u"Default FontAndTabs", u"SelectDelimiters", u".;", [](const TQXMemo& m) {
         // The editor adds the blank and the tab to the set.
         return m.SelectDelimiters().find(u';') != std::u16string::npos && m.SelectDelimiters().find(u'!') == std::u16string::npos;
       }},
      {"TextFont", app::opFonts, [](QWidget* w) { static_cast<app::TSMFontNamesCombo*>(w)->SetFontName(QStringLiteral("DejaVu Serif")); },
       u"Default FontAndTabs", u"Font", u"DejaVu Serif", [](const TQXMemo& m) { return m.Font().family() == QStringLiteral("DejaVu Serif"); }},
      {"TextFontSize", app::opFonts, [](QWidget* w) { static_cast<QComboBox*>(w)->setEditText(QStringLiteral("14")); },
       u"Default FontAndTabs", u"FontSize", u"14", [](const TQXMemo& m) {
         // The size is looked up by name in the option dump and compared as text; a dump without
         // that name counts as a failure.
         for (const auto& [name, value] : app::EditorOptionDump(m)) {
           if (name == "FontSize") return value == "14";
         }
         return false;
       }},
      {"cboDocumentMapFontSize", app::opFonts,
       [](QWidget* w) {
         auto* combo = static_cast<QComboBox*>(w);
         // The key holds the position in the list, not the caption, hence 3 for index 3.
         combo->setCurrentIndex(3);
         emit combo->activated(3);
       },
       u"Default FontAndTabs", u"DocumentMapFontSize", u"3", [](const TQXMemo& m) { return m.DocumentMapFontSize() == 3; }},
      {"HexFont", app::opFonts, [](QWidget* w) { static_cast<app::TSMFontNamesCombo*>(w)->SetFontName(QStringLiteral("Liberation Mono")); },
       u"Default FontAndTabs", u"HexViewFont", u"Liberation Mono", [](const TQXMemo& m) { return m.HexFontName() == u"Liberation Mono"; }},
      {"txtMarginPosition", app::opHighlighters, [](QWidget* w) { static_cast<QComboBox*>(w)->setEditText(QStringLiteral("100")); },
       u"Default Gutter", u"RightMarginPosition", u"100", [](const TQXMemo& m) { return m.RightMargin() == 100; }},
      {"switch_NumEveryLine", app::opHighlighters, click, u"Default Gutter", u"NumEveryLine", u"1",
       [](const TQXMemo& m) { return m.NumEveryLine(); }},
      {"switch_WrapMarkers", app::opHighlighters, click, u"Default Gutter", u"WrapMarkers", u"0",
       [](const TQXMemo& m) { return !m.DisplayWrapMarkers(); }},
      {"switch_LineHighlightEnabled", app::opHighlighters, click, u"Default", u"LineHighlightEnabled", u"0",
       [](const TQXMemo& m) { return !m.HighlightLine(); }},
  };
  app::TOptionDialog& dialog = openOptions(app::opFonts);
  for (const PageCase& c : cases) {
    dialog.ShowPage(c.Page);
    QWidget* widget = control<QWidget>(QString::fromLatin1(c.Control));
    ASSERT_NE(widget, nullptr);
    // A click on a disabled button does nothing, so a disabled control would otherwise show up
    // only as a puzzling wrong value.
    ASSERT_TRUE(widget->isEnabled()) << c.Control;
    c.Act(widget);
    // Checked before Apply: the control writes to the table as soon as it changes.
    EXPECT_EQ(stored(c.Section, c.Key), c.Value) << c.Control;
    const std::u16string markerSection = c.Section == u"Default" ? u"Default" : std::u16string(c.Section);
    // The marker must stand in the same section as the key, so RightMarginPosition also sets
    // ThemeColorStyle in "Default Gutter".
    EXPECT_EQ(stored(markerSection, u"ThemeColorStyle"), u"1") << c.Control;
    dialog.Apply();
    EXPECT_TRUE(c.EditorShows(*form().GetMemoControl(-1))) << c.Control;
  }
  dialog.reject();
}

TEST_F(PerHighlighterPagesTest, ColourRowsWriteTheirKeysAndReachTheEditor) {
  app::TOptionDialog& dialog = openOptions(app::opSearch);
  auto* find = control<app::TOptionColorButton>(QStringLiteral("color_HighlightColorFind"));
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->Color(), optcolours::RGB(255, 120, 0)) << "an absent key shows the editors' default";
  find->ColorMenu()->findChild<QAction*>(QStringLiteral("Automatic"))->trigger();
  // Automatic stores a concrete colour instead of removing the key, and not the one shown while
  // the key was absent.
  EXPECT_EQ(stored(u"EditorMisc", u"HighlightColorFind"), u"16744448");
  auto* findText = control<app::TOptionColorButton>(QStringLiteral("color_HighlightColorFindText"));
  findText->ColorMenu()->findChild<QAction*>(QStringLiteral("Automatic"))->trigger();
  EXPECT_EQ(stored(u"EditorMisc", u"HighlightColorFindText"), u"16777215");

  dialog.ShowPage(app::opEditor3);
  auto* indent = control<app::TOptionColorEdit>(QStringLiteral("color_IndentColor1"));
  EXPECT_EQ(indent->SelectedColor(), 3201584);
  const int navy = indent->findText(QStringLiteral("Navy"));
  indent->setCurrentIndex(navy);
  emit indent->activated(navy);
  // Colours are stored as decimal numbers with blue in the high byte: navy is blue 128, and 128 ×
  // 65536 = 8388608.
  EXPECT_EQ(stored(u"Customize", u"IndentColor1"), u"8388608");
  // One Apply carries the changes of both pages visited.
  dialog.Apply();
  const TQXMemo& memo = *form().GetMemoControl(-1);
  EXPECT_EQ(memo.HighlightFindColor(), 16744448);
  EXPECT_EQ(memo.IndentLineColor1(), optcolours::clNavy);
  dialog.reject();
}

TEST_F(PerHighlighterPagesTest, AHighlighterEntryInheritsUntilItsOverrideBoxIsChecked) {
  // Written before the dialog opens, so 5 can be recognised later as the inherited value.
  SettingsIni->WriteString(u"Default FontAndTabs", u"TabSize", u"5");
  app::TOptionDialog& dialog = openOptions(app::opFonts);
  // Taken after opening, so only writes caused by choosing entries can make a difference.
  const QByteArray before = tableText();
  chooseEntry(dialog, 4);  // HTML
  // Stops here if entry 4 is another highlighter, since the section names below depend on it.
  ASSERT_EQ(dialog.Styles().Section, QStringLiteral("HTML"));
  auto* box = control<QCheckBox>(QStringLiteral("override_TabSize"));
  auto* spin = control<QSpinBox>(QStringLiteral("TextTabSize"));
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(spin->isEnabled());
  // HTML has no TabSize of its own, so the disabled spin box shows the 5 from "Default
  // FontAndTabs".
  EXPECT_EQ(spin->value(), 5);
  chooseEntry(dialog, 1);  // Text: every key its own, no boxes
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(spin->isEnabled());
  chooseEntry(dialog, 0);
  EXPECT_EQ(tableText(), before) << "choosing and showing entries writes nothing";

  chooseEntry(dialog, 4);
  box->click();
  // Checking the box copies the inherited value into HTML's own section, so the effective size
  // stays 5 until it is edited.
  EXPECT_EQ(stored(u"HTML FontAndTabs", u"TabSize"), u"5");
  EXPECT_EQ(stored(u"HTML FontAndTabs", u"ThemeColorStyle"), u"1");
  EXPECT_TRUE(spin->isEnabled());
  spin->setValue(8);
  EXPECT_EQ(stored(u"HTML FontAndTabs", u"TabSize"), u"8");
  // The edit to 8 stays in HTML's section; the default that other entries inherit is untouched.
  EXPECT_EQ(stored(u"Default FontAndTabs", u"TabSize"), u"5");
  box->click();
  // Unchecking deletes the key instead of storing 5, so HTML follows the default again.
  EXPECT_EQ(stored(u"HTML FontAndTabs", u"TabSize"), u"<absent>");
  EXPECT_EQ(spin->value(), 5);
  EXPECT_FALSE(spin->isEnabled());
  dialog.reject();
}

TEST_F(PerHighlighterPagesTest, TabCharactersStayWhileTabInsertsTabsAndBracesGateTheirSecondBox) {
  app::TOptionDialog& dialog = openOptions(app::opFonts);
  // The Text entry has no override boxes, so a disabled box here can only come from the rule
  // between the two switches.
  chooseEntry(dialog, 1);
  auto* spaces = control<QCheckBox>(QStringLiteral("switch_TabAsSpaces"));
  auto* preserve = control<QCheckBox>(QStringLiteral("switch_PreserveTabs"));
  EXPECT_FALSE(spaces->isChecked()) << "the editors' default: Tab inserts a tab";
  EXPECT_TRUE(preserve->isChecked());
  // While Tab inserts tabs, keeping tabs is forced on and locked.
  EXPECT_FALSE(preserve->isEnabled());
  spaces->click();
  EXPECT_TRUE(preserve->isEnabled());
  preserve->click();
  EXPECT_EQ(stored(u"Text FontAndTabs", u"PreserveTabs"), u"0");
  spaces->click();
  EXPECT_EQ(stored(u"Text FontAndTabs", u"TabAsSpaces"), u"0");
  // Turning spaces off again writes PreserveTabs back to 1 by itself, replacing the 0 the user had
  // just stored.
  EXPECT_EQ(stored(u"Text FontAndTabs", u"PreserveTabs"), u"1");
  EXPECT_TRUE(preserve->isChecked());
  EXPECT_FALSE(preserve->isEnabled());

  dialog.ShowPage(app::opHighlighters);
  auto* braces = control<QCheckBox>(QStringLiteral("switch_BraceHighlightEnabled"));
  auto* always = control<QCheckBox>(QStringLiteral("switch_AlwaysBraceHighlightEnabled"));
  EXPECT_TRUE(always->isEnabled());
  braces->click();
  // The second brace box depends on the first: switching brace highlighting off disables it.
  EXPECT_FALSE(always->isEnabled());
  dialog.reject();
}

}  // namespace
}  // namespace wexo
