// Text across rows, replacing the whole text, the row as displayed, indentation, trailing
// blanks, selection length, the search helpers and the row sort.
#include "text/linestore/QXMemoStrings.h"

#include <gtest/gtest.h>

#include "LineStoreTestHost.h"

using namespace wexo;
using wexo::testing::RowsOf;
using wexo::testing::TinyStorage;
using wexo::testing::WrappedOf;

namespace {

using StoreText = wexo::testing::StoreFixture;

using Rows = std::vector<std::u16string>;

}  // namespace

// ---- Text across rows ---------------------------------------------------------------------------

TEST_F(StoreText, BreaksComeFromTheRowsOrAreForced) {
  Fill({u"ab", u"cd", u"ef"});
  // A row's flags describe the break that stands before it, CR first and LF second, so these two
  // calls put a lone CR between "ab" and "cd" and a lone LF between "cd" and "ef".
  store.SetLinefeedFlags(1, true, false);
  store.SetLinefeedFlags(2, false, true);
  EXPECT_EQ(store.GetTextWithLinefeeds(), u"ab\rcd\nef");
  // GetText without arguments forces CR LF between rows, whatever their flags say.
  EXPECT_EQ(store.GetText(), u"ab\r\ncd\r\nef");
  store.SetLinefeedFlags(2, false, false);  // neither counts as CR LF
  EXPECT_EQ(store.GetTextWithLinefeeds(), u"ab\rcd\r\nef");
  // The arguments are first row, last row, first column and last column, with columns counted from
  // 1 and the last one included. With only the last flag set the rows' own breaks are written, and
  // a row with neither CR nor LF is preceded by a form feed here, where GetTextWithLinefeeds gives
  // CR LF.
  EXPECT_EQ(store.GetText(0, 2, 1, 2, false, false, true), u"ab\rcd\x0C" u"ef");
  EXPECT_EQ(store.GetText(0, 2, 1, 2, true, false, false), u"abcdef");
}

TEST_F(StoreText, ContinuationRowsJoinWithoutBreak) {
  Fill({u"abc", u"def", u"x"});
  store.SetLineWrapped(1, true);
  EXPECT_EQ(store.GetText(), u"abcdef\r\nx");
  EXPECT_EQ(store.GetTextWithLinefeeds(), u"abcdef\r\nx");
  std::u16string full;
  store.BuildFullText(full);
  EXPECT_EQ(full, u"abcdef\r\nx");
  // Column 2 of "abc" to column 2 of "def" gives "bc" and "de", and the continuation adds no CR LF
  // although breaks are asked for.
  EXPECT_EQ(store.GetText(0, 1, 2, 2, false, true, false), u"bcde");
}

TEST_F(StoreText, RangesAreOrderedAndClamped) {
  Fill({u"0123", u"abcd", u"WXYZ"});
  // Rows and columns swap together: (row 2, column 3) to (row 0, column 1) is the same range as
  // the one given in document order.
  EXPECT_EQ(store.GetText(2, 0, 3, 1, false, true, false), store.GetText(0, 2, 1, 3, false, true, false));
  EXPECT_EQ(store.GetText(0, 2, 1, 3, false, true, false), u"0123\r\nabcd\r\nWXY");
  // An end column one below the start column, on the same row, is how an empty range is written.
  EXPECT_EQ(store.GetText(1, 1, 3, 2, false, true, false), u"");  // an empty selection
  EXPECT_EQ(store.GetText(-4, 9, -1, 99, false, true, false), u"0123\r\nabcd\r\nWXYZ");
  // Column 9 lies past the four characters of row 0, so that row adds no text, but the break after
  // it still belongs to the range.
  EXPECT_EQ(store.GetText(0, 1, 9, 2, false, true, false), u"\r\nab");  // start past its row
  EXPECT_EQ(store.GetText(1, 1, 2, 3, false, true, false), u"bc");
  TQXMemoStrings empty(&host);
  EXPECT_EQ(empty.GetText(0, 0, 1, 1, false, true, false), u"");
}

TEST_F(StoreText, PlaceholderRowsAreLeftOut) {
  Fill({u"a", u"gap", u"b", u"c"});
  store.GetMutableLineAttribute(1)->Enabled = false;
  // The disabled row takes its break with it: one CR LF stands between "a" and "b", not two.
  EXPECT_EQ(store.GetText(0, 3, 1, 1, false, true, false), u"a\r\nb\r\nc");
  std::u16string full;
  store.BuildFullText(full);
  EXPECT_EQ(full, u"a\r\nb\r\nc");
}

