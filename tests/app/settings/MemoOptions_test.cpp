// Editor options applied from the settings: the defaults of an empty settings file, modified and
// malformed keys, pixel sizes by density, binary documents, and the per-highlighter font and tab
// look-up chain.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../common/TemporaryFolder.h"
#include "../AppTestSupport.h"
#include "app/settings/MemoOptions.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

using Dump = std::map<std::string, std::string>;

// Turns the list of name and value pairs into a map, so that tests can look options up by name and
// compare two editors as a whole. A name listed twice would keep its last value and count once.
Dump dumpOf(const TQXMemo& memo) {
  Dump dump;
  for (const auto& [name, value] : EditorOptionDump(memo)) dump[name] = value;
  return dump;
}

std::string utf8(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)).toStdString(); }

// Keeps one settings table and one editor per test. Options are applied on top of what the editor
// already holds, so a test that expects defaults needs a fresh editor, not just cleared settings.
class MemoOptionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Qt's GUI classes need an application object before they are used, so this call comes ahead
    // of creating the editor.
    test::guiApplication();
    // Pins the 8-bit code page, so the expected default encoding of 1252 doesn't depend on the
    // machine that runs the tests.
    platform::setAnsiCodePage(1252);
    // The locale flag outlives the test, so its value is kept here and put back in TearDown.
    // Without that, the setting of one test would leak into those that run after it.
    FLocaleUtf8 = platform::localeUsesUtf8();
    platform::setLocaleUsesUtf8(false);  // the defaults of a locale that does not speak UTF-8
    FMemo = std::make_unique<TQXMemo>();
  }
  void TearDown() override { platform::setLocaleUsesUtf8(FLocaleUtf8); }
  bool FLocaleUtf8 = false;

  // Applies the current settings to the current editor, so keys must be set, and editor properties
  // that steer the options changed, before this call. At the default 96 dots per inch, a 10 point
  // font is 10 * 96 / 72 = 13.3 pixels high, which gives the height -13.
  void apply(int dpi = 96) {
    TEditorOptionsContext context;
    context.Settings = &FSettings;
    context.Dpi = dpi;
    context.Warnings = &FWarnings;
    ApplyEditorOptions(FMemo.get(), context);
  }

  void set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    FSettings.WriteString(section, key, value);
  }

  TMemIniFileW FSettings{"", IniEncoding::Utf16LE};
  TOptionWarnings FWarnings;
  std::unique_ptr<TQXMemo> FMemo;
};

