// The whole editor action list as one table: each action's keys, whether it is enabled in each
// state of the active editor (none, text, selection, read-only, binary, hex view, synchronised
// editing, column mode), what it does to a small document when run, and, for a sample of keys,
// that a real key press in the main window runs it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QKeySequence>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../MainWindowFixture.h"
#include "app/commands/Actions.h"
#include "app/commands/MainMenus.h"
#include "app/window/MainForm.h"
#include "memo/control/QXMemo.h"

using namespace wexo;
using namespace wexo::app;

namespace {

/** An editor whose modes the table can set, synchronised editing included. */
class TableMemo : public TQXMemo {
public:
  // Writes the inherited flag directly, so the table can put the editor into synchronised editing
  // without first starting a real session on a selection.
  void SetSyncEditFlag(bool value) { FSyncEdit = value; }
};

/** How an action decides whether it is enabled. */
enum class TableRule {
  Text,        // an editor that takes text commands
  Always,      // never disabled
  Undo,        // the editor can undo, in any mode
  Redo,        // the editor can redo
  CutCopy,     // something to copy
  Paste,       // something to paste
  Delete,      // a text editor with a selection
  SyncEdit,    // a selection, or synchronised editing to end
  Owner,       // bound by another part of the window: only its keys and presence are checked here
};

// One expected action. `Name` is a bare pointer, so whatever it points to has to outlive the row:
// the literals in tableRows() do, and the generated bookmark names are kept in static storage for
// the same reason.
struct TableRow {
  const char* Name;
  QList<QKeySequence> Keys;
  TableRule Rule;
};

// Turns each combination into a key sequence of one chord and keeps the order. The order counts,
// because the result is compared as a list with what ShortcutsOf() gives: for cutting, Ctrl+X has
// to come before Shift+Delete.
QList<QKeySequence> tableKeys(std::initializer_list<QKeyCombination> keys) {
  QList<QKeySequence> list;
  for (const QKeyCombination key : keys) list.append(QKeySequence(key));
  return list;
}

/** The rows of the numbered bookmarks added: Ctrl+Shift+digit sets one, Ctrl+digit goes to it;
 *  bookmark 0 leaves Ctrl+0 to the zoom. */
std::vector<TableRow> withNumberedBookmarks(std::vector<TableRow> rows) {
  // The rows keep only the c_str() of these strings, so the vector is static and already full when
  // the first pointer is taken. Names in a local vector, or in one that still grows, would leave
  // the rows with dangling pointers.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (int n = 0; n <= 9; ++n) {
      // Set and go-to names alternate, so number n has its set name at 2n and its go-to name at 2n
      // + 1. For n = 3 these are entries 6 and 7, which is how the loop below finds them.
      list.push_back("SetBookmark" + std::to_string(n) + "Action");
      list.push_back("GotoBookmark" + std::to_string(n) + "Action");
    }
    return list;
  }();
  for (int n = 0; n <= 9; ++n) {
    // Qt's digit keys have consecutive codes, so Key_0 + 3 is Key_3.
    const auto digit = static_cast<Qt::Key>(Qt::Key_0 + n);
    // Number 0 still gets both of its rows, but with empty key lists. The test then demands that
    // these actions have no shortcut, neither Ctrl+0 nor Ctrl+Shift+0.
    const bool keyed = n > 0;
    const auto index = static_cast<std::size_t>(2 * n);
    rows.push_back({names[index].c_str(), keyed ? tableKeys({Qt::CTRL | Qt::SHIFT | digit}) : QList<QKeySequence>{},
                    TableRule::Text});
    rows.push_back({names[index + 1].c_str(), keyed ? tableKeys({Qt::CTRL | digit}) : QList<QKeySequence>{}, TableRule::Text});
  }
  return rows;
}

