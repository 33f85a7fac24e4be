// The whole-document text passes in the editor: what each does to the document, the one undo
// step it pushes (exact both ways, also for lines holding the characters a delimited record
// would trip on), wrapped documents cut again, unchanged rows left where they are, and the save
// functions as they reach the disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/TextPassUndo.h"

namespace wexo {
namespace {

// Runs the editor's text passes on a real memo and follows the text through undo and redo. The
// first fixture loads lines joined by CR LF and empties the undo list, so a record count
// afterwards is the number of steps the test itself pushed. The second writes bytes to a temporary
// file, loads and saves them through the memo and reads the file back, which judges the save
// functions by what is on disk.
std::u16string PassJoin(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

class TextPassesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetAutoIndent(false);
    // The expected texts depend on stops at every fourth column.
    memo.SetTabSize(4);
  }

  void load(const std::vector<std::u16string>& lines) {
    // Wrapping goes off first because the wrapped test loads a second document into a memo that is
    // still wrapped from the first.
    memo.SetWordWrap(false);
    memo.SetText(PassJoin(lines));
    memo.InternalUndoList().Clear();
    memo.SetTextCursor(0, 0, true);
  }
  [[nodiscard]] std::u16string text() const { return memo.Lines().GetTextWithLinefeeds(); }

  TQXMemo memo;
};

struct PassCase {
  const char* name;
  std::vector<std::u16string> lines;
  // The number of a pass in RunPass.
  int command;
  std::vector<std::u16string> expected;
  char16_t kind;  // the record's first undo-text character
};

// Maps the table's numbers to passes; an unknown number does nothing. The loops from 0 to 5 in
// other tests rely on this range, so a new pass has to extend them too.
void RunPass(TQXMemo& memo, int command) {
  switch (command) {
    case 0: memo.acnConvertTabsToSpaces(false); break;
    case 1: memo.acnConvertSpacesToTabs(false); break;
    case 2: memo.acnConvertSpacesToTabs(true); break;
    case 3: memo.acnRemoveTrailingWhiteSpaces(false); break;
    case 4: memo.acnRemoveZeroWidthSpaces(); break;
    case 5: memo.acnRemoveCharacterFromText(u"160"); break;
    default: break;
  }
}

TEST_F(TextPassesTest, EachPassIsOneExactUndoStep) {
  // The widths follow from the column, not from the number of characters replaced. In "ab\tc" the
  // tab runs from column 2 to 4 and becomes two blanks. In "a|b     :|" the five blanks run from 3
  // to 8: the first one alone reaches stop 4 and stays a blank, the next four become one tab. The
  // leading pass also expands later tabs, so the one after "x" at column 5 turns into three
  // blanks.
  const std::vector<PassCase> cases = {
      {"tabs to spaces", {u"ab\tc", u"x|y:\t|", u"plain", u"\u0001\t\u0004"}, 0,
       {u"ab  c", u"x|y:    |", u"plain", u"\u0001   \u0004"}, 5},
      {"spaces to tabs", {u"        x", u"abc x", u"   ", u"a|b     :|"}, 1, {u"\t\tx", u"abc x", u"   ", u"a|b \t:|"}, 6},
      {"leading spaces to tabs", {u"    x\ty", u"x       y"}, 2, {u"\tx   y", u"x       y"}, 7},
      {"trailing white space", {u"a \t", u"|b|\u00A0\u3000", u"c", u"  "}, 3, {u"a", u"|b|", u"c", u""}, 4},
      {"zero-width characters", {u"a\u200Bb", u"\uFEFF|:|", u"c"}, 4, {u"ab", u"|:|", u"c"}, 12},
      {"one listed character", {u"a\u00A0b", u"|\u00A0|"}, 5, {u"ab", u"||"}, 8},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.lines);
    const std::u16string before = text();
    RunPass(memo, c.command);
    const std::u16string after = PassJoin(c.expected);
    EXPECT_EQ(text(), after);
    ASSERT_EQ(memo.InternalUndoList().Count(), 1);
    const auto* record = dynamic_cast<const TTextPassUndo*>(memo.InternalUndoList().Items(0));
    // The record must be of the pass type before its undo text can be read.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->UndoText().front(), c.kind);
    EXPECT_TRUE(memo.Modified());
    memo.Undo();
    EXPECT_EQ(text(), before);
    memo.Redo();
    EXPECT_EQ(text(), after);
    // A second undo shows that the redo left the record fit for use.
    memo.Undo();
    EXPECT_EQ(text(), before);
  }
}

