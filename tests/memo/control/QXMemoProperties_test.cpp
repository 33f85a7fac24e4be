// The property setters' side effects, the timers (on a manual clock) and the DPI scaling.
#include <QScrollBar>

#include <gtest/gtest.h>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "platform/Dpi.h"
#include "platform/qt/Timer.h"

namespace wexo {
namespace {

/** An editor that counts the calls the setters make into later units and can put itself into
 *  states a test cannot reach through properties alone. */
class ProbeMemo : public TQXMemo {
public:
  // The tests compare these counts before and after a setter. Calls made while the base class is
  // being constructed do not reach the overrides below, so a new probe starts from zero.
  int MakeCaretCalls = 0;
  int PlaceCaretCalls = 0;
  int ResizeCalls = 0;
  int FontChangedCalls = 0;
  // This override and PlaceCaret only count and do not pass the call on, so no real caret is made.
  // HasCaret therefore stays false after a setter has destroyed the caret, which the caret tests
  // rely on.
  void MakeCaret() override { ++MakeCaretCalls; }
  void PlaceCaret(bool /*bShow*/) override { ++PlaceCaretCalls; }
  // Unlike the caret overrides, this one and FontChanged still run the base version, because the
  // tests also read the layout and font values that result.
  void ResizeEditor() override {
    ++ResizeCalls;
    TQXMemo::ResizeEditor();
  }
  void FontChanged() override {
    ++FontChangedCalls;
    TQXMemo::FontChanged();
  }
  // Sets only the two flags and creates no caret. It lets a test see a setter clear them, or take
  // the branch for an editor that already has a caret.
  void GiveCaret() { FHasCaret = FCaretVisible = true; }
  // Stands for a rewrap in progress without running one. The flag stays set until the test clears
  // it.
  void SetRewrapping(bool Value) { FInvalidatingWrap = Value; }
  // Raises the flag alone, without the layout work of really switching views, so that ResizeCalls
  // counts only what the setter under test does.
  void SetHexViewFlag(bool Value) { FHexView = Value; }
  // Raises the flag without loading a syntax. It recomputes nothing by itself, so a setter has to
  // run before the gutter width shows the difference.
  void SetHasSyntax(bool Value) { FHasSyntaxStyles = Value; }
};

class MemoPropertiesTest : public ::testing::Test {
protected:
  // Widgets need a GUI application before the first one is constructed, so it is set up once,
  // ahead of the fixture's tests.
  static void SetUpTestSuite() { test::guiApplication(); }
};

// At 96 DPI the written width is stored as it is. Above that it is scaled and taken up to the next
// whole pixel, so a thin caret does not vanish: 1 at 144 DPI is 22 / 15 = 1.47, stored as 2. A
// written 0 is stored as -1 at both resolutions tried.
TEST_F(MemoPropertiesTest, CaretWidthScalesWithTheDpiAndZeroMeansABlockCaret) {
  struct Case {
    int Dpi;
    int Written;
    int Stored;
  };
  const Case cases[] = {
      {96, 1, 1}, {96, 2, 2}, {96, 5, 5}, {96, 0, -1},
      {144, 2, 3},  // rnd(22.5) = 22, 2 x 22 / 15 = 2.93, taken up to 3
      {144, 1, 2}, {144, 0, -1}, {192, 2, 4}, {120, 1, 2},  // rnd(18.75) = 19: 19 / 15 up to 2
  };
  for (const Case& c : cases) {
    ProbeMemo memo;
    memo.SetCurrentDPI(c.Dpi);
    // Read after the DPI is set, so that only the calls of SetCaretWidth are compared.
    const int before = memo.MakeCaretCalls;
    memo.SetCaretWidth(c.Written);
    EXPECT_EQ(memo.CaretWidth(), c.Stored) << c.Dpi << " DPI, width " << c.Written;
    EXPECT_EQ(memo.MakeCaretCalls, before + 1) << "the caret is made again in every case";
  }
}

// Changing the width drops the caret that exists, since its shape no longer fits. Both flags stay
// false here because the probe's MakeCaret makes no new one. The refused -3 leaves the 2 of the
// write before, neither clamped nor turned into the -1 of a block caret.
TEST_F(MemoPropertiesTest, CaretWidthDestroysAnExistingCaretAndRefusesNegativeWidths) {
  ProbeMemo memo;
  memo.GiveCaret();
  memo.SetCaretWidth(2);
  EXPECT_FALSE(memo.HasCaret());
  EXPECT_FALSE(memo.CaretVisible());
  memo.SetCaretWidth(-3);
  EXPECT_EQ(memo.CaretWidth(), 2);
}

// The value is chosen in a fixed order: EditorConfig's tab width, then its indent size, then the
// written number. An EditorConfig value of -1 counts as not given. Without either, 0 and -2 end at
// 4, and 1000 is cut to 64.
TEST_F(MemoPropertiesTest, TabSizeTakesEditorConfigFirstAndRefusesZero) {
  struct Case {
    int IndentSize;
    int TabWidth;
    int Written;
    int Stored;
  };
  const Case cases[] = {
      {-1, -1, 8, 8}, {2, -1, 8, 2},  // an indent size wins over the written value
      {2, 4, 8, 4},                   // a tab width wins over the indent size
      {-1, -1, 0, 4}, {-1, -1, -2, 4}, {-1, -1, 1000, 64},
  };
  for (const Case& c : cases) {
    TQXMemo memo;
    // Both EditorConfig values are in place before SetTabSize runs, because that call weighs them
    // against the written number.
    memo.SetEdCfg_IndentSize(c.IndentSize);
    memo.SetEdCfg_TabWidth(c.TabWidth);
    memo.SetTabSize(c.Written);
    EXPECT_EQ(memo.TabSize(), c.Stored) << c.IndentSize << "/" << c.TabWidth << "/" << c.Written;
    // The cast reads the size through the interface the line store uses. If the two answers
    // differed, tabs would expand to other columns than the editor reports.
    EXPECT_EQ(static_cast<const MemoStringsHost&>(memo).TabSize(), c.Stored) << "the line store expands with it";
  }
}

// The first argument asks to preserve tabs, the second to write them as spaces. Turning both off
// still preserves tabs, and an EditorConfig indent style overrides the arguments.
TEST_F(MemoPropertiesTest, TabOptionsFollowEditorConfigIndentStyle) {
  TQXMemo memo;
  memo.SetTabOptions(false, true);
  EXPECT_FALSE(memo.PreserveTab());
  EXPECT_TRUE(memo.TabAsSpaces());
  memo.SetTabOptions(false, false);  // tabs stay tabs: they are preserved
  EXPECT_TRUE(memo.PreserveTab());
  // The capital letter matters to the test: the style is recognised in this spelling too. The next
  // call asks for spaces and still gets tabs.
  memo.SetEdCfg_IndentStyle("Tab");
  memo.SetTabOptions(false, true);
  EXPECT_FALSE(memo.TabAsSpaces());
  // The opposite case: the call below asks for no spaces, yet the style turns them on, and with
  // them the preserving of tabs goes off.
  memo.SetEdCfg_IndentStyle("space");
  memo.SetTabOptions(false, false);
  EXPECT_TRUE(memo.TabAsSpaces());
  EXPECT_FALSE(memo.PreserveTab());
}

// While the log is followed, a request to make the editor writable is refused, not remembered: the
// test has to write false again after the mode ends.
TEST_F(MemoPropertiesTest, ReadOnlyStaysOnWhileALogFileIsFollowed) {
  ProbeMemo memo;
  memo.SetMonitorLogFileMode(true);
  memo.SetReadOnly(false);
  EXPECT_TRUE(memo.ReadOnly());
  memo.SetMonitorLogFileMode(false);
  memo.SetReadOnly(false);
  EXPECT_FALSE(memo.ReadOnly());
}

// Three conditions must hold together before the caret is made and placed: the value changes, the
// editor is visible, and it has no caret. The steps below break them one at a time.
TEST_F(MemoPropertiesTest, ReadOnlyRemakesTheCaretOnlyOnAVisibleEditorWithoutOne) {
  ProbeMemo memo;
  memo.SetReadOnly(true);  // hidden: nothing to remake
  EXPECT_EQ(memo.MakeCaretCalls, 0);
  // Showing the widget adds no MakeCaret call of its own, or the count of 1 expected after the
  // next write would be too high.
  memo.show();
  memo.SetReadOnly(false);
  EXPECT_EQ(memo.MakeCaretCalls, 1);
  EXPECT_EQ(memo.PlaceCaretCalls, 1);
  memo.SetReadOnly(false);  // unchanged
  EXPECT_EQ(memo.MakeCaretCalls, 1);
  memo.GiveCaret();
  memo.SetReadOnly(true);  // it has a caret
  EXPECT_EQ(memo.MakeCaretCalls, 1);
}

// Zero is a valid first number, so only the negative value is turned away. After -1 the editor
// still numbers from 1, the value it started with.
TEST_F(MemoPropertiesTest, LineNumberStartIgnoresNegativeAndUnchangedValues) {
  TQXMemo memo;
  memo.SetLineNumberStart(-1);
  EXPECT_EQ(memo.LineNumberStart(), 1);
  memo.SetLineNumberStart(0);
  EXPECT_EQ(memo.LineNumberStart(), 0);
  memo.SetLineNumberStart(5);
  EXPECT_EQ(memo.LineNumberStart(), 5);
}

// A write during a rewrap is dropped, leaving the initial 80, so that the width cannot change
// under the running calculation. The caller has to write it again afterwards, as the test does.
TEST_F(MemoPropertiesTest, RightMarginWrittenDuringARewrapIsLost) {
  ProbeMemo memo;
  memo.SetRewrapping(true);
  memo.SetRightMargin(100);
  EXPECT_EQ(memo.RightMargin(), 80);
  memo.SetRewrapping(false);
  memo.SetRightMargin(100);
  EXPECT_EQ(memo.RightMargin(), 100);
  // Zero is raised to the smallest usable margin, one column, and not refused: the 100 from before
  // is gone.
  memo.SetRightMargin(0);
  EXPECT_EQ(memo.RightMargin(), 1) << "a margin of no width would divide by zero";
}

// The hex view has no use for the ruler's layout, so the setter stores the flag and the height of
// 14 but skips ResizeEditor. Outside the hex view the same setter resizes exactly once.
TEST_F(MemoPropertiesTest, ShowRulerInTheHexViewChangesTheFlagButNotTheLayout) {
  ProbeMemo memo;
  memo.SetHexViewFlag(true);
  const int resizes = memo.ResizeCalls;
  memo.SetShowRuler(true);
  EXPECT_TRUE(memo.ShowRuler());
  EXPECT_EQ(memo.RulerHeight(), 14);
  EXPECT_EQ(memo.ResizeCalls, resizes);
  // Clearing the flag this way does not resize, so the one extra call expected below comes from
  // SetShowRuler.
  memo.SetHexViewFlag(false);
  memo.SetShowRuler(false);
  EXPECT_EQ(memo.ResizeCalls, resizes + 1);
  EXPECT_EQ(memo.RulerHeight(), 0) << "a hidden ruler takes no height";
}

// A value that is not a colour leaves the earlier one in place: -5 keeps RGB(1, 2, 3), and the
// others keep the editor's initial colours.
TEST_F(MemoPropertiesTest, ColourSettersStoreValidColoursOnly) {
  TQXMemo memo;
  memo.SetBkColor(colors::RGB(1, 2, 3));
  EXPECT_EQ(memo.BkColor(), colors::RGB(1, 2, 3));
  EXPECT_EQ(memo.BackgroundColor(), colors::RGB(1, 2, 3)) << "BkColor also sets BackgroundColor";
  memo.SetSelBkColor(colors::clHighlight);
  // A system colour counts as valid and is stored as the constant itself, not as the RGB value it
  // stands for at the moment.
  EXPECT_EQ(memo.SelBkColor(), colors::clHighlight);
  memo.SetSelColor(0x7F000000);  // no colour
  EXPECT_EQ(memo.SelColor(), colors::clWhite);
  memo.SetBkColor(-5);
  EXPECT_EQ(memo.BkColor(), colors::RGB(1, 2, 3));
  memo.SetRightMarginColor(0x12345678);
  EXPECT_EQ(memo.RightMarginColor(), colors::RGB(226, 226, 226));
}

// The gutter starts where the frame ends: 2 pixels in for a 3D border, 1 for a flat one, 0 without
// a border, where Ctl3D has no effect. Without a border the gutter object is 24 + 2 = 26 wide,
// while GutterWidth still answers 24.
TEST_F(MemoPropertiesTest, BorderAndCtl3DPlaceTheGutter) {
  struct Case {
    TBorderStyle Border;
    bool Ctl3D;
    int Left;
    int Width;
  };
  // A new editor's gutter is 24 pixels wide (no line numbers, no syntax); without a border the
  // gutter object takes 2 more.
  const Case cases[] = {
      {TBorderStyle::bsSingle, true, 2, 24}, {TBorderStyle::bsSingle, false, 1, 24}, {TBorderStyle::bsNone, true, 0, 26}};
  for (const Case& c : cases) {
    TQXMemo memo;
    memo.SetCtl3D(c.Ctl3D);
    memo.SetBorderStyle(c.Border);
    EXPECT_EQ(memo.Gutter().FLeft, c.Left);
    // The frame is equally thick on both sides, so one expected number serves for left and top.
    EXPECT_EQ(memo.Gutter().FTop, c.Left);
    EXPECT_EQ(memo.Gutter().FWidth, c.Width);
    EXPECT_EQ(memo.GutterWidth(), 24);
  }
}

// A written width holds only until something recomputes the gutter. The negative width becomes 0,
// and the colour change then replaces that 0 with the computed 24.
TEST_F(MemoPropertiesTest, GutterWidthAndColourRecomputeTheGutter) {
  ProbeMemo memo;
  const int resizes = memo.ResizeCalls;
  memo.SetGutterWidth(50);
  EXPECT_EQ(memo.GutterWidth(), 50);
  EXPECT_EQ(memo.Gutter().FWidth, 50);
  EXPECT_EQ(memo.ResizeCalls, resizes + 1);
  memo.SetGutterWidth(-4);
  EXPECT_EQ(memo.GutterWidth(), 0);
  // A new colour recomputes the width by the line-count rule: 24 without syntax or numbers.
  memo.SetGutterColor(colors::RGB(9, 9, 9));
  EXPECT_EQ(memo.GutterColor(), colors::RGB(9, 9, 9));
  EXPECT_EQ(memo.GutterWidth(), 24);
  memo.SetHasSyntax(true);
  // A slightly different colour is written just to run the computation again, because the syntax
  // flag alone did not. With syntax the rule gives 40 in place of 24.
  memo.SetGutterColor(colors::RGB(9, 9, 10));
  EXPECT_EQ(memo.GutterWidth(), 40);
}

// Setting either font also makes it the one in use, so SetFont undoes the switch made by
// SetAltFont. The two height setters leave the written number, with its sign, in OldFontHeight and
// OldAltFontHeight.
TEST_F(MemoPropertiesTest, FontSettersKeepHeightsAndSwitchTheFontInUse) {
  ProbeMemo memo;
  QFont big(QStringLiteral("DejaVu Sans Mono"));
  big.setPixelSize(20);
  memo.SetAltFont(big);
  EXPECT_TRUE(memo.UseAltFont());
  EXPECT_EQ(memo.AltFontHeight(), -20);  // the character height, negative as fonts store it
  memo.SetFont(big);
  EXPECT_FALSE(memo.UseAltFont());
  memo.SetFontHeight(17);
  EXPECT_EQ(memo.OldFontHeight(), 17);
  memo.SetAltFontHeight(19);
  EXPECT_EQ(memo.OldAltFontHeight(), 19);
  // The setters above may have measured the fonts too, so the count is taken afresh here. From
  // this point each real change adds exactly one.
  const int measured = memo.FontChangedCalls;
  memo.SetFontIncreaseValue(0);  // unchanged: no re-measure
  EXPECT_EQ(memo.FontChangedCalls, measured);
  memo.SetFontIncreaseValue(2);
  EXPECT_EQ(memo.FontChangedCalls, measured + 1);
  memo.SetFontQuality(TFontQuality::fqAntialiased);
  EXPECT_EQ(memo.FontChangedCalls, measured + 2);
}

// The scaled spacing is used for measuring, but the property reads back the unscaled 3. Returning
// the scaled 4 would make a read followed by a write grow the spacing each time.
TEST_F(MemoPropertiesTest, CharSpaceScalesWithTheDpiAndKeepsTheWrittenValue) {
  ProbeMemo memo;
  memo.SetCurrentDPI(144);
  memo.SetCharSpaceEx(3);  // 4.5 goes to the even 4
  EXPECT_EQ(memo.CharSpaceEx(), 3);
  // Exactly one in total, so setting the DPI beforehand did not measure the fonts.
  EXPECT_EQ(memo.FontChangedCalls, 1);
  memo.SetCharSpaceEx(100000);
  // Values that are too large are limited to 100.
  EXPECT_EQ(memo.CharSpaceEx(), 100);
}

TEST_F(MemoPropertiesTest, SmallerSetters) {
  TQXMemo memo;
  // With brace highlighting off there is no pair to show, which the coordinate -1 marks.
  memo.SetHighlightBraces(false);
  EXPECT_EQ(memo.LeftBrace().x, -1);
  EXPECT_EQ(memo.RightBrace().Y, -1);
  memo.UpdateMatchingWordsInMethod(u"x", 3, 7);
  EXPECT_EQ(memo.HighlightMatchingWord(), u"x");
  EXPECT_EQ(memo.HighlightMatchingWordStart(), 3);
  EXPECT_EQ(memo.HighlightMatchingWordEnd(), 7);
  // Switching the feature off also forgets the word stored above, so no stale word stays marked.
  memo.SetHighlightWordInsideMethod(false);
  EXPECT_EQ(memo.HighlightMatchingWord(), u"");
  memo.SetSmartHighlight(true);
  EXPECT_TRUE(memo.SmartHighlightOptions().Enabled);
  memo.SetActiveLine(4);
  EXPECT_EQ(memo.ActiveLine(), 4);
  // This setter is the inverse of Qt's updatesEnabled. A caller that switches it on has to switch
  // it off again, or the widget stays frozen.
  memo.SetNoUpdate(true);
  EXPECT_FALSE(memo.updatesEnabled());
  memo.SetNoUpdate(false);
  EXPECT_TRUE(memo.updatesEnabled());
  memo.SetMemoActive(true);
  EXPECT_TRUE(memo.MemoActive());
  memo.SetMemoActive(false);
  EXPECT_FALSE(memo.LetShowDocumentMapHandle()) << "an inactive tab hides the map handle";
  // No syntax is loaded in this test, so the request is not taken over and the property stays
  // false.
  memo.SetShowCursorLine(true);  // only with syntax styles
  EXPECT_FALSE(memo.ShowCursorLine());
}

// Time passes only through Advance, so the limits can be tested to the last unit. The preview
// timer ends at 299 + 1 = 300 and the JSON timer at 300 + 4699 + 1 = 5000.
TEST_F(MemoPropertiesTest, TimersRunTheirIntervalsOnTheManualClock) {
  // Declared before the editor, so it is destroyed after it and outlives the timers that run on
  // it.
  platform::qt::ManualTimerClock clock;
  TQXMemo memo;
  memo.FJSONTimer.SetEnabled(true);
  memo.FDocumentMapPreviewTimer.SetEnabled(true);
  memo.FMultiCursorTimer.SetEnabled(true);
  clock.Advance(299);
  EXPECT_TRUE(memo.FDocumentMapPreviewTimer.Enabled());
  clock.Advance(1);
  EXPECT_FALSE(memo.FDocumentMapPreviewTimer.Enabled()) << "a one-delay timer switches itself off";
  clock.Advance(4699);
  EXPECT_TRUE(memo.FJSONTimer.Enabled());
  EXPECT_FALSE(memo.UpdateCodeExplorerTags());
  clock.Advance(1);
  EXPECT_FALSE(memo.FJSONTimer.Enabled());
  EXPECT_TRUE(memo.UpdateCodeExplorerTags()) << "the JSON tick asks for the structure list";
  EXPECT_TRUE(memo.FMultiCursorTimer.Enabled()) << "the multi-caret blink runs until switched off";
  memo.FColorHintTimer.SetEnabled(true);
  memo.FAutoCompleteTimer.SetEnabled(true);
  // The JSON timer switched itself off at 5000, so it is started again to give
  // StopTimersAndThreads something to stop. The multi-caret timer is still running from the start
  // of the test.
  memo.FJSONTimer.SetEnabled(true);
  memo.StopTimersAndThreads(false);
  EXPECT_TRUE(memo.Closing());
  EXPECT_TRUE(memo.HaltBkThread());
  EXPECT_FALSE(memo.FJSONTimer.Enabled());
  EXPECT_FALSE(memo.FMultiCursorTimer.Enabled());
  EXPECT_FALSE(memo.FColorHintTimer.Enabled());
  EXPECT_FALSE(memo.FAutoCompleteTimer.Enabled());
  // The JSON tick left the value true. Once the editor is closing, the write of false no longer
  // changes it.
  memo.SetUpdateCodeExplorerTags(false);
  EXPECT_TRUE(memo.UpdateCodeExplorerTags()) << "ignored while closing";
}

// Both timers have the same delay, 2999 + 1 = 3000, and end without a further call.
TEST_F(MemoPropertiesTest, ScrollBarHideTimersSwitchThemselvesOff) {
  platform::qt::ManualTimerClock clock;
  TQXMemo memo;
  memo.FScrollVTimerOff.SetEnabled(true);
  memo.FScrollHTimerOff.SetEnabled(true);
  clock.Advance(2999);
  EXPECT_TRUE(memo.FScrollVTimerOff.Enabled());
  clock.Advance(1);
  EXPECT_FALSE(memo.FScrollVTimerOff.Enabled());
  EXPECT_FALSE(memo.FScrollHTimerOff.Enabled());
}

// An advance of 350 holds ticks at 100, 200 and 300, and leaves 50 over.
TEST(ManualTimerClock, PeriodicTimersTickAsOftenAsTheirIntervalFits) {
  platform::qt::ManualTimerClock clock;
  int ticks = 0;
  platform::qt::TTimer timer(100, [&] { ++ticks; });
  timer.SetEnabled(true);
  clock.Advance(350);
  EXPECT_EQ(ticks, 3);
  // The 50 left over do not count towards the new interval. If they did, the fourth tick would
  // come after 150, within the 199 advanced next.
  timer.SetInterval(200);  // a running timer starts its interval again
  clock.Advance(199);
  EXPECT_EQ(ticks, 3);
  clock.Advance(1);
  EXPECT_EQ(ticks, 4);
  timer.SetEnabled(false);
  clock.Advance(1000);
  EXPECT_EQ(ticks, 4);
  timer.SetInterval(0);
  timer.SetEnabled(true);
  clock.Advance(1000);
  EXPECT_EQ(ticks, 4) << "interval 0 never ticks";
}

// Values are scaled by DPI / 96, and exact halves go to the even neighbour, so 12.5 gives 12 but
// 25.5 gives 26. A DPI of 0 leaves the value unscaled.
TEST(DpiScaling, HalvesGoToTheEvenNeighbour) {
  struct Case {
    int Value;
    int Dpi;
    int Scaled;
  };
  const Case cases[] = {
      {17, 144, 26},  // 25.5
      {10, 120, 12},  // 12.5
      {17, 120, 21},  // 21.25
      {10, 144, 15},  // 15
      {15, 144, 22},  // 22.5
      {3, 144, 4},    // 4.5
      {5, 144, 8},    // 7.5
      {17, 96, 17},  {17, 0, 17}, {-3, 144, -4},  // -4.5
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ScaleByDpi(c.Value, c.Dpi), c.Scaled) << c.Value << " at " << c.Dpi;
  EXPECT_EQ(platform::RoundHalfEven(25.5), 26);
  EXPECT_EQ(platform::RoundHalfEven(12.5), 12);
  EXPECT_EQ(platform::RoundHalfEven(21.25), 21);
  // The even neighbour of -0.5 is 0, not -1, so the rule is the same on both sides of zero.
  EXPECT_EQ(platform::RoundHalfEven(-0.5), 0);
}

// The expected numbers match a bar of 17 and a list font of 10 at 96 DPI: at 144 they give 25.5,
// taken to 26, and 15; at 120 they give 21.25, taken to 21, and 12.5, taken to 12.
TEST_F(MemoPropertiesTest, UpdateDpiScalesScrollBarsAndTheListFont) {
  struct Case {
    int NewDpi;
    int Bars;
    int ListFont;
  };
  const Case cases[] = {{144, 26, 15}, {120, 21, 12}, {192, 34, 20}};
  for (const Case& c : cases) {
    ProbeMemo memo;
    // Fixes the starting DPI, so that the update below is a real change whatever screen the test
    // runs on.
    memo.SetCurrentDPI(96);
    const int measured = memo.FontChangedCalls;
    memo.UpdateDPI(c.NewDpi, 96);
    EXPECT_EQ(memo.CurrentDPI(), c.NewDpi);
    EXPECT_EQ(memo.ScrollBarThickness(), c.Bars);
    // The thickness must also reach the Qt scroll bar, not just the editor's own property.
    EXPECT_EQ(memo.verticalScrollBar()->maximumWidth(), c.Bars);
    EXPECT_EQ(memo.ListFontSize(), c.ListFont);
    const int remeasured = memo.FontChangedCalls;
    EXPECT_GT(remeasured, measured) << "the fonts are measured again";
    // Scaling again from already scaled values would turn a list font of 15 into 22 at 144 DPI, so
    // the repeated call must stop early.
    memo.UpdateDPI(c.NewDpi, 96);  // the same DPI again changes nothing
    EXPECT_EQ(memo.FontChangedCalls, remeasured);
    EXPECT_EQ(memo.ListFontSize(), c.ListFont);
  }
}

// Ending the temporary wrap switches wrapping off and puts a very narrow margin back to 80. A
// margin of 10 counts as too narrow, one of 40 is kept.
TEST_F(MemoPropertiesTest, TempMarginWrapRestoresANarrowMargin) {
  TQXMemo memo;
  memo.SetWrapAtRightMargin(true);
  memo.SetRightMargin(10);
  memo.SetTempMarginWrap(false);
  EXPECT_FALSE(memo.WrapAtRightMargin());
  EXPECT_EQ(memo.RightMargin(), 80);
  // The first round switched wrapping off, so it has to be on again for the second round to test
  // anything.
  memo.SetWrapAtRightMargin(true);
  memo.SetRightMargin(40);
  memo.SetTempMarginWrap(false);
  EXPECT_FALSE(memo.WrapAtRightMargin());
  EXPECT_EQ(memo.RightMargin(), 40);
}

// The arguments are the caret's column and row, then the column and row of the selection's start
// and of its end. They are taken as given, without reordering.
TEST_F(MemoPropertiesTest, SearchDoneSetsCaretAndSelectionAsGiven) {
  TQXMemo memo;
  // Gives the document enough rows for the caret and the selection to lie on existing ones.
  for (int i = 0; i < 5; ++i) memo.Lines().Add(u"row");
  memo.InvalidateSearchDone(2, 3, 0, 1, 2, 3);
  EXPECT_EQ(memo.CurX(), 2);
  EXPECT_EQ(memo.CurY(), 3);
  EXPECT_EQ(memo.SelStartY(), 1);
  EXPECT_EQ(memo.SelEndX(), 2);
  EXPECT_TRUE(memo.LetRefresh());
}

// The find bar has no settings or texts of its own here. Each request goes to the editor's event,
// which answers through the reference parameter; without a handler the caller's variable keeps its
// value.
TEST_F(MemoPropertiesTest, FindBarHandlersPassToTheEditorsEvents) {
  TQXMemo memo;
  bool value = false;
  std::u16string text;
  memo.FindBarReadBooleanSetting(u"Find", u"Case", value, false);  // no handler: nothing
  EXPECT_FALSE(value);
  // The handlers build their answers from the section and the key, so the results below also prove
  // that these arguments arrive unchanged and in the right order.
  memo.OnMemoReadBooleanSetting = [](TQXCustomMemo*, const std::u16string& section, const std::u16string&, bool& v, bool) { v = section == u"Find"; };
  memo.OnMemoReadLanguageValue = [](TQXCustomMemo*, const std::u16string&, const std::u16string& key, std::u16string& v) { v = key + u"!"; };
  memo.FindBarReadBooleanSetting(u"Find", u"Case", value, false);
  memo.FindBarReadLanguageValue(u"Macro", u"018", text);
  EXPECT_TRUE(value);
  EXPECT_EQ(text, u"018!");
}

TEST_F(MemoPropertiesTest, DefaultHandlersMoveTheCaretAndRepaint) {
  TQXMemo memo;
  memo.Lines().Add(u"a");
  memo.Lines().Add(u"b");
  // No handler was assigned, so the call runs the one a new editor comes with. Calling it directly
  // would fail if the event were empty. Row 2 exists because the two rows added follow the empty
  // first one.
  memo.OnGutterClick(&memo, 2);
  EXPECT_EQ(memo.CurY(), 2);
}

}  // namespace
}  // namespace wexo
