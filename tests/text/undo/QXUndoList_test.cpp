// The undo list: save point, limit and byte budget, merging, groups, drag-and-drop pairs, records
// pushed while performing, display texts and the failure paths.
#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "StoreUndoEditor.h"

namespace wexo::testing {
namespace {

/** A record that changes nothing, counts its runs and can fail or act as a group marker. */
class ProbeUndo : public TUndo {
public:
  ProbeUndo(IUndoEditor* memo, TUndoGroupRole role = TUndoGroupRole::None) : TUndo(memo, {}, {}, false), FRole(role) {}
  int undos = 0;
  int redos = 0;
  bool failUndo = false;
  bool failRedo = false;
  TQXUndoList* pushWhilePerforming = nullptr;
  std::vector<std::unique_ptr<TUndo>> items;
  std::u16string text;

  [[nodiscard]] std::u16string_view Action() const override { return u"999"; }
  [[nodiscard]] std::unique_ptr<TUndo> Clone(IUndoEditor* memo) const override {
    return std::make_unique<ProbeUndo>(memo, FRole);
  }
  void PerformUndo(IUndoEditor& memo) override {
    ++undos;
    if (pushWhilePerforming != nullptr) {
      EXPECT_EQ(pushWhilePerforming->Add(std::make_unique<ProbeUndo>(&memo)), -1);
    }
    if (failUndo) throw EUndoError("probe failed");
  }
  void PerformRedo(IUndoEditor&) override {
    ++redos;
    if (failRedo) throw EUndoError("probe redo failed");
  }
  [[nodiscard]] std::u16string UndoText() const override { return text; }
  [[nodiscard]] TUndoGroupRole GroupRole() const override { return FRole; }
  [[nodiscard]] std::vector<std::unique_ptr<TUndo>>* GroupItems() override {
    return FRole == TUndoGroupRole::ScriptStart ? &items : nullptr;
  }

private:
  TUndoGroupRole FRole;
};

class UndoListTest : public ::testing::Test {
protected:
  StoreUndoEditor editor;
  TQXUndoList& list = editor.List();

  void SetUp() override { editor.Load({u"hello", u"world"}); }

  ProbeUndo* AddProbe(TUndoGroupRole role = TUndoGroupRole::None) {
    auto probe = std::make_unique<ProbeUndo>(&editor, role);
    ProbeUndo* raw = probe.get();
    list.Add(std::move(probe));
    return raw;
  }

  void Type(std::u16string_view text) {
    for (const char16_t c : text) editor.TypeChar(c);
  }
  /** What saving does to the list. */
  void Save() {
    list.MarkSavePoint();
    list.SetSavePos(list.Pos());
  }
};

TEST_F(UndoListTest, SavePointFollowsUndoAndRedo) {
  // Save, type two characters (one merged record), undo: back at the save point.
  Save();
  Type(u"ab");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.AtSavePoint());
  list.Undo();
  EXPECT_TRUE(list.AtSavePoint());