// The defaults of every value an empty settings file gives a new plain-text editor.
const Dump& expectedDefaults() {
  // Colours are red + green * 256 + blue * 65536: 255 is pure red, 65535 is yellow, 8421504 is the
  // grey 128, 128, 128, and 3201584 is the green 48, 218, 48. The text fonts show the installed
  // look-alike, such as DejaVu Sans Mono for Consolas, while HexFontName keeps the configured
  // name. The table is built once, on the first call, and lives on, so returning a reference to it
  // is valid.
  static const Dump table = {
      {"SearchContinueMessage", "Message"},
      {"HexBytesPerRow", "16"},
      {"HexBytesPerColumn", "1"},
      {"HexTextAsAscii", "false"},
      {"HighlightCurrentNode", "true"},
      {"HighlightCurrentNodeAll", "true"},
      {"HighlightCurrentNodeMin", "3"},
      {"IndentGuideWidth", "2"},
      {"TripleClickToSelectLine", "true"},
      {"UserDelimiters", "~\u2013\u2014\u2022\u203C\u2026\u2018\u2019\u201C\u201D\u201B\u201F\u00BF\u201A\u201E"
                         "\u2032\u2033\u2034\u00AB\u00BB\u2039\u203A\u00A1"},
      {"OverwritePasteMode", "false"},
      {"DocumentmapHideScrollbar", "false"},
      {"DocumentMapWidth", "180"},
      {"MapHintCtrl", "false"},
      {"AllowURLClick", "false"},
      {"EncloseSelectionWithParenthesis", "true"},
      {"EncloseSelectionWithQuotes", "false"},
      {"NavigationHistoryOffset", "0"},
      {"FontQuality", "0"},
      {"MaxBackupFiles", "3"},
      {"SpellLineColor", "255"},
      {"SpellLineWidth", "1"},
      {"IndentLineWidth", "1"},
      {"HandleCSV", "true"},
      {"GreedyVerticalScroll", "true"},
      {"SearchContinue", "true"},
      {"SearchContinueBeep", "false"},
      {"HomeEndKeysIgnoreSoftBreaks", "false"},
      {"HomeKeyToLineStart", "false"},
      {"WordCompleteActive", "false"},
      {"EndTagsAtCompletion", "false"},
      {"SystemSelectionColors", "false"},
      {"AllowDragText", "true"},
      {"AllowMultiEditMode", "true"},
      {"CopyLineToClipboard", "false"},
      {"CaretScrollDistance", "10"},
      {"CaretScrollVDistance", "1"},
      {"CaretWidth", "1"},
      {"AllowNodes", "true"},
      {"AlwaysShowFoldNodes", "false"},
      {"FoldComments", "false"},
      {"AllowFoldHint", "true"},
      {"OnlyDisplayNamedFolds", "false"},
      {"IgnoreSmallFolds", "false"},
      {"IgnoreSmallFoldsNr", "5"},
      {"NodeColor", "8421504"},
      {"PasteDoNotMoveCursor", "false"},
      {"AutoIndent", "true"},
      {"ShowCursorLine", "false"},
      {"ShowIndentLines", "false"},
      {"ShowIndentLineOnActiveNode", "false"},
      {"ShowIndentLinesDotted", "true"},
      {"ShowIndentLinesDashed", "false"},
      {"AutoCloseBraces", "true"},
      {"AutoCloseBracesText", "false"},
      {"AutoCloseBlocks", "true"},
      {"IndentLineColor1", "3201584"},
      {"IndentLineColor2", std::to_string(204 + 153 * 256 + 255 * 65536)},
      {"IndentLineColor3", std::to_string(127 + 170 * 256 + 255 * 65536)},
      {"SmartHighlight", "true"},
      {"SmartHighlightCase", "false"},
      {"SmartHighlightWholeWords", "true"},
      {"HighlightWordsColor", "255"},
      {"HighlightWordsColorText", "65535"},
      {"AutoHighlightWordsColor", std::to_string(0 + 204 * 256 + 255 * 65536)},
      {"AutoHighlightWordsColorText", "16777215"},
      {"HighlightSelectionColor", std::to_string(80 + 180 * 256 + 80 * 65536)},
      {"HighlightFindColor", std::to_string(255 + 120 * 256)},
      {"HighlightSelectionColorText", "16777215"},
      {"HighlightFindColorText", "16777215"},
      {"SmartBackspace", "false"},
      {"SmartPaste", "false"},
      {"ShowRuler", "false"},
      {"ShowDocumentMap", "false"},
      {"WrapAtRightMargin", "false"},
      {"WrapAtColumn", "false"},
      {"WrapAtColumnValue", "80"},
      {"WrapAtAbsoluteMargin", "false"},
      {"HardWrapAtRightMargin", "false"},
      {"NotepadCursor", "true"},
      {"ResetUndoBuffer", "false"},
      {"KeepTrailing", "false"},
      {"SelectionMoveCaret", "false"},
      {"IndentWrappedLines", "true"},
      {"ForcewrapLength", "8192"},
      {"AutoHideVertScrollBar", "false"},
      {"AutoHideHorzScrollBar", "false"},
      {"ShowMiniToolbar", "true"},
      {"EnableCodeHint", "true"},
      {"ShowCodeHintBelow", "false"},
      {"EnableParamHint", "true"},
      {"ShowParamHintBelow", "true"},
      {"EnableColorHint", "true"},
      {"EnableImageHint", "true"},
      {"AutoCompleteIncludeEmmet", "true"},
      {"AnnotationPanelWidth", "20"},
      {"AutoBlockOnLine", "false"},
      {"SmartTab", "false"},
      {"TabAsSpaces", "false"},
      {"PreserveTab", "true"},
      {"SelectDelimiters", "!\"\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~' \t"},
      {"SelectDelimitersAlt", ",{}<>\"' \t"},
      {"CharSpaceEx", "0"},
      {"TabSize", "3"},
      // Fonts Linux lacks are drawn with their installed look-alikes.
      {"Font", "DejaVu Sans Mono"},
      {"FontSize", "10"},
      {"FontHeight", "-13"},
      {"FontIncreaseValue", "0"},
      {"AltFont", "DejaVu Serif"},
      {"AltFontSize", "10"},
      {"AltFontHeight", "-13"},
      {"UseAltFont", "false"},
      {"PrintFont", "Liberation Mono"},
      {"PrintFontSize", "10"},
      {"DocumentMapFontSize", "0"},
      {"HexFontName", "Consolas"},
      {"HexFontSize", "10"},
      {"ShowSpaces", "false"},
      {"ShowTabs", "false"},
      {"CtrlColorFollowSyntax", "false"},
      {"ShowCRLF", "false"},
      {"HighlightColorValues", "false"},
      {"HtmlMultiSyntax", "true"},
      {"AllowSyntaxInStrings", "false"},
      {"DetectUTF8", "true"},
      {"DetectAll", "false"},
      {"DefaultEncoding", "1252"},
      {"AutoCompletionActive", "true"},
      {"AutoCompletionDelay", "500"},
      {"SaveTabsAsSpaces", "false"},
      {"SaveWithoutTrailingSpaces", "false"},
      {"SaveWithoutTrailingBlankLines", "false"},
      {"AllowTrailingBlankLineAtSave", "false"},
      {"SaveAndRemoveCharacters", "false"},
      {"RemoveCharsString", ""},
      {"TabShouldExpandAbbreviations", "true"},
      {"SpaceShouldExpandAbbreviations", "false"},
      {"WrapAtComplexBreakpoints", "false"},
      {"UndoSize", "100"},
      {"ListFontName", "DejaVu Sans"},
      {"ListFontSize", "8"},
  };
  return table;
}

}  // namespace

