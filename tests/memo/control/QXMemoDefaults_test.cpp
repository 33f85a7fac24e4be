// A new document editor's state, property by property, against the documented defaults.
#include <QFontMetrics>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/worker/BkThread.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"

namespace wexo {
namespace {

// Checks what a newly built editor reports before anything is done to it, and how the data folder
// given to one editor carries over to later ones. The Text overloads and Rgb turn bools, numbers,
// enums, colours and UTF-16 text into one printable form, so that a single table of label, reader
// and expected string covers properties of different types. A loop runs each reader on the same
// untouched editor and compares the strings. The second test works on static state that outlives
// an editor, so it has to set that state again before it ends.
std::string Text(bool value) { return value ? "true" : "false"; }
// Prints plain decimal with the sign kept, so an unset index reads "-1". A long long or size_t
// argument does not compile: its conversions to bool, int and unsigned rank equally and the call
// is ambiguous. That is why the row length below is cast to int before it is passed.
std::string Text(int value) { return std::to_string(value); }
// Needed as an overload of its own: with only bool and int to choose from, an unsigned argument
// would be ambiguous. It also keeps values above the int range positive in the output.
std::string Text(unsigned value) { return std::to_string(value); }
// Converts UTF-16 to UTF-8 through QString, since gtest prints the result as a byte string. Pass a
// std::u16string here and not a bare u"..." literal: a pointer converts to bool by a standard
// conversion, which beats the constructor of the string class, so Text(u"abc") would give "true".
std::string Text(const std::u16string& value) { return QString::fromStdU16String(value).toStdString(); }
// Gives an expected colour in the same decimal form a colour getter gets from Text. The cast
// selects the int overload whatever integer type colors::RGB returns, so both sides of a
// comparison are printed by the same rule.
std::string Rgb(int r, int g, int b) { return Text(static_cast<int>(colors::RGB(r, g, b))); }
// The constraint keeps this template to enums. Without it a long long would match the template
// exactly, better than it matches the overloads above, and would be narrowed to int without a word
// instead of being refused by the compiler.
template <typename Enum>
  requires std::is_enum_v<Enum>
std::string Text(Enum value) {
  // A scoped enum has no implicit conversion to a number, hence the cast. Expected values in the
  // table pass through here too, so a failure shows two numbers, not the names of the enumerators.
  return std::to_string(static_cast<int>(value));
}

// One row of the table: a label, a way to read the property and the text it should give. It is an
// aggregate filled by position from braces, so changing the order of the fields means changing
// each row as well.
struct DefaultCase {
  // Used only as the label of a failed comparison and not looked up anywhere, so it may be free
  // text such as "row 0 length". The pointer is not owned; the rows pass string literals, which
  // live as long as the program.
  const char* Property;
  // Returning a string lets a bool, an enum, a colour or several joined values share one field
  // type. The editor arrives as a const reference, so a row can call only const members, which
  // keeps one row from plainly setting a property that a later row reads.
  std::function<std::string(const TQXMemo&)> Read;
  // An owned string, because some expectations are literals and others are worked out while the
  // table is being built, such as the platform's default encoding or the colours made by Rgb.
  std::string Expected;
};

// Holds no editor of its own, since the two tests create theirs in different ways: one needs a
// single untouched instance, the other several instances built in a set order.
class MemoDefaultsTest : public ::testing::Test {
protected:
  // Runs once, before the first test of the suite, and not before each test. Qt needs the
  // application object to exist before a widget is constructed, and the editors are constructed
  // inside the test bodies, so this is early enough for both of them.
  static void SetUpTestSuite() { test::guiApplication(); }
};

// One editor serves the whole table, so each row sees the state the constructor left. To add a
// property, add a row whose reader and expected text use the same Text overload; a bool expects
// "true" or "false", not "1" or "0".
TEST_F(MemoDefaultsTest, EveryPropertyOfANewEditorHasItsDefault) {
  // No setter, text or show() may come between this line and the loop, or the table would no
  // longer measure defaults. Because the editor is never shown, both scroll bars report that they
  // are not visible, although the ScrollBars row expects ssBoth.
  TQXMemo memo;
  // All 24 colour bits set: 255 * 65536 + 255 * 256 + 255 = 16777215. Written as a number, it does
  // not go through colors::RGB, so the rows that use it test the getters against a fixed value.
  const std::string white = Text(16777215);
  // Shared by the region, block line, document map page, hex text and hex current line rows.
  // Changing it moves the expectation of all five; a row whose default parts from the others needs
  // its own Rgb call.
  const std::string grey = Rgb(128, 128, 128);
  // The order matters as much as the set, because the rows compare whole strings. The two escapes
  // stand for the currency sign and the pound sign and keep the literal independent of the
  // encoding the source is saved in. Space and tab are absent here on purpose of the comparison:
  // the CachedDelimiters row expects the string as it is, while the SelectDelimiters row appends
  // both to it.
  const std::u16string delimiters = u"!\"#\u00A4%&/()=?@\u00A3${}[]*;:,.<>|\\-+~'";
  // Counts UTF-16 units, so each escaped sign is one, as are the escaped quote and the escaped
  // backslash. A slip in the escaping changes the count and stops the test here, before it can
  // look like a wrong default. Once Text has made it UTF-8 the same string is 33 bytes, since the
  // two signs outside ASCII take two bytes each.
  ASSERT_EQ(delimiters.size(), 31u);
  // Expected values are computed here, after the editor exists and before a reader runs. Some rows
  // join several values without a separator: the tag pair "-1-1-10" is -1, -1, -1 and 0, and the
  // SmartHighlight row "falsefalsetrue" is three bools in a row. The tag lines row builds its
  // expectation with a lambda called on the spot, which repeats "-1" 21 times to match the 21
  // entries its reader joins. The bookmark table prints one digit for each of ten slots, 0 meaning
  // that the slot is empty.
  const std::vector<DefaultCase> cases = {
      // Text and files
      {"row count", [](const TQXMemo& m) { return Text(m.Lines().Count()); }, "1"},
      {"row 0 length", [](const TQXMemo& m) { return Text(static_cast<int>(m.Lines().Get(0).size())); }, "0"},
      {"Modified", [](const TQXMemo& m) { return Text(m.Modified()); }, "false"},
      {"ModifiedAndSaved", [](const TQXMemo& m) { return Text(m.ModifiedAndSaved()); }, "false"},
      {"UndoSize", [](const TQXMemo& m) { return Text(m.UndoSize()); }, "100"},
      {"TextCoding", [](const TQXMemo& m) { return Text(m.TextCoding()); }, Text(TTextCoding::tcAnsi)},
      {"DefaultEncoding", [](const TQXMemo& m) { return Text(m.DefaultEncoding()); }, Text(platform::defaultEncoding())},
      {"CodePageXML", [](const TQXMemo& m) { return Text(m.CodePageXML()); }, "-1"},
      {"BinaryMode", [](const TQXMemo& m) { return Text(m.BinaryMode()); }, "false"},
      {"HasLoaded", [](const TQXMemo& m) { return Text(m.HasLoaded()); }, "false"},
      {"KeepTrailing", [](const TQXMemo& m) { return Text(m.KeepTrailing()); }, "false"},
      {"Version", [](const TQXMemo& m) { return Text(m.Version()); }, "0"},
      {"EdCfg_IndentSize", [](const TQXMemo& m) { return Text(m.EdCfg_IndentSize()); }, "-1"},
      {"EdCfg_TabWidth", [](const TQXMemo& m) { return Text(m.EdCfg_TabWidth()); }, "-1"},
      // Caret and selection
      {"CurX", [](const TQXMemo& m) { return Text(m.CurX()); }, "0"},
      {"CurY", [](const TQXMemo& m) { return Text(m.CurY()); }, "0"},
      {"CaretWidth", [](const TQXMemo& m) { return Text(m.CaretWidth()); }, "1"},
      {"CaretX", [](const TQXMemo& m) { return Text(m.CaretX()); }, "0"},
      {"SelStartX", [](const TQXMemo& m) { return Text(m.SelStartX()); }, "0"},
      {"SelEndY", [](const TQXMemo& m) { return Text(m.SelEndY()); }, "0"},
      {"SelCharPos", [](const TQXMemo& m) { return Text(m.SelCharPos().x) + "," + Text(m.SelCharPos().Y); }, "-1,-1"},
      {"CaretScrollDistance", [](const TQXMemo& m) { return Text(m.CaretScrollDistance()); }, "10"},
      {"CaretScrollVDistance", [](const TQXMemo& m) { return Text(m.CaretScrollVDistance()); }, "1"},
      {"CurrentNavigateY", [](const TQXMemo& m) { return Text(m.CurrentNavigateY()); }, "-1000"},
      {"PrevNavigateY", [](const TQXMemo& m) { return Text(m.PrevNavigateY()); }, "-1000"},
      {"HasCursorMoved", [](const TQXMemo& m) { return Text(m.HasCursorMoved()); }, "true"},
      {"ColumnMode", [](const TQXMemo& m) { return Text(m.ColumnMode()); }, "false"},
      {"SelectionMode", [](const TQXMemo& m) { return Text(m.SelectionMode()); }, "false"},
      {"CachedDelimiters", [](const TQXMemo& m) { return Text(m.CachedDelimiters()); }, Text(delimiters)},
      {"SelectDelimiters", [](const TQXMemo& m) { return Text(m.SelectDelimiters()); }, Text(delimiters + u" \t")},
      {"SelectDelimitersAlt", [](const TQXMemo& m) { return Text(m.SelectDelimitersAlt()); }, "{}[]<>.,;: \t"},
      {"SyncEditBkColor", [](const TQXMemo& m) { return Text(m.SyncEditBkColor()); }, Rgb(224, 252, 255)},
      // View
      {"TopLine", [](const TQXMemo& m) { return Text(m.TopLine()); }, "0"},
      {"LeftCol", [](const TQXMemo& m) { return Text(m.LeftCol()); }, "0"},
      {"Margin", [](const TQXMemo& m) { return Text(m.Margin()); }, "1"},
      {"GutterWidth", [](const TQXMemo& m) { return Text(m.GutterWidth()); }, "24"},  // the gutter's first width: no numbers, no syntax
      {"RightMargin", [](const TQXMemo& m) { return Text(m.RightMargin()); }, "80"},
      {"RightMarginColor", [](const TQXMemo& m) { return Text(m.RightMarginColor()); }, Rgb(226, 226, 226)},
      {"MaxTextWidth", [](const TQXMemo& m) { return Text(m.MaxTextWidth()); }, "0"},
      {"ScrollBars", [](const TQXMemo& m) { return Text(m.ScrollBars()); }, Text(TScrollStyle::ssBoth)},
      {"ScrollMode", [](const TQXMemo& m) { return Text(m.ScrollMode()); }, Text(TScrollMode::smAuto)},
      {"AutoHideVertScrollBar", [](const TQXMemo& m) { return Text(m.AutoHideVertScrollBar()); }, "false"},
      {"vertical bar shown", [](const TQXMemo& m) { return Text(m.verticalScrollBar()->isVisible()); }, "false"},
      {"horizontal bar shown", [](const TQXMemo& m) { return Text(m.horizontalScrollBar()->isVisible()); }, "false"},
      {"ScrollBarThickness", [](const TQXMemo& m) { return Text(m.ScrollBarThickness()); }, "17"},
      {"LetRefresh", [](const TQXMemo& m) { return Text(m.LetRefresh()); }, "true"},
      {"NoUpdate", [](const TQXMemo& m) { return Text(m.NoUpdate()); }, "false"},
      {"SuspendPainting", [](const TQXMemo& m) { return Text(m.SuspendPainting()); }, "false"},
      {"EnableLeftMargin", [](const TQXMemo& m) { return Text(m.EnableLeftMargin()); }, "true"},
      {"LineNumbers", [](const TQXMemo& m) { return Text(m.LineNumbers()); }, "false"},
      {"LineNumberStart", [](const TQXMemo& m) { return Text(m.LineNumberStart()); }, "1"},
      {"ShowRuler", [](const TQXMemo& m) { return Text(m.ShowRuler()); }, "false"},
      {"RulerHeight", [](const TQXMemo& m) { return Text(m.RulerHeight()); }, "0"},
      {"ruler height when shown", [](const TQXMemo& m) { return Text(m.Ruler().FHeight); }, "14"},
      {"ruler place", [](const TQXMemo& m) { return Text(m.Ruler().FLeft) + "," + Text(m.Ruler().FTop) + "," + Text(m.Ruler().FWidth); }, "1,1,0"},
      {"gutter place", [](const TQXMemo& m) { return Text(m.Gutter().FLeft) + "," + Text(m.Gutter().FTop) + "," + Text(m.Gutter().FWidth) + "," + Text(m.Gutter().FHeight); }, "1,1,24,0"},
      {"GutterColor", [](const TQXMemo& m) { return Text(m.GutterColor()); }, Text(colors::clBtnFace)},
      {"GutterColorTo", [](const TQXMemo& m) { return Text(m.GutterColorTo()); }, white},
      {"ActiveLine", [](const TQXMemo& m) { return Text(m.ActiveLine()); }, "-1"},
      {"ListFontName", [](const TQXMemo& m) { return Text(m.ListFontName()); }, "Tahoma"},
      {"ListFontSize", [](const TQXMemo& m) { return Text(m.ListFontSize()); }, "10"},
      {"UseAltFont", [](const TQXMemo& m) { return Text(m.UseAltFont()); }, "false"},
      {"FontQuality", [](const TQXMemo& m) { return Text(m.FontQuality()); }, Text(TFontQuality::fqClearTypeNatural)},
      {"Font family", [](const TQXMemo& m) { return m.Font().family().toStdString(); }, "COURIER NEW"},
      {"Font pixel height", [](const TQXMemo& m) { return Text(m.Font().pixelSize()); }, "13"},
      {"Font style", [](const TQXMemo& m) { return Text(m.Font().bold() || m.Font().italic()); }, "false"},
      {"FontHeight", [](const TQXMemo& m) { return Text(m.FontHeight()); }, "-13"},  // character height, as fonts store it
      {"AltFont", [](const TQXMemo& m) { return m.AltFont().family().toStdString() + " " + Text(m.AltFont().pointSize()); }, "Courier New 10"},
      {"KeyboardCodePage", [](const TQXMemo& m) { return Text(m.KeyboardCodePage()); }, "-1"},
      {"bounds", [](const TQXMemo& m) { return Text(m.x()) + "," + Text(m.y()) + "," + Text(m.width()) + "," + Text(m.height()); }, "0,0,350,250"},
      // Word wrap
      {"WordWrap", [](const TQXMemo& m) { return Text(m.WordWrap()); }, "false"},
      {"ForcewrapLength", [](const TQXMemo& m) { return Text(m.ForcewrapLength()); }, "4096"},
      {"WrapAtRightMargin", [](const TQXMemo& m) { return Text(m.WrapAtRightMargin()); }, "false"},
      {"WrapAtColumnValue", [](const TQXMemo& m) { return Text(m.WrapAtColumnValue()); }, "80"},
      {"IndentWrappedLines", [](const TQXMemo& m) { return Text(m.IndentWrappedLines()); }, "true"},
      // Editing options
      {"TabSize", [](const TQXMemo& m) { return Text(m.TabSize()); }, "4"},
      {"TabAsSpaces", [](const TQXMemo& m) { return Text(m.TabAsSpaces()); }, "true"},
      {"PreserveTab", [](const TQXMemo& m) { return Text(m.PreserveTab()); }, "true"},
      {"WantTab", [](const TQXMemo& m) { return Text(m.WantTab()); }, "true"},
      {"AutoIndent", [](const TQXMemo& m) { return Text(m.AutoIndent()); }, "true"},
      {"DelErase", [](const TQXMemo& m) { return Text(m.DelErase()); }, "true"},
      {"ReadOnly", [](const TQXMemo& m) { return Text(m.ReadOnly()); }, "false"},
      {"OverwritePasteMode", [](const TQXMemo& m) { return Text(m.OverwritePasteMode()); }, "false"},
      {"PasteDoNotMoveCursor", [](const TQXMemo& m) { return Text(m.PasteDoNotMoveCursor()); }, "false"},
      {"EncloseSelectionWithParenthesis", [](const TQXMemo& m) { return Text(m.EncloseSelectionWithParenthesis()); }, "true"},
      {"EncloseSelectionWithQuotes", [](const TQXMemo& m) { return Text(m.EncloseSelectionWithQuotes()); }, "true"},
      {"HomeKeyToLineStart", [](const TQXMemo& m) { return Text(m.HomeKeyToLineStart()); }, "false"},
      {"TripleClickToSelectLine", [](const TQXMemo& m) { return Text(m.TripleClickToSelectLine()); }, "true"},
      {"AllowDragText", [](const TQXMemo& m) { return Text(m.AllowDragText()); }, "true"},
      {"ProcessShortcuts", [](const TQXMemo& m) { return Text(m.ProcessShortcuts()); }, "false"},
      {"CaseSensitive", [](const TQXMemo& m) { return Text(m.CaseSensitive()); }, "false"},
      // Colours and marks
      {"BkColor", [](const TQXMemo& m) { return Text(m.BkColor()); }, white},
      {"BackgroundColor", [](const TQXMemo& m) { return Text(m.BackgroundColor()); }, white},
      {"SelColor", [](const TQXMemo& m) { return Text(m.SelColor()); }, white},
      {"SelBkColor", [](const TQXMemo& m) { return Text(m.SelBkColor()); }, Rgb(0, 0, 128)},
      {"SelectionColor", [](const TQXMemo& m) { return Text(m.SelectionColor()); }, Text(colors::clHighlight)},
      {"TransparentSelection", [](const TQXMemo& m) { return Text(m.TransparentSelection()); }, "true"},
      {"ThemeLight", [](const TQXMemo& m) { return Text(m.ThemeLight()); }, white},
      {"ThemeDark", [](const TQXMemo& m) { return Text(m.ThemeDark()); }, Text(colors::clGradientActiveCaption)},
      {"LineHighlightColor", [](const TQXMemo& m) { return Text(m.LineHighlightColor()); }, Rgb(255, 251, 240)},
      {"LineHighlightBorderColor", [](const TQXMemo& m) { return Text(m.LineHighlightBorderColor()); }, Text(colors::clNone)},
      {"HighlightLine", [](const TQXMemo& m) { return Text(m.HighlightLine()); }, "true"},
      {"HighlightLineBorder", [](const TQXMemo& m) { return Text(m.HighlightLineBorder()); }, "true"},
      {"NodeColor", [](const TQXMemo& m) { return Text(m.NodeColor()); }, Rgb(128, 160, 240)},
      {"RgnColor", [](const TQXMemo& m) { return Text(m.RgnColor()); }, grey},
      {"BlockLineColor", [](const TQXMemo& m) { return Text(m.BlockLineColor()); }, grey},
      {"BlockShow", [](const TQXMemo& m) { return Text(m.BlockShow()); }, "true"},
      {"BookmarkColor", [](const TQXMemo& m) { return Text(m.BookmarkColor()); }, Rgb(200, 220, 255)},
      {"LineChangedColor", [](const TQXMemo& m) { return Text(m.LineChangedColor()); }, "65535"},
      {"LineChangedSavedColor", [](const TQXMemo& m) { return Text(m.LineChangedSavedColor()); }, "65280"},
      {"ErrorLineColor", [](const TQXMemo& m) { return Text(m.ErrorLineColor()); }, Rgb(220, 80, 120)},
      {"WarningLineColor", [](const TQXMemo& m) { return Text(m.WarningLineColor()); }, Rgb(250, 180, 80)},
      {"InformationLineColor", [](const TQXMemo& m) { return Text(m.InformationLineColor()); }, Rgb(80, 120, 250)},
      {"HintLineColor", [](const TQXMemo& m) { return Text(m.HintLineColor()); }, Rgb(80, 250, 120)},
      {"SpellLineColor", [](const TQXMemo& m) { return Text(m.SpellLineColor()); }, Rgb(255, 0, 0)},
      {"SpellLineWidth", [](const TQXMemo& m) { return Text(m.SpellLineWidth()); }, "1"},
      {"IndentGuideWidth", [](const TQXMemo& m) { return Text(m.IndentGuideWidth()); }, "1"},
      {"IndentLineWidth", [](const TQXMemo& m) { return Text(m.IndentLineWidth()); }, "1"},
      {"ShowIndentLinesDotted", [](const TQXMemo& m) { return Text(m.ShowIndentLinesDotted()); }, "true"},
      {"ShowIndentLineOnActiveNode", [](const TQXMemo& m) { return Text(m.ShowIndentLineOnActiveNode()); }, "false"},
      {"ShowTabs", [](const TQXMemo& m) { return Text(m.ShowTabs()); }, "false"},
      {"ShowCRLF", [](const TQXMemo& m) { return Text(m.ShowCRLF()); }, "false"},
      {"ShowCursorLine", [](const TQXMemo& m) { return Text(m.ShowCursorLine()); }, "false"},
      // Folding and bookmarks
      {"AllowNodes", [](const TQXMemo& m) { return Text(m.AllowNodes()); }, "false"},
      {"RegionNodes", [](const TQXMemo& m) { return Text(m.RegionNodes()); }, "true"},
      {"FoldComments", [](const TQXMemo& m) { return Text(m.FoldComments()); }, "false"},
      {"AlwaysShowFoldNodes", [](const TQXMemo& m) { return Text(m.AlwaysShowFoldNodes()); }, "true"},
      {"FoldNodesVisible", [](const TQXMemo& m) { return Text(m.FoldNodesVisible()); }, "true"},
      {"NodeIndex", [](const TQXMemo& m) { return Text(m.NodeIndex()); }, "2"},
      {"HighlightFoldBlock", [](const TQXMemo& m) { return Text(m.HighlightFoldBlock()); }, "true"},
      {"CurFoldStart", [](const TQXMemo& m) { return Text(m.CurFoldStart()); }, "-1"},
      {"CurFoldEnd", [](const TQXMemo& m) { return Text(m.CurFoldEnd()); }, "-1"},
      {"OldFoldLine", [](const TQXMemo& m) { return Text(m.OldFoldLine()); }, "-1"},
      {"IgnoreSmallFolds", [](const TQXMemo& m) { return Text(m.IgnoreSmallFolds()); }, "false"},
      {"IgnoreSmallFoldsNr", [](const TQXMemo& m) { return Text(m.IgnoreSmallFoldsNr()); }, "5"},
      {"OnlyDisplayNamedFolds", [](const TQXMemo& m) { return Text(m.OnlyDisplayNamedFolds()); }, "false"},
      {"HighlightCurrentNode", [](const TQXMemo& m) { return Text(m.HighlightCurrentNode()); }, "false"},
      {"HighlightCurrentNodeAll", [](const TQXMemo& m) { return Text(m.HighlightCurrentNodeAll()); }, "true"},
      {"HighlightCurrentNodeMin", [](const TQXMemo& m) { return Text(m.HighlightCurrentNodeMin()); }, "3"},
      {"AllowFoldHint", [](const TQXMemo& m) { return Text(m.AllowFoldHint()); }, "true"},
      {"AllwaysCloseNestedNodes", [](const TQXMemo& m) { return Text(m.AllwaysCloseNestedNodes()); }, "false"},
      {"BookmarksModified", [](const TQXMemo& m) { return Text(m.BookmarksModified()); }, "true"},
      {"bookmark table", [](const TQXMemo& m) { std::string s; for (int i = 0; i < 10; ++i) s += m.BookmarkListValue(i) ? '1' : '0'; return s; }, "0000000000"},
      // Braces, tags, highlight lists
      {"LeftBraces", [](const TQXMemo& m) { return Text(m.LeftBraces()); }, "({[\"'"},
      {"RightBraces", [](const TQXMemo& m) { return Text(m.RightBraces()); }, ")}]\"'"},
      {"LeftBrace", [](const TQXMemo& m) { return Text(m.LeftBrace().x) + "," + Text(m.LeftBrace().Y) + "," + Text(m.LeftBrace().len); }, "-1,-1,0"},
      {"RightBrace", [](const TQXMemo& m) { return Text(m.RightBrace().x) + "," + Text(m.RightBrace().Y) + "," + Text(m.RightBrace().len); }, "-1,-1,0"},
      {"tag pair", [](const TQXMemo& m) { const TTagPosData t = m.TagPosData(); return Text(t.StartY) + Text(t.StartEndY) + Text(t.EndY) + Text(t.EndLen); }, "-1-1-10"},
      {"tag lines", [](const TQXMemo& m) { std::string s; for (int i = 0; i < 21; ++i) s += Text(m.TagLine(i)); return s; }, [] { std::string s; for (int i = 0; i < 21; ++i) s += "-1"; return s; }()},
      {"HighlightBraces", [](const TQXMemo& m) { return Text(m.HighlightBraces()); }, "true"},
      {"HighlightBracesWhenInside", [](const TQXMemo& m) { return Text(m.HighlightBracesWhenInside()); }, "true"},
      {"TagHighlightColor", [](const TQXMemo& m) { return Text(m.TagHighlightColor()); }, Rgb(0, 200, 255)},
      {"UpdateCheckTagsToHighlight", [](const TQXMemo& m) { return Text(m.UpdateCheckTagsToHighlight()); }, "false"},
      {"HighlightWordInsideMethod", [](const TQXMemo& m) { return Text(m.HighlightWordInsideMethod()); }, "true"},
      {"UpdateCodeExplorer", [](const TQXMemo& m) { return Text(m.UpdateCodeExplorer()); }, "true"},
      {"UpdateCodeExplorerTags", [](const TQXMemo& m) { return Text(m.UpdateCodeExplorerTags()); }, "false"},
      {"EndTagsAtCompletion", [](const TQXMemo& m) { return Text(m.EndTagsAtCompletion()); }, "false"},
      {"HighlightFindColor", [](const TQXMemo& m) { return Text(m.HighlightFindColor()) + "/" + Text(m.HighlightFindColorText()); }, Rgb(255, 120, 0) + "/" + white},
      {"HighlightSelectionColor", [](const TQXMemo& m) { return Text(m.HighlightSelectionColor()) + "/" + Text(m.HighlightSelectionColorText()); }, Rgb(80, 180, 80) + "/" + white},
      {"HighlightWordsColor", [](const TQXMemo& m) { return Text(m.HighlightWordsColor()) + "/" + Text(m.HighlightWordsColorText()); }, Rgb(255, 0, 0) + "/" + Rgb(255, 255, 0)},
      {"AutoHighlightWordsColor", [](const TQXMemo& m) { return Text(m.AutoHighlightWordsColor()) + "/" + Text(m.AutoHighlightWordsColorText()); }, Rgb(0, 128, 0) + "/" + white},
      {"SmartHighlight", [](const TQXMemo& m) { return Text(m.SmartHighlight()) + Text(m.SmartHighlightCase()) + Text(m.SmartHighlightWholeWords()); }, "falsefalsetrue"},
      {"HighlightColorValues", [](const TQXMemo& m) { return Text(m.HighlightColorValues()); }, "true"},
      // Document map and hex view
      {"ShowDocumentMap", [](const TQXMemo& m) { return Text(m.ShowDocumentMap()); }, "false"},
      {"DocumentMapWidth", [](const TQXMemo& m) { return Text(m.DocumentMapWidth()); }, "180"},
      {"DocumentMapBkColor", [](const TQXMemo& m) { return Text(m.DocumentMapBkColor()); }, white},
      {"DocumentMapPageColor", [](const TQXMemo& m) { return Text(m.DocumentMapPageColor()); }, grey},
      {"DocumentMapFontSize", [](const TQXMemo& m) { return Text(m.DocumentMapFontSize()); }, "0"},
      {"DocMapDrawType", [](const TQXMemo& m) { return Text(m.DocMapDrawType()); }, Text(TDocumentMapRedrawType::dmrForce)},
      {"DocumentmapHideScrollbar", [](const TQXMemo& m) { return Text(m.DocumentmapHideScrollbar()); }, "false"},
      {"LetShowDocumentMapHandle", [](const TQXMemo& m) { return Text(m.LetShowDocumentMapHandle()); }, "false"},
      {"MemoActive", [](const TQXMemo& m) { return Text(m.MemoActive()); }, "false"},
      {"HexView", [](const TQXMemo& m) { return Text(m.HexView()); }, "false"},
      {"HexGutterColor", [](const TQXMemo& m) { return Text(m.HexGutterColor()); }, white},
      {"HexGutterTextColor", [](const TQXMemo& m) { return Text(m.HexGutterTextColor()); }, Rgb(0, 0, 128)},
      {"HexAnsiColor", [](const TQXMemo& m) { return Text(m.HexAnsiColor()); }, grey},
      {"HexGutterCurrentLineColor", [](const TQXMemo& m) { return Text(m.HexGutterCurrentLineColor()); }, grey},
      {"OldHexFontSize", [](const TQXMemo& m) { return Text(m.OldHexFontSize()); }, "0"},
      // Completion and hints
      {"AutoCompletionHeight", [](const TQXMemo& m) { return Text(m.AutoCompletionHeight()); }, "220"},
      {"AutoCompleteIncludeEmmet", [](const TQXMemo& m) { return Text(m.AutoCompleteIncludeEmmet()); }, "false"},
      {"AutoHintParameters", [](const TQXMemo& m) { return Text(m.AutoHintParameters()); }, Text(TAutoHintParameters::hpAuto)},
      {"AutoHintParameterDelay", [](const TQXMemo& m) { return Text(m.AutoHintParameterDelay()); }, "2500"},
      {"EnableImageHint", [](const TQXMemo& m) { return Text(m.EnableImageHint()); }, "false"},
      {"ShowCodeHintBelow", [](const TQXMemo& m) { return Text(m.ShowCodeHintBelow()); }, "false"},
      {"UrlAware", [](const TQXMemo& m) { return Text(m.UrlAware()); }, "false"},
      {"AllowURLClick", [](const TQXMemo& m) { return Text(m.AllowURLClick()); }, "false"},
      {"UpdateSpelling", [](const TQXMemo& m) { return Text(m.UpdateSpelling()); }, "false"},
      // Search, compare mode, miscellany
      {"FindScroll", [](const TQXMemo& m) { return Text(m.FindScroll()); }, "false"},
      {"TextDiffMode", [](const TQXMemo& m) { return Text(m.TextDiffMode()); }, "false"},
      {"AllowTextDiffEvent", [](const TQXMemo& m) { return Text(m.AllowTextDiffEvent()); }, "true"},
      {"ShowMiniToolbar", [](const TQXMemo& m) { return Text(m.ShowMiniToolbar()); }, "false"},
      {"Closing", [](const TQXMemo& m) { return Text(m.Closing()); }, "false"},
      {"HaltBkThread", [](const TQXMemo& m) { return Text(m.HaltBkThread()); }, "true"},
      {"MonitorLogFileMode", [](const TQXMemo& m) { return Text(m.MonitorLogFileMode()); }, "false"},
      // The document editor's own fields
      {"MaxBackupFiles", [](const TQXMemo& m) { return Text(m.MaxBackupFiles()); }, "3"},
      {"CodeExplorerView", [](const TQXMemo& m) { return Text(m.CodeExplorerView()); }, "-1"},
      {"CEListIndex1", [](const TQXMemo& m) { return Text(m.CEListIndex1()); }, "-1"},
      {"clip fields", [](const TQXMemo& m) { return Text(m.ClipStartLine()) + Text(m.ClipEndLine()) + Text(m.ClipTabIndex()) + "/" + Text(m.ClipTabs()); }, "-1-1-1/0"},
      {"ShowLineChanges", [](const TQXMemo& m) { return Text(m.ShowLineChanges()); }, "true"},
      {"NumEveryLine", [](const TQXMemo& m) { return Text(m.NumEveryLine()); }, "false"},
      {"AddToMRU", [](const TQXMemo& m) { return Text(m.AddToMRU()); }, "true"},
      {"TabShouldExpandAbbreviations", [](const TQXMemo& m) { return Text(m.TabShouldExpandAbbreviations()); }, "true"},
      {"SpaceShouldExpandAbbreviations", [](const TQXMemo& m) { return Text(m.SpaceShouldExpandAbbreviations()); }, "false"},
      {"MonitorLogFileFollowTail", [](const TQXMemo& m) { return Text(m.MonitorLogFileFollowTail()); }, "true"},
      {"HomeEndKeysIgnoreSoftBreaks", [](const TQXMemo& m) { return Text(m.HomeEndKeysIgnoreSoftBreaks()); }, "false"},
      {"InitClipboardCapture", [](const TQXMemo& m) { return Text(m.InitClipboardCapture()); }, "false"},
      {"LocalRemoteID", [](const TQXMemo& m) { return Text(m.LocalRemoteID()); }, "0"},
      {"TabCharsReplaced", [](const TQXMemo& m) { return Text(m.TabCharsReplaced()) + "," + Text(m.TabCharsChangedLines()); }, "0,0"},
      {"code-structure lists", [](const TQXMemo& m) { return Text(m.CEList1().Count() + m.CEList2().Count() + m.CEFavoriteList().Count()); }, "0"},
      {"UpdateAnnotationBar", [](const TQXMemo& m) { return Text(m.UpdateAnnotationBar()); }, "false"},
      // Timers: all off, with their intervals
      {"timers enabled", [](const TQXMemo& m) {
         // Joins eleven timers with "or", so a single running one turns the row to "true". The
         // failure then does not tell which timer it was; splitting the expression is the way to
         // find out. The timers are read as public fields of the editor, not through getters.
         return Text(m.FoldNodeFadeTimer.Enabled() || m.FDocumentMapPreviewTimer.Enabled() || m.FAbbreviationHintTimer.Enabled() ||
                     m.FAutoCompletionHintTimer.Enabled() || m.FJSONTimer.Enabled() || m.FMultiCursorTimer.Enabled() ||
                     m.FColorHintTimer.Enabled() || m.FScrollTimer.Enabled() || m.FScrollVTimerOff.Enabled() ||
                     m.FScrollHTimerOff.Enabled() || m.FAutoCompleteTimer.Enabled());
       }, "false"},
      {"timer intervals", [](const TQXMemo& m) {
         // Ten intervals in one string, matched by position: 300 is the document map preview, the
         // next 300 the abbreviation hint, 400 the completion hint, 5000 JSON, 500 multi-cursor,
         // 800 the colour hint, 3000 and 3000 the two scroll-off timers, 1000 auto-completion and
         // 10 the fold node fade. FScrollTimer is checked for being off in the row above but has
         // no interval here. A timer added in the middle needs its number at the same place in the
         // expected text.
         return Text(m.FDocumentMapPreviewTimer.Interval()) + " " + Text(m.FAbbreviationHintTimer.Interval()) + " " +
                Text(m.FAutoCompletionHintTimer.Interval()) + " " + Text(m.FJSONTimer.Interval()) + " " +
                Text(m.FMultiCursorTimer.Interval()) + " " + Text(m.FColorHintTimer.Interval()) + " " +
                Text(m.FScrollVTimerOff.Interval()) + " " + Text(m.FScrollHTimerOff.Interval()) + " " +
                Text(m.FAutoCompleteTimer.Interval()) + " " + Text(m.FoldNodeFadeTimer.Interval());
       }, "300 300 400 5000 500 800 3000 3000 1000 10"},
  };
  // EXPECT and not ASSERT, so one wrong default does not hide the rows after it and a single run
  // lists all the differences. The label is what identifies the row: a tab size of 8 would be
  // reported as "8" against "4" with TabSize beside it.
  for (const DefaultCase& c : cases) EXPECT_EQ(c.Read(memo), c.Expected) << c.Property;
}

// Covers both directions of the rule: an editor created without a folder takes the one set last,
// and an editor that already exists keeps the folder it was created with. The order of the three
// creations is therefore the substance of the test.
TEST_F(MemoDefaultsTest, TheDataFolderOfTheLastEditorCreatedDecidesForLaterOnes) {
  // The factory returns a raw pointer and the parent is null, so no Qt parent will delete the
  // editor; the unique_ptr owns it and frees it at the end of the test.
  std::unique_ptr<TQXMemo> first(TQXMemo::CreateAndSetDataFolder(nullptr, u"/opt/a"));
  // Created while the first editor is still alive, so that two folders are in play at once and the
  // static setting now differs from what the first was given.
  std::unique_ptr<TQXMemo> second(TQXMemo::CreateAndSetDataFolder(nullptr, u"/opt/b"));
  // Read only after the second editor has changed the shared folder. Checked before that, it would
  // pass even if the editors looked the folder up afresh on each call.
  EXPECT_EQ(first->MacroFolder(), u"/opt/a/Data/Macros/");
  // The given folder has no trailing slash, the result has one after each part: "/opt/b" becomes
  // "/opt/b/Data/Macros/". Code that appends a file name can rely on that final slash.
  EXPECT_EQ(second->MacroFolder(), u"/opt/b/Data/Macros/");
  // Built by the ordinary constructor, with no folder passed, so whatever it reports must come
  // from the state left by the creations above.
  TQXMemo third;
  // Expects the folder of the second editor and not of the first: the latest setting replaces the
  // earlier one, even though both editors are still alive.
  EXPECT_EQ(third.MacroFolder(), u"/opt/b/Data/Macros/");
  // The folder is static and would otherwise stay at "/opt/b" for editors built by later tests in
  // the same process. The checks above are EXPECTs, so this line is reached even when one of them
  // fails; an ASSERT in their place would return early and skip it.
  TQXCustomMemo::SetDataFolder(u"");
}

}  // namespace
}  // namespace wexo