  // Type two characters, save, undo: modified (-2); redo: saved again.
  list.Redo();
  Save();
  list.Undo();
  EXPECT_FALSE(list.AtSavePoint());
  list.Redo();
  EXPECT_TRUE(list.AtSavePoint());
}

TEST_F(UndoListTest, SavePointOneStepBeforeAndUnreachable) {
  Type(u"a");
  editor.MoveCaret({0, 1});
  Type(u"b");
  Save();
  list.Undo();
  EXPECT_FALSE(list.AtSavePoint());
  list.Redo();
  EXPECT_TRUE(list.AtSavePoint());
  list.Undo();
  Type(u"c");  // the redo that led back to the save is gone
  EXPECT_FALSE(list.AtSavePoint());
  list.Undo();
  EXPECT_FALSE(list.AtSavePoint());
}

TEST_F(UndoListTest, SavePointCannotBeMetByCountingSteps) {
  // Type a word, save, undo the merged run, type again: the text differs from the saved one.
  Type(u"hi");
  Save();
  list.Undo();
  EXPECT_FALSE(list.AtSavePoint());
  Type(u"yo");
  EXPECT_FALSE(list.AtSavePoint());
  list.Undo();
  EXPECT_FALSE(list.AtSavePoint());

  // A merged run undone across the save point, then Enter and a paste.
  list.Clear();
  Type(u" k");
  Save();
  list.Undo();
  editor.Enter();
  editor.Paste(u"tab\there");
  EXPECT_FALSE(list.AtSavePoint());

  // Many single steps below a merged run: no number of redos short of the save reaches it.
  list.SetLimit(5000);
  for (int i = 0; i < 1000; ++i) {
    editor.MoveCaret({0, i % 2});
    Type(u"x");
    editor.MoveCaret({1, 1});  // breaks the run
  }
  editor.MoveCaret({0, 0});
  Type(u"ab");
  Save();
  for (int i = 0; i < 1001; ++i) list.Undo();
  for (int i = 0; i < 1001; ++i) {
    EXPECT_FALSE(list.AtSavePoint()) << i;
    list.Redo();
  }
  EXPECT_TRUE(list.AtSavePoint());
}

TEST_F(UndoListTest, TrimmingTheOldestKeepsTheSavePoint) {
  list.SetLimit(10);
  for (int i = 0; i < 10; ++i) AddProbe();
  Save();
  AddProbe();  // the oldest goes; undoing the newest still reaches the saved text
  list.Undo();
  EXPECT_TRUE(list.AtSavePoint());
  list.Redo();
  EXPECT_FALSE(list.AtSavePoint());

  // Saved with nothing applied, then the record above that state goes: the text is unreachable.
  list.SetLimit(11);
  AddProbe();
  list.Undo();
  Save();
  for (int i = 0; i < 12; ++i) AddProbe();
  for (int i = 0; i < 11; ++i) list.Undo();
  EXPECT_FALSE(list.CanUndo());
  EXPECT_FALSE(list.AtSavePoint());
}

TEST_F(UndoListTest, LimitTrimsTheOldestAndSetLimitEmpties) {
  list.SetLimit(10);
  ProbeUndo* oldest = AddProbe();
  for (int i = 0; i < 9; ++i) AddProbe();
  EXPECT_EQ(list.Get(9), oldest);
  AddProbe();
  EXPECT_EQ(list.Count(), 10);
  EXPECT_NE(list.Get(9), oldest);

  list.SetLimit(10);  // the same limit keeps the records
  EXPECT_EQ(list.Count(), 10);
  list.SetLimit(5);
  EXPECT_EQ(list.Limit(), 10);
  EXPECT_EQ(list.Count(), 0);
  AddProbe();
  list.SetLimit(5);  // 5 differs from 10: emptied again
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(UndoListTest, LimitCountsAMultiCaretGroupAsOneStepAndTrimsItWhole) {
  list.SetLimit(10);
  const auto group = [&] {
    AddProbe(TUndoGroupRole::MultiEditStart);
    for (int i = 0; i < 3; ++i) AddProbe();
    AddProbe(TUndoGroupRole::MultiEditEnd);
  };
  group();
  for (int i = 0; i < 9; ++i) AddProbe();
  EXPECT_EQ(list.Count(), 14);  // ten steps
  AddProbe();                   // the oldest step, the whole group, goes
  EXPECT_EQ(list.Count(), 10);
  AddProbe();  // plain records alone: one in, one out
  EXPECT_EQ(list.Count(), 10);

  // A group undone and then replaced by a new record leaves plain records counted one by one.
  group();
  EXPECT_EQ(list.Count(), 14);  // the oldest plain record went with the group's arrival
  list.Undo();
  AddProbe();
  EXPECT_EQ(list.Count(), 10);
  for (int i = 0; i < 5; ++i) AddProbe();
  EXPECT_EQ(list.Count(), 10);
}

TEST_F(UndoListTest, ChangingTheLimitKeepsAModifiedDocumentModified) {
  Type(u"x");
  ASSERT_FALSE(list.AtSavePoint());
  list.SetLimit(20);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.AtSavePoint());
  Save();
  list.SetLimit(30);
  EXPECT_TRUE(list.AtSavePoint());
}

TEST_F(UndoListTest, ByteBudgetDropsTheOldestButKeepsTheNewest) {
  editor.Paste(std::u16string(1000, u'a'));
  editor.Paste(std::u16string(1000, u'b'));
  const std::size_t two = list.MemoryBytes();
  EXPECT_GT(two, 4000u);
  list.SetByteLimit(two - 1);
  EXPECT_EQ(list.Count(), 1);
  list.SetByteLimit(1);
  EXPECT_EQ(list.Count(), 1);  // the newest stays
  list.Undo();
  EXPECT_EQ(editor.Store().GetLineView(0), std::u16string(1000, u'a') + u"hello");
}

TEST_F(UndoListTest, NewRecordAfterUndoDropsTheRedoRecords) {
  AddProbe();
  AddProbe();
  AddProbe();
  list.Undo();
  list.Undo();
  EXPECT_EQ(list.Pos(), 2);
  ProbeUndo* fresh = AddProbe();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Pos(), 0);
  EXPECT_EQ(list.Get(0), fresh);
  EXPECT_FALSE(list.CanRedo());
}

TEST_F(UndoListTest, RecordsPushedWhilePerformingAreDropped) {
  ProbeUndo* probe = AddProbe();
  probe->pushWhilePerforming = &list;
  list.Undo();
  EXPECT_EQ(probe->undos, 1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.IsPerforming());
}