TEST_F(MemoOptionsTest, EmptySettingsGiveTheDefaultsTable) {
  apply();
  const Dump dump = dumpOf(*FMemo);
  for (const auto& [name, expected] : expectedDefaults()) {
    // Stops at a missing name, since the at() call below would otherwise throw and hide which
    // option is absent.
    ASSERT_TRUE(dump.count(name)) << name;
    EXPECT_EQ(dump.at(name), expected) << name;
  }
  // The loop finds options that are missing or differ; the equal size finds an option that was
  // added to the dump but not to the table.
  EXPECT_EQ(dump.size(), expectedDefaults().size()) << "every value the options set is in the table";
  EXPECT_TRUE(FWarnings.empty());

  // No settings table at all reads the same defaults.
  auto other = std::make_unique<TQXMemo>();
  // A default context also has no warnings list and no density set by the test. That the dumps
  // match shows it ends up with the same pixel sizes as 96 dots per inch.
  ApplyEditorOptions(other.get(), TEditorOptionsContext{});
  EXPECT_EQ(dumpOf(*other), dump);
  ApplyEditorOptions(nullptr, TEditorOptionsContext{});  // no editor: nothing happens
}

TEST_F(MemoOptionsTest, ModifiedAndMalformedKeys) {
  // One row is a set of keys written together, the one option to look at afterwards, its text in
  // the dump, and whether a warning is expected.
  struct Case {
    std::vector<std::array<std::u16string, 3>> Keys;
    std::string Property;
    std::string Expected;
    // A warning stands for text that can't be read as the kind of value wanted. A readable number
    // outside its bounds is moved to the nearest bound silently: a font quality of 99 becomes 6
    // with no warning.
    bool Warned;
  };
  // MaxColumnWidth stays within 512 and 16384, so 100 becomes 512 and 50000 becomes 16384. The
  // infinity sign is accepted as an undo size and gives INT_MAX. Disdrag is inverted: 1 turns
  // dragging off. DocumentmapWidth may have a fraction, which is cut off: 200.7 gives 200.
  // WrapAtColumn wins when both wrap options are on, and the indent line on the active node needs
  // IndentLines too. A font size of 12 gives 12 * 96 / 72 = 16 pixels, hence the height -16, and a
  // size of 0 is raised to 4.
  const std::vector<Case> cases = {
      {{{u"EditorMisc", u"MaxColumnWidth", u"100"}}, "ForcewrapLength", "512", false},
      {{{u"EditorMisc", u"MaxColumnWidth", u"8192"}}, "ForcewrapLength", "8192", false},
      {{{u"EditorMisc", u"MaxColumnWidth", u"50000"}}, "ForcewrapLength", "16384", false},
      {{{u"EditorMisc", u"UndoRedoSize", u"\u221E"}}, "UndoSize", std::to_string(INT_MAX), false},
      {{{u"EditorMisc", u"UndoRedoSize", u"250"}}, "UndoSize", "250", false},
      {{{u"EditorMisc", u"UndoRedoSize", u"abc"}}, "UndoSize", "100", true},
      {{{u"EditorMisc", u"Disdrag", u"1"}}, "AllowDragText", "false", false},
      {{{u"EditorMisc", u"Disdrag", u"0"}}, "AllowDragText", "true", false},
      {{{u"EditorMisc", u"Disdrag", u"yes"}}, "AllowDragText", "true", true},
      {{{u"EditorMisc", u"IndentLines", u"0"}, {u"EditorMisc", u"ShowIndentLineOnActiveNode", u"1"}},
       "ShowIndentLineOnActiveNode", "false", false},
      {{{u"EditorMisc", u"IndentLines", u"1"}, {u"EditorMisc", u"ShowIndentLineOnActiveNode", u"1"}},
       "ShowIndentLineOnActiveNode", "true", false},
      // The four numbers held as text: a text that is no number gives the default.
      {{{u"Save", u"BackupMax", u"three"}}, "MaxBackupFiles", "3", true},
      {{{u"Save", u"BackupMax", u" 7 "}}, "MaxBackupFiles", "7", false},
      {{{u"Save", u"BackupMax", u"-5"}}, "MaxBackupFiles", "0", false},
      {{{u"EditorMisc", u"AutoCompleteDelayValue", u"250"}}, "AutoCompletionDelay", "250", false},
      {{{u"EditorMisc", u"AutoCompleteDelayValue", u"1e3"}}, "AutoCompletionDelay", "500", true},
      {{{u"EditorMisc", u"NavigationHistoryOffset", u"4x"}}, "NavigationHistoryOffset", "0", true},
      // Numbers are read whole, within int, and kept within a bound.
      {{{u"EditorMisc", u"HighlightMinNumLines", u"12abc"}}, "HighlightCurrentNodeMin", "3", true},
      {{{u"EditorMisc", u"Distance", u"99999999999"}}, "CaretScrollDistance", "10", true},
      {{{u"EditorMisc", u"CaretWidth", u"1000"}}, "CaretWidth", "50", false},
      {{{u"EditorMisc", u"CaretWidth", u"0x10"}}, "CaretWidth", "1", true},
      {{{u"Options EditMisc", u"DocumentmapWidth", u"200.7"}}, "DocumentMapWidth", "200", false},
      {{{u"Options EditMisc", u"DocumentmapWidth", u"wide"}}, "DocumentMapWidth", "180", true},
      {{{u"EditorMisc", u"NotepadCursor", u"0"}}, "NotepadCursor", "false", false},
      {{{u"EditorMisc", u"WrapAtRightMargin", u"1"}, {u"EditorMisc", u"WrapAtColumn", u"1"}}, "WrapAtRightMargin",
       "false", false},
      {{{u"EditorMisc", u"WrapAtRightMargin", u"1"}}, "WrapAtRightMargin", "true", false},
      {{{u"EditorMisc", u"DefaultOpenEncoding", u"50001"}}, "DefaultEncoding", "1252", false},
      {{{u"EditorMisc", u"DefaultOpenEncoding", u"65001"}}, "DefaultEncoding", "65001", false},
      {{{u"Search", u"ContinueMessage", u"0"}}, "SearchContinueMessage", "", false},
      {{{u"Customize", u"GUIFontSize", u"12"}}, "ListFontSize", "12", false},
      {{{u"Customize", u"MemoFontQuality", u"3"}}, "FontQuality", "3", false},
      {{{u"Customize", u"MemoFontQuality", u"99"}}, "FontQuality", "6", false},
      {{{u"EditorMisc", u"ShowWhiteSpaces", u"1"}}, "ShowTabs", "true", false},
      {{{u"Save", u"RemoveCharactersString", u"\u00A0\u200B"}}, "RemoveCharsString", "\u00A0\u200B", false},
      {{{u"EditorMisc", u"EditorFontIncrease", u"2"}}, "FontIncreaseValue", "2", false},
      {{{u"Text", u"FontSize", u"big"}}, "FontSize", "10", true},
      {{{u"Default FontAndTabs", u"TabSize", u"8"}}, "TabSize", "8", false},
      {{{u"Default FontAndTabs", u"Font", u"Liberation Mono"}, {u"Text", u"FontSize", u"12"}}, "Font",
       "Liberation Mono", false},
      {{{u"Text", u"FontSize", u"12"}}, "FontHeight", "-16", false},
      {{{u"Text", u"FontSize", u"0"}}, "FontSize", "4", false},
  };
  for (const Case& c : cases) {
    // Settings, warnings and editor are all renewed for each row, because any of them would carry
    // the effect of one row into the next.
    FSettings.Clear();
    FWarnings.clear();
    FMemo = std::make_unique<TQXMemo>();
    std::string label;
    for (const auto& [section, key, value] : c.Keys) {
      set(section, key, value);
      // Collects the keys of the row in readable form, so that a failure names the settings that
      // caused it.
      label += "[" + utf8(section) + "] " + utf8(key) + "=" + utf8(value) + " ";
    }
    apply();
    EXPECT_EQ(dumpOf(*FMemo).at(c.Property), c.Expected) << label;
    // Compares only whether there was a warning, not which key it names; the test of malformed
    // keys further down checks the key and its text.
    EXPECT_EQ(!FWarnings.empty(), c.Warned) << label;
  }
}

