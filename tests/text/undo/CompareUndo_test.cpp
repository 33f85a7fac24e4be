// The compare-mode records: lines copied to the other side of a comparison come back with their
// compare marks, only while the editor compares; the entry into the mode gives back the whole text
// and every row's attributes; undo, redo and undo again, and a copied record replays the same.
#include <gtest/gtest.h>

#include <map>

#include "StoreUndoEditor.h"
#include "text/undo/CompareUndo.h"

namespace wexo::testing {
namespace {

class CompareUndoEditor : public StoreUndoEditor {
public:
  bool comparing = true;
  std::map<int, int> partnerKinds;
  [[nodiscard]] bool TextDiffMode() const override { return comparing; }
  void SetUndoPartnerDiffKind(int row, int kind) override { partnerKinds[row] = kind; }
};

struct CompareRow {
  std::u16string Text;
  bool Enabled;
  int Kind;
  friend bool operator==(const CompareRow&, const CompareRow&) = default;
};

std::vector<CompareRow> CompareRows(CompareUndoEditor& editor) {
  std::vector<CompareRow> rows;
  for (int r = 0; r < editor.Store().Count(); ++r) {
    const TAttribute& a = editor.Store().GetLineAttribute(r);
    rows.push_back({std::u16string(editor.Store().GetLineView(r)), a.Enabled, a.TextDiffKind});
  }
  return rows;
}

/** Rows 1 and 2 took the other side's text: the record holds what they had and kind `kind`. */
void CopyFromOtherSide(CompareUndoEditor& editor, int kind, bool bPreserveKind) {
  auto record = std::make_unique<TCopyDiffLinesUndo>(&editor, TUndoPos{0, 1}, TUndoPos{0, 1}, false);
  record->FDiffList = {std::u16string(editor.Store().GetLineView(1)), std::u16string(editor.Store().GetLineView(2))};
  record->FStartLine = 1;
  record->FEndLine = 2;
  record->FIsEnabled = true;
  record->FDiffKind = kind;
  record->FPreserveTextDiffKind = bPreserveKind;
  for (int r = 1; r <= 2; ++r) {
    editor.Store().Put(r, u"theirs " + std::u16string(1, static_cast<char16_t>(u'0' + r)));
    TAttribute* a = editor.Store().GetMutableLineAttribute(r);
    a->Enabled = false;
    a->TextDiffKind = 0;
  }
  editor.List().Add(std::move(record));
}

TEST(CompareUndoTest, CopiedLinesComeBackWithTheirMarks) {
  struct Case {
    const char* What;
    int Kind;
    bool Preserve;
    std::vector<CompareRow> Undone;
  };
  const Case cases[] = {
      {"a changed pair", 1, false, {{u"a", true, 0}, {u"b", true, 1}, {u"c", true, 1}, {u"d", true, 0}}},
      {"kind 3 leaves Enabled", 3, false, {{u"a", true, 0}, {u"b", false, 3}, {u"c", false, 3}, {u"d", true, 0}}},
      {"the kind preserved", 2, true, {{u"a", true, 0}, {u"b", true, 0}, {u"c", true, 0}, {u"d", true, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    CompareUndoEditor editor;
    editor.Load({u"a", u"b", u"c", u"d"});
    CopyFromOtherSide(editor, c.Kind, c.Preserve);
    const std::vector<CompareRow> done = CompareRows(editor);
    ASSERT_EQ(editor.List().Get(0)->Action(), u"040");
    editor.List().Undo();
    EXPECT_EQ(CompareRows(editor), c.Undone);
    if (!c.Preserve) EXPECT_EQ(editor.partnerKinds, (std::map<int, int>{{1, c.Kind}, {2, c.Kind}}));
    else EXPECT_TRUE(editor.partnerKinds.empty());
    editor.List().Redo();
    std::vector<CompareRow> redone = done;
    if (c.Kind == 1 || c.Kind == 2) redone[1].Enabled = redone[2].Enabled = false;
    EXPECT_EQ(CompareRows(editor), redone);
    if (!c.Preserve) {
      EXPECT_EQ(editor.partnerKinds, (std::map<int, int>{{1, 0}, {2, 0}}));
    }
    editor.List().Undo();
    EXPECT_EQ(CompareRows(editor), c.Undone);

    // A copy made in the undone state redoes the same in another editor.
    CompareUndoEditor other;
    other.Load({u"a", u"b", u"c", u"d"});
    const std::unique_ptr<TUndo> copy = editor.List().Get(0)->Clone(&other);
    copy->PerformRedo(other);
    EXPECT_EQ(CompareRows(other)[1].Text, u"theirs 1");
    EXPECT_EQ(CompareRows(other)[2].Text, u"theirs 2");
  }
}

TEST(CompareUndoTest, CopiedLinesStayOutsideCompareModeAndPastTheEnd) {
  CompareUndoEditor editor;
  editor.Load({u"a", u"b", u"c", u"d"});
  CopyFromOtherSide(editor, 1, false);
  const std::vector<CompareRow> done = CompareRows(editor);
  editor.comparing = false;
  editor.List().Undo();
  EXPECT_EQ(CompareRows(editor), done) << "nothing replays outside compare mode";

  // Rows the record names that no longer exist are left alone, the others exchanged.
  CompareUndoEditor shorter;
  shorter.Load({u"a", u"x"});
  auto record = std::make_unique<TCopyDiffLinesUndo>(&shorter, TUndoPos{0, 1}, TUndoPos{0, 1}, false);
  record->FDiffList = {u"b", u"c"};
  shorter.List().Add(std::move(record));
  shorter.List().Undo();
  EXPECT_EQ(shorter.Text(), u"a\r\nb");
}

TEST(CompareUndoTest, TheModeEntryExchangesTextAndAttributes) {
  CompareUndoEditor editor;
  editor.Load({u"one", u"two", u"", u"three"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::CRLF, TLineBreak::LF});
  editor.Store().GetMutableLineAttribute(1)->Bookmark = 3;
  editor.Store().GetMutableLineAttribute(3)->TextDiffKind = 2;
  const std::vector<RowSnapshot> before = editor.Snapshot();
  auto record = std::make_unique<TDiffModeUndo>(&editor, TUndoPos{}, TUndoPos{}, false);
  record->SetDiffModeUndoData(editor);
  // Entering the mode: aligned text with padding rows, other attributes.
  editor.Load({u"one", u"", u"two", u"three"}, {TLineBreak::None, TLineBreak::LF, TLineBreak::LF, TLineBreak::LF});
  editor.Store().GetMutableLineAttribute(1)->Enabled = false;
  editor.List().Add(std::move(record));
  const std::vector<RowSnapshot> inMode = editor.Snapshot();

  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  EXPECT_EQ(editor.Store().GetLineAttribute(3).TextDiffKind, 2);
  editor.List().Redo();
  EXPECT_EQ(editor.Snapshot(), inMode);
  editor.List().Undo();
  EXPECT_EQ(editor.Snapshot(), before);
  EXPECT_EQ(editor.Store().GetLineAttribute(1).Bookmark, 3);
}

}  // namespace
}  // namespace wexo::testing