TEST_F(StoreText, FullTextUsesTheDocumentsSingleBreak) {
  Fill({u"a", u"b"});
  // The lone CR set here must not show up in any of the cases below, because BuildFullText takes
  // its break from the text type alone; a mixed type gives CR LF.
  store.SetLinefeedFlags(1, true, false);
  struct Case {
    TSysTextType type;
    std::u16string text;
  };
  for (const Case& c : {Case{TSysTextType::sttUnix, u"a\nb"}, Case{TSysTextType::sttMac, u"a\rb"},
                        Case{TSysTextType::sttWindows, u"a\r\nb"}, Case{TSysTextType::sttMixedUnix, u"a\r\nb"}}) {
    store.SetSysTextType(c.type);
    // The old content shows that the buffer is replaced rather than appended to.
    std::u16string full = u"old";
    store.BuildFullText(full);
    EXPECT_EQ(full, c.text);
  }
}

// ---- Replacing the whole text ------------------------------------------------------------------

TEST_F(StoreText, SetTextCutsLinesAtEveryBreak) {
  struct Case {
    std::u16string text;
    Rows rows;
  };
  const std::vector<Case> cases = {
      {u"a\r\nb\r\n", {u"a", u"b", u""}},
      {u"a\r", {u"a", u""}},  // a final lone CR is a break like any other
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"one", {u"one"}},
      {u"\n", {u"", u""}},
  };
  // One store serves all cases, so each text also has to overwrite rows and breaks left by the
  // case before it. Getting the input back unchanged proves that no break was lost or merged.
  for (const Case& c : cases) {
    store.SetText(c.text);
    EXPECT_EQ(RowsOf(store), c.rows);
    EXPECT_EQ(store.GetTextWithLinefeeds(), c.text);
  }
}

TEST_F(StoreText, SetTextCutsAtSeparatorsAsLoadingDoes) {
  struct Case {
    std::u16string text;
    Rows rows;
    std::vector<TLineBreak> breaks;  // before rows 1, 2, ...
  };
  using B = TLineBreak;
  // A paragraph separator inside the text makes two rows: an empty one after it, then the next
  // line, whose AfterParagraph break writes no character. At the end of the text it makes only the
  // empty row. So two separators in a row give four empty rows: the first, the two made by the
  // inner separator, and the one ending the text.
  const std::vector<Case> cases = {
      {u"a\u2028bc", {u"a", u"bc"}, {B::LineSeparator}},
      {u"a\u2029b", {u"a", u"", u"b"}, {B::ParagraphSeparator, B::AfterParagraph}},
      {u"a\u2028", {u"a", u""}, {B::LineSeparator}},  // a final separator ends the text with a row
      {u"a\u2029", {u"a", u""}, {B::ParagraphSeparator}},
      {u"\u2029\u2029", {u"", u"", u"", u""}, {B::ParagraphSeparator, B::AfterParagraph, B::ParagraphSeparator}},
      {u"a\r\u2028\nb", {u"a", u"", u"", u"b"}, {B::CR, B::LineSeparator, B::LF}},
  };
  for (const Case& c : cases) {
    store.SetText(c.text);
    EXPECT_EQ(RowsOf(store), c.rows) << store.Count();
    std::vector<TLineBreak> breaks;
    // Breaks are kept with the row they precede, so the first row is skipped.
    for (int r = 1; r < store.Count(); ++r) breaks.push_back(store.GetLineBreakBefore(r));
    EXPECT_EQ(breaks, c.breaks);
    EXPECT_EQ(store.GetTextWithLinefeeds(), c.text);
    // A second store filled through SetTextStr must cut the same rows, which ties SetText to the
    // loading path.
    TQXMemoStrings loaded(&host, TinyStorage());
    loaded.SetTextStr(c.text);
    EXPECT_EQ(RowsOf(loaded), c.rows);
  }
  // A reused row loses the separator it had when another break now stands before it.
  store.SetText(u"x\r\ny\u2028z");
  // Both breaks trade places against the previous text: row 1 goes from CR LF to the separator,
  // and row 2 from the separator to CR LF.
  store.SetText(u"x\u2028y\r\nz");
  EXPECT_EQ(store.GetLineBreakBefore(1), TLineBreak::LineSeparator);
  EXPECT_EQ(store.GetLineBreakBefore(2), TLineBreak::CRLF);
  // Forcing CR LF does not touch Unicode separators; U+2028 comes out as itself.
  EXPECT_EQ(store.GetText(), u"x\u2028y\r\nz");
  // With CSV handling a separator inside double quotes is text, as on loading.
  host.handleCsv = true;
  // The host's CSV setting works together with the file extension: the same setting with a .txt
  // name cuts inside quotes.
  store.SetFileName("/tmp/table.csv");
  store.SetText(u"\"a\u2028b\"\u2028c");
  EXPECT_EQ(RowsOf(store), (Rows{u"\"a\u2028b\"", u"c"}));
}