// Opening and new documents have separate keys, so the two results can differ: in the last row
// files open as 1252 while new documents are UTF-8.
TEST_F(MemoOptionsTest, DefaultEncodingIsUtf8WithoutAMarkWhereTheLocaleSpeaksUtf8) {
  // The user's own values win; without them the locale decides.
  struct Case {
    bool localeUtf8;
    std::vector<std::array<std::u16string, 3>> Keys;
    int openEncoding;
    int newCodePage;
    // Whether a new document starts with a byte order mark.
    bool newBOM;
  };
  // The same code page can lead to a different mark. With no keys in a UTF-8 locale, new documents
  // are 65001 without a mark; with DefaultEncoding=65001 written by the user, they are 65001 with
  // one. DefaultEncodingBOM decides when it is present. The values 50001 for opening and 0 for new
  // documents stand for the default of the locale, so both give 65001 in the fourth row.
  const std::vector<Case> cases = {
      {true, {}, 65001, 65001, false},
      {false, {}, 1252, 1252, true},
      {true, {{u"EditorMisc", u"DefaultOpenEncoding", u"1252"}, {u"EditorMisc", u"DefaultEncoding", u"1251"}}, 1252, 1251, true},
      {true, {{u"EditorMisc", u"DefaultOpenEncoding", u"50001"}, {u"EditorMisc", u"DefaultEncoding", u"0"}}, 65001, 65001, true},
      {true, {{u"EditorMisc", u"DefaultEncoding", u"65001"}}, 65001, 65001, true},
      {true, {{u"EditorMisc", u"DefaultEncodingBOM", u"1"}}, 65001, 65001, true},
      {false, {{u"EditorMisc", u"DefaultEncoding", u"65001"}, {u"EditorMisc", u"DefaultEncodingBOM", u"0"}}, 1252, 65001, false},
  };
  for (const Case& c : cases) {
    FSettings.Clear();
    // The locale is read when the encodings are asked for, so the flag must be set before the
    // calls below. TearDown restores it after the last row.
    platform::setLocaleUsesUtf8(c.localeUtf8);
    std::string label = c.localeUtf8 ? "UTF-8 locale " : "8-bit locale ";
    for (const auto& [section, key, value] : c.Keys) {
      set(section, key, value);
      label += "[" + utf8(section) + "] " + utf8(key) + "=" + utf8(value) + " ";
    }
    EXPECT_EQ(ReadDefaultOpenEncoding(&FSettings), c.openEncoding) << label;
    // The direct reader, the load options and, further down, the editor must agree on one
    // encoding; a change to one path alone fails here.
    EXPECT_EQ(ReadLoadOptions(&FSettings).DefaultEncoding, c.openEncoding) << label;
    const TNewDocumentEncoding encoding = ReadNewDocumentEncoding(&FSettings);
    EXPECT_EQ(encoding.CodePage, c.newCodePage) << label;
    EXPECT_EQ(encoding.UseBOM, c.newBOM) << label;
    FMemo = std::make_unique<TQXMemo>();
    apply();
    EXPECT_EQ(FMemo->DefaultEncoding(), c.openEncoding) << label;
  }
}