// Builds the table on the first call and hands out the same static vector afterwards. A new editor
// action needs a row here to be checked for its keys and in each state; an entry in the effects
// list is optional and separate.
const std::vector<TableRow>& tableRows() {
  using R = TableRule;
  const auto k = [](std::initializer_list<QKeyCombination> keys) { return tableKeys(keys); };
  static const std::vector<TableRow> rows = withNumberedBookmarks({
      // Edit
      {"UndoAction", k({Qt::CTRL | Qt::Key_Z}), R::Undo},
      {"RedoAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_Z}), R::Redo},
      {"CutAction", k({Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete}), R::CutCopy},
      {"CopyAction", k({Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert}), R::CutCopy},
      {"PasteAction", k({Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}), R::Paste},
      {"SmartPasteAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_V}), R::Paste},
      {"DeleteAction", k({QKeyCombination(Qt::Key_Delete)}), R::Delete},
      {"DupLineAction", k({Qt::CTRL | Qt::Key_L}), R::Text},
      {"DelLineAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_L}), R::Text},
      {"SplitLinesAction", k({Qt::CTRL | Qt::Key_I}), R::Text},
      {"JoinLinesAction", k({Qt::CTRL | Qt::Key_J}), R::Text},
      {"CompressLinesAction", {}, R::Text},
      {"DeleteRedundantBlankLinesAction", {}, R::Text},
      {"MoveLineUpAction", k({Qt::SHIFT | Qt::Key_F11}), R::Text},
      {"MoveLineDownAction", k({Qt::SHIFT | Qt::Key_F12}), R::Text},
      {"DeleteBlankLinesAction", {}, R::Text},
      {"DeleteDuplicateLinesAction", {}, R::Text},
      {"SelectAllAction", k({Qt::CTRL | Qt::Key_A}), R::Text},
      {"SelectWordAction", k({Qt::SHIFT | Qt::ALT | Qt::Key_W}), R::Text},
      {"SelectBraceEnclosedAction", k({Qt::SHIFT | Qt::ALT | Qt::Key_B}), R::Text},
      {"SelectBraceEnclosed2Action", k({Qt::SHIFT | Qt::ALT | Qt::Key_X}), R::Text},
      {"SelectLineAction", k({Qt::SHIFT | Qt::ALT | Qt::Key_L}), R::Text},
      {"SelectParagraphAction", {}, R::Text},
      {"SelectTagAction", {}, R::Text},
      {"SelectToBeginOfLineAction", k({Qt::SHIFT | Qt::Key_Home}), R::Text},
      {"SelectToEndOfLineAction", k({Qt::SHIFT | Qt::Key_End}), R::Text},
      {"SelectToBeginOfSentenceAction", {}, R::Text},
      {"SelectToEndOfSentenceAction", {}, R::Text},
      {"SelectSentenceAction", {}, R::Text},
      {"MultiAddAndFindNextAction", k({Qt::CTRL | Qt::Key_D}), R::Text},
      {"MultiSkipAndFindNextAction", k({Qt::CTRL | Qt::Key_F3}), R::Text},
      {"MultiUndoSelectionAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_D}), R::Text},
      {"SyncEditModeAction", {}, R::SyncEdit},
      {"ColumnModeAction", k({Qt::ALT | Qt::Key_C}), R::Text},
      {"InsertModeAction", k({QKeyCombination(Qt::Key_Insert)}), R::Text},
      {"DeleteWordAction", k({Qt::CTRL | Qt::Key_Delete}), R::Text},
      {"DeletePreviousWordAction", k({Qt::CTRL | Qt::Key_Backspace}), R::Text},
      {"RefreshMemoAction", {}, R::Text},
      // Cursor
      {"CursorHomeAction", k({QKeyCombination(Qt::Key_Home)}), R::Always},
      {"CursorEndAction", k({QKeyCombination(Qt::Key_End)}), R::Always},
      {"CursorDocHomeAction", k({Qt::CTRL | Qt::Key_Home}), R::Always},
      {"CursorDocEndAction", k({Qt::CTRL | Qt::Key_End}), R::Always},
      {"NextWordAction", k({Qt::CTRL | Qt::Key_Right}), R::Text},
      {"PreviousWordAction", k({Qt::CTRL | Qt::Key_Left}), R::Text},
      {"SelectNextWordAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_Right}), R::Text},
      {"SelectPreviousWordAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_Left}), R::Text},
      // Folding
      {"FoldNearestAction", {}, R::Text},
      {"FoldNearestRegionAction", {}, R::Text},
      {"FoldNestedAction", {}, R::Text},
      {"FoldNestedRegionsAction", {}, R::Always},
      {"FoldFromSelectionAction", {}, R::Text},
      {"RemoveSelectionFoldAction", {}, R::Text},
      {"FoldAllAction", {}, R::Text},
      {"UnfoldNearestAction", {}, R::Text},
      {"UnfoldNearestRegionAction", {}, R::Text},
      {"UnfoldAllAction", {}, R::Text},
      // Format
      {"IndentAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_I}), R::Text},
      {"UnindentAction", k({Qt::CTRL | Qt::SHIFT | Qt::Key_U}), R::Text},
      {"ToggleCommentsAction", k({Qt::CTRL | Qt::Key_Slash}), R::Text},
      {"IndentByFoldAction", {}, R::Text},
      {"CapitalizeAction", {}, R::Text},
      {"UppercaseAction", {}, R::Text},
      {"LowercaseAction", {}, R::Text},
      {"InvertCaseAction", {}, R::Text},
      {"ConvertTabsToSpacesAction", {}, R::Text},
      {"ConvertSpacesToTabsAction", {}, R::Text},
      {"ConvertLeadingSpacesToTabsAction", {}, R::Text},
      {"RemoveTrailingSpacesAction", {}, R::Text},
      {"ReformatParagraphAction", {}, R::Text},
      {"ReformatParagraphIndentAction", {}, R::Text},
      {"ReformatParagraphIndent2Action", {}, R::Text},
      {"ReformatBlockAction", {}, R::Text},
      {"ReformatBlockIndentAction", {}, R::Text},
      {"ReformatLeftAlignAction", {}, R::Text},
      {"ReformatRightAlignAction", {}, R::Text},
      {"ReformatCenterAlignAction", {}, R::Text},
      // Search
      {"GotoAction", k({Qt::CTRL | Qt::Key_G}), R::Owner},
      {"MatchingBracketAction", k({Qt::CTRL | Qt::Key_Period}), R::Text},
      {"ToggleBookmarkAction", k({Qt::CTRL | Qt::Key_F2}), R::Text},
      {"NextBookmarkAction", k({QKeyCombination(Qt::Key_F2)}), R::Text},
      {"PreviousBookmarkAction", k({Qt::SHIFT | Qt::Key_F2}), R::Text},
      {"ClearAllBookmarksAction", {}, R::Text},
      {"BookmarksDuplicatedLinesAction", {}, R::Text},
      {"CutBookmarkedLinesAction", {}, R::Text},
      {"CopyBookmarkedLinesAction", {}, R::Text},
      {"DeleteBookmarkedLinesAction", {}, R::Text},
      {"NextNodeAction", {}, R::Text},
      {"PreviousNodeAction", {}, R::Text},
      {"NextChangeAction", {}, R::Text},
      {"PreviousChangeAction", {}, R::Text},
  });
  return rows;
}

/** What a state of the editor is, for the rules. */
struct TableState {
  const char* What;
  // The states in the test are filled in by position, so the order of these members is part of
  // their meaning. In "column mode with a block" the values after the name are true, four times
  // false, true, true: an editor, then Column and Selection. A member inserted in the middle would
  // silently shift them.
  bool HasMemo = true;
  bool Binary = false, Hex = false, Sync = false, ReadOnly = false, Column = false;
  bool Selection = false, UndoStep = false, RedoStep = false;
};

// States the enabling rules a second time, independently of the program, so that the two can be
// compared. `text` is the common condition: binary mode, hex view and synchronised editing each
// switch it off, while read-only and column mode do not. A read-only text with a selection
// therefore expects the text commands, copying and deleting enabled, but pasting disabled.
bool expectedEnabled(TableRule rule, const TableState& s) {
  const bool text = s.HasMemo && !s.Binary && !s.Hex && !s.Sync;
  switch (rule) {
    case TableRule::Text: return text;
    case TableRule::Always: return true;
    // Undo and redo look only at the available steps and not at `text`, so the binary state with
    // an undo step expects UndoAction enabled while the text commands are disabled.
    case TableRule::Undo: return s.HasMemo && s.UndoStep;
    case TableRule::Redo: return s.HasMemo && s.RedoStep;
    // Where the keyboard is does not count: a menu holds it while its items are chosen.
    case TableRule::CutCopy: return s.HasMemo && s.Selection;
    case TableRule::Paste: return s.HasMemo && !s.ReadOnly;  // nothing goes into a read-only text
    // Synchronised editing has to be added back here, since `text` leaves it out. A selection is
    // needed either way, and binary mode or hex view alone still disables deleting.
    case TableRule::Delete: return (text || (s.HasMemo && s.Sync)) && s.Selection;
    // The second half keeps the command enabled with nothing selected while the mode is on;
    // without it there would be no way to end the mode from this action.
    case TableRule::SyncEdit: return s.HasMemo && (s.Selection || s.Sync);
    // The state loop skips these rows before asking, so this value is not compared with anything.
    case TableRule::Owner: return false;
  }
  return false;
}

/** An effect: the document and caret before, the command, the document, caret and selection
 *  after. */
struct TableEffect {
  const char* Action;
  std::u16string Text;
  int X, Y;
  // A negative SelX means that only the caret is placed. Otherwise the selection runs from this
  // point to (X, Y): the DeleteAction entry with caret 4 and SelX 1 selects "bcd" of "abcdef",
  // which leaves "aef" with the caret at column 1.
  int SelX = -1, SelY = -1;  // a selection from here to the caret, when set
  std::u16string ToText;
  int ToX, ToY;
  std::u16string Selection;
};

// Both sides of a text comparison go through this, so that a failure prints readable UTF-8 instead
// of a list of UTF-16 code units.
std::string tableUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

// Works with two editors: the main window's own, used for real key presses, and a separate
// TableMemo whose modes can be set at will.
class ActionTableTest : public test::MainWindowFixture {
protected:
  // Shows the window and serves events until its first page and editor exist; FMemo must not be
  // used before that. The check is an EXPECT because a fatal assertion cannot be used in a
  // function that returns a value.
  TQXMemo& started() {
    form().resize(600, 400);
    form().show();
    EXPECT_TRUE(test::serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
    return *form().FMemo;
  }
  // Brings the shared editor from whatever the last state left behind to the state `s`. The order
  // matters: all modes are switched off first, then the text, the undo history, the caret and the
  // selection are set up on an ordinary writable editor, and only then are the wanted modes
  // switched on.
  void prepare(TableMemo& memo, const TableState& s) {
    memo.SetSyncEditFlag(false);
    memo.SetHexView(false);
    memo.SetBinaryMode(false);
    memo.SetReadOnly(false);
    if (memo.ColumnMode()) memo.SetColumnMode(false);
    memo.SetText(u"alpha beta\r\ngamma");
    // Steps left over from an earlier state would make undo or redo available where the state says
    // there is none.
    memo.ClearUndoList();
    // Deleting the first character makes one undo step. For a redo step that deletion is undone
    // again, which restores the text and moves the step to the other side. One deletion can serve
    // only one of the two, so a state should not ask for both.
    if (s.UndoStep || s.RedoStep) {
      memo.SetSelection2(0, 0, 1, 0, false, false);
      memo.DeleteSelection(true, true, false, false);
      if (s.RedoStep) memo.Undo();
    }
    memo.SetTextCursor(0, 0, true);
    // Selects the first three characters of the first row, "alp" in the unchanged text. This comes
    // before column mode is switched on, so that state has a block from the start.
    if (s.Selection) memo.SetSelection2(0, 0, 3, 0, false, false);
    if (s.Column) memo.SetColumnMode(true);
    if (s.ReadOnly) memo.SetReadOnly(true);
    if (s.Binary) memo.SetBinaryMode(true);
    if (s.Hex) memo.SetHexView(true);
    if (s.Sync) memo.SetSyncEditFlag(true);
  }
};

// The stages share one action list and run in a fixed order. The second points the list at a local
// editor, the third goes on using it, and the last points the list back at the window's editor
// before any key is pressed.
TEST_F(ActionTableTest, EveryActionItsKeysItsStatesAndItsEffect) {
  TQXMemo& windowMemo = started();
  TActions& actions = *form().ActionList();

  // ---- Keys: every action of the list, with exactly its keys.
  for (const TableRow& row : tableRows()) {
    // An unknown name ends the test here, since the action is used through this pointer below.
    QAction* action = actions.Action(row.Name);
    ASSERT_NE(action, nullptr) << row.Name;
    const TActionDef* def = nullptr;
    for (const TActionDef& d : ActionDefs()) {
      if (d.Name == row.Name) def = &d;
    }
    ASSERT_NE(def, nullptr) << row.Name;
    // Checks the definition first and the live action after it. The definition must list the keys
    // in any case, whereas the action carries them only when the editor has the command.
    EXPECT_EQ(ShortcutsOf(*def), row.Keys) << row.Name;
    // An action with its command takes its keys; one still waiting leaves them to the editor.
    const std::vector<std::string> missing = actions.MissingEditorCommands();
    if (std::find(missing.begin(), missing.end(), row.Name) == missing.end()) {
      EXPECT_EQ(action->shortcuts(), row.Keys) << row.Name;
    } else {
      EXPECT_TRUE(action->shortcuts().isEmpty()) << row.Name;
    }
  }
  // The owners' actions are there for them to bind; the view commands among them.
  for (const char* owned : {"ZoomInAction", "ShowLineNumbersAction", "WordwrapModeAction", "QuickFindAction",
                            "NextOccurenceAction", "FindAction"}) {
    // Only their presence is checked; their keys and states are not part of this table.
    EXPECT_NE(actions.Action(owned), nullptr) << owned;
  }

  // ---- States: the rules against the editor as it is.
  TableMemo memo;
  bool present = true;
  // The list asks this function for its editor, so flipping `present` is enough to play a window
  // without a document. The lambda refers to two locals of this test, which is why the source is
  // replaced again further down, before they go out of scope.
  actions.SetActiveMemoSource([&]() -> TQXMemo* { return present ? &memo : nullptr; });
  const std::vector<std::string> missing = actions.MissingEditorCommands();
  const TableState states[] = {
      {"no editor", false},
      {"text"},
      {"text with a selection", true, false, false, false, false, false, true},
      {"read-only with a selection", true, false, false, false, true, false, true},
      {"binary with an undo step", true, true, false, false, false, false, true, true},
      {"hex view with a selection and a redo step", true, false, true, false, false, false, true, false, true},
      {"synchronised editing", true, false, false, true},
      {"column mode with a block", true, false, false, false, false, true, true},
  };
  for (const TableState& state : states) {
    present = state.HasMemo;
    prepare(memo, state);
    // prepare() changes the editor directly and not through the list, so the list has to be told
    // to work out its states again before they are read.
    actions.UpdateAll();
    for (const TableRow& row : tableRows()) {
      if (row.Rule == TableRule::Owner) continue;
      const bool waiting = std::find(missing.begin(), missing.end(), row.Name) != missing.end();
      // A command the editor lacks is expected to be disabled in every state, whatever its rule
      // says, even where the rule is Always.
      const bool expected = !waiting && expectedEnabled(row.Rule, state);
      EXPECT_EQ(actions.Action(row.Name)->isEnabled(), expected) << state.What << ": " << row.Name;
    }
    // The check shows once the editor can edit synchronised blocks.
    const bool syncWaiting = std::find(missing.begin(), missing.end(), "SyncEditModeAction") != missing.end();
    EXPECT_EQ(actions.Action("SyncEditModeAction")->isChecked(), state.Sync && !syncWaiting) << state.What;
    // The check mark follows the mode itself, not whether the action is enabled: plain text has
    // the action enabled but unchecked.
    EXPECT_EQ(actions.Action("ColumnModeAction")->isChecked(), state.Column) << state.What;
  }
  // Without an editor the always-enabled caret commands run and do nothing.
  present = false;
  for (const char* name : {"CursorHomeAction", "CursorEndAction", "CursorDocHomeAction", "CursorDocEndAction",
                           "FoldNestedRegionsAction"}) {
    // True here means that the action was enabled and ran, not that a caret moved: the source
    // returns null at this point.
    EXPECT_TRUE(actions.Execute(name)) << name;
  }
  present = true;
  // The last state left column mode on and a block selected. Going back to plain text keeps that
  // from changing what the commands below do.
  prepare(memo, {"text"});

  // ---- Effects through the list, on a small document.
  const TableEffect effects[] = {
      {"CursorHomeAction", u"abc def", 5, 0, -1, -1, u"abc def", 0, 0, u""},
      {"CursorEndAction", u"abc def", 1, 0, -1, -1, u"abc def", 7, 0, u""},
      {"CursorDocHomeAction", u"ab\r\ncd", 1, 1, -1, -1, u"ab\r\ncd", 0, 0, u""},
      {"CursorDocEndAction", u"ab\r\ncd", 0, 0, -1, -1, u"ab\r\ncd", 2, 1, u""},
      {"NextWordAction", u"alpha beta", 0, 0, -1, -1, u"alpha beta", 5, 0, u""},
      {"PreviousWordAction", u"alpha beta", 10, 0, -1, -1, u"alpha beta", 6, 0, u""},
      {"SelectNextWordAction", u"alpha beta", 6, 0, -1, -1, u"alpha beta", 10, 0, u"beta"},
      {"SelectPreviousWordAction", u"alpha beta", 5, 0, -1, -1, u"alpha beta", 0, 0, u"alpha"},
      {"SelectToBeginOfLineAction", u"ab\r\ncdef", 3, 1, -1, -1, u"ab\r\ncdef", 0, 1, u"cde"},
      {"SelectToEndOfLineAction", u"ab\r\ncdef", 1, 1, -1, -1, u"ab\r\ncdef", 4, 1, u"def"},
      {"SelectWordAction", u"foo bar", 5, 0, -1, -1, u"foo bar", 7, 0, u"bar"},
      {"SelectLineAction", u"ab\r\ncd", 1, 0, -1, -1, u"ab\r\ncd", 0, 1, u"ab\r\n"},
      {"SelectBraceEnclosedAction", u"f(a(b)c)", 3, 0, -1, -1, u"f(a(b)c)", 7, 0, u"a(b)c"},
      {"SelectBraceEnclosed2Action", u"f(a(b)c)", 4, 0, -1, -1, u"f(a(b)c)", 6, 0, u"(b)"},
      {"SelectParagraphAction", u"a\r\nb\r\n\r\nc", 0, 0, -1, -1, u"a\r\nb\r\n\r\nc", 1, 1, u"a\r\nb"},
      {"SelectTagAction", u"x <b>y</b> z", 6, 0, -1, -1, u"x <b>y</b> z", 10, 0, u"<b>y</b>"},
      {"SelectSentenceAction", u"One. Two three.", 6, 0, -1, -1, u"One. Two three.", 15, 0, u"Two three."},
      {"SelectToBeginOfSentenceAction", u"One. Two three.", 9, 0, -1, -1, u"One. Two three.", 5, 0, u"Two "},
      {"SelectToEndOfSentenceAction", u"One. Two three.", 9, 0, -1, -1, u"One. Two three.", 15, 0, u"three."},
      {"SelectAllAction", u"ab\r\ncd", 0, 0, -1, -1, u"ab\r\ncd", 2, 1, u"ab\r\ncd"},
      {"DeleteAction", u"abcdef", 4, 0, 1, 0, u"aef", 1, 0, u""},
      {"DelLineAction", u"ab\r\ncd\r\nef", 1, 1, -1, -1, u"ab\r\nef", 0, 1, u""},
      {"DeleteWordAction", u"alpha beta", 0, 0, -1, -1, u"beta", 0, 0, u""},
      {"DeletePreviousWordAction", u"alpha beta", 10, 0, -1, -1, u"alpha ", 6, 0, u""},
      {"IndentAction", u"ab\r\ncd", 1, 1, 0, 0, u"    ab\r\n    cd", 5, 1, u"ab\r\n    c"},
      {"UnindentAction", u"    ab", 6, 0, -1, -1, u"ab", 2, 0, u""},
      {"UppercaseAction", u"abc", 3, 0, 0, 0, u"ABC", 3, 0, u""},
      {"LowercaseAction", u"ABC", 2, 0, 0, 0, u"abC", 2, 0, u""},
      {"InvertCaseAction", u"aBc", 1, 0, -1, -1, u"abc", 2, 0, u""},
      {"CapitalizeAction", u"hello wORLD", 11, 0, 0, 0, u"Hello World", 11, 0, u""},
      // Without multi-caret editing allowed the next occurrence is only selected.
      {"MultiAddAndFindNextAction", u"foo x foo", 3, 0, 0, 0, u"foo x foo", 9, 0, u"foo"},
  };
  // Each entry starts from its own text and caret, so the entries do not depend on one another.
  // The expected positions are zero-based columns and rows. IndentAction, for instance, has a
  // selection from the start of "ab" to column 1 of "cd": both rows gain four spaces, the caret
  // goes from column 1 to 5, and the selection grows to take in the new spaces.
  for (const TableEffect& e : effects) {
    // Running a command the editor lacks would return false, and the assertion below would then
    // end the whole test instead of passing over one entry.
    if (std::find(missing.begin(), missing.end(), e.Action) != missing.end()) continue;
    memo.SetText(e.Text);
    memo.SetTextCursor(e.X, e.Y, true);
    if (e.SelX >= 0) memo.SetSelection2(e.SelX, e.SelY, e.X, e.Y, false, false);
    // No UpdateAll() is needed between entries, because the list judges the action's state again
    // when it is executed.
    ASSERT_TRUE(actions.Execute(e.Action)) << e.Action;
    // The text is compared for the caret and selection commands too, which shows that they leave
    // the document as it was.
    EXPECT_EQ(tableUtf8(memo.GetText()), tableUtf8(e.ToText)) << e.Action;
    EXPECT_EQ(memo.CurX(), e.ToX) << e.Action;
    EXPECT_EQ(memo.CurY(), e.ToY) << e.Action;
    EXPECT_EQ(tableUtf8(memo.GetSelectionText()), tableUtf8(e.Selection)) << e.Action;
  }

  // ---- Keys pressed in the main window run the actions on its own editor.
  actions.SetActiveMemoSource([this]() -> TQXMemo* { return form().FMemo; });
  windowMemo.setFocus();
  // Qt matches a window's shortcuts only while that window is active, so the test activates it
  // itself instead of relying on the platform to do so.
  QApplication::setActiveWindow(&form());
  struct KeyCase {
    // There is no expected text here, since the keys in this list only move the caret or select.
    QKeyCombination Key;
    std::u16string Text;
    int X, Y;
    int ToX, ToY;
    std::u16string Selection;
  };
  const KeyCase keys[] = {
      {QKeyCombination(Qt::Key_Home), u"abc def", 5, 0, 0, 0, u""},
      {QKeyCombination(Qt::Key_End), u"abc def", 1, 0, 7, 0, u""},
      {Qt::CTRL | Qt::Key_Home, u"ab\r\ncd", 1, 1, 0, 0, u""},
      {Qt::CTRL | Qt::Key_End, u"ab\r\ncd", 0, 0, 2, 1, u""},
      {Qt::CTRL | Qt::Key_Right, u"alpha beta", 0, 0, 5, 0, u""},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Left, u"alpha beta", 5, 0, 0, 0, u"alpha"},
      {Qt::SHIFT | Qt::Key_End, u"ab\r\ncdef", 1, 1, 4, 1, u"def"},
      {Qt::SHIFT | Qt::ALT | Qt::Key_W, u"foo bar", 5, 0, 7, 0, u"bar"},
      {Qt::SHIFT | Qt::ALT | Qt::Key_L, u"ab\r\ncd", 1, 0, 0, 1, u"ab\r\n"},
      {Qt::SHIFT | Qt::ALT | Qt::Key_B, u"f(a(b)c)", 4, 0, 5, 0, u"b"},
  };
  for (const KeyCase& c : keys) {
    windowMemo.SetText(c.Text);
    windowMemo.SetTextCursor(c.X, c.Y, true);
    // QTest offers the key to the shortcuts before it delivers it as an ordinary press, so a
    // matching action runs in place of the editor's own key handling.
    QTest::keyClick(&windowMemo, c.Key.key(), c.Key.keyboardModifiers());
    const std::string what = QKeySequence(c.Key).toString().toStdString();
    EXPECT_EQ(windowMemo.CurX(), c.ToX) << what;
    EXPECT_EQ(windowMemo.CurY(), c.ToY) << what;
    EXPECT_EQ(tableUtf8(windowMemo.GetSelectionText()), tableUtf8(c.Selection)) << what;
  }
  // Alt+C switches column mode on and off.
  QTest::keyClick(&windowMemo, Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(windowMemo.ColumnMode());
  QTest::keyClick(&windowMemo, Qt::Key_C, Qt::AltModifier);
  EXPECT_FALSE(windowMemo.ColumnMode());
}

// Numbered bookmarks through the keys a user presses in the window (where its other shortcuts
// compete for them) and through Search > Bookmarks.
TEST_F(ActionTableTest, NumberedBookmarksAreSetAndReachedByKeysAndMenus) {
  TQXMemo& memo = started();
  // Each row is the name of its own zero-based index, so "seven" is row 7 and the numbers below
  // can be read straight off the text.
  memo.SetText(u"zero\r\none\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight\r\nnine");
  memo.setFocus();
  QApplication::setActiveWindow(&form());
  // Sends the key to the native window and not to the editor, so it travels through the window to
  // the focused widget as a user's key does. The window handle exists because started() has
  // already shown the form.
  const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(form().windowHandle(), key, modifiers);
  };
  const Qt::KeyboardModifiers set = Qt::ControlModifier | Qt::ShiftModifier;

  // The bookmark is set from column 2, yet going to it below lands at column 0: the jump returns
  // to the row, not to the column.
  memo.SetTextCursor(2, 7, true);
  press(Qt::Key_1, set);
  EXPECT_EQ(memo.GetBookmark(7), 1);
  // Moves away first, since a jump to the row the caret is already on would prove nothing.
  press(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(memo.CurY(), 0);
  press(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(memo.CurY(), 7);
  EXPECT_EQ(memo.CurX(), 0);

  // The same keys on its line take it away again; on another line they move it there.
  press(Qt::Key_1, set);
  EXPECT_EQ(memo.GetBookmark(7), -1);
  EXPECT_FALSE(memo.BookmarkListValue(1));
  memo.SetTextCursor(0, 4, true);
  press(Qt::Key_9, set);
  memo.SetTextCursor(0, 6, true);
  press(Qt::Key_9, set);
  // A number belongs to one row at a time: setting 9 on row 6 takes it from row 4, where asking
  // now gives -1, the answer for a row with no number.
  EXPECT_EQ(memo.GetBookmark(4), -1);
  EXPECT_EQ(memo.GetBookmark(6), 9);
  press(Qt::Key_Home, Qt::ControlModifier);
  press(Qt::Key_9, Qt::ControlModifier);
  EXPECT_EQ(memo.CurY(), 6);
  press(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(memo.CurY(), 6) << "an unset bookmark goes nowhere";

  // The menus: every number, the keys shown beside their items.
  TMainMenus& menus = *form().MainMenus();
  for (const char* name : {"emsSetBookmark", "emsGotoBookmark", "emsSetBookmark3", "emsGotoBookmark3", "emsSetBookmark0",
                           "emsGotoBookmark0"}) {
    // The items are used without a further check below, so a missing one has to end the test here.
    ASSERT_NE(menus.Item(name), nullptr) << name;
  }
  // Nothing opens the menu on screen here, so the test makes the call for the opening itself
  // before it reads titles, texts and states.
  menus.MenuOpening("emSearch");
  EXPECT_EQ(menus.Menu("emsSetBookmark")->title(), QStringLiteral("&Set Bookmark"));
  EXPECT_EQ(menus.Menu("emsGotoBookmark")->title(), QStringLiteral("&Go to Bookmark"));
  // Qt shows what follows the tab as the shortcut column of the menu. The expected text is built
  // with NativeText because the spelling of the keys depends on the platform.
  EXPECT_EQ(menus.Item("emsSetBookmark3")->text(),
            QStringLiteral("Bookmark &3\t") + QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_3).toString(QKeySequence::NativeText));
  EXPECT_EQ(menus.Item("emsGotoBookmark3")->text(),
            QStringLiteral("Bookmark &3\t") + QKeySequence(Qt::CTRL | Qt::Key_3).toString(QKeySequence::NativeText));
  // No tab and no key text, since number 0 has no shortcut to show.
  EXPECT_EQ(menus.Item("emsGotoBookmark0")->text(), QStringLiteral("Bookmark &0"));
  memo.SetTextCursor(1, 2, true);
  // Triggering a disabled QAction does nothing, so this check tells a disabled item apart from a
  // command that failed to set the bookmark.
  ASSERT_TRUE(menus.Item("emsSetBookmark0")->isEnabled());
  menus.Item("emsSetBookmark0")->trigger();
  // 0 is a number like the others here; only -1 means that the row has none.
  EXPECT_EQ(memo.GetBookmark(2), 0);
  memo.SetTextCursor(0, 9, true);
  menus.Item("emsGotoBookmark0")->trigger();
  EXPECT_EQ(memo.CurY(), 2);
  // Ctrl+0 stays the zoom's.
  EXPECT_EQ(form().ActionList()->Action("ZoomResetAction")->shortcuts().count(QKeySequence(Qt::CTRL | Qt::Key_0)), 1);
}

}  // namespace
