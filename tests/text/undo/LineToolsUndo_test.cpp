// The line tools' records and the group markers over a bare line store: runs of logical lines
// exchanged exactly in both directions, the payload texts the records show, copies to another
// editor, and the markers that make a macro or a multi-caret edit one step.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "StoreUndoEditor.h"
#include "text/undo/GroupUndo.h"
#include "text/undo/LineToolsUndo.h"

namespace wexo {
namespace {

/** Deletion runs: (line, count) pairs. */
std::vector<TLineRun> LineToolsDeletions(std::initializer_list<std::pair<int, int>> places) {
  // A run replaces `count` lines from `line` on with its own rows; with no rows it is a plain
  // deletion.
  std::vector<TLineRun> runs;
  for (const auto& [line, count] : places) runs.push_back(TLineRun{line, count, {}});
  return runs;
}

/** Applies runs to the editor and pushes them as a record of class Record. */
template <class Record>
Record* LineToolsPush(testing::StoreUndoEditor& editor, std::vector<TLineRun> runs) {
  // The order matters: applying exchanges the rows, so afterwards the runs hold the lines taken
  // out of the store, and those are what the record needs for its undo. The list does not apply a
  // record when it is added.
  TLineRunsUndo::ApplyRuns(editor, editor.Store(), runs);
  auto record = std::make_unique<Record>(&editor, TUndoPos{}, TUndoPos{});
  record->SetRuns(std::move(runs));
  // The list owns the record after the move; the returned pointer is good only while the list
  // keeps it.
  Record* raw = record.get();
  editor.List().Add(std::move(record));
  return raw;
}

TEST(LineToolsUndo, DeletedLinesComeBackWithBreaksAndMarksAndTheListReadsInDeletionOrder) {
  testing::StoreUndoEditor editor;
  editor.Load({u"0", u"1", u"2", u"", u"", u"5|x", u"6", u"7", u"", u"9"},
              {TLineBreak::None, TLineBreak::LF, TLineBreak::CR, TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR,
               TLineBreak::LF, TLineBreak::LF, TLineBreak::CR, TLineBreak::CRLF});
  // Row 4 is one of the blank lines about to be deleted, so its bookmark has to travel with the
  // row into the record and back.
  editor.Store().GetMutableLineAttribute(4)->Bookmark = 4;
  const auto before = editor.Snapshot();
  const std::u16string beforeText = editor.Text();
  auto* record = LineToolsPush<TDeleteBlankLinesUndo>(editor, LineToolsDeletions({{3, 2}, {8, 1}}));
  EXPECT_EQ(editor.Store().Count(), 7);
  EXPECT_EQ(record->UndoText(), u"3|3|6|");
  const auto after = editor.Snapshot();
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  EXPECT_EQ(editor.Text(), beforeText);
  EXPECT_EQ(record->UndoText(), u"3|3|6|") << "the same list while the lines are back";
  editor.List().Redo();
  EXPECT_EQ(editor.Snapshot(), after);
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
}

TEST(LineToolsUndo, ARecordCopiedToAnotherEditorReplaysThere) {
  testing::StoreUndoEditor editor;
  editor.Load({u"a", u"b", u"c"});
  std::vector<TQXMemoStrings::TLooseRow> rows;
  // The replacement row is made by the store it will go into, and the run takes it over by move.
  rows.push_back(editor.Store().NewLooseRow(u"a b"));
  std::vector<TLineRun> runs;
  runs.push_back(TLineRun{0, 2, std::move(rows)});
  auto* record = LineToolsPush<TJoinLinesUndo>(editor, std::move(runs));
  EXPECT_EQ(editor.Text(), u"a b\r\nc");
  testing::StoreUndoEditor other;
  // The copy is in the done state, so the other editor must already hold the joined text for its
  // undo to fit.
  other.Load({u"a b", u"c"});
  other.List().Add(record->Clone(&other));
  other.List().Undo();
  EXPECT_EQ(other.Text(), u"a\r\nb\r\nc");
  editor.List().Undo();
  EXPECT_EQ(editor.Text(), u"a\r\nb\r\nc") << "the copy shares no row with the original";
}

TEST(LineToolsUndo, ARunBeyondTheDocumentFailsAndLeavesTheDocumentAlone) {
  testing::StoreUndoEditor editor;
  editor.Load({u"a", u"b", u"c", u"d"});
  LineToolsPush<TDeleteLinesUndo>(editor, LineToolsDeletions({{1, 1}, {3, 1}}));
  EXPECT_EQ(editor.Text(), u"a\r\nc");
  // The store is changed without a record, leaving one line where the runs expect two. The undo
  // then fails inside the list, which empties itself and lets no exception out.
  editor.Store().Clear();
  editor.Store().DoAdd(u"x");
  editor.List().Undo();
  EXPECT_EQ(editor.List().Count(), 0);
  EXPECT_EQ(editor.Text(), u"x");
}

TEST(GroupUndo, AMacroRunIsOneStepAndMultiEditMarkersPutTheirCaretsBack) {
  testing::StoreUndoEditor editor;
  editor.Load({u"hello", u"world"});
  // The markers are ordinary records that must enclose the group in the order it was made: start
  // first, end last. The two typed characters are on different lines and would otherwise be
  // separate steps; with the markers, one Undo takes back both and one Redo brings both again.
  editor.List().Add(std::make_unique<TMacroStartUndo>(&editor, TUndoPos{}, TUndoPos{}, false));
  editor.MoveCaret({5, 0});
  editor.TypeChar(u'!');
  editor.MoveCaret({0, 1});
  editor.TypeChar(u'>');
  editor.List().Add(std::make_unique<TMacroEndUndo>(&editor, TUndoPos{}, TUndoPos{}, false));
  editor.List().Undo();
  EXPECT_EQ(editor.Text(), u"hello\r\nworld");
  editor.List().Redo();
  EXPECT_EQ(editor.Text(), u"hello!\r\n>world");

  auto start = std::make_unique<TMultiEditStartUndo>(&editor, TUndoPos{}, TUndoPos{}, false);
  start->SetCursorList({TMultiCursorPos{0, 1, 1, 1, 0, 1, 0, false}, TMultiCursorPos{1, 2, 2, 2, 1, 2, 1, false}});
  auto copy = start->Clone(&editor);
  // Clone returns the base class, so the cast relies on the copy being of the same class as the
  // original.
  EXPECT_EQ(static_cast<TMultiEditStartUndo&>(*copy).CursorList(), start->CursorList());
  EXPECT_EQ(start->GroupRole(), TUndoGroupRole::MultiEditStart);
  // A marker knows its role without being in a list, so a temporary is enough here.
  EXPECT_EQ(TMultiEditEndUndo(&editor, {}, {}, false).GroupRole(), TUndoGroupRole::MultiEditEnd);
  EXPECT_EQ(TEnterHexEditUndo(&editor, {}, {}, false).Action(), u"040");
}

}  // namespace
}  // namespace wexo