TEST_F(StoreText, BinaryTextHasNoBreaksAndSetsBackTheSameRows) {
  host.binaryMode = true;
  // 100 + 2 + 70 makes 172 characters, cut into rows of 80, 80 and 12.
  const std::u16string bytes = std::u16string(100, u'b') + u"\r\n" + std::u16string(70, u'\n');
  store.SetText(bytes);
  ASSERT_EQ(store.Count(), 3);
  EXPECT_EQ(store.GetText(), bytes);
  store.SetText(store.GetText());
  EXPECT_EQ(store.GetText(), bytes);
  std::int64_t end = 0;
  // Column 12 of row 2 is 2 * 80 + 12 = 172, the end of the text. Counting a break between rows
  // would push it higher and break the mapping from rows to byte positions.
  store.GetCharPosFromXY(12, 2, end);
  EXPECT_EQ(end, 172);
}

TEST_F(StoreText, SetTextOfNothingLeavesOneEmptyRow) {
  Fill({u"old", u"text"});
  store.SetText(u"");
  EXPECT_EQ(RowsOf(store), Rows{u""});
  TQXMemoStrings fresh(&host);
  fresh.SetText(u"");
  EXPECT_EQ(RowsOf(fresh), Rows{u""});
}

TEST_F(StoreText, SetTextGivesEveryRowTheBreakThatStoodBeforeIt) {
  store.SetSysTextType(TSysTextType::sttMixedWindows);
  const std::u16string mixed = u"a\nb\r\nc\rd\n";
  // These rows all carry CR breaks, so a break that the next SetText failed to overwrite would
  // appear in the result.
  store.SetText(u"x\ry\rz\rw\rv\ru");  // rows reused with other breaks
  store.SetText(mixed);
  EXPECT_EQ(store.GetTextWithLinefeeds(), mixed);
  store.SetText(u"q\r" + mixed);  // every line moves one row down
  EXPECT_EQ(store.GetTextWithLinefeeds(), u"q\r" + mixed);
}

TEST_F(StoreText, SetTextMayTakeItsTextFromARow) {
  Fill({u"first line of the text\nsecond\nthird\nfourth line", u"x"});
  // The argument is a view into the storage that SetText is rewriting. Storing the shorter first
  // row may move the remaining text, so the source has to stay readable until the last line is
  // cut.
  store.SetText(store.GetLineView(0));  // the first row shrinks: its garbage is compacted away
  EXPECT_EQ(RowsOf(store), (Rows{u"first line of the text", u"second", u"third", u"fourth line"}));
}

TEST_F(StoreText, SetTextReusesRowsAndMarksOnlyAppendedRows) {
  Fill({u"one", u"two"});
  // The bookmark gives row 1 an attribute that can be recognised after its text is replaced.
  store.GetMutableLineAttribute(1)->Bookmark = 3;
  store.SetText(u"uno\ndos\ntres");
  EXPECT_EQ(RowsOf(store), (Rows{u"uno", u"dos", u"tres"}));
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 3);
  // A reused row keeps its attributes and is not marked changed even though "two" became "dos";
  // only row 2, which did not exist before, gets the mark and a history of 1.
  EXPECT_FALSE(store.GetLineAttribute(1).Changed());
  EXPECT_TRUE(store.GetLineAttribute(2).Changed());
  EXPECT_EQ(store.GetLineAttribute(2).ChangeHistory, 1);
  // The maximum has a floor: it is at least 180 although no row here is longer than four
  // characters.
  EXPECT_GE(host.MaxLength(), 180);
  store.SetText(u"uno\ndos\ntres\ncuatro\ncinco");
  // The addresses are compared on purpose: rows appended by one SetText refer to a single
  // attribute object until one of them is written to.
  EXPECT_EQ(&store.GetLineAttribute(3), &store.GetLineAttribute(4));  // appended rows share their marks
  EXPECT_TRUE(store.GetLineAttribute(4).Changed());
  EXPECT_FALSE(store.GetLineAttribute(4).ChangeSaved());
  // Asking for the mutable attribute gives row 3 an object of its own, so its history rises to 2
  // while row 4 still reads 1. Writing through the shared object would change both rows.
  ++store.GetMutableLineAttribute(3)->ChangeHistory;
  EXPECT_EQ(store.GetLineAttribute(3).ChangeHistory, 2);
  EXPECT_EQ(store.GetLineAttribute(4).ChangeHistory, 1);
}