TEST_F(TextPassesTest, APassThatChangesNothingPushesNothing) {
  load({u"a", u"b"});
  for (int command = 0; command <= 5; ++command) RunPass(memo, command);
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
  EXPECT_FALSE(memo.Modified());
}

TEST_F(TextPassesTest, UnchangedRowsStayWhereTheyAreAndTheCaretKeepsItsDisplayColumn) {
  load({u"same", u"\tx", u"same too"});
  // The address of a row's characters stands for its storage: the same address after the pass
  // means the row was not replaced.
  const char16_t* kept0 = memo.Lines().GetLineView(0).data();
  const char16_t* kept2 = memo.Lines().GetLineView(2).data();
  memo.SetTextCursor(1, 1, true);  // after the tab: display column 4
  memo.acnConvertTabsToSpaces(false);
  EXPECT_EQ(memo.Lines().GetLineView(0).data(), kept0);
  EXPECT_EQ(memo.Lines().GetLineView(2).data(), kept2);
  EXPECT_EQ(memo.CurY(), 1);
  // The tab before the caret became four blanks, so character column 4 is the place where column 1
  // was shown.
  EXPECT_EQ(memo.CurX(), 4);
  EXPECT_FALSE(memo.IsLineChanged(0));
  EXPECT_TRUE(memo.IsLineChanged(1));
}

TEST_F(TextPassesTest, UndoGivesBackTheChangeMarksTheLinesHadBefore) {
  load({u"a ", u"b "});
  // Row 0 gets marks of its own before the pass, so the undo has to restore these values and not
  // merely clear them.
  memo.Lines().GetMutableLineAttribute(0)->SetChangeSaved(true);
  memo.Lines().GetMutableLineAttribute(0)->ChangeHistory = 3;
  memo.acnRemoveTrailingWhiteSpaces(false);
  EXPECT_TRUE(memo.IsLineChanged(1));
  memo.Undo();
  EXPECT_FALSE(memo.IsLineChanged(1));
  EXPECT_EQ(memo.Lines().GetLineAttribute(0).ChangeHistory, 3);
  EXPECT_TRUE(memo.Lines().GetLineAttribute(0).ChangeSaved());
  memo.Redo();
  EXPECT_TRUE(memo.IsLineChanged(1));
}

TEST_F(TextPassesTest, WrappedDocumentsAreCutAgainAsAFreshWrapCutsThem) {
  // Few lines (one at a time) and many lines (the whole document cut once).
  for (const int count : {3, 200}) {
    SCOPED_TRACE(count);
    std::vector<std::u16string> lines;
    for (int i = 0; i < count; ++i) {
      // Both kinds of line hold a tab and end in white space, so the two passes have work on each
      // line.
      lines.push_back(i % 2 == 0 ? u"\tindented words that run past the margin and wrap  " : u"short | line\t ");
    }
    load(lines);
    // A fixed margin makes the cuts independent of the widget's width.
    memo.SetRightMargin(20);
    memo.SetWrapAtRightMargin(true);
    memo.SetWordWrap(true);
    const std::u16string before = text();
    const int rowsBefore = memo.Lines().Count();
    // Without at least one wrapped line the comparison below would show nothing.
    ASSERT_GT(rowsBefore, count);
    memo.acnConvertTabsToSpaces(false);
    memo.acnRemoveTrailingWhiteSpaces(false);
    const std::u16string after = text();
    EXPECT_EQ(after.find(u'\t'), std::u16string::npos);
    EXPECT_EQ(after.find(u" \r\n"), std::u16string::npos);
    // The rows as a wrap of the changed text from scratch cuts them.
    TQXMemo fresh;
    // The tab size is not set here and need not be: the text it receives has no tabs left.
    fresh.SetAutoIndent(false);
    fresh.SetText(memo.Lines().GetTextWithLinefeeds());
    fresh.SetRightMargin(20);
    fresh.SetWrapAtRightMargin(true);
    fresh.SetWordWrap(true);
    ASSERT_EQ(memo.Lines().Count(), fresh.Lines().Count());
    for (int row = 0; row < fresh.Lines().Count(); ++row) {
      EXPECT_EQ(memo.Lines().GetLineView(row), fresh.Lines().GetLineView(row)) << row;
    }
    // Two passes pushed two records, so it takes two undos to get back the text and the number of
    // rows.
    memo.Undo();
    memo.Undo();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(memo.Lines().Count(), rowsBefore);
    memo.Redo();
    memo.Redo();
    EXPECT_EQ(text(), after);
  }
}