TEST_F(MemoOptionsTest, EmptyUndoSizeKeepsTheLimitAndAMalformedKeyStopsNothing) {
  // 300 differs from the default of 100, so the check below can tell a limit that was kept from
  // one that was reset.
  FMemo->SetUndoSize(300);
  set(u"EditorMisc", u"UndoRedoSize", u"");
  apply();
  EXPECT_EQ(FMemo->UndoSize(), 300);

  // A malformed key early in the list: the keys after it are applied all the same.
  set(u"Save", u"BackupMax", u"three");
  set(u"EditorMisc", u"ShowRuler", u"1");
  set(u"EditorMisc", u"UndoRedoSize", u"77");
  // This second call works on the same editor, with the empty undo size now overwritten by 77. The
  // malformed backup count falls back to 3, and the ruler and the undo size still take effect.
  apply();
  EXPECT_EQ(FMemo->MaxBackupFiles(), 3);
  EXPECT_TRUE(FMemo->ShowRuler());
  EXPECT_EQ(FMemo->UndoSize(), 77);
  // One bad key gives one warning, which carries the key and the text exactly as it was written,
  // so the user can be shown what to correct.
  ASSERT_EQ(FWarnings.size(), 1u);
  EXPECT_EQ(FWarnings[0].Key, u"BackupMax");
  EXPECT_EQ(FWarnings[0].Value, u"three");
}

// Each row scales the sizes from 96 dots per inch: a guide of 2, a line of 1 and a panel of 20
// pixels.
TEST_F(MemoOptionsTest, PixelSizesFollowTheDensity) {
  struct Case {
    int Dpi;
    int IndentGuideWidth;  // halves to the even neighbour
    int IndentLineWidth;   // rounded down
    int AnnotationWidth;
  };
  // At 120 the factor is 1.25: the guide is 2.5 and goes to the even 2, the line is 1.25 and
  // becomes 1, the panel is 25. At 144 the factor is 1.5: the guide is exactly 3, the line of 1.5
  // is cut to 1, the panel is 30.
  const Case cases[] = {{96, 2, 1, 20}, {120, 2, 1, 25}, {144, 3, 1, 30}, {192, 4, 2, 40}};
  for (const Case& c : cases) {
    FMemo = std::make_unique<TQXMemo>();
    // The panel must be switched on before the options are applied, since its width is set only
    // for an editor that has one.
    FMemo->SetHasAnnotationPanel(true);
    apply(c.Dpi);
    EXPECT_EQ(FMemo->IndentGuideWidth(), c.IndentGuideWidth) << c.Dpi;
    EXPECT_EQ(FMemo->IndentLineWidth(), c.IndentLineWidth) << c.Dpi;
    EXPECT_EQ(FMemo->AnnotationPanelWidth(), c.AnnotationWidth) << c.Dpi;
  }
  // Without an annotation panel its width is not touched.
  FMemo = std::make_unique<TQXMemo>();
  // 7 is a width the scaling wouldn't produce: at 144 the options would have set 30.
  FMemo->SetAnnotationPanelWidth(7);
  apply(144);
  EXPECT_EQ(FMemo->AnnotationPanelWidth(), 7);
}