TEST_F(StoreText, SetTextRewrapsAndHonoursCsvAndBinaryMode) {
  host.wordWrap = true;
  host.visiblePosCount = 21;
  // The long line has 29 characters and 21 positions are visible, so "ccccccccc" moves to a
  // continuation row. This gives four rows, of which only the third is wrapped.
  store.SetText(u"short\r\naaaaaaaaa bbbbbbbbb ccccccccc\r\nend");
  EXPECT_EQ(WrappedOf(store), (std::vector<bool>{false, false, true, false}));
  store.SetText(u"end");
  EXPECT_EQ(RowsOf(store), Rows{u"end"});

  host.wordWrap = false;
  host.handleCsv = true;
  store.SetFileName("/tmp/table.CSV");
  store.SetText(u"a,\"multi\nline\",b\nnext");
  EXPECT_EQ(RowsOf(store), (Rows{u"a,\"multi\nline\",b", u"next"}));
  store.SetFileName("/tmp/table.txt");
  store.SetText(u"a,\"multi\nline\"");
  EXPECT_EQ(store.Count(), 2);

  host.binaryMode = true;  // lines of 80 characters; CR and LF are characters like others
  host.wordWrap = true;
  // The width of 100 shows that word wrap does not decide here: 102 characters are still cut at
  // 80, leaving 22.
  host.visiblePosCount = 100;
  store.SetText(std::u16string(100, u'b') + u"\r\n");
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.GetLineLength(0), 80);
  EXPECT_EQ(store.GetLineLength(1), 22);
}

// ---- Visual rows --------------------------------------------------------------------------------

TEST_F(StoreText, VisualRowsShowBlanksTabsAndBreaks) {
  Fill({u"a b\tc", u"next", u"cont", u"last"});
  store.SetLinefeedFlags(1, true, false);
  host.tabSize = 4;
  // The blank becomes a middle dot. The tab starts at column 3 and reaches the stop at 4, so it
  // shows as a single plain blank.
  EXPECT_EQ(store.GetVisual(0, false, true, true, true, false), u"a\u00B7b c\u00B6");
  EXPECT_EQ(store.GetTabExpanded(0), u"a b c");
  // No mark follows the last row, as there is no row after it whose break could be shown.
  EXPECT_EQ(store.GetVisual(3, false, true, false, false, false), u"last");
  host.wordWrap = true;
  store.SetLineWrapped(2, true);
  // Row 2 now continues row 1, so no break lies between them and no mark is drawn.
  EXPECT_EQ(store.GetVisual(1, false, true, false, false, false), u"next");
  std::u16string buffer;
  // The return value is the length in use, here five characters and the break mark. The buffer may
  // be longer, which is why only its first units are compared.
  EXPECT_EQ(store.GetVisualBuffer(buffer, 0, false, true, false, false, false), 6);
  EXPECT_EQ(buffer.substr(0, 6), u"a b\tc\u00A4");  // the next row's break is CR
  store.SetLinefeedFlags(3, false, true);
  EXPECT_EQ(store.GetVisualBuffer(buffer, 2, false, true, false, false, false), 5);
  EXPECT_EQ(buffer.substr(0, 5), u"cont\u00AC");
  store.SetLinefeedFlags(3, true, true);
  store.GetVisualBuffer(buffer, 2, false, true, true, true, false);
  EXPECT_EQ(buffer.substr(0, 5), u"cont\u00B6");
  EXPECT_EQ(store.GetVisualBuffer(buffer, 0, false, false, true, true, false), 5);
  EXPECT_EQ(buffer.substr(0, 5), u"a\u00B7b c");
  std::u16string small;
  store.DoAdd(u"");
  EXPECT_EQ(store.GetVisualBuffer(small, 4, false, false, false, false, false), 0);
}

TEST_F(StoreText, VisualRowsMakeControlCharactersVisible) {
  Fill({u"a\x01" u"b"});
  const std::u16string shown = store.GetVisual(0, false, false, false, false, true);
  // The replacement is one character for one, so columns in the displayed row still match those in
  // the stored row.
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[1], u'\x01');
  std::u16string buffer;
  store.GetVisualBuffer(buffer, 0, false, false, false, false, true);
  EXPECT_EQ(buffer[1], shown[1]);
  host.binaryMode = true;
  // In binary mode the control character is replaced even with the last flag off.
  EXPECT_EQ(store.GetVisualBuffer(buffer, 0, false, true, false, false, false), 3);
  EXPECT_NE(buffer[1], u'\x01');
  // The reused buffer's units past the row are left alone.
  buffer.assign(50, u'\x02');
  // Callers that reuse a buffer must go by the returned 3, because neither its size nor its old
  // tail says where the row ends.
  EXPECT_EQ(store.GetVisualBuffer(buffer, 0, false, false, false, false, false), 3);
  EXPECT_EQ(buffer.substr(3), std::u16string(47, u'\x02'));
}

