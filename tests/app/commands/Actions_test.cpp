// Editor command actions: the enabling rules as a function of the editor's state, shortcuts,
// the word settings read at execution, binding the commands of other parts, and running commands
// on a real editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../AppTestSupport.h"
#include "app/commands/Actions.h"
#include "app/program/Main.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

// Looks the rule up by name. An unknown name is reported as a failure but does not stop the test:
// it goes on with Unbound, a rule whose actions are expected to be disabled.
TUpdateRule ruleOf(std::string_view name) {
  for (const TActionDef& def : ActionDefs()) {
    if (def.Name == name) return def.Rule;
  }
  ADD_FAILURE() << "no action " << name;
  return TUpdateRule::Unbound;
}

// Gives null for an unknown name. Callers either check for that or pass names that are known to be
// in the list.
const TActionDef* defOf(std::string_view name) {
  for (const TActionDef& def : ActionDefs()) {
    if (def.Name == name) return &def;
  }
  return nullptr;
}

}  // namespace

// Checks the rules as plain functions of a TEditorState, with no window or editor involved. Each
// state is copied from a simpler one and then changed, so it inherits flags: `hex` starts from
// `selected` and can therefore copy, while `binary` and `sync` start from `plain` and cannot.
TEST(ActionRules, EnablingFollowsTheEditorState) {
  TEditorState none;
  TEditorState plain;
  plain.HasMemo = plain.CanPaste = true;
  TEditorState selected = plain;
  selected.CanCopy = true;
  TEditorState hex = selected;
  hex.HexView = hex.CanUndo = hex.CanRedo = true;
  TEditorState binary = plain;
  binary.BinaryMode = true;
  binary.CanUndo = true;
  TEditorState sync = plain;
  sync.SyncEdit = true;
  TEditorState column = selected;
  column.ColumnMode = true;

  // The order of these names gives the letters in the rows below their meaning. In
  // "E---EE----EE--" for binary mode, the letters at positions 0, 4, 5, 10 and 11 are E: undo, the
  // two paste commands, CursorHomeAction and FoldNestedRegionsAction. Adding a name means adding a
  // letter to each row.
  const std::vector<std::string> columns = {"UndoAction",      "RedoAction",       "CutAction",
                                            "CopyAction",      "PasteAction",      "SmartPasteAction",
                                            "DeleteAction",    "DupLineAction",    "UppercaseAction",
                                            "FoldAllAction",   "CursorHomeAction", "FoldNestedRegionsAction",
                                            "SyncEditModeAction", "ColumnModeAction"};
  struct Row {
    const char* Name;
    const TEditorState* State;
    std::string Enabled;  // one letter per column: E enabled, - disabled
  };
  const Row rows[] = {
      {"no document", &none, "----------EE--"},
      // Which widget holds the keyboard is no part of the state: an open menu holds it while
      // its items are chosen.
      {"text, no selection", &plain, "----EE-EEEEE-E"},
      {"text, selection", &selected, "--EEEEEEEEEEEE"},
      {"hex view: undo, redo, cut, copy and paste by their own rules", &hex, "EEEEEE----EEE-"},
      {"binary mode: undo and paste", &binary, "E---EE----EE--"},
      {"synchronised editing: sync stays enabled to end it", &sync, "----EE----EEE-"},
      {"column mode with a block", &column, "--EEEEEEEEEEEE"},
  };
  for (const Row& row : rows) {
    // The strings are indexed by column below, so a row of the wrong length must stop the test
    // before it is read past its end.
    ASSERT_EQ(row.Enabled.size(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TActionState state = ActionState(ruleOf(columns[i]), *row.State);
      EXPECT_EQ(state.Enabled, row.Enabled[i] == 'E') << row.Name << ": " << columns[i];
    }
  }

  // Checked states: synchronised editing and column mode.
  EXPECT_TRUE(ActionState(TUpdateRule::SyncEdit, sync).Checked);
  // Enabled and checked are separate answers: with a selection the command can be started, but it
  // shows no check until the mode is on.
  EXPECT_FALSE(ActionState(TUpdateRule::SyncEdit, selected).Checked);
  EXPECT_TRUE(ActionState(TUpdateRule::ColumnMode, column).Checked);
  EXPECT_FALSE(ActionState(TUpdateRule::ColumnMode, none).Checked);
  EXPECT_FALSE(IsTextMemoActive(hex));
  EXPECT_FALSE(IsTextMemoActive(binary));
  EXPECT_FALSE(IsTextMemoActive(sync));
  // Column mode is still ordinary text editing, unlike the three modes above.
  EXPECT_TRUE(IsTextMemoActive(column));
  for (const TEditorState* state : {&none, &plain, &selected, &hex}) {
    // An action that nobody has bound stays disabled whatever the editor can do.
    EXPECT_FALSE(ActionState(TUpdateRule::Unbound, *state).Enabled);
  }
}

// Reads the keys from the definitions alone, so no window or action object is needed. The lists
// are compared in order, main key first, whereas the order of the modifiers within one key makes
// no difference because they are combined as flags. FoldAllAction stands for the commands without
// a key.
TEST(ActionRules, ShortcutsAsTheKeysRead) {
  struct Case {
    const char* Action;
    QList<QKeySequence> Keys;
  };
  const Case cases[] = {
      {"UndoAction", {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
      {"RedoAction", {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)}},
      {"CutAction", {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
      {"CopyAction", {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
      {"PasteAction", {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
      {"DeleteAction", {QKeySequence(Qt::Key_Delete)}},
      {"DupLineAction", {QKeySequence(Qt::CTRL | Qt::Key_L)}},
      {"DelLineAction", {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_L)}},
      {"JoinLinesAction", {QKeySequence(Qt::CTRL | Qt::Key_J)}},
      {"SplitLinesAction", {QKeySequence(Qt::CTRL | Qt::Key_I)}},
      {"MoveLineUpAction", {QKeySequence(Qt::SHIFT | Qt::Key_F11)}},
      {"MoveLineDownAction", {QKeySequence(Qt::SHIFT | Qt::Key_F12)}},
      {"MultiAddAndFindNextAction", {QKeySequence(Qt::CTRL | Qt::Key_D)}},
      {"MultiSkipAndFindNextAction", {QKeySequence(Qt::CTRL | Qt::Key_F3)}},
      {"MultiUndoSelectionAction", {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D)}},
      {"ColumnModeAction", {QKeySequence(Qt::ALT | Qt::Key_C)}},
      {"InsertModeAction", {QKeySequence(Qt::Key_Insert)}},
      {"DeleteWordAction", {QKeySequence(Qt::CTRL | Qt::Key_Delete)}},
      {"DeletePreviousWordAction", {QKeySequence(Qt::CTRL | Qt::Key_Backspace)}},
      {"SelectToBeginOfLineAction", {QKeySequence(Qt::SHIFT | Qt::Key_Home)}},
      {"SelectWordAction", {QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_W)}},
      {"CursorDocEndAction", {QKeySequence(Qt::CTRL | Qt::Key_End)}},
      {"SelectNextWordAction", {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Right)}},
      {"IndentAction", {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I)}},
      {"UnindentAction", {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_U)}},
      {"ToggleCommentsAction", {QKeySequence(Qt::CTRL | Qt::Key_Slash)}},
      {"MatchingBracketAction", {QKeySequence(Qt::CTRL | Qt::Key_Period)}},
      {"GotoAction", {QKeySequence(Qt::CTRL | Qt::Key_G)}},
      {"ToggleBookmarkAction", {QKeySequence(Qt::CTRL | Qt::Key_F2)}},
      {"NextBookmarkAction", {QKeySequence(Qt::Key_F2)}},
      {"PreviousBookmarkAction", {QKeySequence(Qt::SHIFT | Qt::Key_F2)}},
      {"FoldAllAction", {}},
  };
  for (const Case& c : cases) {
    const TActionDef* def = defOf(c.Action);
    ASSERT_NE(def, nullptr) << c.Action;
    EXPECT_EQ(ShortcutsOf(*def), c.Keys) << c.Action;
  }
}

TEST(ActionRules, WordSettingsAreReadAtEachExecution) {
  TMemIniFileW settings("", IniEncoding::Utf16LE);
  // With nothing written yet, all four settings read as off.
  TCommandArgs args = CommandArgsFrom(&settings);
  EXPECT_FALSE(args.WordCursorBeginOnly || args.WordCursorIgnoreSymbols || args.WordDeleteBegin ||
               args.WordDeleteIgnoreSymbols);
  settings.WriteString(u"EditorMisc", u"WordCursorBeginOnly", u"1");
  // The value 2 is used on purpose beside the 1 above: both have to read as on.
  settings.WriteString(u"EditorMisc", u"WordDeleteIgnoreSymbols", u"2");
  // The arguments are a snapshot, so the settings written above show up only in a new one.
  args = CommandArgsFrom(&settings);
  EXPECT_TRUE(args.WordCursorBeginOnly);
  EXPECT_FALSE(args.WordCursorIgnoreSymbols);
  EXPECT_FALSE(args.WordDeleteBegin);
  EXPECT_TRUE(args.WordDeleteIgnoreSymbols);
  // Missing settings are allowed and give the same defaults as empty ones.
  EXPECT_FALSE(CommandArgsFrom(nullptr).WordDeleteBegin);
}

// Runs the action list on a real editor in a bare main window, without the program's own form. The
// list gets its editor and its settings through two callbacks, so a test can change either between
// two commands without building the list again.
class ActionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    FWindow = std::make_unique<QMainWindow>();
    // The window owns the editor through the parent link, so this plain pointer is not deleted
    // here and is of no use once the window is gone.
    FMemo = new TQXMemo(FWindow.get());
    FWindow->setCentralWidget(FMemo);
    FActions = std::make_unique<TActions>(FWindow.get(), [this] { return FActive ? FMemo : nullptr; },
                                          [this] { return &FSettings; });
  }
  void TearDown() override {
    // The list goes first, while the window it was built on and the editor its callback hands out
    // still exist.
    FActions.reset();
    FWindow.reset();
  }

  // Reads the state as the list last worked it out and does not refresh it. The name has to exist,
  // because the action is used unchecked.
  [[nodiscard]] bool enabled(std::string_view name) const { return FActions->Action(name)->isEnabled(); }

  std::unique_ptr<QMainWindow> FWindow;
  TQXMemo* FMemo = nullptr;
  // When false, the list is told that there is no editor, although FMemo is still there for the
  // test to look at.
  bool FActive = true;
  TMemIniFileW FSettings{"", IniEncoding::Utf16LE};
  std::unique_ptr<TActions> FActions;
};

