// The web colour dialog driven as a user would: start states, entry typing, sources, settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/themes/webcolor/WebColorDialog.h"
#include "app/themes/webcolor/WebColorWidgets.h"
#include "../../../common/GuiApplication.h"
#include "platform/qt/UiStyleMark.h"
#include "text/ini/MemIni.h"

namespace wexo::webcolor {
namespace {

// Drives the colour dialog through its widgets and checks what a user would see and what is
// stored. A test fills the in-memory settings where a start state matters, builds a form on them,
// then calls Setup with a request and show, in that order. It acts by clicks, keys or setters and
// reads back the entry text, labels and output text, which must agree after a change from any of
// these sources. The fixture creates the GUI application before a widget exists. It is new for
// each test, so stored keys pass between two forms of one test but not between tests.
class WebColorDialogTest : public ::testing::Test {
protected:
  void SetUp() override { static_cast<void>(test::guiApplication()); }
  TMemIniFileW Settings{std::string()};
};

// Builds the description of a colour literal that a request hands to the dialog. Alpha defaults to
// 255, full opacity, so a test names it only for a translucent literal.
TColorHintInfo InfoOf(TColorType kind, int alpha = 255, std::u16string name = {}) {
  TColorHintInfo info;
  info.TypeUnderCursor = kind;
  info.Alpha = alpha;
  info.HTML_Name = std::move(name);
  return info;
}

TEST_F(WebColorDialogTest, OpensOnTheLiteralsNotationWhateverTheSettingsSay) {
  // These two keys contradict the request on purpose: index 0 is not the rgb notation, and
  // Enclosed would put quotes round the output. Both must lose to the literal's own kind.
  static_cast<void>(Settings.WriteInteger(u"ColorDialog", u"OutputIndex", 0));
  static_cast<void>(Settings.WriteBool(u"ColorDialog", u"Enclosed", true));
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.SelColor = colors::ColorOf(10, 20, 30);
  request.HintInfo = InfoOf(TColorType::clrRGB);
  request.ShowOutput = true;
  form.Setup(request);
  form.show();
  EXPECT_EQ(form.cboOutput->currentIndex(), onRgb);
  EXPECT_TRUE(form.rbRGB->isChecked());
  EXPECT_EQ(form.TrackBar4->value(), 255);
  // The text has no quotes, which shows that the stored Enclosed flag was left out as well as the
  // stored index.
  EXPECT_EQ(form.txtOutput->text(), "rgb(10,20,30)");
  EXPECT_EQ(form.Edit1->text(), "#0A141E");
  EXPECT_EQ(form.LabelR->text(), "Red: 10");
  form.cboOutput->setCurrentIndex(onHsl);
  // Red 10, green 20, blue 30 give lightness 40/510, shown as 8%, saturation 20/40 = 50% and hue
  // 240 - 30 = 210.
  EXPECT_EQ(form.txtOutput->text(), "hsl(210,50%,8%)");
  form.btnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.Result().Output, "hsl(210,50%,8%)");
  EXPECT_EQ(form.SelColor(), colors::ColorOf(10, 20, 30));
  // The fallback -1 is no valid index, so the check passes only if OK really wrote the notation
  // chosen last.
  EXPECT_EQ(Settings.ReadInteger(u"ColorDialog", u"OutputIndex", -1), onHsl);
  // OK stores the user palette even when nothing was added to it: 24 entries, each followed by a
  // bar, the last one included.
  EXPECT_EQ(Settings.ReadString(u"Colors", u"User1", u""), QString("clBlack|").repeated(24).toStdU16String());
}

TEST_F(WebColorDialogTest, StartsFromTheLiteralsKindAndAlpha) {
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.SelColor = colors::ColorOf(10, 20, 30);
  // Alpha 128 has to show up in two forms: as 0.5 in the output, since 128/255 is 0.502 and one
  // decimal is kept, and as the hex digits 80 in the entry.
  request.HintInfo = InfoOf(TColorType::clrHSLA, 128);
  request.ShowOutput = true;
  form.Setup(request);
  form.show();
  EXPECT_TRUE(form.rbHSL->isChecked());
  // In HSL mode the first slider carries the hue, so its range grows to 360 degrees.
  EXPECT_EQ(form.TrackBar1->maximum(), 360);
  EXPECT_EQ(form.LabelB->text(), "Lightness: 8");
  EXPECT_EQ(form.txtOutput->text(), "hsla(210,50%,8%,0.5)");
  EXPECT_EQ(form.Edit1->text(), "#0A141E80");
  form.reject();
}

TEST_F(WebColorDialogTest, WithoutAStartColourTheOutputChoicesComeFromTheSettings) {
  // With neither a start colour nor a literal in the request, these keys decide: Lowercase false
  // gives "RGB" in capitals, and ToEditor false selects the clipboard button. The colour itself
  // starts as white.
  static_cast<void>(Settings.WriteInteger(u"ColorDialog", u"OutputIndex", onRgb));
  static_cast<void>(Settings.WriteBool(u"ColorDialog", u"Lowercase", false));
  static_cast<void>(Settings.WriteBool(u"ColorDialog", u"ToEditor", false));
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.ShowOutput = true;
  form.Setup(request);
  form.show();
  EXPECT_EQ(form.Edit1->text(), "#FFFFFF");
  EXPECT_EQ(form.txtOutput->text(), "RGB(255,255,255)");
  EXPECT_TRUE(form.rbOutputClipboard->isChecked());
  form.reject();
}

TEST_F(WebColorDialogTest, TypingAnEntrySetsEveryControlAndABadOneDisablesOk) {
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.ShowOutput = true;
  form.Setup(request);
  form.show();
  form.cboOutput->setCurrentIndex(onRgba);
  // Key events go to the entry box as if typed, one character at a time, so the dialog also passes
  // through the unfinished texts before the last digit arrives.
  form.Edit1->setFocus();
  form.Edit1->clear();
  QTest::keyClicks(form.Edit1, "#ff800080");
  EXPECT_TRUE(form.btnOk->isEnabled());
  // The eight digits split into ff, 80, 00 and alpha 80, which is 128 on the slider and 0.5 in the
  // rgba text.
  EXPECT_EQ(form.TrackBar4->value(), 128);
  EXPECT_EQ(form.txtOutput->text(), "rgba(255,128,0,0.5)");
  EXPECT_EQ(form.LabelG->text(), "Green: 128");
  EXPECT_EQ(form.HSVColorPicker1->State(), (THsv255{30, 255, 255}));
  form.Edit1->clear();
  QTest::keyClicks(form.Edit1, "#12");
  EXPECT_FALSE(form.btnOk->isEnabled());
  // Two digits are no valid entry. The alpha of the previous entry must not linger, so the slider
  // goes back to full opacity.
  EXPECT_EQ(form.TrackBar4->value(), 255);
  // Enter in the entry box parses and never closes the dialog; Enter elsewhere does nothing while
  // OK is disabled.
  QTest::keyClick(form.Edit1, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  QTest::keyClick(form.cboOutput, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  // The box still holds "#12", so one more digit makes "#123". That is the three-digit shorthand,
  // each digit doubled: 0x11, 0x22, 0x33.
  QTest::keyClicks(form.Edit1, "3");
  EXPECT_TRUE(form.btnOk->isEnabled());
  QTest::keyClick(form.Edit1, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  // Return must reach a control other than the entry box to accept the dialog, hence the change of
  // focus. OK is enabled again by now, so the key closes the form.
  form.rbRGB->setFocus();
  QTest::keyClick(form.rbRGB, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.SelColor(), colors::ColorOf(0x11, 0x22, 0x33));
}

TEST_F(WebColorDialogTest, AlphaSliderWritesTheEntryWithAlphaDigits) {
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.ShowOutput = true;
  request.Notation = onRgba;
  form.Setup(request);
  form.show();
  // Moving the slider writes back into the entry: 128 is appended to the white start colour as the
  // digits 80, and the label and output follow in the same step.
  form.TrackBar4->setValue(128);
  EXPECT_EQ(form.Edit1->text(), "#FFFFFF80");
  EXPECT_EQ(form.LabelAlpha->text(), "Alpha: 128");
  EXPECT_EQ(form.txtOutput->text(), "rgba(255,255,255,0.5)");
  form.reject();
}

TEST_F(WebColorDialogTest, SourcesSetTheColour) {
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.ShowOutput = true;
  request.Notation = onHtml;
  form.Setup(request);
  form.show();
  // Web-safe cell 73 (#FF6600).
  form.RzPageControl1->setCurrentIndex(1);
  // CellRect counts from zero, so index 72 is the 73rd cell.
  QTest::mouseClick(form.mbColorPalette1, Qt::LeftButton, {}, form.mbColorPalette1->CellRect(72).center());
  EXPECT_EQ(form.txtOutput->text(), "#ff6600");
  // A slider in HSV mode.
  form.rbHSV->click();
  // For #FF6600 red is the maximum and blue is zero, so the hue is 60 * 102/255 = 24.
  EXPECT_EQ(form.LabelR->text(), "Hue: 24");
  form.TrackBar3->setValue(128);
  // Exact arithmetic would give green 128 * 0.4 = 51.2, hex 33. The expected 34 pins the
  // whole-number calculation, so a switch to floating point would fail here.
  EXPECT_EQ(form.Edit1->text(), "#803400");  // the integer HSV rule
  // The slider stands at 128 of 255, while the label shows the same value as a percentage.
  EXPECT_EQ(form.LabelB->text(), "Value: 50");
  // A row of the HTML colour list switches to the name notation.
  form.RzPageControl1->setCurrentIndex(2);
  // Fatal on purpose, because the next lines take row 0 of the list.
  ASSERT_EQ(form.ListView1->topLevelItemCount(), 148);
  form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
  EXPECT_EQ(form.cboOutput->currentIndex(), onHtmlName);
  EXPECT_EQ(form.txtOutput->text(), "aliceblue");
  // The entry takes the list's lower-case digits here, unlike the capitals that the sliders write.
  EXPECT_EQ(form.Edit1->text(), "#f0f8ff");
  // The wheel: a click at its centre is white at full value.
  form.RzPageControl1->setCurrentIndex(0);
  QTest::mouseClick(form.HSVColorPicker1, Qt::LeftButton, {},
                    QPoint(form.HSVColorPicker1->width() / 2, form.HSVColorPicker1->height() / 2));
  // A colour from the wheel need not have a name, so the output leaves the name notation that the
  // list had selected and goes to hex.
  EXPECT_EQ(form.cboOutput->currentIndex(), onHex);
  EXPECT_EQ(form.Edit1->text(), "#FFFFFF");
  // The screen picker reads the pixel where the click lands; either button takes it.
  form.SetScreenPixelReader([](QPoint) { return std::optional<TColorValue>(colors::ColorOf(1, 2, 3)); });
  // The reader set above returns the same colour for any point, so the result doesn't depend on
  // what the real screen shows at the click.
  form.StartScreenPick();
  EXPECT_TRUE(form.Picking());
  QTest::mouseClick(&form, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form.Picking());
  EXPECT_EQ(form.Edit1->text(), "#010203");
  EXPECT_EQ(form.HSVColorPicker1->State(), WheelOf(colors::ColorOf(1, 2, 3)));
  // Esc during a pick cancels the dialog and lets go of the pointer.
  form.StartScreenPick();
  // The pick is still running when Escape arrives. One key press must end both the pick and the
  // dialog.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.Picking());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(WebColorDialogTest, NameLiteralOpensTheHtmlPageOnItsRow) {
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.SelColor = colors::ColorOf(70, 130, 180);
  // The name is given in mixed case while the list holds "steelblue", so finding the row must not
  // depend on case.
  request.HintInfo = InfoOf(TColorType::clrHTMLName, 255, u"SteelBlue");
  request.ShowOutput = true;
  form.Setup(request);
  form.show();
  EXPECT_EQ(form.RzPageControl1->currentIndex(), 2);
  // Fatal if no row is current, since the next line dereferences it.
  ASSERT_NE(form.ListView1->currentItem(), nullptr);
  EXPECT_EQ(form.ListView1->currentItem()->text(1), "steelblue");
  EXPECT_EQ(form.txtOutput->text(), "steelblue");
  // Sorting: the first click on "Name" sorts descending, the next ascending.
  form.ListView1->header()->sectionClicked(1);
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(1), "yellowgreen");
  form.ListView1->header()->sectionClicked(1);
  EXPECT_EQ(form.ListView1->topLevelItem(0)->text(1), "aliceblue");
  form.reject();
}

TEST_F(WebColorDialogTest, PagesPaletteAndThemeManagerCaller) {
  {
    TWebColorForm form(nullptr, &Settings, {});
    TWebColorRequest request;
    // The string comes without a prefix, yet the entry shows it with "#". ShowOutput keeps its
    // default here, and the output group stays hidden.
    request.InitColorString = "FF8000";
    request.ShowAlpha = false;
    form.Setup(request);
    form.show();
    EXPECT_FALSE(form.TrackBar4->isVisible());
    EXPECT_FALSE(form.GroupBoxoutput->isVisible());
    EXPECT_EQ(form.Edit1->text(), "#FF8000");
    form.AddToUserPalette();
    form.Edit1->setFocus();
    form.Edit1->clear();
    QTest::keyClicks(form.Edit1, "#0000ff");
    form.AddToUserPalette();
    // The page open at OK is remembered: page 1 stores Websafe as true, which the second form
    // below starts from.
    form.RzPageControl1->setCurrentIndex(1);
    form.btnOk->click();
    EXPECT_EQ(form.SelColor(), colors::ColorOf(0, 0, 255));
  }
  EXPECT_TRUE(Settings.ReadBool(u"Customize", u"Websafe", false));
  // Entries are written blue, green, red, so FF8000 becomes $0080FF and 0000FF becomes $FF0000.
  // Sixteen characters cover the two entries with their bars.
  EXPECT_EQ(Settings.ReadString(u"Colors", u"User1", u"").substr(0, 16), u"$0080FF|$FF0000|");
  EXPECT_FALSE(Settings.ValueExists(u"ColorDialog", u"OutputIndex"));  // no output group, no output keys
  {
    // This form shares the settings of the first one, so it must open on the web-safe page and
    // find the added blue in the second cell.
    TWebColorForm form(nullptr, &Settings, {});
    form.Setup({});
    form.show();
    EXPECT_EQ(form.RzPageControl1->currentIndex(), 1);
    EXPECT_EQ(form.UserPaletteEntries()[1], "$FF0000");
    form.RzPageControl1->setCurrentIndex(2);
    form.reject();
  }
  // Cancelling still saves the page: leaving from page 2 replaces the stored true. The fallback is
  // true, so a missing key would fail too.
  EXPECT_FALSE(Settings.ReadBool(u"Customize", u"Websafe", true));
}

}  // namespace
// Cells of the user palette never filled show empty and take no colour when clicked; a black the
// user adds is a colour like any other. The dialog's caption is its own, not the program's name.
TEST_F(WebColorDialogTest, UnfilledUserPaletteCellsAreEmpty) {
  TWebColorForm form(nullptr, &Settings, {});
  TWebColorRequest request;
  request.InitColorString = "FF8000";
  form.Setup(request);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Web Colors");
  const auto& cells = form.mbUserPalette->Colors();
  ASSERT_EQ(cells.size(), 24u);
  for (const auto& cell : cells) EXPECT_FALSE(cell.has_value());
  // Clicking an unfilled cell marks it as the target of the next add, but the current colour stays
  // as it was.
  QTest::mouseClick(form.mbUserPalette, Qt::LeftButton, {}, form.mbUserPalette->CellRect(3).center());
  EXPECT_EQ(form.mbUserPalette->Marked(), 3);
  EXPECT_EQ(form.Edit1->text(), "#FF8000");
  form.Edit1->setFocus();
  form.Edit1->clear();
  QTest::keyClicks(form.Edit1, "#000000");
  form.AddToUserPalette();
  // Checked fatally before the value is read, as an unfilled cell has none. The add went to the
  // marked cell 3, not to the first free one.
  ASSERT_TRUE(form.mbUserPalette->Colors()[3].has_value());
  EXPECT_EQ(*form.mbUserPalette->Colors()[3], 0);
  // The added black is stored as "$000000", a different text from the "clBlack" that stands in
  // untouched cells.
  EXPECT_EQ(form.UserPaletteEntries()[3], "$000000");
  form.reject();
}

// The client area, pages and user palette take the desktop's window and button colours, or all
// a style's panel colour.
TEST_F(WebColorDialogTest, ColoursFollowTheInterfaceStyle) {
  // Kept for the end of the test, because the palette belongs to the application and would
  // otherwise carry over to later tests.
  const QPalette desktop = QApplication::palette();
  QPalette dark = desktop;
  dark.setColor(QPalette::Window, QColor(40, 40, 40));
  for (const bool styled : {false, true}) {
    // Style property and palette are both set before the form is built, so it starts under the
    // style being checked.
    qApp->setProperty(platform::qt::kUiStyleProperty, styled ? QStringLiteral("Tablet Dark") : QStringLiteral("Windows"));
    QApplication::setPalette(styled ? dark : desktop);
    TWebColorForm form(nullptr, &Settings, {});
    form.Setup({});
    form.show();
    // Unstyled, the pages take the desktop's Base colour and the button areas its Button colour.
    // Styled, both are the one dark panel colour.
    const QColor background = styled ? QColor(40, 40, 40) : desktop.color(QPalette::Base);
    const QColor face = styled ? QColor(40, 40, 40) : desktop.color(QPalette::Button);
    EXPECT_EQ(form.palette().color(QPalette::Window), background) << styled;
    EXPECT_EQ(form.RzPageControl1->widget(0)->palette().color(QPalette::Window), background) << styled;
    EXPECT_EQ(form.mbUserPalette->palette().color(QPalette::Window), face) << styled;
    EXPECT_EQ(form.btnOk->parentWidget()->palette().color(QPalette::Window), face) << styled;
    form.reject();
  }
  // An invalid QVariant removes the dynamic property. The checks in the loop are non-fatal, so
  // this clean-up runs even after one of them fails.
  qApp->setProperty(platform::qt::kUiStyleProperty, QVariant());
  QApplication::setPalette(desktop);
}

}  // namespace wexo::webcolor
