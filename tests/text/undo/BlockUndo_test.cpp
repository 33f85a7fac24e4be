// The block commands' record over the real line store: several edits in one line, shared texts,
// break kinds and marks that stay with their rows, and a document that no longer holds the
// record's texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreUndoEditor.h"
#include "text/undo/BlockUndo.h"

namespace wexo::testing {
namespace {

using Rows = std::vector<std::u16string>;

TEST(BlockUndoTest, EditsOfOneLineAndSharedTextsReplayExactly) {
  StoreUndoEditor editor;
  editor.Load({u"a b c", u"", u"x|y", u"z"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CR, TLineBreak::CRLF});
  editor.Store().GetMutableLineAttribute(2)->Bookmark = 4;
  const std::vector<RowSnapshot> before = editor.Snapshot();
  auto record = std::make_unique<TBlockCommentUndo>(&editor, TUndoPos{2, 0}, TUndoPos{3, 0});
  const TBlockText none = record->AddText(u"");
  const TBlockText unit = record->AddText(u"\t");
  record->AddEdit(0, 2, u"", u"/*");
  record->AddEdit(0, 3, u"", u"*/");
  record->AddEdit(2, 0, none, unit);
  record->AddEdit(2, 1, u"|", u"");
  record->AddEdit(3, 0, none, unit);
  // The list takes ownership below, so the record is reached through this reference afterwards;
  // moving the unique_ptr leaves the object where it is.
  TBlockEditUndo& kept = *record;
  record->SetMasterMemo(&editor);
  record->Apply(editor);
  ASSERT_EQ(editor.List().Add(std::move(record)), 0);
  EXPECT_EQ(rowTexts(editor), (Rows{u"a /*b*/ c", u"", u"\txy", u"\tz"}));
  EXPECT_EQ(kept.EditedLines(), (std::vector<int>{0, 2, 3}));
  const std::vector<RowSnapshot> after = editor.Snapshot();
  // Several rounds show that a replay does not use up what the record holds.
  for (int round = 0; round < 3; ++round) {
    editor.List().Undo();
    EXPECT_EQ(editor.Snapshot(), before);
    editor.List().Redo();
    EXPECT_EQ(editor.Snapshot(), after);
  }
  // The list reports a failed replay as an editor message instead of throwing, so an empty list of
  // messages means each replay went through.
  EXPECT_TRUE(editor.messages.empty());
}

TEST(BlockUndoTest, RecordTextsTellWhatChanged) {
  StoreUndoEditor editor;
  editor.Load({u"a", u"b", u"c"});
  TBlockIndentUndo indent(&editor, {}, {});
  const TBlockText none = indent.AddText(u"");
  const TBlockText spaces = indent.AddText(u"  ");
  indent.AddEdit(0, 0, none, spaces);
  indent.AddEdit(2, 0, none, spaces);
  EXPECT_EQ(indent.UndoText(), u"2");

  TBlockUnIndentUndo unindent(&editor, {}, {});
  unindent.AddEdit(0, 0, u"\t", u"");
  unindent.AddEdit(2, 0, u"   ", u"");
  // Row 1 was processed but has no edit, and it still gets an entry: "$" for the tab of row 0, "0"
  // for row 1, "3" for the three blanks of row 2.
  unindent.FProcessedLines = {0, 1, 2};
  EXPECT_EQ(unindent.UndoText(), u"$;0;3;");

  TBlockUnCommentUndo uncomment(&editor, {}, {});
  // Rows 3 and 5 lie past the three loaded lines. That is accepted here because the record is only
  // read and copied; the bounds matter once it is applied.
  uncomment.AddEdit(3, 0, u"//", u"");
  uncomment.AddEdit(5, 0, u"//", u"");
  EXPECT_EQ(uncomment.UndoText(), u"3.1|5.1|");
  auto copy = uncomment.Clone(&editor);
  EXPECT_EQ(copy->UndoText(), u"3.1|5.1|");
  EXPECT_EQ(copy->Action(), u"003");
}

TEST(BlockUndoTest, ADocumentWithoutTheRecordedTextsIsLeftAlone) {
  StoreUndoEditor editor;
  editor.Load({u"    a", u"b"});
  TBlockUnIndentUndo record(&editor, {}, {});
  record.AddEdit(0, 0, u"    ", u"");
  record.AddEdit(1, 0, u"    ", u"");
  const std::vector<RowSnapshot> before = editor.Snapshot();
  // Row 0 does begin with its four blanks, so the unchanged snapshot also shows that no half of
  // the record stays behind.
  EXPECT_THROW(record.Apply(editor), EUndoError) << "line 1 does not begin with the blanks";
  EXPECT_EQ(editor.Snapshot(), before);

  TBlockCommentUndo overlapping(&editor, {}, {});
  // This removes columns 2 and 3, which really are blanks, so the refusal comes from the insertion
  // at 3 falling inside the removed range.
  overlapping.AddEdit(0, 2, u"  ", u"");
  overlapping.AddEdit(0, 3, u"", u"x");
  EXPECT_THROW(overlapping.Apply(editor), EUndoError) << "edits of a line may not overlap";
  TBlockCommentUndo outside(&editor, {}, {});
  outside.AddEdit(5, 0, u"", u"x");
  EXPECT_THROW(outside.Apply(editor), EUndoError);
  EXPECT_EQ(editor.Snapshot(), before);
}

}  // namespace
}  // namespace wexo::testing
