// Randomized edit sessions over the real line store: every state the undo list can step back to
// is compared byte for byte (text, each row's break kind and marks), and redo must reach the
// final state again.
#include <climits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreUndoEditor.h"

namespace wexo::testing {
namespace {

using namespace std::string_literals;

/** The text, the break before each row and the row marks, as one string. */
std::u16string StateKey(const StoreUndoEditor& editor) {
  std::u16string key;
  for (const RowSnapshot& row : editor.Snapshot()) {
    key += static_cast<char16_t>(0xE000 + static_cast<int>(row.breakBefore));
    key += static_cast<char16_t>(row.flags & 0xFFFF);
    key += static_cast<char16_t>(row.flags >> 16);
    key += static_cast<char16_t>(row.flags2);
    key += static_cast<char16_t>(row.bookmark + 1);
    key += static_cast<char16_t>(row.lineNr);
    key += static_cast<char16_t>(row.undoNr + 1);
    key += static_cast<char16_t>(row.todoId);
    key += std::u16string(u"\uE0FF") + row.text;
  }
  return key;
}

class Session {
public:
  explicit Session(unsigned seed) : rng(seed) {}

  std::mt19937 rng;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  /** Text that a clipboard may hold: NUL, lone surrogates, pairs, tabs, separators and every
   *  kind of line break. */
  std::u16string ClipText() {
    static const std::vector<std::u16string> pieces = {
        u"a",     u"xyz",     u"\t",     u"|",    std::u16string(1, u'\0'), u"\u0003", u"\u001A",
        std::u16string(1, static_cast<char16_t>(0xD800)), std::u16string(1, static_cast<char16_t>(0xDC00)), u"\U0001F600", u"\u2028", u"\r",  u"\n",      u"\r\n",   u"  ",
        u"\u00E9", u"end"};
    std::u16string text;
    const int n = 1 + Pick(12);
    for (int i = 0; i < n; ++i) text += pieces[static_cast<std::size_t>(Pick(static_cast<int>(pieces.size())))];
    return text;
  }

  char16_t TypedChar() {
    static const std::u16string typed = u"abcxyz {}();\u00E9\u0000\u001A\r|"s;
    return typed[static_cast<std::size_t>(Pick(static_cast<int>(typed.size())))];
  }

  TUndoPos AnyPos(const StoreUndoEditor& editor) {
    const int y = Pick(editor.UndoLineCount());
    return {Pick(editor.UndoLineLength(y) + 1), y};
  }