TEST_F(TextPassesTest, ListedCharactersGoOnePassEachAndABadCodeChangesNothing) {
  std::u16string message;
  memo.OnMemoErrorMessage = [&](TQXCustomMemo*, const std::u16string& value) { message = value; };
  load({u"a\u00A0b\u200Bc"});
  // The codes are decimal: 160 is U+00A0 and 8203 is U+200B. Each listed code pushes its own
  // record, so the first undo brings back just the U+200B.
  memo.acnRemoveCharactersFromText(u"160;8203");
  EXPECT_EQ(text(), u"abc");
  EXPECT_EQ(memo.InternalUndoList().Count(), 2);
  EXPECT_TRUE(message.empty());
  memo.Undo();
  EXPECT_EQ(text(), u"ab\u200Bc");
  memo.Undo();
  EXPECT_EQ(text(), u"a\u00A0b\u200Bc");

  load({u"x y"});
  // The text holds an "x", but the list takes numbers. The entry is reported and the letter stays.
  memo.acnRemoveCharactersFromText(u"x");
  EXPECT_EQ(text(), u"x y");
  EXPECT_EQ(message, u"'x' is not a valid integer value");
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
}

TEST_F(TextPassesTest, TheZeroWidthScanReportsWithoutChanging) {
  load({u"\uFEFFa", u"b\uFEFF"});
  std::u16string list;
  EXPECT_TRUE(memo.CheckForZeroWidthSpaces(list));
  // One line per character: the count over the whole document and the decimal code, 65279 for
  // U+FEFF.
  EXPECT_EQ(list, u"2 * [#65279]\r\n");
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
  load({u"a"});
  EXPECT_FALSE(memo.CheckForZeroWidthSpaces(list));
  // The string still held the previous report, so an empty result means the scan cleared it.
  EXPECT_TRUE(list.empty());
}

TEST_F(TextPassesTest, InsertedTextNumbersTheSelectedLinesAndSkipsBlankOnes) {
  load({u"first", u"", u"third", u"outside"});
  memo.SetSelection(0, 0, 0, 3);  // ends at column 0: row 3 is left out
  memo.acnInsertText(u"Item 10. ", u"", false, false, false, true, 5);
  // The number in the inserted text grows by the step of 5 with each line that receives it. The
  // blank row uses up no number, so the third row gets 15 and not 20.
  EXPECT_EQ(text(), u"Item 10. first\r\n\r\nItem 15. third\r\noutside");
  ASSERT_EQ(memo.InternalUndoList().Count(), 1);
  memo.Undo();
  EXPECT_EQ(text(), u"first\r\n\r\nthird\r\noutside");
}

TEST_F(TextPassesTest, BlockAlignmentReplacesTheLinesAsOneEdit) {
  const std::u16string ninety(90, u'x');
  load({u"  " + ninety + u"  ", u" ab"});
  memo.acnBlockAlignRight(0, 80);
  // Both lines lose their outer blanks first. The one of 90 characters is already wider than 80
  // and gets no padding; "ab" gets 78 blanks to end at column 80.
  EXPECT_EQ(text(), ninety + u"\r\n" + std::u16string(78, u' ') + u"ab");
  memo.Undo();
  EXPECT_EQ(text(), u"  " + ninety + u"  \r\n ab");
}