TEST_F(ActionsTest, CommandsRunOnTheActiveEditor) {
  FMemo->SetText(u"one\r\ntwo\r\nthree");
  // Selects "two", columns 0 to 3 of row 1. The row's break is not included, so deleting leaves an
  // empty row between the other two.
  FMemo->SetSelection(0, 1, 3, 1);
  FActions->UpdateAll();
  EXPECT_TRUE(enabled("DeleteAction"));
  // Setting the text does not count as a step that can be undone.
  EXPECT_FALSE(enabled("UndoAction"));
  ASSERT_TRUE(FActions->Execute("DeleteAction"));
  EXPECT_EQ(FMemo->GetText(), u"one\r\n\r\nthree");
  EXPECT_TRUE(enabled("UndoAction")) << "the state follows the command at once";
  EXPECT_FALSE(enabled("DeleteAction")) << "nothing is selected any more";
  ASSERT_TRUE(FActions->Execute("UndoAction"));
  EXPECT_EQ(FMemo->GetText(), u"one\r\ntwo\r\nthree");
  ASSERT_TRUE(FActions->Execute("RedoAction"));
  EXPECT_EQ(FMemo->GetText(), u"one\r\n\r\nthree");

  // Column mode toggles and is shown checked.
  ASSERT_TRUE(FActions->Execute("ColumnModeAction"));
  EXPECT_TRUE(FMemo->ColumnMode());
  EXPECT_TRUE(FActions->Action("ColumnModeAction")->isChecked());
  ASSERT_TRUE(FActions->Execute("ColumnModeAction"));
  EXPECT_FALSE(FMemo->ColumnMode());

  // Binary mode disables the text commands but not undo.
  FMemo->SetBinaryMode(true);
  // The mode was set on the editor itself and not by a command, so the list needs this call to
  // notice it.
  FActions->UpdateAll();
  EXPECT_FALSE(enabled("DelLineAction"));
  // There is something to undo because the deletion was redone further up.
  EXPECT_TRUE(enabled("UndoAction"));
  // A disabled command is refused: Execute() returns false and does not run it.
  EXPECT_FALSE(FActions->Execute("DelLineAction"));

  // Without a document every command is disabled and does nothing.
  FActive = false;
  FActions->UpdateAll();
  for (const std::string& name : FActions->Names()) {
    const TActionDef* def = defOf(name);
    // Commands with the Always rule are left out because they stay enabled without a document; the
    // caret test further down runs one that way.
    if (def->Rule != TUpdateRule::Always) {
      EXPECT_FALSE(enabled(name)) << name;
    }
  }
}