  /** One random editing step; returns what the list's Add returned (1: nothing changed). */
  int Step(StoreUndoEditor& editor) {
    // Most keys continue at the caret, so that typing and deleting runs merge.
    if (Pick(4) == 0) editor.MoveCaret(AnyPos(editor));
    const int lines = editor.UndoLineCount();
    int op = Pick(100);
    if (lines > 60 && op < 60) op = 90 + Pick(10);  // keep the document small: delete lines, cut
    if (op < 35) return editor.TypeChar(TypedChar());
    if (op < 42) return editor.Enter();
    if (op < 47) return editor.TypeChar(u'\t');
    if (op < 60) return editor.Backspace();
    if (op < 72) return editor.Delete();
    if (op < 82) {
      if (Pick(3) == 0) editor.Select(AnyPos(editor), AnyPos(editor));
      return editor.Paste(ClipText());
    }
    if (op < 86) return editor.OverwriteChar(TypedChar());
    if (op < 88) return editor.InsertLine(Pick(editor.UndoLineCount() + 1), u"new line");
    if (op < 94) return editor.DeleteLine();
    editor.Select(AnyPos(editor), AnyPos(editor));
    return editor.Cut();
  }
};

void LoadFixture(StoreUndoEditor& editor) {
  std::vector<std::u16string> rows;
  std::vector<TLineBreak> breaks;
  const TLineBreak kinds[] = {TLineBreak::CRLF, TLineBreak::LF, TLineBreak::CR, TLineBreak::LineSeparator};
  for (int i = 0; i < 24; ++i) {
    rows.push_back(u"row " + std::u16string(static_cast<std::size_t>(i % 7), u'x') + (i % 5 == 0 ? u"\tcol|" : u""));
    breaks.push_back(kinds[i % 4]);
  }
  editor.Load(rows, breaks);
  // Marks that must travel with their rows.
  editor.Store().GetMutableLineAttribute(2)->Bookmark = 3;
  editor.Store().GetMutableLineAttribute(5)->SetLinemark(true);
  editor.Store().GetMutableLineAttribute(9)->LineNr = 41;
  editor.Store().GetMutableLineAttribute(13)->TodoId = 7;
  editor.Store().SetHiddenLine(17, true);
}

/** Runs steps, keeping every state the list can step back to, then undoes and redoes all. */
void RunSession(unsigned seed, int steps, int limit) {
  StoreUndoEditor editor;
  LoadFixture(editor);
  editor.List().SetLimit(limit);
  editor.List().SetByteLimit(0);
  Session session(seed);

  std::vector<std::u16string> states{StateKey(editor)};
  for (int i = 0; i < steps; ++i) {
    const int result = session.Step(editor);
    ASSERT_TRUE(editor.messages.empty()) << "step " << i;
    if (result == 0) states.push_back(StateKey(editor));
    else if (result == -1) states.back() = StateKey(editor);
  }
  const std::u16string final = states.back();
  ASSERT_EQ(!editor.List().AtSavePoint(), states.size() > 1 || final != states.front());

  const int stored = static_cast<int>(states.size()) - 1;
  const int undoable = std::min(stored, editor.List().Count());
  ASSERT_EQ(editor.List().Count(), limit >= stored ? stored : limit);
  for (int k = 1; k <= undoable; ++k) {
    editor.List().Undo();
    ASSERT_TRUE(editor.messages.empty()) << "undo " << k;
    ASSERT_EQ(StateKey(editor), states[static_cast<std::size_t>(stored - k)]) << "undo " << k;
  }
  EXPECT_FALSE(editor.List().CanUndo());
  editor.List().Undo();  // at the limit: nothing more happens
  EXPECT_EQ(StateKey(editor), states[static_cast<std::size_t>(stored - undoable)]);
  if (undoable == stored) {
    EXPECT_EQ(StateKey(editor), states.front());
  }

  for (int k = undoable - 1; k >= 0; --k) {
    editor.List().Redo();
    ASSERT_TRUE(editor.messages.empty()) << "redo to " << k;
  }
  EXPECT_FALSE(editor.List().CanRedo());
  EXPECT_EQ(StateKey(editor), final);
}

class UndoRoundTrip : public ::testing::TestWithParam<unsigned> {};

TEST_P(UndoRoundTrip, TenThousandStepsUndoToTheOriginalAndRedoToTheEnd) { RunSession(GetParam(), 10000, INT_MAX); }

INSTANTIATE_TEST_SUITE_P(Seeds, UndoRoundTrip, ::testing::Values(1u, 20261214u, 777u));

TEST(UndoRoundTripLimit, DefaultLimitStopsAtTheLimitInAConsistentState) {
  RunSession(4242u, 10000, TQXUndoList::kDefaultLimit);
}

TEST(UndoRoundTripInterleaved, UndoAndRedoBetweenEditsKeepEveryStateReachable) {
  StoreUndoEditor editor;
  LoadFixture(editor);
  editor.List().SetLimit(INT_MAX);
  editor.List().SetByteLimit(0);
  Session session(99u);
  std::vector<std::u16string> states{StateKey(editor)};
  std::size_t at = 0;
  for (int i = 0; i < 4000; ++i) {
    const int choice = session.Pick(10);
    if (choice == 0 && at > 0) {
      editor.List().Undo();
      --at;
      ASSERT_EQ(StateKey(editor), states[at]) << "undo at step " << i;
    } else if (choice == 1 && at + 1 < states.size()) {
      editor.List().Redo();
      ++at;
      ASSERT_EQ(StateKey(editor), states[at]) << "redo at step " << i;
    } else {
      const int result = session.Step(editor);
      if (result == 0) {
        states.resize(at + 1);
        states.push_back(StateKey(editor));
        ++at;
      } else if (result == -1) {
        states[at] = StateKey(editor);
      }
    }
    ASSERT_TRUE(editor.messages.empty()) << "step " << i;
  }
  while (at > 0) {
    editor.List().Undo();
    --at;
  }
  EXPECT_EQ(StateKey(editor), states.front());
}

}  // namespace
}  // namespace wexo::testing