TEST_F(StoreText, IndentsAndLengthsCountTabStops) {
  Fill({u"  \tx", u"   ", u"", u"\u00A0x"});
  EXPECT_EQ(store.GetVisualIndent(0, 4, false, false), 4);
  // The third argument switches from columns to pixels: 4 columns at 8 pixels each.
  EXPECT_EQ(store.GetVisualIndent(0, 4, true, false), 32);
  // The last flag decides whether a row of blanks counts as having no indent (-1) or an indent of
  // its own length (3). An empty row gives -1 even without it, while a row outside the store gives
  // 0.
  EXPECT_EQ(store.GetVisualIndent(1, 4, false, true), -1);
  EXPECT_EQ(store.GetVisualIndent(1, 4, false, false), 3);
  EXPECT_EQ(store.GetVisualIndent(2, 4, false, false), -1);
  EXPECT_EQ(store.GetVisualIndent(3, 4, false, false), 1);
  EXPECT_EQ(store.GetVisualIndent(9, 4, false, false), 0);
  EXPECT_EQ(store.GetVisualLength(0), 5);
  EXPECT_EQ(store.GetVisualLength(9), 0);
}

TEST_F(StoreText, MainLineIndentIsThatOfTheLogicalLine) {
  Fill({u"  \tcode", u"continued"});
  store.SetLineWrapped(1, true);
  host.tabSize = 4;
  host.cellWidth = 8;
  EXPECT_EQ(store.GetMainLineIndent(0), 32);
  EXPECT_EQ(store.GetMainLineIndent(1), 32);
  EXPECT_EQ(store.GetMainLineIndentString(1), u"  \t");
  host.monospaced = false;
  host.spaceWidth = 3;
  // With a proportional font the two blanks are measured at 3 each, and the tab fills columns 2 to
  // 4 as two cells of 8, 22 in all.
  EXPECT_EQ(store.GetMainLineIndent(0), 3 + 3 + 2 * 8);
  EXPECT_EQ(store.GetMainLineIndent(5), 0);
}

TEST_F(StoreText, SubstringsAndTrailingBlanks) {
  Fill({u" \u00A0ab cd\t ", u"a \t "});
  EXPECT_EQ(store.GetStringAt(0, 1, 5, false), u" \u00A0ab ");
  // Trimming happens after the five characters are taken and removes the no-break space as well.
  EXPECT_EQ(store.GetStringAt(0, 1, 5, true), u"ab");
  EXPECT_EQ(store.GetStringAt(0, 0, 5, false), u"");
  EXPECT_EQ(store.GetStringAt(0, 40, 5, false), u"");
  // The removed blanks are returned. With true the removal stops at the tab; with false tabs go
  // too, so the next call takes " \t" and leaves "a".
  EXPECT_EQ(store.RemoveTrailingBlanks(1, true), u" ");
  EXPECT_EQ(store.Get(1), u"a \t");
  EXPECT_EQ(store.RemoveTrailingBlanks(1, false), u" \t");
  EXPECT_EQ(store.Get(1), u"a");
  EXPECT_EQ(store.RemoveTrailingBlanks(1, false), u"");
  EXPECT_EQ(store.RemoveTrailingBlanks(7, false), u"");
}

TEST_F(StoreText, SelectionLengthCountsBreaksBetweenLogicalLines) {
  Fill({u"01234", u"abc", u"xyz"});
  host.selStartX = 2;
  host.selStartY = 0;
  host.selEndX = 1;
  host.selEndY = 1;
  // "234" is 3, the CR LF is 2 and "a" is 1, so 6; without breaks 4.
  EXPECT_EQ(store.SelectionLength(host, true, false), 6);
  EXPECT_EQ(store.SelectionLength(host, false, false), 4);
  store.SetSysTextType(TSysTextType::sttUnix);
  // The last flag counts the break as the text type writes it, one character for Unix.
  EXPECT_EQ(store.SelectionLength(host, true, true), 5);
  store.SetLineWrapped(1, true);
  EXPECT_EQ(store.SelectionLength(host, true, false), 4);
  // A selection made backwards must measure the same, so both ends are swapped.
  std::swap(host.selStartX, host.selEndX);
  std::swap(host.selStartY, host.selEndY);
  EXPECT_EQ(store.SelectionLength(host, true, false), 4);
  host.columnMode = true;
  host.selStartX = 3;
  host.selStartY = 0;
  host.selEndX = 1;
  host.selEndY = 2;
  EXPECT_EQ(store.SelectionLength(host, true, false), 6);  // two columns on three rows
  host.hexView = true;
  // In hex view the length comes from the host, not from rows and columns.
  host.hexSelection = 77;
  EXPECT_EQ(store.SelectionLength(host, true, false), 77);
  host.hexView = false;
  // Row 9 does not exist, and a column selection reaching it measures 0 instead of being clamped.
  host.selEndY = 9;
  EXPECT_EQ(store.SelectionLength(host, true, false), 0);
}