// Mixes the two kinds of mark: a plain line mark on row 1, set by the toggle command, and number 5
// on row 3, set directly. Stepping from row 0 has to stop at 1 and then at 3, and clearing has to
// remove both kinds.
TEST_F(ActionsTest, BookmarkCommandsToggleStepThroughAndClearTheMarks) {
  FMemo->SetText(u"a\r\nb\r\nc\r\nd\r\ne");
  FMemo->SetTextCursor(0, 1, true);
  FActions->UpdateAll();
  ASSERT_TRUE(FActions->Execute("ToggleBookmarkAction"));
  EXPECT_TRUE(FMemo->Lines().GetLineAttribute(1).Linemark());
  FMemo->SetBookmark(3, 5);
  FMemo->SetTextCursor(0, 0, true);
  ASSERT_TRUE(FActions->Execute("NextBookmarkAction"));
  EXPECT_EQ(FMemo->CurY(), 1);
  ASSERT_TRUE(FActions->Execute("NextBookmarkAction"));
  EXPECT_EQ(FMemo->CurY(), 3);
  ASSERT_TRUE(FActions->Execute("PreviousBookmarkAction"));
  EXPECT_EQ(FMemo->CurY(), 1);
  ASSERT_TRUE(FActions->Execute("ClearAllBookmarksAction"));
  EXPECT_FALSE(FMemo->Lines().GetLineAttribute(1).Linemark()) << "line marks are bookmarks to the user";
  EXPECT_EQ(FMemo->GetBookmark(3), -1);
  EXPECT_FALSE(FMemo->HasBookmarks());
}