TEST_F(UndoListTest, NothingToUndoOrRedoDoesNothing) {
  const int calls = editor.undoChangeCalls;
  list.Undo();
  list.Redo();
  AddProbe();
  const int afterAdd = editor.undoChangeCalls;
  EXPECT_GT(afterAdd, calls);
  list.Redo();  // Pos = 0
  list.Undo();
  list.Undo();  // Pos = Count
  EXPECT_EQ(editor.undoChangeCalls, afterAdd + 1);
}

TEST_F(UndoListTest, TypedAndDeletedRunsMerge) {
  Type(u"abc");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0)->Action(), u"008");
  EXPECT_EQ(list.Get(0)->UndoText(), u"abc");
  EXPECT_FALSE(list.AtSavePoint());
  list.Undo();
  EXPECT_EQ(editor.Text(), u"hello\r\nworld");
  EXPECT_TRUE(list.AtSavePoint());
  list.Redo();
  EXPECT_EQ(editor.Text(), u"abchello\r\nworld");

  // Backspace three times from the end of "abc": one record in text order.
  editor.MoveCaret({3, 0});
  editor.Backspace();
  editor.Backspace();
  editor.Backspace();
  EXPECT_EQ(list.Get(0)->Action(), u"005");
  EXPECT_EQ(list.Get(0)->UndoText(), u"abc");
  EXPECT_EQ(list.Count(), 2);
  // Delete three times in front of "hel": the same order; a new record after the Backspaces.
  editor.Delete();
  editor.Delete();
  editor.Delete();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(0)->UndoText(), u"hel");
  list.Undo();
  list.Undo();
  EXPECT_EQ(editor.Text(), u"abchello\r\nworld");
}

TEST_F(UndoListTest, MacroGroupIsOneStep) {
  ProbeUndo* before = AddProbe();
  AddProbe(TUndoGroupRole::MacroStart);
  Type(u"xy");
  editor.MoveCaret({0, 1});
  editor.DeleteLine();
  AddProbe(TUndoGroupRole::MacroEnd);
  const int end = 0;
  list.Undo();
  EXPECT_EQ(editor.Text(), u"hello\r\nworld");
  EXPECT_EQ(before->undos, 0);
  list.Undo();
  EXPECT_EQ(before->undos, 1);
  list.Redo();
  list.Redo();
  EXPECT_EQ(editor.Text(), u"xyhello");
  EXPECT_EQ(list.Pos(), end);
}

TEST_F(UndoListTest, ScriptGroupHoldsItsRecords) {
  ProbeUndo* start = AddProbe(TUndoGroupRole::ScriptStart);
  EXPECT_TRUE(list.ScriptUndo());
  editor.MoveCaret({5, 0});
  Type(u"!");
  editor.MoveCaret({0, 1});
  Type(u"?");
  AddProbe(TUndoGroupRole::ScriptEnd);
  EXPECT_FALSE(list.ScriptUndo());
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(start->items.size(), 2u);
  list.Undo();
  EXPECT_EQ(editor.Text(), u"hello\r\nworld");
  list.Redo();
  EXPECT_EQ(editor.Text(), u"hello!\r\n?world");
}

TEST_F(UndoListTest, DragAndDropMoveIsOneStepBothWays) {
  editor.Select({0, 0}, {2, 0});
  editor.Cut(true);
  editor.MoveCaret({5, 1});
  editor.Paste(u"he", true);
  ASSERT_EQ(editor.Text(), u"llo\r\nworldhe");
  list.Undo();
  EXPECT_EQ(editor.Text(), u"hello\r\nworld");
  EXPECT_FALSE(list.CanUndo());
  list.Redo();
  EXPECT_EQ(editor.Text(), u"llo\r\nworldhe");
  EXPECT_FALSE(list.CanRedo());
}

TEST(UndoActionText, ShortTextsAndBreaks) {
  struct Case {
    std::u16string_view value;
    std::u16string_view shown;
  };
  const Case cases[] = {
      {u"abcdefghijklmnopq", u"abcdefghijklmnop..."},
      {u"abcdefghijklmnop", u"abcdefghijklmnop"},
      {u"a\r\nb", u"a[CRLF]b"},
      {u"a\rb", u"a[CRLF]b"},
      {u"a\nb", u"a\nb"},
  };
  for (const Case& c : cases) EXPECT_EQ(TUndo::ShortActionText(c.value), c.shown) << std::string(c.value.begin(), c.value.end());

  StoreUndoEditor editor;
  editor.Load({u""});
  editor.Paste(u"first line\r\nsecond line");
  EXPECT_EQ(editor.List().Get(0)->ActionText(), u"first line[CRLF]seco...");
  EXPECT_EQ(editor.List().Get(0)->UndoText(), u"#");
}