TEST_F(StoreText, SelectionLengthCountsSeparatorsAsOneCharacter) {
  store.SetTextStr(u"01\u2028ab\u2029cd\r\nxy");  // rows 01, ab, "", cd, xy
  ASSERT_EQ(store.Count(), 5);
  host.selStartX = 1;
  host.selStartY = 0;
  host.selEndX = 1;
  host.selEndY = 4;
  // 1 U+2028 a b U+2029 c d CR LF x
  EXPECT_EQ(store.SelectionLength(host, true, false), 10);
  EXPECT_EQ(store.SelectionLength(host, false, false), 6);
  store.SetSysTextType(TSysTextType::sttUnix);
  EXPECT_EQ(store.SelectionLength(host, true, true), 9);  // the real LF is one character
  host.selEndX = 0;
  host.selEndY = 2;  // to the separator's own empty row: after the U+2029
  EXPECT_EQ(store.SelectionLength(host, true, false), 5);
}

// ---- Search helpers -----------------------------------------------------------------------------

TEST_F(StoreText, RowSearchHelpers) {
  Fill({u"abcABCabc", u""});
  // Positions count from 1 and 0 means not found. The matches of "abc" stand at 1 and 7, with
  // "ABC" at 4 found only when case is ignored.
  EXPECT_EQ(store.WPosAt(0, u"abc", 2, false), 7);
  EXPECT_EQ(store.WPosAt(0, u"xyz", 1, false), 0);
  EXPECT_EQ(store.WPosAt(5, u"abc", 1, false), 0);
  EXPECT_EQ(store.WNCPosAt(0, u"ABC", 2), 4);
  EXPECT_EQ(store.WRPosAt(0, u"abc", 9), 7);
  // The backward search looks at the first six characters only, so the match at 7 is out of reach
  // and the one at 1 is returned.
  EXPECT_EQ(store.WRPosAt(0, u"abc", 6), 1);
  EXPECT_EQ(store.WNCRPosAt(0, u"ABC", 6), 4);
  EXPECT_EQ(store.WTextPosAt(0, u"ABC", 1, 100, true), 1);
  EXPECT_EQ(store.WTextPosAt(3, u"ABC", 1, 100, true), 0);
  std::u16string found = u"stale";
  // Regex searches report failure as -1, unlike the 0 above, and clear the caller's old match. No
  // callback is set yet, so nothing can match.
  EXPECT_EQ(store.WRegexPosAt(0, u"b+", 1, found), -1);
  EXPECT_EQ(found, u"");
  store.SetOnRegExFind([](std::u16string_view, std::u16string_view sBuf, int lenBuf, int index, std::u16string& sx,
                          int& pos) {
    EXPECT_EQ(lenBuf, 9);
    // The callback reports a position counted from 1: 'B' is found at offset 4 and handed back as
    // 5.
    pos = static_cast<int>(sBuf.find(u'B', static_cast<std::size_t>(index))) + 1;
    sx = u"B";
  });
  EXPECT_EQ(store.WRegexPosAt(0, u"B", 0, found), 5);
  EXPECT_EQ(found, u"B");
  // The empty row must be answered without a match; a callback run with its length of 0 would fail
  // the check for 9.
  EXPECT_EQ(store.WRegexPosAt(1, u"B", 0, found), -1);
}

TEST_F(StoreText, ComplexScriptTest) {
  Fill({u"plain", u"\u05E9\u05DC\u05D5\u05DD", u""});
  EXPECT_FALSE(store.IsTextComplex(0));
  EXPECT_TRUE(store.IsTextComplex(1));
  EXPECT_FALSE(store.IsTextComplex(2));
  EXPECT_FALSE(store.IsTextComplex(7));
  EXPECT_TRUE(store.IsTextComplex(std::u16string_view(u"e\u0301")));
}

// ---- Row sort -----------------------------------------------------------------------------------

TEST_F(StoreText, QuickSortOrdersNaturallyIgnoringIndent) {
  Fill({u"keep", u"file10", u"file9", u"  file1", u"keep too"});
  store.GetMutableLineAttribute(3)->Bookmark = 1;
  // Both bounds are included, 9 sorts before 10 as a number, and the two leading blanks of "
  // file1" carry no weight.
  store.QuickSortA(1, 3);
  EXPECT_EQ(RowsOf(store), (Rows{u"keep", u"  file1", u"file9", u"file10", u"keep too"}));
  EXPECT_EQ(store.GetLineAttribute(1).Bookmark, 1);  // rows move with their attributes
}

