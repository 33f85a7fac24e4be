// A record's text taken out of the document in the record's own storage: only when the document
// holds exactly that text (characters and break kinds), with the states of the rows it took, and
// without any change when it does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreUndoEditor.h"
#include "text/undo/QXUndoRecords.h"
#include "text/undo/UndoStoreEdits.h"

namespace wexo {
namespace {

using testing::StoreUndoEditor;

TUndoText TakeRangeText(std::u16string_view plain) { return TUndoText::FromPlainText(plain); }

TEST(UndoTakeRange, OnlyTheRecordedTextIsTakenAndNothingChangesOtherwise) {
  struct Case {
    const char* Name;
    TUndoPos From, To;
    std::u16string Expected;
    bool Taken;
  };
  const std::vector<Case> cases = {
      {"within a row", {1, 0}, {3, 0}, u"ne", true},
      {"over three rows", {2, 0}, {1, 2}, u"e\r\ntwo\r\nt", true},
      {"a break of another kind", {2, 0}, {1, 2}, u"e\ntwo\r\nt", false},
      {"one character differs", {2, 0}, {1, 2}, u"e\r\ntwX\r\nt", false},
      {"a break where the rows have none", {1, 0}, {3, 0}, u"n\r\n", false},
      {"shorter than the range", {2, 0}, {1, 2}, u"e\r\ntwo\r\n", false},
  };
  for (const Case& c : cases) {
    StoreUndoEditor editor;
    editor.Load({u"one", u"two", u"three"}, {TLineBreak::None, TLineBreak::CRLF, TLineBreak::CRLF});
    editor.Store().GetMutableLineAttribute(1)->Bookmark = 3;
    const auto before = editor.Snapshot();
    TUndoText expected = TakeRangeText(c.Expected);
    const bool taken = TakeUndoRangeFromStore(editor.Store(), c.From, c.To, false, expected);
    EXPECT_EQ(taken, c.Taken) << c.Name;
    if (!taken) {
      EXPECT_EQ(editor.Snapshot(), before) << c.Name << ": the document stays as it was";
      EXPECT_TRUE(expected.SameContent(TakeRangeText(c.Expected))) << c.Name << ": the record's text too";
      continue;
    }
    // The same as the copying form gives: characters, breaks and the rows' states.
    StoreUndoEditor reference;
    reference.Load({u"one", u"two", u"three"}, {TLineBreak::None, TLineBreak::CRLF, TLineBreak::CRLF});
    reference.Store().GetMutableLineAttribute(1)->Bookmark = 3;
    const TUndoText copied = DeleteUndoRangeFromStore(reference.Store(), c.From, c.To, false);
    EXPECT_EQ(editor.Snapshot(), reference.Snapshot()) << c.Name;
    ASSERT_TRUE(expected.SameContent(copied)) << c.Name;
    for (std::size_t k = 0; k < copied.BreakCount(); ++k) {
      const TUndoRowState& mine = expected.Breaks()[k].Row;
      const TUndoRowState& theirs = copied.Breaks()[k].Row;
      EXPECT_EQ(mine.Flags, theirs.Flags) << c.Name;
      ASSERT_EQ(mine.Attribute != nullptr, theirs.Attribute != nullptr) << c.Name;
      if (mine.Attribute) EXPECT_EQ(mine.Attribute->Bookmark, theirs.Attribute->Bookmark) << c.Name;
    }
    // Put back, the rows are as they were, marks included.
    InsertUndoTextInStore(editor.Store(), c.From, expected);
    EXPECT_EQ(editor.Snapshot(), before) << c.Name;
  }
}

TEST(UndoTakeRange, AReplacementsUndoAndRedoKeepTextAndMarks) {
  StoreUndoEditor editor;
  editor.Load({u"alpha", u"beta", u"gamma", u"delta"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CRLF, TLineBreak::CR});
  editor.Store().GetMutableLineAttribute(2)->Bookmark = 5;
  const auto original = editor.Snapshot();
  editor.Select({2, 0}, {3, 2});
  editor.Paste(u"X\nY\r\nZ");
  const auto pasted = editor.Snapshot();
  ASSERT_TRUE(editor.List().CanUndo());
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), original);
  editor.List().Redo();
  EXPECT_EQ(editor.Snapshot(), pasted);
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), original) << "the bookmark comes back with its row, a second time too";
  // A document changed behind the record's back: the undo refuses and changes nothing.
  editor.List().Redo();
  editor.Store().Put(1, u"changed");
  const auto changed = editor.Snapshot();
  try {
    editor.List().Undo();
  } catch (const EUndoError&) {
  }
  EXPECT_EQ(editor.Snapshot(), changed);
}

}  // namespace
}  // namespace wexo