// Two sets of hex keys are written together with different values, so a mix-up between text and
// binary documents shows in the results.
TEST_F(MemoOptionsTest, BinaryDocumentsTakeTheBinaryHexLayoutAndTheHexFont) {
  set(u"Hex General", u"BinaryBytesPerRow", u"32");
  set(u"Hex General", u"BinaryBytesPerColumn", u"4");
  set(u"Hex General", u"BinaryAscii", u"1");
  set(u"Hex General", u"TextBytesPerRow", u"8");
  set(u"Hex General", u"TextBytesPerColumn", u"2");
  apply();
  // The view has rows of 16, 24 or 32 units and groups of 1 or 2 bytes: other values go to the nearest.
  EXPECT_EQ(FMemo->HexBytesPerRow(), 16);
  // The text keys apply here: 8 per row went up to 16, and 2 per column is allowed as it is. The
  // ASCII setting of the binary set has no effect on a text document.
  EXPECT_EQ(FMemo->HexBytesPerColumn(), 2);
  EXPECT_FALSE(FMemo->HexTextAsAscii());

  FMemo = std::make_unique<TQXMemo>();
  // The mode decides which set of keys is read, so it has to be set before the options are
  // applied.
  FMemo->SetBinaryMode(true);
  apply();
  EXPECT_EQ(FMemo->HexBytesPerRow(), 32);
  // The configured 4 goes down to 2, the largest group the view has, while 32 per row is kept.
  EXPECT_EQ(FMemo->HexBytesPerColumn(), 2);
  EXPECT_TRUE(FMemo->HexTextAsAscii());
  // A binary document doesn't take the usual text layout: the tab is one column wide and words end
  // only at a space or a tab, without the punctuation of the text defaults.
  const Dump dump = dumpOf(*FMemo);
  EXPECT_EQ(dump.at("TabSize"), "1");
  EXPECT_EQ(dump.at("SelectDelimiters"), " \t");
  EXPECT_EQ(dump.at("SelectDelimitersAlt"), " \t");
  EXPECT_EQ(dump.at("Font"), "DejaVu Sans Mono");
  EXPECT_EQ(dump.at("FontSize"), "10");
  // Screen and printer both use the look-alike of the hex font Consolas here; a text document
  // prints in Liberation Mono instead.
  EXPECT_EQ(dump.at("PrintFont"), "DejaVu Sans Mono");
  EXPECT_EQ(dump.at("AltFont"), "Liberation Mono");
  EXPECT_EQ(dump.at("HexFontName"), "Consolas");
  EXPECT_EQ(dump.at("ShowDocumentMap"), "false");
}

TEST_F(MemoOptionsTest, ColourValuesOnlyForTheListedHighlighters) {
  set(u"EditorMisc", u"HighlightColors", u"1");
  const std::vector<std::u16string> types = ColorHighlighterTypes(&FSettings);
  // With the feature on and no list given, these three types are the default.
  ASSERT_EQ(types, (std::vector<std::u16string>{u"css", u"less", u"sass"}));
  struct Case {
    std::u16string Syntax;
    bool Marked;
  };
  // "CSS" matches the listed "css", so case is ignored. An empty syntax type, as in a plain text
  // document, matches nothing.
  for (const Case& c : {Case{u"CSS", true}, Case{u"less", true}, Case{u"Python", false}, Case{u"", false}}) {
    FMemo = std::make_unique<TQXMemo>();
    // The syntax type must be known before the options are applied, because the result depends on
    // it.
    FMemo->SetSyntaxType(c.Syntax);
    apply();
    EXPECT_EQ(FMemo->HighlightColorValues(), c.Marked) << utf8(c.Syntax);
  }
  set(u"EditorMisc", u"HighlightColorsInFileTypes", u"|Python||");
  // The list is split at the bars and its empty parts are dropped, so "|Python||" gives one entry.
  // An own list replaces the default types and isn't added to them.
  EXPECT_EQ(ColorHighlighterTypes(&FSettings), std::vector<std::u16string>{u"Python"});
}

