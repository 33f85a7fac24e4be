// The records of elementary edits: each edit, undone and redone, gives back the exact bytes, the
// break kind of every row and the rows' marks, whatever characters the text holds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreUndoEditor.h"

namespace wexo::testing {
namespace {

using namespace std::string_literals;

// Runs the undo records against a real line store. A test loads rows, takes a snapshot, runs
// editing commands that push records onto the editor's list, and then compares later snapshots
// with the first one as the list steps back and forth. ExpectRoundTrip does the stepping: it must
// be called with the edit applied and with one undo step between the two snapshots, and it leaves
// the edit applied again. Marks and breaks have to be set before the first snapshot, or undo would
// seem to lose them. gtest builds a new fixture for each test, so no rows or records carry over.
class UndoRecordsTest : public ::testing::Test {
protected:
  StoreUndoEditor editor;
  // Refers into editor, so it has to stay declared after it.
  TQXUndoList& list = editor.List();

  /** Undo, compare with before, redo, compare with after; twice, so that swapped texts are
   *  checked too. */
  void ExpectRoundTrip(const std::vector<RowSnapshot>& before, const std::vector<RowSnapshot>& after) {
    for (int round = 0; round < 2; ++round) {
      list.Undo();
      // A record that cannot replay shows up as a message and not as an exception here. ASSERT
      // leaves only this helper; the calling test goes on with its next line.
      ASSERT_TRUE(editor.messages.empty());
      EXPECT_EQ(editor.Snapshot(), before) << "undo, round " << round;
      list.Redo();
      ASSERT_TRUE(editor.messages.empty());
      EXPECT_EQ(editor.Snapshot(), after) << "redo, round " << round;
    }
  }
};

// The codes are read from records that are built with empty texts and never replayed, so the
// loaded rows are not touched.
TEST_F(UndoRecordsTest, ActionCodesOfTheClasses) {
  editor.Load({u"abc", u"def"});
  struct Case {
    std::u16string_view code;
    std::unique_ptr<TUndo> record;
  };
  // Filled by push_back because a braced list would have to copy its elements, and a Case with a
  // unique_ptr can only be moved.
  std::vector<Case> cases;
  cases.push_back({u"008", std::make_unique<TInsertCharUndo>(&editor, TUndoPos{}, TUndoPos{}, TUndoText())});
  cases.push_back({u"014", std::make_unique<TOverwriteCharUndo>(&editor, TUndoPos{}, TUndoPos{}, TUndoText(), TUndoText())});
  cases.push_back({u"005", std::make_unique<TDeleteCharUndo>(&editor, TUndoPos{}, TUndoPos{}, TUndoText(), false)});
  cases.push_back({u"006", std::make_unique<TDeleteLineUndo>(&editor, TUndoPos{}, TUndoPos{}, 0, TUndoLines{})});
  cases.push_back({u"009", std::make_unique<TInsertLineUndo>(&editor, TUndoPos{}, TUndoPos{}, 0, TUndoLines{})});
  cases.push_back({u"023", std::make_unique<TDeleteBufUndo>(&editor, TUndoPos{}, TUndoPos{}, TUndoPos{}, TUndoText())});
  cases.push_back({u"018", std::make_unique<TColDeleteBufUndo>(&editor, TUndoPos{}, TUndoPos{}, TColumnEdit())});
  cases.push_back({u"019", std::make_unique<TColPasteUndo>(&editor, TUndoPos{}, TUndoPos{}, TColumnEdit())});
  cases.push_back({u"020", std::make_unique<TColReplaceUndo>(&editor, TUndoPos{}, TUndoPos{}, TColumnEdit())});
  cases.push_back({u"028", std::make_unique<TReplaceUndo>(&editor, TUndoPos{}, TUndoPos{}, TUndoPos{}, TUndoText(), TUndoText())});
  cases.push_back({u"015", std::make_unique<TPasteUndo>(&editor, TUndoPos{}, TUndoPos{}, TUndoPos{}, TUndoText())});
  for (const Case& c : cases) EXPECT_EQ(c.record->Action(), c.code);
}

TEST_F(UndoRecordsTest, TypedLiteralCrAndEnterComeBackExactly) {
  // A CR held as a character (binary or CSV row) is never taken for a line break.
  editor.Load({u"x\ry", u"z"}, {TLineBreak::None, TLineBreak::LF});
  const auto before = editor.Snapshot();
  editor.MoveCaret({1, 0});
  editor.TypeChar(u'a');
  // Goes into the row as a character, so row 0 is now "xa\r\ry" with the caret at column 3. Enter
  // then splits it there into "xa\r" and "\ry".
  editor.TypeChar(u'\r');
  editor.Enter();
  editor.TypeChar(u'c');
  // The three typed characters and the Enter between them merge into one record.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(editor.Text(), u"xa\r\r\nc\ry\nz");
  const auto after = editor.Snapshot();
  ExpectRoundTrip(before, after);
  // The merged record still counts its four keystrokes: a, CR, Enter and c.
  EXPECT_EQ(list.Get(0)->SavePointSteps(), 4);
}

TEST_F(UndoRecordsTest, DeletedControlCharactersAndTabsComeBackAsThemselves) {
  // The s suffix keeps the length of the literal; without it the string would end at the embedded
  // NUL and lose that NUL and the "c".
  const std::u16string row = u"a\u001A\r\tb\0c"s;
  editor.Load({row});
  const auto before = editor.Snapshot();
  editor.MoveCaret({1, 0});
  // Five deletions at column 1 take U+001A, CR, tab, "b" and NUL in turn. The caret stays put
  // while the rest of the row moves up to it.
  for (int i = 0; i < 5; ++i) editor.Delete();
  EXPECT_EQ(editor.Text(), u"ac");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->UndoText(), u"\u001A\r\tb\0"s);
  ExpectRoundTrip(before, editor.Snapshot());
}

TEST_F(UndoRecordsTest, BackspaceJoinKeepsTheLowerRowsMarksAndBreak) {
  editor.Load({u"one", u"two", u"three"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CR});
  editor.Store().GetMutableLineAttribute(1)->Bookmark = 4;
  // Row 2 is the one that vanishes in the join, so its mark and its CR have to travel in the
  // record. The bookmark of row 1 has to stay where it is.
  editor.Store().GetMutableLineAttribute(2)->SetLinemark(true);
  const auto before = editor.Snapshot();
  editor.MoveCaret({0, 2});
  // At column 0 this takes out the break before row 2 and leaves the caret at {3, 1}; the second
  // Backspace then takes the "o" of "two".
  editor.Backspace();
  editor.Backspace();
  EXPECT_EQ(editor.Text(), u"one\ntwthree");
  ExpectRoundTrip(before, editor.Snapshot());
}

TEST_F(UndoRecordsTest, DeletingTheOnlyLineAndUndoKeepsOneRow) {
  editor.Load({u"alone"});
  const auto before = editor.Snapshot();
  // With a single row left, DeleteLine empties the row and does not remove it, because the editor
  // always needs a row for its caret.
  editor.DeleteLine();
  EXPECT_EQ(editor.Store().Count(), 1);
  EXPECT_EQ(editor.Text(), u"");
  ExpectRoundTrip(before, editor.Snapshot());
  // The round trip ended on a redo, so this undo replays the record once more and must not add a
  // second row.
  list.Undo();
  EXPECT_EQ(editor.Store().Count(), 1);
}

TEST_F(UndoRecordsTest, DeletedLinesComeBackWithTheirMarksAndBreaks) {
  struct Case {
    int line;
  };
  // First, middle and last row. Load empties the list and resets the caret, so the cases can share
  // one editor.
  for (const Case c : {Case{0}, Case{1}, Case{3}}) {
    editor.Load({u"a", u"b", u"c", u"d"}, {TLineBreak::None, TLineBreak::CR, TLineBreak::LineSeparator, TLineBreak::LF});
    editor.Store().GetMutableLineAttribute(c.line)->Bookmark = 2;
    editor.Store().GetMutableLineAttribute(c.line)->LineNr = 77;
    const auto before = editor.Snapshot();
    editor.MoveCaret({0, c.line});
    editor.DeleteLine();
    EXPECT_EQ(editor.Store().Count(), 3) << c.line;
    ExpectRoundTrip(before, editor.Snapshot());
  }
}

TEST_F(UndoRecordsTest, InsertedLineUndoneAndRedone) {
  editor.Load({u"a", u"b"}, {TLineBreak::None, TLineBreak::LF});
  const auto before = editor.Snapshot();
  editor.InsertLine(1, u"new");
  editor.InsertLine(3, u"last");
  EXPECT_EQ(editor.Text(), u"a\r\nnew\nb\r\nlast");
  // Takes back only "last". The round trip below therefore covers the first insertion alone, with
  // "a", "new" and "b" as its edited state.
  list.Undo();
  ExpectRoundTrip(before, editor.Snapshot());
  list.Undo();
  EXPECT_EQ(editor.Snapshot(), before);
}

TEST_F(UndoRecordsTest, PasteOfAnyTextIsOneStepAndLosesNothing) {
  editor.Load({u"head", u"tail"}, {TLineBreak::None, TLineBreak::CRLF});
  const auto before = editor.Snapshot();
  // Mixes CR, LF and CRLF breaks with a NUL and two surrogate halves that an LF keeps apart.
  // U+2028 does not split a row here: "z", U+2028 and "w" stay together in row 3.
  const std::u16string clip = u"x\0y\r"s + static_cast<char16_t>(0xD800) + u"\n" + static_cast<char16_t>(0xDC00) +
                              u"\r\nz\u2028w\n\n";
  editor.MoveCaret({2, 0});
  editor.Paste(clip);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(editor.Text(), u"he" + clip + u"ad\r\ntail");
  const std::vector<TLineBreak> kinds = {TLineBreak::None, TLineBreak::CR, TLineBreak::LF, TLineBreak::CRLF,
                                         TLineBreak::LF, TLineBreak::LF, TLineBreak::CRLF};
  // Has to stop the test on a mismatch, since the loop below uses the store's count to index
  // kinds.
  ASSERT_EQ(editor.Store().Count(), static_cast<int>(kinds.size()));
  // Starts at 1 because the first row has no break before it.
  for (int i = 1; i < editor.Store().Count(); ++i) EXPECT_EQ(editor.Store().GetLineBreakBefore(i), kinds[static_cast<std::size_t>(i)]) << i;
  ExpectRoundTrip(before, editor.Snapshot());
}

TEST_F(UndoRecordsTest, ReplacedSelectionSelectsTheOldTextAndAlternates) {
  editor.Load({u"abc def", u"ghi"});
  const auto before = editor.Snapshot();
  // Covers "def", the break and "g", so "hi" is what remains of the second row after the new text.
  editor.Select({4, 0}, {1, 1});
  editor.Paste(u"XY\nZ");
  EXPECT_EQ(editor.Text(), u"abc XY\nZhi");
  const auto after = editor.Snapshot();
  // Each undo and redo exchanges the texts held by the record, so a loss in any exchange would
  // show in a later step.
  for (int i = 0; i < 10; ++i) {
    list.Undo();
    ASSERT_EQ(editor.Snapshot(), before);
    EXPECT_TRUE(editor.HasSel());
    // The caret returns to the end of the restored selection.
    EXPECT_EQ(editor.Caret(), (TUndoPos{1, 1}));
    list.Redo();
    ASSERT_EQ(editor.Snapshot(), after);
  }
  EXPECT_EQ(list.Get(0)->Action(), u"028");
}

TEST_F(UndoRecordsTest, CutSelectionComesBackSelected) {
  editor.Load({u"one", u"two", u"three"});
  const auto before = editor.Snapshot();
  // Takes "ne", the whole row "two" and "th", with both breaks; "o" and "ree" meet in one row.
  editor.Select({1, 0}, {2, 2});
  editor.Cut();
  EXPECT_EQ(editor.Text(), u"oree");
  list.Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  EXPECT_TRUE(editor.HasSel());
  EXPECT_EQ(editor.Caret(), (TUndoPos{2, 2}));
  list.Redo();
  EXPECT_EQ(editor.Text(), u"oree");
}

TEST_F(UndoRecordsTest, OverwrittenCharacterSwapsBackAndForth) {
  editor.Load({u"abcd"});
  const auto before = editor.Snapshot();
  editor.MoveCaret({1, 0});
  editor.OverwriteChar(u'X');
  editor.OverwriteChar(u'Y');
  EXPECT_EQ(editor.Text(), u"aXYd");
  // Unlike typed characters, two overwrites stay two records.
  EXPECT_EQ(list.Count(), 2);
  // Index 0 is the newest record, the one that put "Y" over "c".
  EXPECT_EQ(list.Get(0)->UndoText(), u"c");
  const auto after = editor.Snapshot();
  list.Undo();
  // The undone record keeps index 0 and now holds the "Y" it took out, which redo needs.
  EXPECT_EQ(list.Get(0)->UndoText(), u"Y");
  list.Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  list.Redo();
  list.Redo();
  EXPECT_EQ(editor.Snapshot(), after);
}

TEST_F(UndoRecordsTest, ColumnPasteCutsPaddedRowsBackToTheirOldTextAndDropsAddedRows) {
  // "ab  " had its trailing blanks before the edit: undo keeps them, removes only the padding.
  editor.Load({u"ab  ", u"abcdefgh"});
  const auto before = editor.Snapshot();
  // Row 0 has four characters, so it gets two blanks of padding and "X". Row 1 is long enough and
  // takes "Y" at column 6. "Z" and "W" need two new rows, each padded with six blanks.
  editor.ColumnEdit(0, 6, 6, {u"X", u"Y", u"Z", u"W"}, StoreUndoEditor::ColumnKind::Paste);
  EXPECT_EQ(editor.Text(), u"ab    X\r\nabcdefYgh\r\n      Z\r\n      W");
  ASSERT_EQ(list.Get(0)->AddedLines(), 2);
  ExpectRoundTrip(before, editor.Snapshot());
}

TEST_F(UndoRecordsTest, ColumnDeleteOverShortRowsRestoresOnlyWhatItTook) {
  editor.Load({u"abcdef", u"ab", u"a\r\u0003\n\ncdef"});
  const auto before = editor.Snapshot();
  // Row 0 loses "cd". Row 1 ends exactly at column 2 and loses nothing. Row 2 loses U+0003 and one
  // LF, which are characters of the row, so the CR LF left in it is not a row break.
  editor.ColumnEdit(0, 2, 4, {u"", u"", u""}, StoreUndoEditor::ColumnKind::Delete);
  EXPECT_EQ(editor.Text(), u"abef\r\nab\r\na\r\ncdef");
  EXPECT_EQ(list.Get(0)->Action(), u"018");
  ExpectRoundTrip(before, editor.Snapshot());
}

TEST_F(UndoRecordsTest, ColumnReplaceRoundTrip) {
  editor.Load({u"abcdef", u"abcdef", u"a"});
  const auto before = editor.Snapshot();
  // Row 2 has length 1, which equals the left column, so "6" is appended without padding. The
  // replacement may be longer than the two columns it replaces, as "345" is.
  editor.ColumnEdit(0, 1, 3, {u"12", u"345", u"6"}, StoreUndoEditor::ColumnKind::Replace);
  EXPECT_EQ(editor.Text(), u"a12def\r\na345def\r\na6");
  ExpectRoundTrip(before, editor.Snapshot());
}

TEST_F(UndoRecordsTest, AColumnUndoThatFailsPartWayLeavesTheDocumentAsItWas) {
  editor.Load({u"abcdef", u"abcdef", u"abcdef"});
  editor.ColumnEdit(0, 1, 3, {u"X", u"Y", u"Z"}, StoreUndoEditor::ColumnKind::Replace);
  // The first row changes behind the list's back: the last two rows undo, the first cannot.
  editor.Store().Put(0, u"aQdef");
  const auto changed = editor.Snapshot();
  list.Undo();
  ASSERT_EQ(editor.messages.size(), 1u);
  EXPECT_EQ(editor.messages[0], kUndoErrorText);
  // The two rows already undone must have been changed back to "aYdef" style edits, so that no
  // half-undone block remains.
  EXPECT_EQ(editor.Snapshot(), changed);
  // A failed undo empties the list, since its records no longer match the rows.
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(UndoRecordsTest, SurrogatePairsGoAndComeBackWhole) {
  editor.Load({u"a\U0001F600b"});
  const auto before = editor.Snapshot();
  // Column 3 lies behind the pair, which fills columns 1 and 2. One Backspace has to take both
  // units.
  editor.MoveCaret({3, 0});
  editor.Backspace();
  EXPECT_EQ(editor.Text(), u"ab");
  ExpectRoundTrip(before, editor.Snapshot());
}

TEST_F(UndoRecordsTest, RowsWithoutMarksTravelWithoutAttributeObjects) {
  // A row that keeps its defaults leaves and comes back without an object of its own, so that
  // undoing a million-line paste allocates nothing per row.
  editor.Load({u"a", u"b", u"c"});
  // Asking for a mutable attribute gives the row an object of its own; reading through
  // GetLineAttribute does not.
  editor.Store().GetMutableLineAttribute(1)->Bookmark = 1;
  EXPECT_FALSE(editor.Store().HasOwnLineAttribute(0));
  EXPECT_TRUE(editor.Store().HasOwnLineAttribute(1));
  // Row 3 does not exist; the query answers false for it.
  EXPECT_FALSE(editor.Store().HasOwnLineAttribute(3));
  editor.MoveCaret({0, 0});
  // The cut removes the breaks before rows 1 and 2. Row 1 has an object to carry along and row 2
  // has none.
  editor.Select({0, 0}, {1, 2});
  editor.Cut();
  list.Undo();
  EXPECT_FALSE(editor.Store().HasOwnLineAttribute(2));
  EXPECT_TRUE(editor.Store().HasOwnLineAttribute(1));
  EXPECT_EQ(editor.Store().GetLineAttribute(1).Bookmark, 1);
}

// A text's size counts the row objects its breaks keep, through appends (typing merges them
// into one record), prepends (backspaces) and copies, without walking the breaks each time.
TEST_F(UndoRecordsTest, ATextsSizeCountsTheRowObjectsOfItsBreaks) {
  const auto build = [](bool objects) {
    const auto piece = [objects](int breaks) {
      TUndoText text(u"ab");
      for (int k = 0; k < breaks; ++k) {
        // Even k carry an object when objects is set: three breaks give two objects (k = 0 and 2),
        // while one or two breaks give one.
        text.AppendBreak(TUndoRowState{TLineBreak::LF, 0, objects && k % 2 == 0 ? std::make_unique<TAttribute>() : nullptr});
        text.AppendChars(u"c");
      }
      return text;
    };
    TUndoText text = piece(3);   // two objects
    text.Append(piece(1));       // one more
    TUndoText front = piece(2);  // one more
    text.Prepend(std::move(front));
    for (int k = 0; k < 100; ++k) text.Append(piece(1));  // a hundred more
    return text;
  };
  const TUndoText with = build(true);
  // Same characters and breaks without the objects, so that subtracting the sizes leaves 2 + 1 + 1
  // + 100 = 104 attribute objects.
  const TUndoText without = build(false);
  ASSERT_EQ(with.BreakCount(), without.BreakCount());
  EXPECT_EQ(with.HeapBytes() - without.HeapBytes(), 104 * sizeof(TAttribute));
  // A clone has its own copies of the row objects and must count them as well.
  EXPECT_EQ(with.Clone().HeapBytes() - without.Clone().HeapBytes(), 104 * sizeof(TAttribute));
}

}  // namespace
}  // namespace wexo::testing