TEST_F(ActionsTest, BookmarkedLinesAreCopiedAndCutFromTheirActions) {
  FMemo->SetText(u"a\r\nb\r\nc");
  // Puts number 2 on row 1, the row that holds "b".
  FMemo->SetBookmark(1, 2);
  FActions->UpdateAll();
  ASSERT_TRUE(enabled("CopyBookmarkedLinesAction"));
  ASSERT_TRUE(FActions->Execute("CopyBookmarkedLinesAction"));
  // The copied row brings a line break with it, read back from the clipboard as a single \n
  // although the document uses \r\n.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b\n"));
  EXPECT_EQ(FMemo->GetText(), u"a\r\nb\r\nc");
  ASSERT_TRUE(FActions->Execute("CutBookmarkedLinesAction"));
  // Cutting removes the whole row with its break, so no empty row is left between "a" and "c".
  EXPECT_EQ(FMemo->GetText(), u"a\r\nc");
}

TEST_F(ActionsTest, BookmarkKeysReachTheirCommands) {
  FMemo->SetText(u"a\r\nb\r\nc\r\nd");
  FWindow->show();
  FMemo->setFocus();
  // The shortcuts work only in the active window, and the editor needs the focus to be the target
  // of the keys.
  QApplication::setActiveWindow(FWindow.get());
  FMemo->SetTextCursor(0, 2, true);
  // There is no UpdateAll() in this test: the key press itself has to bring the states up to date
  // before the shortcut is looked up.
  QTest::keyClick(FMemo, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_TRUE(FMemo->Lines().GetLineAttribute(2).Linemark());
  FMemo->SetTextCursor(0, 0, true);
  QTest::keyClick(FMemo, Qt::Key_F2);
  EXPECT_EQ(FMemo->CurY(), 2);
  FMemo->SetTextCursor(0, 3, true);
  QTest::keyClick(FMemo, Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(FMemo->CurY(), 2);
}

TEST_F(ActionsTest, AKeyBringsTheStatesUpToDateBeforeShortcutsAreMatched) {
  FMemo->SetText(u"abc");
  FActions->UpdateAll();
  EXPECT_FALSE(enabled("DeleteAction"));
  FMemo->SetSelection(0, 0, 2, 0);
  // Qt sends this event to the focused widget before it looks for a matching shortcut.
  // DeleteAction is still disabled from before the selection was made, and the shortcut of a
  // disabled action does not run, so without a refresh at this point the first press of Delete
  // would miss its command.
  QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
  // sendEvent() delivers before it returns, so the new state can be read on the next line.
  QCoreApplication::sendEvent(FMemo, &override);
  EXPECT_TRUE(enabled("DeleteAction"));
}

TEST_F(ActionsTest, EditorCommandsTheEditorLacksStayDisabledAndLeaveTheirKeys) {
  const std::vector<std::string> missing = FActions->MissingEditorCommands();
  FMemo->SetText(u"abc");
  FActions->UpdateAll();
  for (const std::string& name : missing) {
    EXPECT_FALSE(enabled(name)) << name;
    // With no shortcut on the action, the key is free to reach the editor, which may handle it
    // itself.
    EXPECT_TRUE(FActions->Action(name)->shortcuts().isEmpty()) << name;
  }
  for (const char* present : {"UndoAction", "RedoAction", "DeleteAction", "DelLineAction", "ColumnModeAction"}) {
    EXPECT_FALSE(FActions->Action(present)->shortcuts().isEmpty()) << present;
  }
  // Which commands are still to come, for whoever wires the editor's command set.
  std::cout << "editor commands not present yet:";
  for (const std::string& name : missing) std::cout << ' ' << name;
  std::cout << '\n';
}

TEST_F(ActionsTest, OtherPartsBindTheirCommands) {
  // The action exists from the start, but until it is bound it is disabled and cannot be executed.
  EXPECT_FALSE(enabled("NewAction"));
  EXPECT_FALSE(FActions->Execute("NewAction"));
  int runs = 0;
  bool allowed = true;
  FActions->Bind("NewAction", [&] { ++runs; }, [&] { return TActionState{allowed, false}; },
                 {QKeySequence(Qt::CTRL | Qt::Key_N)});
  // Binding works out the state at once; no UpdateAll() is needed in between.
  EXPECT_TRUE(enabled("NewAction"));
  EXPECT_EQ(FActions->Action("NewAction")->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_N)});
  FActions->Action("NewAction")->trigger();
  EXPECT_EQ(runs, 1);
  allowed = false;
  // The state function is asked again at execution, so the change counts even though nothing
  // refreshed the list.
  EXPECT_FALSE(FActions->Execute("NewAction"));
  EXPECT_EQ(runs, 1);

  // A failing command is reported, never thrown through the event loop.
  QStringList messages;
  SetErrorMessageSink([&](const QString& text) { messages.append(text); });
  // Bound without a state function, the command counts as enabled.
  FActions->Bind("OpenAction", [] { throw std::runtime_error("disk on fire"); });
  // True says that the command was run, not that it succeeded; the failure shows only in the
  // message passed to the sink.
  EXPECT_TRUE(FActions->Execute("OpenAction"));
  // The sink refers to the local list of messages, so it has to be removed before the test
  // returns.
  SetErrorMessageSink({});
  EXPECT_EQ(messages, QStringList{QStringLiteral("disk on fire")});
}