TEST_F(MemoOptionsTest, ADamagedSettingsFileGivesTheDefaults) {
  test::TemporaryFolder folder;
  const std::string path = folder.path() + "/Wexo.ini";
  std::string garbage = "\xFF\xFE[Edi\0\0\xD8\x00torMisc]\r\nMaxColumnWidth=\xFF\xFF\r\n[Save\nBackupMax=\x01\x02";
  // 37 is odd, so the 256 steps give each byte value exactly once, in a mixed but repeatable
  // order.
  for (int i = 0; i < 256; ++i) garbage.push_back(static_cast<char>(i * 37));
  // The stream is a temporary that is closed at the end of this statement, so the bytes are on
  // disk before the next line reads the file.
  std::ofstream(path, std::ios::binary) << garbage;
  TMemIniFileW damaged(path, IniEncoding::Utf16LE);
  // The context is built by hand because apply() would use the settings of the fixture. No
  // warnings list is given, which the options must accept.
  TEditorOptionsContext context;
  context.Settings = &damaged;
  ApplyEditorOptions(FMemo.get(), context);
  const Dump dump = dumpOf(*FMemo);
  EXPECT_EQ(dump.at("ForcewrapLength"), "8192");
  EXPECT_EQ(dump.at("MaxBackupFiles"), "3");
  EXPECT_EQ(dump.at("TabSize"), "3");
}

// Shows which section the values come from and where a missing value is looked up next, using one
// settings table per row.
TEST(FontAndTabsChain, SectionChoiceAndFallbacks) {
  struct Case {
    const char* Name;
    std::vector<std::array<std::u16string, 3>> Keys;
    std::u16string SyntaxKey;
    bool Terminal;
    // The section that was chosen, which isn't always the one a value came from: the fallbacks
    // fill in values but don't change this name.
    std::u16string Section;
    int TabSize;
    std::u16string Font;
    int FontSize;
  };
  // In the first row ThemeColorStyle=1 selects "Python FontAndTabs", which gives the tab size 2.
  // The font is missing there and comes from "Default FontAndTabs", the font size 12 comes from
  // "Syntax General", and the 9 in the bare Python section is ignored. Without the switch, or with
  // 0, the bare section is used, and if that is missing too, Text. Text reaches "Syntax General"
  // only through its themed section: the fourth row keeps the font size 10 although 14 is written
  // there.
  const std::vector<Case> cases = {
      {"themed section, then the shared fallback, then the highlighters' base",
       {{u"Python FontAndTabs", u"ThemeColorStyle", u"1"},
        {u"Python FontAndTabs", u"TabSize", u"2"},
        {u"Default FontAndTabs", u"Font", u"Shared Mono"},
        {u"Syntax General", u"FontSize", u"12"},
        {u"Python", u"TabSize", u"9"}},
       u"Python", false, u"Python FontAndTabs", 2, u"Shared Mono", 12},
      {"no ThemeColorStyle: the bare section",
       {{u"Python FontAndTabs", u"TabSize", u"2"}, {u"Python", u"TabSize", u"5"}},
       u"Python", false, u"Python", 5, u"Consolas", 10},
      {"ThemeColorStyle off: the bare section",
       {{u"Python FontAndTabs", u"ThemeColorStyle", u"0"}, {u"Python", u"TabSize", u"5"}},
       u"Python", false, u"Python", 5, u"Consolas", 10},
      {"neither section: Text, never the highlighters' base",
       {{u"Syntax General", u"TabSize", u"7"}, {u"Syntax General", u"FontSize", u"14"}, {u"Text", u"TabSize", u"6"}},
       u"Python", false, u"Text", 6, u"Consolas", 10},
      {"plain text with a themed section falls back to the highlighters' base",
       {{u"Text FontAndTabs", u"ThemeColorStyle", u"1"}, {u"Syntax General", u"TabSize", u"7"}, {u"Text", u"TabSize", u"6"}},
       u"Text", false, u"Text FontAndTabs", 7, u"Consolas", 10},
      {"ASCII art uses Terminal",
       {{u"Terminal", u"Font", u"Term"}, {u"Text", u"Font", u"Plain"}},
       u"Terminal", true, u"Terminal", 3, u"Term", 10},
      {"a size that is no number gives its default",
       {{u"Text", u"FontSize", u"big"}, {u"Text", u"TabSize", u""}},
       u"Text", false, u"Text", 3, u"Consolas", 10},
  };
  for (const Case& c : cases) {
    TMemIniFileW settings("", IniEncoding::Utf16LE);
    for (const auto& [section, key, value] : c.Keys) settings.WriteString(section, key, value);
    const TFontAndTabs values = ResolveFontAndTabs(&settings, c.SyntaxKey, c.Terminal);
    // Converted to UTF-8 so that a failure prints readable names.
    EXPECT_EQ(utf8(values.Section), utf8(c.Section)) << c.Name;
    EXPECT_EQ(values.TabSize, c.TabSize) << c.Name;
    EXPECT_EQ(utf8(values.Font), utf8(c.Font)) << c.Name;
    EXPECT_EQ(values.FontSize, c.FontSize) << c.Name;
  }
}