TEST_F(TextPassesTest, GuardsRefuseWithoutAChange) {
  // The tab and the trailing blank give several passes something to change, so an unchanged text
  // is due to the read-only state.
  load({u"\ta "});
  memo.SetReadOnly(true);
  for (int command = 0; command <= 5; ++command) RunPass(memo, command);
  memo.acnInsertText(u"x", u"", false, false, false, false, 0);
  EXPECT_EQ(text(), u"\ta ");
  EXPECT_EQ(memo.InternalUndoList().Count(), 0);
}

// ---- The save functions, through the real save ------------------------------------------------

class SaveFunctionsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    memo.SetAutoIndent(false);
    memo.SetTabSize(4);
    path = folder / "doc.txt";
  }
  // One full round trip: the bytes go to disk, are loaded as the document, saved with the given
  // flags and read back.
  std::string saveBytes(const std::string& content, const TMemoSaveFlags& flags = {}) {
    test::writeAll(path, content);
    memo.SetFilePath(path);
    memo.Lines().LoadFromFile(path, true, nullptr);
    // The document counts as freshly opened, so the changes the tests find come from the save
    // functions and not from an earlier edit.
    memo.SetModified(false);
    memo.SetTextCursor(0, 0, true);
    const TSaveResult result = memo.SaveDocument(flags);
    EXPECT_TRUE(result.Ok()) << result.Message;
    return test::readAll(path);
  }
  test::TemporaryFolder folder;
  std::string path;
  TQXMemo memo;
};

TEST_F(SaveFunctionsTest, TheFinalNewlineComesLastAndOnlyOnce) {
  memo.SetEdCfg_InsertFinalNewline("true");
  EXPECT_EQ(saveBytes("a\r\nb"), "a\r\nb\r\n");
  EXPECT_EQ(saveBytes("a\r\nb\r\n"), "a\r\nb\r\n") << "no second newline";
  EXPECT_EQ(saveBytes("a\nb"), "a\nb\n") << "the document's own break";
  EXPECT_EQ(saveBytes(""), "") << "an empty document stays empty";
  // Trailing white space and blank lines go first; the final newline is put back after them.
  memo.SetEdCfg_TrimTrailingWhitespace("true");
  memo.SetSaveWithoutTrailingBlankLines(true);
  // Trimming empties the two blank rows, the next step drops them together with the last break,
  // and the final newline then adds one break after "b".
  EXPECT_EQ(saveBytes("a  \r\nb\t\r\n\r\n \r\n"), "a\r\nb\r\n");
  EXPECT_EQ(memo.InternalUndoList().Count(), 3) << "trailing white space, blank lines, final newline";
  memo.Undo();
  memo.Undo();
  memo.Undo();
  EXPECT_EQ(memo.Lines().GetTextWithLinefeeds(), u"a  \r\nb\t\r\n\r\n \r\n");
}

TEST_F(SaveFunctionsTest, EditorConfigFalseKeepsTheHostsSettingsOff) {
  memo.SetEdCfg_InsertFinalNewline("false");
  memo.SetEdCfg_TrimTrailingWhitespace("false");
  memo.SetInsertFinalNewline(true);
  memo.SetSaveWithoutTrailingSpaces(true);
  // The text has a trailing blank and no final newline, so either function would change the bytes
  // if the host's setting won.
  EXPECT_EQ(saveBytes("a \r\nb"), "a \r\nb");
}

TEST_F(SaveFunctionsTest, TheConfiguredPassesRunInOrderUnlessTheSaveIsSilent) {
  memo.SetSaveTabsAsSpaces(true);
  memo.SetSaveAndRemoveCharacters(true);
  // 126 is the decimal code of "~"; the semicolon at the end adds no further entry.
  memo.SetRemoveCharsString(u"126;");
  TMemoSaveFlags silent;
  silent.bSilent = true;
  EXPECT_EQ(saveBytes("\ta~\r\n", silent), "\ta~\r\n");
  // Overrides the silent flag, which is still set, so the same content now goes through both
  // passes: the tab becomes four blanks and "~" goes, with one record each.
  silent.bAlwaysRunSaveFunctions = true;
  EXPECT_EQ(saveBytes("\ta~\r\n", silent), "    a\r\n");
  EXPECT_EQ(memo.InternalUndoList().Count(), 2);
}

}  // namespace
}  // namespace wexo
