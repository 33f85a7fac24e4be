// The document's encoding and properties in the editor: the undoable switch of code page and
// mark, the characters a code page cannot hold, conversion to and from the OEM view, trailing
// blanks cut from a row the caret leaves, the EditorConfig values that win over the settings,
// clones and the text getters that keep each row's own break.
#include <gtest/gtest.h>

#include <string>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/bookmarks/QXMemoBookmarks.h"
#include "memo/control/QXMemo.h"
#include "memo/encoding/QXEncodingUndo.h"
#include "memo/encoding/QXMemoEncoding.h"
#include "platform/Codec.h"

namespace wexo {
namespace {

// Each test runs on a fresh fixture object, so the folder and the doc.txt in it belong to that
// test alone.
class MemoEncodingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  /** Reads bytes into the editor as the opener does, unmodified. */
  void openBytes(TQXMemo& memo, const std::string& bytes, int codePage = 0) {
    // The name is fixed, so a second call in the same test overwrites the first file. Tests with
    // several editors therefore load each one before they open the next.
    const std::string path = FFolder / "doc.txt";
    test::writeAll(path, bytes);
    memo.SetFilePath(path);
    // The page must be set before the load, which decodes with it. 0 leaves the choice to the
    // loader: the bytes EF BB BF in the first test give 65001 that way.
    if (codePage != 0) memo.Lines().SetCodePage(static_cast<std::uint32_t>(codePage));
    memo.Lines().LoadFromFile(path, true, nullptr);
    memo.SetUseBOM(memo.Lines().UseBOM());
    // This comes last so that nothing done while opening counts as a change; the tests' checks of
    // Modified start from here.
    memo.SetModified(false);
  }
  static void typeAt(TQXMemo& memo, int x, int y, std::u16string_view text) {
    // The column comes first, then the row, both counted from 0: (0, 1) is the start of the second
    // row.
    memo.SetTextCursor(x, y, true);
    for (const char16_t c : text) memo.InsertChar(c);
  }

