// The replace-all record over the real line store: line-wise replays, replacements that take out
// or put in line breaks, texts holding the old separator characters, change marks, and a
// document that no longer holds the record's texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreUndoEditor.h"
#include "text/undo/ReplaceAllUndo.h"

namespace wexo::testing {
namespace {

using Rows = std::vector<std::u16string>;

/** A record over editor with the given pieces, applied and pushed as the search does it. */
TReplaceAllUndo& applyAndPush(StoreUndoEditor& editor, std::unique_ptr<TReplaceAllUndo> record) {
  TReplaceAllUndo& kept = *record;
  record->SetMasterMemo(&editor);
  record->Apply(editor);
  EXPECT_EQ(editor.List().Add(std::move(record)), 0);
  return kept;
}

TEST(ReplaceAllUndoTest, HitsOfOneRowAreReplayedTogetherWithTheirOwnColumns) {
  StoreUndoEditor editor;
  editor.Load({u"abab", u"xaxa", u"none"});
  auto record = std::make_unique<TReplaceAllUndo>();
  // "a" -> "xy": columns in the row before (1-based 1 and 3 in the old text form) and after.
  record->AddPiece(0, 0, 0, 0, u"a", u"xy");
  record->AddPiece(0, 2, 0, 3, u"a", u"xy");
  record->AddPiece(1, 1, 1, 1, u"a", u"xy");
  record->AddPiece(1, 3, 1, 4, u"a", u"xy");
  applyAndPush(editor, std::move(record));
  EXPECT_EQ(rowTexts(editor), (Rows{u"xybxyb", u"xxyxxy", u"none"}));
  EXPECT_EQ(editor.List().Count(), 1);

  editor.List().Undo();
  EXPECT_EQ(rowTexts(editor), (Rows{u"abab", u"xaxa", u"none"}));
  editor.List().Redo();
  EXPECT_EQ(rowTexts(editor), (Rows{u"xybxyb", u"xxyxxy", u"none"}));
  EXPECT_TRUE(editor.messages.empty());
}

TEST(ReplaceAllUndoTest, TextsHoldingTheFormerSeparatorsComeBackExactly) {
  StoreUndoEditor editor;
  const std::u16string row0 = u"a\u0001b\u0004|c\u0002\u0003";
  editor.Load({row0, u"\u0004\u0004"});
  const std::u16string before = editor.Text();
  auto record = std::make_unique<TReplaceAllUndo>();
  record->AddPiece(0, 1, 0, 1, u"\u0001", u"\u0003\u0004");
  record->AddPiece(0, 3, 0, 4, u"\u0004|", u"");
  record->AddPiece(0, 6, 0, 5, u"\u0002\u0003", u"|\u0001|");
  record->AddPiece(1, 0, 1, 0, u"\u0004", u"\u0002");
  record->AddPiece(1, 1, 1, 1, u"\u0004", u"\u0001\u0001");
  applyAndPush(editor, std::move(record));
  EXPECT_EQ(rowTexts(editor), (Rows{u"a\u0003\u0004bc|\u0001|", u"\u0002\u0001\u0001"}));
  const std::u16string after = editor.Text();
  for (int round = 0; round < 3; ++round) {
    editor.List().Undo();
    EXPECT_EQ(editor.Text(), before);
    editor.List().Redo();
    EXPECT_EQ(editor.Text(), after);
  }
}

TEST(ReplaceAllUndoTest, BreaksPutInAndTakenOutKeepKindsAndTheMarksOfRemovedRows) {
  StoreUndoEditor editor;
  editor.Load({u"a1b", u"cd", u"ef", u"g"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CR, TLineBreak::CRLF});
  editor.Store().GetMutableLineAttribute(2)->Bookmark = 4;
  const std::vector<RowSnapshot> before = editor.Snapshot();
  auto record = std::make_unique<TReplaceAllUndo>();
  // "1" -> "X CR LF Y" adds a line; the "b" after it moves to the new line.
  record->AddPiece(0, 1, 0, 1, u"1", u"X\r\nY");
  record->AddPiece(0, 2, 1, 1, u"b", u"B");
  // "d LF e" -> "-" joins rows 1 and 2 (the bookmarked row goes).
  record->AddPiece(1, 1, 2, 1, u"d\ne", u"-");
  applyAndPush(editor, std::move(record));
  EXPECT_EQ(editor.Text(), u"aX\r\nYB\nc-f\r\ng");
  EXPECT_EQ(editor.Store().Count(), 4);

  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  editor.List().Redo();
  EXPECT_EQ(editor.Text(), u"aX\r\nYB\nc-f\r\ng");
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  EXPECT_TRUE(editor.messages.empty());
}

TEST(ReplaceAllUndoTest, ParagraphSeparatorsCountTheirOwnEmptyLine) {
  EXPECT_EQ(CountUndoBreaks(u"a\u2029b"), 2);
  std::size_t tail = 0;
  EXPECT_EQ(CountUndoBreaks(u"a\r\nb\rc\nd\u2028ef", &tail), 4);
  EXPECT_EQ(tail, 2U);
  EXPECT_EQ(CountUndoBreaks(u"abc", &tail), 0);
  EXPECT_EQ(tail, 3U);
}

// The break finder reads the text eight units at a time: every break kind at every place of a
// block and across blocks, with the units next to the breaks' values (tab, U+2027, U+202A, a
// surrogate) that must not count, against a unit-by-unit model.
TEST(ReplaceAllUndoTest, BreaksAreFoundAtEveryPlaceOfABlock) {
  const std::u16string breaks[] = {u"\n", u"\r", u"\r\n", u"\u2028", u"\u2029"};
  const std::u16string fillers[] = {u"a", u"\t", u"\u2027", u"\u202A", u"\u000B", u"\u000E", u"\U0001F600"};
  const auto model = [](std::u16string_view text, std::size_t from, int& count, std::size_t& length) {
    for (std::size_t i = from; i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c == u'\n' || c == 0x2028 || c == 0x2029 || c == u'\r') {
        count = c == 0x2029 ? 2 : 1;
        length = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        return i;
      }
    }
    count = 0;
    length = 0;
    return std::u16string_view::npos;
  };
  for (const std::u16string& brk : breaks) {
    for (const std::u16string& filler : fillers) {
      for (std::size_t before = 0; before < 20; ++before) {
        std::u16string text;
        for (std::size_t k = 0; k < before; ++k) text += filler;
        text += brk;
        text += filler + filler + u"\n";
        for (std::size_t from = 0; from <= text.size(); ++from) {
          int count = 0;
          std::size_t length = 0;
          int expectedCount = 0;
          std::size_t expectedLength = 0;
          const std::size_t expected = model(text, from, expectedCount, expectedLength);
          ASSERT_EQ(FindUndoBreak(text, from, count, length), expected) << before << " from " << from;
          ASSERT_EQ(count, expectedCount);
          ASSERT_EQ(length, expectedLength);
        }
      }
    }
  }
}

TEST(ReplaceAllUndoTest, ChangeMarksAreSwappedOnEachStep) {
  StoreUndoEditor editor;
  editor.Load({u"aa", u"bb", u"aa"});
  WriteLineMarks(editor.Store(), 0, {3, true});
  WriteLineMarks(editor.Store(), 1, {2, false});
  auto record = std::make_unique<TReplaceAllUndo>();
  record->AddPiece(0, 0, 0, 0, u"aa", u"z");
  record->AddPiece(2, 0, 2, 0, u"aa", u"z");
  applyAndPush(editor, std::move(record));
  // What the editor's new edit leaves on the changed lines.
  WriteLineMarks(editor.Store(), 0, {4, false});
  WriteLineMarks(editor.Store(), 2, {1, false});

  editor.List().Undo();
  EXPECT_EQ(ReadLineMarks(editor.Store(), 0), (TUndoLineMarks{3, true}));
  EXPECT_EQ(ReadLineMarks(editor.Store(), 1), (TUndoLineMarks{2, false}));
  EXPECT_EQ(ReadLineMarks(editor.Store(), 2), (TUndoLineMarks{0, false}));
  EXPECT_FALSE(editor.Store().HasOwnLineAttribute(2)) << "a row back to its defaults needs no object";
  editor.List().Redo();
  EXPECT_EQ(ReadLineMarks(editor.Store(), 0), (TUndoLineMarks{4, false}));
  EXPECT_EQ(ReadLineMarks(editor.Store(), 2), (TUndoLineMarks{1, false}));
}

TEST(ReplaceAllUndoTest, ADocumentThatChangedIsLeftAloneAndTheListReportsIt) {
  StoreUndoEditor editor;
  editor.Load({u"abc", u"abc"});
  auto record = std::make_unique<TReplaceAllUndo>();
  record->AddPiece(0, 1, 0, 1, u"b", u"X");
  record->AddPiece(1, 1, 1, 1, u"b", u"Y");
  applyAndPush(editor, std::move(record));
  // Something outside the undo list changes the second replacement's text.
  editor.Store().Put(1, u"aZc");
  editor.List().Undo();
  EXPECT_EQ(rowTexts(editor), (Rows{u"aXc", u"aZc"})) << "no replacement is undone";
  EXPECT_FALSE(editor.messages.empty());
  EXPECT_EQ(editor.List().Count(), 0);
}

TEST(ReplaceAllUndoTest, ApplyRefusesADocumentWithoutTheOldTexts) {
  StoreUndoEditor editor;
  editor.Load({u"abc"});
  TReplaceAllUndo record(&editor, {}, {});
  record.AddPiece(0, 0, 0, 0, u"a", u"1");
  record.AddPiece(0, 2, 0, 2, u"q", u"2");
  EXPECT_THROW(record.Apply(editor), EUndoError);
  EXPECT_EQ(rowTexts(editor), (Rows{u"abc"}));
}

TEST(ReplaceAllUndoTest, AnEmptyRecordDoesNothing) {
  StoreUndoEditor editor;
  editor.Load({u"abc"});
  applyAndPush(editor, std::make_unique<TReplaceAllUndo>());
  editor.List().Undo();
  editor.List().Redo();
  EXPECT_EQ(rowTexts(editor), (Rows{u"abc"}));
  EXPECT_TRUE(editor.messages.empty());
}

// The record's size follows the texts its joins hold as they are swapped on each step, without a
// walk over them: the line breaks it holds once applied (with the rows' marks) weigh more than
// the blanks it holds once undone, and steps back and forth come to the same sizes again; the
// undo list counts what the record says.
TEST(ReplaceAllUndoTest, ItsSizeFollowsTheTextsItHoldsStepByStep) {
  StoreUndoEditor editor;
  Rows rows;
  for (int i = 0; i < 300; ++i) rows.push_back(u"row" + std::u16string(static_cast<std::size_t>(i % 4), u'x'));
  editor.Load(rows);
  for (const int row : {3, 100, 250}) editor.Store().GetMutableLineAttribute(row)->Bookmark = 1;
  auto made = std::make_unique<TReplaceAllUndo>();
  int column = 0;
  for (int i = 0; i + 1 < 300; ++i) {
    column += static_cast<int>(rows[static_cast<std::size_t>(i)].size());
    made->AddPiece(i, static_cast<std::int32_t>(rows[static_cast<std::size_t>(i)].size()), 0, column, u"\n", u" ");
    ++column;
  }
  const std::size_t fresh = made->MemoryBytes();
  TReplaceAllUndo& record = applyAndPush(editor, std::move(made));
  ASSERT_EQ(editor.Store().Count(), 1);
  const std::size_t applied = record.MemoryBytes();
  EXPECT_GT(applied, fresh + 299 * sizeof(TUndoBreak));
  EXPECT_EQ(editor.List().MemoryBytes(), applied);
  editor.List().Undo();
  const std::size_t undone = record.MemoryBytes();
  EXPECT_LT(undone + 299 * sizeof(TUndoBreak), applied);
  editor.List().Redo();
  const std::size_t redone = record.MemoryBytes();
  for (int round = 0; round < 3; ++round) {
    editor.List().Undo();
    EXPECT_EQ(record.MemoryBytes(), undone);
    EXPECT_EQ(editor.List().MemoryBytes(), undone);
    editor.List().Redo();
    EXPECT_EQ(record.MemoryBytes(), redone);
  }
  EXPECT_TRUE(editor.messages.empty());
}

TEST(ReplaceAllUndoTest, ACopyReplaysOnItsOwnEditor) {
  StoreUndoEditor editor;
  editor.Load({u"abab"});
  TReplaceAllUndo& record = applyAndPush(editor, [] {
    auto r = std::make_unique<TReplaceAllUndo>();
    r->AddPiece(0, 1, 0, 1, u"b", u"\r\n");
    return r;
  }());
  StoreUndoEditor other;
  other.Load({u"a", u"ab"}, {TLineBreak::None, TLineBreak::CRLF});
  std::unique_ptr<TUndo> copy = record.Clone(&other);
  copy->Undo();
  EXPECT_EQ(other.Text(), u"abab");
  EXPECT_EQ(editor.Text(), u"a\r\nab");
}

}  // namespace
}  // namespace wexo::testing