TEST_F(StoreText, QuickSortStaysInItsRangeAndEnds) {
  Fill({u"z", u"x ", u"x ", u"x ", u"a"});
  // Equal rows are the hard case for a partition loop, which could run past the range or fail to
  // end; "z" and "a" just outside would reveal a stray swap.
  store.QuickSortA(1, 3);
  EXPECT_EQ(RowsOf(store), (Rows{u"z", u"x ", u"x ", u"x ", u"a"}));
  store.QuickSortA(-5, 99);
  EXPECT_EQ(RowsOf(store), (Rows{u"a", u"x ", u"x ", u"x ", u"z"}));
  // A reversed range and an empty store only have to return without touching a row.
  store.QuickSortA(3, 1);
  TQXMemoStrings empty(&host);
  empty.QuickSortA(0, 4);
  EXPECT_EQ(empty.Count(), 0);
}

// ---- The stream text a copy writes ------------------------------------------------------------

namespace {

/** The selection's text row by row, as the editor built it before: a CR LF before every row
 *  that starts a logical line. */
std::u16string StreamTextByRows(const TQXMemoStrings& s, int sx, int sy, int ex, int ey) {
  std::u16string text;
  for (int r = sy; r <= ey; ++r) {
    const std::u16string_view row = s.GetLineView(r);
    // Columns here are offsets from 0 with the end excluded, unlike those of GetText. Clamping
    // lets a start past the row contribute no text while its break is still written.
    const std::size_t from = r == sy ? std::min<std::size_t>(static_cast<std::size_t>(sx), row.size()) : 0;
    const std::size_t to = r == ey ? std::min<std::size_t>(static_cast<std::size_t>(ex), row.size()) : row.size();
    // The sizes are unsigned, so subtracting without this test would wrap round when the end lies
    // before the start.
    if (to > from) text.append(row.substr(from, to - from));
    if (r < ey && !s.IsLineWrapped(r + 1)) text += u"\r\n";
  }
  return text;
}

std::u16string WrittenStreamText(const TQXMemoStrings& s, int sx, int sy, int ex, int ey) {
  // WriteStreamText is given no buffer size, so the length computed first has to cover exactly
  // what it writes for the same range.
  std::u16string text(s.StreamTextLength(sx, sy, ex, ey), u'\0');
  s.WriteStreamText(sx, sy, ex, ey, text.data());
  return text;
}

}  // namespace

TEST_F(StoreText, StreamTextMatchesTheRowsWithContinuationsAndClippedColumns) {
  Fill({u"alpha", u"", u"gam", u"ma", u"\u2028x", u"delta", u"epsilon"});
  store.SetLineWrapped(3, true);  // "ma" continues "gam"
  // Different break kinds are set because the stream text writes CR LF for all of them, while the
  // U+2028 inside row 4 is ordinary text and must be kept.
  store.SetLineBreakBefore(4, TLineBreak::LF);
  store.SetLineBreakBefore(5, TLineBreak::LineSeparator);
  struct Case {
    int sx, sy, ex, ey;
  };
  // {9, 0, 0, 1} yields just a CR LF, {1, 2, 1, 3} joins "am" and "m" into "amm" across the
  // continuation, and {4, 5, 4, 5} is empty.
  const Case cases[] = {{0, 0, 7, 6}, {2, 0, 1, 3}, {9, 0, 0, 1}, {1, 2, 1, 3}, {3, 2, 2, 4}, {1, 5, 4, 5}, {4, 5, 4, 5}, {0, 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sx << "," << c.sy << " .. " << c.ex << "," << c.ey);
    const std::u16string expected = StreamTextByRows(store, c.sx, c.sy, c.ex, c.ey);
    EXPECT_EQ(store.StreamTextLength(c.sx, c.sy, c.ex, c.ey), expected.size());
    EXPECT_EQ(WrittenStreamText(store, c.sx, c.sy, c.ex, c.ey), expected);
  }
}

// ---- Rows inserted in bulk --------------------------------------------------------------------