// Covers the values that don't simply follow the chain: the link between the two tab options, and
// the fonts that have general keys of their own.
TEST(FontAndTabsChain, TabsPrintMapAndHexFonts) {
  struct Case {
    std::vector<std::array<std::u16string, 3>> Keys;
    bool TabAsSpaces;
    bool PreserveTabs;
  };
  // PreserveTabs counts only while TabAsSpaces is on. In the last row it is written as 0 and still
  // comes back true, because tabs aren't replaced by spaces there. Left out, it is true as well.
  const Case tabCases[] = {
      {{{u"Text", u"TabAsSpaces", u"1"}, {u"Text", u"PreserveTabs", u"0"}}, true, false},
      {{{u"Text", u"TabAsSpaces", u"1"}}, true, true},
      {{{u"Text", u"TabAsSpaces", u"0"}, {u"Text", u"PreserveTabs", u"0"}}, false, true},
  };
  for (const Case& c : tabCases) {
    TMemIniFileW settings("", IniEncoding::Utf16LE);
    for (const auto& [section, key, value] : c.Keys) settings.WriteString(section, key, value);
    const TFontAndTabs values = ResolveFontAndTabs(&settings, u"Text", false);
    EXPECT_EQ(values.TabAsSpaces, c.TabAsSpaces);
    EXPECT_EQ(values.PreserveTabs, c.PreserveTabs);
  }

  TMemIniFileW settings("", IniEncoding::Utf16LE);
  // With nothing set, the names are the configured defaults such as Courier New. The look-alikes
  // seen in the editor's dump are chosen later, when the options are applied.
  TFontAndTabs values = ResolveFontAndTabs(&settings, u"Python", false);
  EXPECT_EQ(values.PrintFont, u"Courier New");
  EXPECT_EQ(values.PrintFontSize, 10);
  EXPECT_EQ(values.HexFont, u"Consolas");
  EXPECT_EQ(values.HexFontSize, 10);
  EXPECT_EQ(values.DocumentMapFontSize, 0);
  EXPECT_EQ(values.SelectDelimiters, kDefaultSelectDelimiters);
  // The lengths catch a character lost or doubled in these long literals. The editor ends up with
  // 32 and 9 selection delimiters, two more than the 30 and 7 here, the last two being space and
  // tab.
  EXPECT_EQ(kDefaultSelectDelimiters.size(), 30u);
  EXPECT_EQ(kDefaultSelectDelimitersAlt.size(), 7u);
  EXPECT_EQ(kDefaultEditDelimiters.size(), 23u);

  // These keys lie in general sections and serve as fallbacks for the hex font, the map and the
  // print size when the chosen section has none.
  settings.WriteString(u"Hex General", u"Font", u"Hex Mono");
  settings.WriteString(u"Hex General", u"FontSize", u"9");
  settings.WriteString(u"EditorMisc", u"DocumentMapFontSize", u"3");
  settings.WriteString(u"Default FontAndTabs", u"PrintFontSize", u"11");
  // The result is a snapshot, so the values have to be resolved again after each change of the
  // settings.
  values = ResolveFontAndTabs(&settings, u"Python", false);
  EXPECT_EQ(values.HexFont, u"Hex Mono");
  EXPECT_EQ(values.HexFontSize, 9);
  EXPECT_EQ(values.DocumentMapFontSize, 3);
  EXPECT_EQ(values.PrintFontSize, 11);
  // Python has no section of its own here, so Text is the chosen one. Its keys come before the
  // general ones: Own Hex replaces Hex Mono, and the map size 2 replaces 3.
  settings.WriteString(u"Text", u"HexViewFont", u"Own Hex");
  settings.WriteString(u"Text", u"DocumentMapFontSize", u"2");
  values = ResolveFontAndTabs(&settings, u"Python", false);
  EXPECT_EQ(values.HexFont, u"Own Hex");
  EXPECT_EQ(values.DocumentMapFontSize, 2);
}

TEST(SettingIntegers, LenientWholeNumbers) {
  struct Case {
    std::u16string Text;
    bool Ok;
    int Value;
  };
  // Spaces around the number and a leading plus or minus are accepted, and both ends of the int
  // range are included. 2147483648, one above the top, is refused and not lowered to INT_MAX. Text
  // after the digits, a fraction, a lone sign and an empty text are refused as well, and so is
  // U+0663, a digit outside ASCII.
  const Case cases[] = {{u"0", true, 0},          {u" 42 ", true, 42},      {u"-7", true, -7},
                        {u"+7", true, 7},         {u"2147483647", true, INT_MAX}, {u"-2147483648", true, INT_MIN},
                        {u"2147483648", false, 0}, {u"", false, 0},          {u"-", false, 0},
                        {u"1.5", false, 0},       {u"12abc", false, 0},     {u"\u0663", false, 0}};
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(ParseSettingInteger(c.Text, value), c.Ok) << utf8(c.Text);
    // The number is compared only after success, so the test leaves open what the output holds
    // when the text is refused.
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << utf8(c.Text);
    }
  }
}