  test::TemporaryFolder FFolder;
};

TEST_F(MemoEncodingTest, AnEncodingSwitchIsOneUndoStepAndUndoingItLeavesTheDocumentUnmodified) {
  TQXMemo memo;
  openBytes(memo, "\xEF\xBB\xBFhello\r\nworld");
  ASSERT_EQ(memo.Lines().CodePage(), 65001u);
  ASSERT_TRUE(memo.UseBOM());

  EXPECT_EQ(ChangeDocumentEncoding(memo, 65001, true), TEncodingSwitch::Unchanged);
  EXPECT_FALSE(memo.Modified()) << "the present encoding changes nothing";

  // The page stays 65001 and only the mark goes, yet this counts as a full switch with an undo
  // step of its own.
  EXPECT_EQ(ChangeDocumentEncoding(memo, 65001, false), TEncodingSwitch::Switched);
  EXPECT_FALSE(memo.UseBOM());
  EXPECT_TRUE(memo.Modified());
  ASSERT_GT(memo.InternalUndoList().Count(), 0);
  EXPECT_EQ(memo.InternalUndoList().Get(0)->Action(), u"039");

  memo.Undo();
  EXPECT_TRUE(memo.UseBOM());
  EXPECT_EQ(memo.Lines().CodePage(), 65001u);
  EXPECT_FALSE(memo.Modified()) << "back at the saved encoding";
  memo.Redo();
  EXPECT_FALSE(memo.UseBOM());
  EXPECT_TRUE(memo.Modified());

  // The redo above left 65001 without a mark. This switch changes page and mark together, and the
  // single undo after it must restore both.
  ASSERT_EQ(ChangeDocumentEncoding(memo, 1201, true), TEncodingSwitch::Switched);
  memo.Undo();
  EXPECT_EQ(memo.Lines().CodePage(), 65001u);
  EXPECT_FALSE(memo.UseBOM());
  EXPECT_EQ(memo.GetText(), u"hello\r\nworld") << "the text itself is never touched";
}

TEST_F(MemoEncodingTest, CharactersACodePageCannotHoldAreCountedWithTheFirstPlace) {
  // Line and column count from 0 and give the first lost character. They are -1 where nothing is
  // lost, and are then not compared.
  struct Case {
    std::u16string text;
    int codePage;
    std::uint64_t lost;
    std::int64_t line, column;
  };
  const Case cases[] = {
      {u"plain ASCII", 1252, 0, -1, -1},
      {u"caf\u00e9 \u20ac", 1252, 0, -1, -1},
      {u"a\u6f22b\u5b57", 1252, 2, 0, 1},
      {u"ok\r\nx\u0416", 1252, 1, 1, 1},
      {u"\u0416\u0436", 1251, 0, -1, -1},
      {u"\u6f22\u5b57\u304b\u306a", 932, 0, -1, -1},
      {u"\u6f22\u0e01", 932, 1, 0, 1},
      {u"x\U0001F600y", 1252, 1, 0, 1},
      {u"ab\xD800", 1252, 1, 0, 2},
      {u"\U00020B9F", 54936, 0, -1, -1},
      {u"\U0001F600 any", 65001, 0, -1, -1},
      {u"\U0001F600 any", 1200, 0, -1, -1},
      {u"\U0001F600 any", 1201, 0, -1, -1},
  };
  for (const Case& c : cases) {
    TQXMemo memo;
    memo.SetText(c.text);
    TTextPosition first;
    EXPECT_EQ(CharactersLostIn(memo, c.codePage, &first), c.lost) << c.codePage;
    if (c.lost > 0) {
      EXPECT_EQ(first.Line, c.line) << c.codePage;
      EXPECT_EQ(first.Column, c.column) << c.codePage;
    }
    // The look-up agrees with what the store's writer would lose.
    TTextPosition written;
    // CountUnencodable is asked only about pages that are not Unicode; for the others the expected
    // count of 0 is checked through CharactersLostIn alone.
    if (!IsUnicodeCodePage(c.codePage)) {
      EXPECT_EQ(memo.Lines().CountUnencodable(c.codePage, &written), c.lost) << c.codePage;
      if (c.lost > 0) {
        EXPECT_EQ(written.Column, first.Column) << c.codePage;
      }
    }
  }
}

TEST_F(MemoEncodingTest, ALongDocumentIsCountedAsTheWriterCountsIt) {
  // Thousands of plain rows, which the writer takes in stretches, with the losses far down.
  std::u16string text;
  // Row lengths vary, with 0 to 49 letters after "row ", so the losses do not fall at regular
  // offsets in the text.
  for (int row = 0; row < 3000; ++row) {
    if (row > 0) text += u"\r\n";
    text += u"row " + std::u16string(static_cast<std::size_t>(row % 50), u'a');
    // Characters 1252 lacks from row 1700 on, every 97th row, at column 2; a pair on row 2500.
    if (row >= 1700 && row % 97 == 0) text.insert(text.size() - static_cast<std::size_t>(row % 50) - 2, u"\u6f22");
    if (row == 2500) text += u"\U0001F600";
  }
  TQXMemo memo;
  memo.SetText(text);
  for (const int codePage : {1252, 932, 1251}) {
    TTextPosition first;
    TTextPosition written;
    const std::uint64_t lost = CharactersLostIn(memo, codePage, &first);
    EXPECT_EQ(lost, memo.Lines().CountUnencodable(codePage, &written)) << codePage;
    EXPECT_GT(lost, 0u) << codePage;
    EXPECT_EQ(first.Line, written.Line) << codePage;
    EXPECT_EQ(first.Column, written.Column) << codePage;
    EXPECT_EQ(first.Row, written.Row) << codePage;
  }
  TTextPosition first;
  // The multiples of 97 from 1746 (18 * 97) to 2910 (30 * 97) make 13 rows with one loss each, and
  // the pair on row 2500 makes 14.
  EXPECT_EQ(CharactersLostIn(memo, 1252, &first), 14u);
  EXPECT_EQ(first.Line, 1746);
  // The character was inserted two places before the run of letters, which is between "ro" and "w
  // ", hence column 2.
  EXPECT_EQ(first.Column, 2);
}

TEST_F(MemoEncodingTest, ConvertingToAnOemPageGivesTheOemViewAndOneUndoBringsEverythingBack) {
  TQXMemo memo;
  // The bytes are UTF-8 without a mark, so the page is passed explicitly.
  openBytes(memo, "caf\xC3\xA9\r\nline two", 65001);
  memo.SetSyntaxType(u"Text");
  const std::u16string before = memo.GetText();

  memo.UpdateForCodePage(437);
  EXPECT_TRUE(memo.IsASCII());
  EXPECT_EQ(memo.SyntaxType(), u"Terminal");
  EXPECT_EQ(memo.Lines().CodePage(), 437u);
  EXPECT_EQ(memo.Lines().GetLineView(0), u"caf\u0082") << "the byte of e-acute in code page 437, one per character";

  // The conversion changed the text, the view, the syntax type and the page; one undo has to take
  // back all four, or the bytes would be shown under the wrong page.
  memo.Undo();
  EXPECT_EQ(memo.GetText(), before);
  EXPECT_FALSE(memo.IsASCII());
  EXPECT_EQ(memo.SyntaxType(), u"Text");
  EXPECT_EQ(memo.Lines().CodePage(), 65001u);

  memo.Redo();
  EXPECT_TRUE(memo.IsASCII());
  EXPECT_EQ(memo.Lines().GetLineView(0), u"caf\u0082");

  // Another OEM page only changes the code page; an 8-bit page above the OEM ones leaves the view.
  memo.UpdateForCodePage(850);
  EXPECT_TRUE(memo.IsASCII());
  EXPECT_EQ(memo.Lines().CodePage(), 850u);
  EXPECT_EQ(memo.Lines().GetLineView(0), u"caf\u0082");
  // Leaving the OEM view decodes the bytes to characters again and brings back the syntax type set
  // before the first conversion. 0x82 is e-acute in both 437 and 850.
  memo.UpdateForCodePage(1252);
  EXPECT_FALSE(memo.IsASCII());
  EXPECT_EQ(memo.SyntaxType(), u"Text");
  EXPECT_EQ(memo.Lines().GetLineView(0), u"caf\u00e9");
}

TEST_F(MemoEncodingTest, TrailingBlanksOfAnEditedRowGoWhenTheCaretLeavesItUpToTheLastTab) {
  TQXMemo memo;
  // Tabs are kept as characters here, so the typed tab reaches the row as a real one; the
  // assertion after the typing relies on it.
  memo.SetTabOptions(true, false);
  openBytes(memo, "x\r\nnext\r\n");
  typeAt(memo, 1, 0, u"a \t  ");
  ASSERT_EQ(memo.Lines().GetLineView(0), u"xa \t  ");

  // Moving to row 1 triggers the cut. Of the six characters "xa \t  " the two spaces after the tab
  // go and four remain.
  memo.SetTextCursor(0, 1, true);
  EXPECT_EQ(memo.Lines().GetLineView(0), u"xa \t") << "the letter, the space and the tab stay";
  ASSERT_GT(memo.InternalUndoList().Count(), 0);
  // Entry 0 is the newest step: the typing was recorded earlier, and the cut now stands in front
  // of it.
  EXPECT_EQ(memo.InternalUndoList().Get(0)->Action(), u"027");

  memo.Undo();
  EXPECT_EQ(memo.Lines().GetLineView(0), u"xa \t  ") << "one step brings the two spaces back";
  memo.Redo();
  EXPECT_EQ(memo.Lines().GetLineView(0), u"xa \t");

  // A row that was not edited keeps its blanks; so does every row with KeepTrailing.
  TQXMemo untouched;
  openBytes(untouched, "kept  \r\nnext\r\n");
  // The caret has to enter row 0 and leave it again, so that the missing edit is the only reason
  // the blanks stay.
  untouched.SetTextCursor(0, 0, true);
  untouched.SetTextCursor(0, 1, true);
  EXPECT_EQ(untouched.Lines().GetLineView(0), u"kept  ");
  EXPECT_EQ(untouched.InternalUndoList().Count(), 0);

  TQXMemo keeping;
  keeping.SetKeepTrailing(true);
  openBytes(keeping, "x\r\nnext\r\n");
  typeAt(keeping, 1, 0, u"  ");
  keeping.SetTextCursor(0, 1, true);
  EXPECT_EQ(keeping.Lines().GetLineView(0), u"x  ");
}

TEST_F(MemoEncodingTest, EditorConfigValuesWinOverThePlainSettingsWhateverTheirCase) {
  struct Case {
    const char* style;
    bool tabAsSpaces;
  };
  for (const Case& c : {Case{"tab", false}, Case{"TAB", false}, Case{"Tab", false}, Case{"space", true}, Case{"bogus", true}}) {
    TQXMemo memo;
    // Both options start switched off, so a true result for "space" can come only from the
    // EditorConfig value. Any style other than "tab" counts as spaces, "bogus" included.
    memo.SetTabOptions(false, false);
    memo.SetEdCfg_IndentStyle(c.style);
    EXPECT_EQ(memo.TabAsSpaces(), c.tabAsSpaces) << c.style;
    if (!c.tabAsSpaces) {
      EXPECT_TRUE(memo.PreserveTab()) << c.style;
    }
    // The plain setting is given the opposite value on purpose; the getter must go on answering
    // with the EditorConfig one.
    memo.SetTabOptions(true, !c.tabAsSpaces);
    EXPECT_EQ(memo.TabAsSpaces(), c.tabAsSpaces) << c.style << ": the setting does not win while it is set";
  }

  // "assigned" is the plain setting made after the EditorConfig value, and "stored" is what the
  // getter must then return. "true" and "false" override it in any case of letters, while "yes"
  // and the empty string let it through.
  struct Trim {
    const char* value;
    bool assigned;
    bool stored;
  };
  for (const Trim& t : {Trim{"false", true, false}, Trim{"FALSE", true, false}, Trim{"true", false, true}, Trim{"True", false, true},
                        Trim{"yes", true, true}, Trim{"yes", false, false}, Trim{"", true, true}}) {
    TQXMemo memo;
    memo.SetEdCfg_TrimTrailingWhitespace(t.value);
    memo.SetSaveWithoutTrailingSpaces(t.assigned);
    EXPECT_EQ(memo.SaveWithoutTrailingSpaces(), t.stored) << t.value << " " << t.assigned;
    memo.SetEdCfg_InsertFinalNewline(t.value);
    memo.SetInsertFinalNewline(t.assigned);
    EXPECT_EQ(memo.InsertFinalNewline(), t.stored) << t.value << " " << t.assigned;
  }

  // Sizes from a downloaded project are taken only within bounds.
  TQXMemo memo;
  memo.SetTabSize(4);
  // Both sizes are out of bounds and are dropped: the tab size stays 4 and the indent size reads
  // -1, its value when unset.
  memo.SetEdCfg_IndentSize(2147483647);
  memo.SetEdCfg_TabWidth(-5);
  EXPECT_EQ(memo.TabSize(), 4);
  EXPECT_EQ(memo.EdCfg_IndentSize(), -1);
  memo.SetEdCfg_IndentSize(2);
  EXPECT_EQ(memo.TabSize(), 2);
  memo.SetTabSize(8);
  EXPECT_EQ(memo.TabSize(), 2) << "the indent size wins over the setting";
  // Clearing lifts the override, so the same call that was ignored just before now takes effect.
  memo.ClearEditorConfigProperties();
  memo.SetTabSize(8);
  EXPECT_EQ(memo.TabSize(), 8);
}

TEST_F(MemoEncodingTest, DefaultEncodingAutomaticMeansTheSystemCodePage) {
  TQXMemo memo;
  for (const int value : {0, 50001}) {
    // The getter returns the resolved page, not the value that was set, so neither 0 nor 50001 is
    // read back unless the system page is that number.
    memo.SetDefaultEncoding(value);
    EXPECT_EQ(memo.DefaultEncoding(), platform::ansiCodePage()) << value;
  }
  memo.SetDefaultEncoding(65001);
  EXPECT_EQ(memo.DefaultEncoding(), 65001);
}

TEST_F(MemoEncodingTest, ACloneHasTheHistoryBookmarksAndEncodingAndStartsModified) {
  TQXMemo source;
  openBytes(source, "first\r\nsecond\r\n", 1252);
  source.SetUseBOM(false);
  typeAt(source, 5, 0, u"!");
  source.SetBookmark(1, 3);
  // With the source unmodified, the clone's modified state must come from the cloning itself and
  // not from a copied flag.
  source.SetModified(false);
  ASSERT_FALSE(source.Modified());

  TQXMemo clone;
  clone.CloneFromMemo(source);
  EXPECT_EQ(clone.GetText(), source.GetText());
  EXPECT_TRUE(clone.Modified());
  EXPECT_EQ(clone.Lines().CodePage(), 1252u);
  EXPECT_FALSE(clone.UseBOM());
  EXPECT_EQ(clone.GetBookmark(1), 3);
  EXPECT_TRUE(clone.Bookmarks().GetBookmarkListValue(3));
  ASSERT_EQ(clone.InternalUndoList().Count(), source.InternalUndoList().Count());

  // The undone step is the "!" typed into the source before cloning, which shows that the copied
  // history can be used and not merely counted.
  clone.Undo();
  EXPECT_EQ(clone.Lines().GetLineView(0), u"first");
  EXPECT_EQ(source.Lines().GetLineView(0), u"first!") << "the clone's history acts on the clone alone";
}

TEST_F(MemoEncodingTest, TheTextGettersKeepEachRowsOwnBreak) {
  TQXMemo memo;
  openBytes(memo, "a\r\nb\nc\rd");
  EXPECT_EQ(memo.GetFileTypeText(), u"a\r\nb\nc\rd");
  EXPECT_EQ(memo.GetMixedCRLFText(false), u"a\r\nb\nc\rd");
  // Corners are given as column, row, column, row. From after "a" to after "c" the selection takes
  // in the CRLF and the LF, but not the CR that ends row 2.
  memo.SetSelection(1, 0, 1, 2);
  EXPECT_EQ(memo.GetMixedCRLFText(true), u"\r\nb\nc");
  memo.SetSelection(1, 2, 0, 1);  // corners in either order
  EXPECT_EQ(memo.GetMixedCRLFText(true), u"b\nc");
}

TEST_F(MemoEncodingTest, SwappingTheByteOrderStopsAtTheTerminatingZero) {
  // The units are swapped in place, each exchanging its high and low byte: 0x1234 becomes 0x3412.
  // The call is given no length, so the buffer must hold a zero unit.
  char16_t text[] = {0x4100, 0x0042, 0x1234, 0, 0x5555};
  TQXMemo::StrSwapByteOrder(text);
  EXPECT_EQ(text[0], 0x0041);
  EXPECT_EQ(text[1], 0x4200);
  EXPECT_EQ(text[2], 0x3412);
  EXPECT_EQ(text[4], 0x5555);
}

}  // namespace
}  // namespace wexo