TEST_F(StoreText, BulkRowsEqualRowsInsertedOneByOne) {
  // Texts together larger than one chunk of the tiny arena, every break kind, empty rows.
  const TLineBreak kinds[] = {TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR, TLineBreak::None,
                              TLineBreak::LineSeparator, TLineBreak::ParagraphSeparator, TLineBreak::AfterParagraph};
  std::vector<std::u16string> texts;
  // Lengths and letters vary with k: 12 gives four times 'M', while 4 and 13 give empty rows.
  for (int k = 0; k < 60; ++k) texts.push_back(k % 9 == 4 ? std::u16string() : std::u16string(static_cast<std::size_t>(3 + k % 11), static_cast<char16_t>(u'A' + k % 26)));
  auto rowAt = [&](std::size_t k) { return TQXMemoStrings::TBulkRow{texts[k], kinds[k % std::size(kinds)]}; };

  wexo::testing::LineStoreTestHost otherHost;
  TQXMemoStrings oneByOne{&otherHost, TinyStorage()};
  // With two rows present these positions insert before the first, between them and after the
  // last.
  for (const auto at : {0, 1, 2}) {
    SCOPED_TRACE(at);
    store.Clear();
    oneByOne.Clear();
    for (const auto row : {u"first", u"second"}) {
      store.DoAdd(row);
      oneByOne.DoAdd(row);
    }
    store.InsertRowsBulk(at, texts.size(), rowAt);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      // Inserting at rising positions keeps the order of the texts, so both stores should end up
      // alike in text, breaks and attribute flags.
      oneByOne.InsertRowRaw(at + static_cast<int>(k), texts[k]);
      oneByOne.SetLineBreakBefore(at + static_cast<int>(k), rowAt(k).Break);
    }
    ASSERT_EQ(RowsOf(store), RowsOf(oneByOne));
    for (int r = 0; r < store.Count(); ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(store.GetLineBreakBefore(r), oneByOne.GetLineBreakBefore(r));
      EXPECT_EQ(store.GetLineAttribute(r).BooleanArray(), oneByOne.GetLineAttribute(r).BooleanArray());
      EXPECT_EQ(store.GetLineAttribute(r).BooleanArray2(), oneByOne.GetLineAttribute(r).BooleanArray2());
    }
    EXPECT_EQ(store.GetTextWithLinefeeds(), oneByOne.GetTextWithLinefeeds());
  }
}

TEST_F(StoreText, FreshRowsMarkedChangedReadAsAFirstChange) {
  Fill({u"a", u"b", u"c", u"d"});
  store.GetMutableLineAttribute(2)->Bookmark = 3;  // a row with an object of its own
  std::vector<int> leftOver;
  // The range includes both ends. Fresh rows 1 and 3 are marked directly; row 2 already has its
  // own attribute object and is handed to the callback, so the caller must mark it.
  store.MarkFreshRowsChanged(1, 3, [&](int r) { leftOver.push_back(r); });
  EXPECT_EQ(leftOver, std::vector<int>{2});
  for (const int r : {1, 3}) {
    const TAttribute& a = store.GetLineAttribute(r);
    EXPECT_TRUE(a.Changed());
    EXPECT_TRUE(a.SpellCheck());
    EXPECT_FALSE(a.ChangeSaved());
    EXPECT_EQ(a.ChangeHistory, 1);
  }
  EXPECT_FALSE(store.GetLineAttribute(0).Changed());
  // Marked once, a row is no longer fresh: a second pass leaves it to the caller.
  leftOver.clear();
  store.MarkFreshRowsChanged(3, 3, [&](int r) { leftOver.push_back(r); });
  EXPECT_EQ(leftOver, std::vector<int>{3});
}

TEST_F(StoreText, OneFreshRowMarkedChangedReadsAsAFirstChange) {
  Fill({u"a", u"b", u"c"});
  store.GetMutableLineAttribute(2)->Bookmark = 3;
  // The result tells whether the row was marked here. False leaves the row as it was, and covers
  // rows already changed, rows with their own object and indexes outside the store.
  EXPECT_TRUE(store.MarkFreshRowChanged(1));
  const TAttribute& a = store.GetLineAttribute(1);
  EXPECT_TRUE(a.Changed());
  EXPECT_TRUE(a.SpellCheck());
  EXPECT_FALSE(a.ChangeSaved());
  EXPECT_EQ(a.ChangeHistory, 1);
  EXPECT_FALSE(store.MarkFreshRowChanged(1));   // changed already
  EXPECT_FALSE(store.MarkFreshRowChanged(2));   // an object of its own
  EXPECT_FALSE(store.MarkFreshRowChanged(-1));  // outside
  EXPECT_FALSE(store.MarkFreshRowChanged(3));
  EXPECT_FALSE(store.GetLineAttribute(0).Changed());
  EXPECT_FALSE(store.GetLineAttribute(2).Changed());
  // The object made for a later change starts from the first one.
  EXPECT_EQ(store.GetMutableLineAttribute(1)->ChangeHistory, 1);
}