TEST_F(UndoListTest, FailedUndoShowsTheMessageClearsAndStaysModified) {
  Type(u"ab");
  ProbeUndo* probe = AddProbe();
  probe->failUndo = true;
  list.Undo();
  ASSERT_EQ(editor.messages.size(), 1u);
  EXPECT_EQ(editor.messages[0], kUndoErrorText);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.AtSavePoint());
  EXPECT_FALSE(list.IsPerforming());
  // Typing and undo work normally afterwards.
  Type(u"c");
  list.Undo();
  EXPECT_EQ(editor.Text(), u"abhello\r\nworld");
}

TEST_F(UndoListTest, AReplayThatFindsOtherTextLeavesTheDocumentAlone) {
  Type(u"abc");
  editor.Store().Put(0, u"xyzhello");  // changed behind the list's back
  list.Undo();
  ASSERT_EQ(editor.messages.size(), 1u);
  EXPECT_EQ(editor.Text(), u"xyzhello\r\nworld");
  EXPECT_EQ(list.Count(), 0);
}

class TranslatingEditor : public StoreUndoEditor {
public:
  [[nodiscard]] std::u16string ReadLanguageValue(std::u16string_view Section, std::u16string_view Key,
                                                 std::u16string_view) const override {
    return std::u16string(Section) + u"/" + std::u16string(Key);
  }
};

TEST(UndoListFailure, MessageComesFromTheLanguageFile) {
  TranslatingEditor editor;
  editor.Load({u"x"});
  auto probe = std::make_unique<ProbeUndo>(&editor);
  probe->failUndo = true;
  editor.List().Add(std::move(probe));
  editor.List().Undo();
  ASSERT_EQ(editor.messages.size(), 1u);
  EXPECT_EQ(editor.messages[0], u"Messages/172");
}

TEST_F(UndoListTest, FailedRedoShowsItsOwnMessageAndClears) {
  ProbeUndo* probe = AddProbe();
  probe->failRedo = true;
  list.Undo();
  Save();
  list.Redo();
  ASSERT_EQ(editor.messages.size(), 1u);
  EXPECT_EQ(editor.messages[0], u"probe redo failed");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.IsPerforming());
}

TEST_F(UndoListTest, FailedRedoOrGroupNeverReadsSaved) {
  // The redo fails at the save point's neighbour: the list empties, the document stays modified.
  ProbeUndo* probe = AddProbe();
  probe->failRedo = true;
  list.Undo();
  Save();
  list.Redo();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.AtSavePoint());

  // A failing record inside a macro group, after part of the group was undone.
  Save();
  AddProbe(TUndoGroupRole::MacroStart);
  ProbeUndo* failing = AddProbe();
  failing->failUndo = true;
  Type(u"y");
  AddProbe(TUndoGroupRole::MacroEnd);
  list.Undo();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.AtSavePoint());

  // The same on the way forward.
  Save();
  AddProbe(TUndoGroupRole::MacroStart);
  Type(u"z");
  ProbeUndo* failingRedo = AddProbe();
  failingRedo->failRedo = true;
  AddProbe(TUndoGroupRole::MacroEnd);
  list.Undo();
  Save();
  list.Redo();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.AtSavePoint());
}

TEST_F(UndoListTest, FailureInsideAGroupClearsTheList) {
  AddProbe(TUndoGroupRole::MacroStart);
  ProbeUndo* failing = AddProbe();
  failing->failUndo = true;
  AddProbe();
  AddProbe(TUndoGroupRole::MacroEnd);
  list.Undo();
  ASSERT_EQ(editor.messages.size(), 1u);
  EXPECT_EQ(editor.messages[0], u"probe failed");
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(UndoListTest, RecordsCopyToAnotherEditor) {
  Type(u"ab");
  editor.Paste(u"1\r\n2");
  StoreUndoEditor other;
  other.Load({u"hello", u"world"});
  for (int i = list.Count() - 1; i >= 0; --i) {
    auto copy = list.Get(i)->Clone(&other);
    other.List().Add(std::move(copy));
  }
  other.List().Redo();  // nothing to redo
  EXPECT_EQ(other.List().Count(), 2);
  // The copies describe edits of the same text: applying them forwards works on the other editor.
  StoreUndoEditor replay;
  replay.Load({u"ab1", u"2hello", u"world"});
  auto paste = list.Get(0)->Clone(&replay);
  auto typed = list.Get(1)->Clone(&replay);
  replay.List().Add(std::move(typed));
  replay.List().Add(std::move(paste));
  replay.List().Undo();
  replay.List().Undo();
  EXPECT_EQ(replay.Text(), u"hello\r\nworld");
}

}  // namespace
}  // namespace wexo::testing