TEST_F(ActionsTest, CaretAndSelectionCommandsMoveAsTheirKeysDo) {
  struct Case {
    const char* Action;
    int X, Y;  // the caret before
    int ToX, ToY;
    std::u16string Selected;
  };
  // All cases use the two rows set in the loop below, "alpha beta." with 11 characters and "
  // gamma  ;" with 10, so columns 11 and 10 are the ends of the rows. Selecting the first row
  // moves the caret to the start of the next because its break is included; on the last row it can
  // only go to the end.
  const Case cases[] = {
      {"CursorHomeAction", 9, 1, 0, 1, u""},
      {"CursorEndAction", 0, 0, 11, 0, u""},
      {"CursorDocHomeAction", 5, 1, 0, 0, u""},
      {"CursorDocEndAction", 0, 0, 10, 1, u""},
      {"NextWordAction", 0, 0, 5, 0, u""},  // a word's end is a stop
      {"PreviousWordAction", 11, 0, 6, 0, u""},
      {"SelectNextWordAction", 6, 0, 10, 0, u"beta"},
      {"SelectPreviousWordAction", 5, 0, 0, 0, u"alpha"},
      {"SelectToBeginOfLineAction", 9, 1, 0, 1, u"  gamma  "},
      {"SelectToEndOfLineAction", 2, 1, 10, 1, u"gamma  ;"},
      {"SelectWordAction", 8, 0, 10, 0, u"beta"},  // delimiters end it, as a double click
      {"SelectWordAction", 5, 0, 5, 0, u" "},       // a delimiter under the caret selects itself
      {"SelectWordAction", 11, 0, 11, 0, u""},      // nothing under the caret: nothing selected
      {"SelectLineAction", 3, 0, 0, 1, u"alpha beta.\r\n"},
      {"SelectLineAction", 3, 1, 10, 1, u"  gamma  ;"},  // the last row has no break
  };
  for (const Case& c : cases) {
    FMemo->SetText(u"alpha beta.\r\n  gamma  ;");
    FMemo->SetTextCursor(c.X, c.Y, true);
    ASSERT_TRUE(FActions->Execute(c.Action)) << c.Action;
    // Several cases run the same action from different places, so the starting point is needed to
    // tell which one failed.
    const std::string what = std::string(c.Action) + " from " + std::to_string(c.X) + "," + std::to_string(c.Y);
    EXPECT_EQ(FMemo->CurX(), c.ToX) << what;
    EXPECT_EQ(FMemo->CurY(), c.ToY) << what;
    EXPECT_EQ(FMemo->GetSelectionText(), c.Selected) << what;
  }

  // The word settings are read when the command runs.
  FMemo->SetText(u"alpha beta");
  FMemo->SetTextCursor(0, 0, true);
  // The same command stopped at column 5, the end of "alpha", in the cases above. With this
  // setting it passes that stop and goes on to 6, where "beta" begins. The action list is not
  // rebuilt in between.
  FSettings.WriteBool(u"EditorMisc", u"WordCursorBeginOnly", true);
  ASSERT_TRUE(FActions->Execute("NextWordAction"));
  EXPECT_EQ(FMemo->CurX(), 6) << "only word beginnings are stops";
  FSettings.WriteBool(u"EditorMisc", u"WordCursorBeginOnly", false);

  // Insert mode toggles and tells the window.
  int toggles = 0;
  // Counts one call for each switch, on as well as off, which gives 2 for the pair of commands
  // below.
  FMemo->OnOverwriteToggle = [&](TQXCustomMemo*, bool&) { ++toggles; };
  ASSERT_TRUE(FActions->Execute("InsertModeAction"));
  EXPECT_TRUE(FMemo->Overwrite());
  ASSERT_TRUE(FActions->Execute("InsertModeAction"));
  EXPECT_FALSE(FMemo->Overwrite());
  EXPECT_EQ(toggles, 2);

  // Their keys are theirs, and none of them is missing any more.
  const std::vector<std::string> missing = FActions->MissingEditorCommands();
  for (const char* name : {"CursorHomeAction", "CursorEndAction", "CursorDocHomeAction", "CursorDocEndAction",
                           "NextWordAction", "PreviousWordAction", "SelectNextWordAction", "SelectPreviousWordAction",
                           "SelectToBeginOfLineAction", "SelectToEndOfLineAction", "SelectWordAction",
                           "SelectLineAction", "InsertModeAction"}) {
    EXPECT_EQ(std::count(missing.begin(), missing.end(), name), 0) << name;
    // Compares against the full list of the definition, so an action that kept only its first key
    // would fail too.
    EXPECT_EQ(FActions->Action(name)->shortcuts(), ShortcutsOf(*defOf(name))) << name;
  }

  // The caret commands need no document to be enabled, and then do nothing.
  FActive = false;
  // The two calls differ because of their rules: the caret command is enabled even without an
  // editor, while selecting a line needs an active text and is refused.
  EXPECT_TRUE(FActions->Execute("CursorHomeAction"));
  EXPECT_FALSE(FActions->Execute("SelectLineAction"));
}

// Also checks that the command is present in the editor and carries its keys, since otherwise it
// would merely stay disabled like the other missing ones.
TEST_F(ActionsTest, DuplicateLineCopiesTheCaretLineBelowItself) {
  FMemo->SetText(u"a\r\nb");
  FMemo->SetTextCursor(0, 0, true);
  FActions->UpdateAll();
  const std::vector<std::string> missing = FActions->MissingEditorCommands();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "DupLineAction"), 0);
  EXPECT_TRUE(enabled("DupLineAction"));
  EXPECT_EQ(FActions->Action("DupLineAction")->shortcuts(), ShortcutsOf(*defOf("DupLineAction")));
  EXPECT_TRUE(FActions->Execute("DupLineAction"));
  // The copy gets a line break of its own, so "b" moves down from row 1 to row 2.
  EXPECT_EQ(FMemo->GetText(), u"a\r\na\r\nb");
  // A single undo has to take back the whole copy, the text and its break together.
  FMemo->Undo();
  EXPECT_EQ(FMemo->GetText(), u"a\r\nb");
}
