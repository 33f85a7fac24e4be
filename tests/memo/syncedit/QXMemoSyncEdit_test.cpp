// Synchronised editing: which occurrences a sync word has (whole words, substrings of a one-row
// selection, the block's bounds, case), the edits that rewrite them with the caret kept in its
// own occurrence, the one undo record that ends a sync edit, and a randomized comparison with a
// model that rebuilds every row from its text between the occurrences and the current word.
#include <gtest/gtest.h>

#include <QTest>

#include <random>
#include <string>
#include <vector>

#include "../../common/TemporaryFolder.h"
#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/syncedit/QXMemoSyncEdit.h"
#include "text/undo/QXUndo.h"

namespace wexo {
namespace {

// Drives a TQXMemo through synchronised edits and checks text, caret and undo list. The fixture's
// helpers share one memo and follow a fixed order: Load sets the text and clears the history,
// Start selects a block and turns the mode on, CaretTo picks the word, and then come the edits.
// The undo record appears when the mode ends, so the tests count records after that point. The
// last test replays random edits on a small model of the block and compares the two after each
// step.
std::string SyncUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

/** A definition with only its keyword case set. */
void InstallCase(TQXMemo& memo, bool bKeywordCase) {
  auto d = std::make_shared<TQXCustomMemoStyles>();
  d->SyntaxName = u"Test";
  d->KeywordCase = bKeywordCase;
  // The old definition goes before the slot is filled again, and Installed() comes last so that it
  // finds the new definition in place.
  memo.Syntax().FreeSyntaxStyles();
  memo.Syntax().Slots().SyntaxStyles = d;
  memo.Syntax().Installed();
}

class SyncEditTest : public ::testing::Test {
protected:
  // A widget needs an application object. The fixture's memo is built anew for each test, after
  // this has run once.
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.SetKeepTrailing(true);
    memo.SetAutoIndent(false);
    const int h = memo.CellSize().H;
    memo.resize(600, 12 * h + memo.frameWidth() * 2);
    // Most tests never show the widget, so the viewport gets its size by hand; the mouse tests
    // need their points to lie inside it.
    memo.viewport()->resize(600 - memo.frameWidth() * 2, 12 * h);
  }
  void Load(std::u16string_view text) {
    memo.SetText(text);
    // Whatever SetText recorded is dropped, so that Records() and Modified() afterwards speak for
    // the sync edit alone.
    memo.ClearUndoList();
    memo.SetModified(false);
    memo.SetTopLine(0);
    memo.SetTextCursor(0, 0, true);
  }
  /** Starts a sync edit on the block (sx, sy)-(ex, ey). */
  void Start(int sx, int sy, int ex, int ey) {
    // The selection has to exist before the mode is turned on, because it becomes the block.
    // Without one, SyncEdit() is false once DrawSyncBlock has run, which
    // TheModeSavesSmartHighlightingAndNeedsASelection checks.
    memo.SetSelection2(sx, sy, ex, ey, false, false);
    memo.SetSyncEdit(true);
    memo.DrawSyncBlock();
  }
  /** The caret to (x, y) as a click would put it, picking the word there. */
  void CaretTo(int x, int y) {
    memo.SetTextCursor(x, y, true);
    // The return value is of no use here; the call is made for the word and positions it leaves in
    // SyncData().
    static_cast<void>(memo.FindSyncWordPositions());
  }
  void Type(std::u16string_view s) {
    // One call per character, so the second character already depends on the caret and the
    // occurrences the first one left behind.
    for (const char16_t c : s) memo.TypeCharWithAids(c);
  }
  [[nodiscard]] std::string Text() const { return SyncUtf8(memo.GetText()); }
  [[nodiscard]] int Records() const { return memo.InternalUndoList().Count(); }

  TQXMemo memo;
};

// ---- Occurrences and edits: one row per case ---------------------------------------------------

struct SyncCase {
  const char* What;
  std::u16string Text;
  // Columns and rows count from 0 and the end column is exclusive: 0, 0, 16, 0 covers the whole
  // 16-character first text.
  int BlockSX, BlockSY, BlockEX, BlockEY;
  int CaretX, CaretY;
  // It may lie on either side of the caret. With 9 and the caret at 7, the selection covers "me"
  // in the second "name" and the caret stands at its left end.
  int SelFrom = -1;  // a one-row selection from here to the caret, when set
  bool PickSelection = false;  // the selection is the sync word (else the word at the caret is)
  enum class Op { Type, Delete, Backspace, Paste, CutSelection } Action = Op::Type;
  std::u16string Arg;
  std::u16string Expected;
  // The column alone is enough: no case adds or removes a row, so the row must still be CaretY.
  int ExpectedX;
};

TEST_F(SyncEditTest, OccurrencesAndEditsKeepTheCaretInItsOccurrence) {
  using Op = SyncCase::Op;
  // The caret shifts by the change in each occurrence to its left on the same row plus the change
  // in its own. Typing "s" at column 5 of "id id" gives 5 + 1 + 1 = 7; Backspace at column 8 of
  // "ab ab ab" gives 8 - 2 - 1 = 5. Matches of a selected substring are taken from the left
  // without overlap, so "aa" occurs twice in "aaaa" and typing "b" over it leaves "bb".
  const SyncCase cases[] = {
      {"whole words only, the caret moves on", u"a = a + ab; a(1)", 0, 0, 16, 0, 1, 0, -1, false, Op::Type, u"x",
       u"ax = ax + ab; ax(1)", 2},
      {"a one-row selection is a substring", u"ab cab abc\r\nxab", 0, 0, 3, 1, 2, 0, 0, true, Op::Type, u"Z",
       u"Z cZ Zc\r\nxZ", 1},
      {"a one-row block leaves what follows it", u"foo foo foo", 0, 0, 7, 0, 1, 0, -1, false, Op::Type, u"X",
       u"fXoo fXoo foo", 2},
      {"rows below the caret and above", u"id\r\nid id\r\nid", 0, 0, 2, 2, 5, 1, -1, false, Op::Type, u"s",
       u"ids\r\nids ids\r\nids", 7},
      {"the block's first row from its start column", u"id id id", 3, 0, 8, 0, 8, 0, -1, false, Op::Type, u"_",
       u"id id_ id_", 10},
      {"Delete with occurrences before the caret", u"ab ab ab", 0, 0, 8, 0, 6, 0, -1, false, Op::Delete, u"",
       u"b b b", 4},
      {"Backspace with occurrences before the caret", u"ab ab ab", 0, 0, 8, 0, 8, 0, -1, false, Op::Backspace, u"",
       u"a a a", 5},
      {"Backspace at an occurrence's start deletes nothing", u"ab ab", 0, 0, 5, 0, 3, 0, -1, false, Op::Backspace, u"",
       u"ab ab", 3},
      {"Delete at an occurrence's end deletes nothing", u"ab ab", 0, 0, 5, 0, 2, 0, -1, false, Op::Delete, u"", u"ab ab", 2},
      {"paste into every occurrence", u"v+v", 0, 0, 3, 0, 3, 0, -1, false, Op::Paste, u"al", u"val+val", 7},
      {"pasted text with a line break is refused", u"v+v", 0, 0, 3, 0, 3, 0, -1, false, Op::Paste, u"a\r\nb", u"v+v", 3},
      {"cutting part of the word", u"name(name)", 0, 0, 10, 0, 7, 0, 9, false, Op::CutSelection, u"", u"na(na)", 5},
      {"typing over a selection in the word", u"name(name)", 0, 0, 10, 0, 5, 0, 7, false, Op::Type, u"X",
       u"Xme(Xme)", 5},
      {"substrings never overlap", u"aaaa", 0, 0, 4, 0, 2, 0, 0, true, Op::Type, u"b", u"bb", 1},
      {"at a word's end the caret types onto it", u"ab ab", 0, 0, 5, 0, 2, 0, -1, false, Op::Type, u"x",
       u"abx abx", 3},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.What);
    Load(c.Text);
    Start(c.BlockSX, c.BlockSY, c.BlockEX, c.BlockEY);
    ASSERT_TRUE(memo.SyncEdit());
    if (c.PickSelection) {
      // The selection is made before the word is picked, so the selected text itself, here a
      // substring, becomes the sync word.
      memo.SetSelection2(c.SelFrom, c.CaretY, c.CaretX, c.CaretY, false, false);
      static_cast<void>(memo.FindSyncWordPositions());
    } else {
      CaretTo(c.CaretX, c.CaretY);
      // Here the word at the caret was picked first. The selection made afterwards marks a part of
      // that word: "name" stays the sync word while "me" is cut from each occurrence.
      if (c.SelFrom >= 0) memo.SetSelection2(c.SelFrom, c.CaretY, c.CaretX, c.CaretY, false, false);
    }
    switch (c.Action) {
      case Op::Type: Type(c.Arg); break;
      case Op::Delete: memo.DeleteChar(-1, -1); break;
      case Op::Backspace: memo.Backspace(); break;
      case Op::Paste: memo.SmartPasteText(c.Arg, false, false, -1, false); break;
      case Op::CutSelection: memo.SyncDeleteSelection(); break;
    }
    EXPECT_EQ(Text(), SyncUtf8(c.Expected));
    EXPECT_EQ(memo.CurX(), c.ExpectedX);
    EXPECT_EQ(memo.CurY(), c.CaretY);
    // The same memo serves all cases, so the mode must be off before the next case loads its text.
    memo.EndSyncEdit();
  }
}

TEST_F(SyncEditTest, ACaretOutsideEveryOccurrenceEditsNothing) {
  Load(u"ab  ab");
  Start(0, 0, 6, 0);
  // A word is picked first, so occurrences exist when the caret leaves them. The four edits below
  // are then refused because of the caret's place and not for want of a word.
  CaretTo(1, 0);
  memo.SetTextCursor(3, 0, true);  // between the two blanks
  Type(u"x");
  memo.DeleteChar(-1, -1);
  memo.Backspace();
  memo.SmartPasteText(u"yz", false, false, -1, false);
  EXPECT_EQ(Text(), "ab  ab");
  EXPECT_EQ(memo.CurX(), 3);
  memo.EndSyncEdit();
  // Refused edits leave no trace, so ending the mode has nothing to record.
  EXPECT_EQ(Records(), 0);
}

TEST_F(SyncEditTest, AnEditEmptyingTheWordKeepsItsPlaceForTheNextCharacter) {
  Load(u"ab+ab");
  Start(0, 0, 5, 0);
  CaretTo(3, 0);
  // The first Delete gives "b+b" with the caret at 2, the second "+" with the caret at 1, as the
  // occurrence on the left shrinks each time too.
  memo.DeleteChar(-1, -1);
  memo.DeleteChar(-1, -1);
  EXPECT_EQ(Text(), "+");
  EXPECT_EQ(memo.CurX(), 1);
  memo.DeleteChar(-1, -1);  // nothing of the empty word follows the caret
  EXPECT_EQ(Text(), "+");
  // Both occurrences are now empty, at columns 0 and 1, but still known, so typing fills both. The
  // caret goes to 1 + 2 + 2 = 5.
  Type(u"zz");
  EXPECT_EQ(Text(), "zz+zz");
  EXPECT_EQ(memo.CurX(), 5);
}

TEST_F(SyncEditTest, ACaseInsensitiveSyntaxRewritesEveryCase) {
  InstallCase(memo, false);
  Load(u"Foo foo FOO fool");
  Start(0, 0, 16, 0);
  CaretTo(7, 0);
  Type(u"d");
  // Every match takes the spelling of the word at the caret, so "Foo" and "FOO" turn into "food"
  // as well. "fool" is a longer word and stays.
  EXPECT_EQ(Text(), "food food food fool");
  InstallCase(memo, true);
  memo.EndSyncEdit();
  Load(u"Foo foo FOO");
  Start(0, 0, 11, 0);
  CaretTo(7, 0);
  Type(u"d");
  // With keyword case set, "Foo" and "FOO" are different words from "foo" and keep their text.
  EXPECT_EQ(Text(), "Foo food FOO");
}

// ---- Starting and ending -------------------------------------------------------------------------

TEST_F(SyncEditTest, AClickOutsideTheBlockEndsWithOneUndoStepThatRestoresTheBlock) {
  Load(u"top\r\nk = k + 1;\r\nf(k)\r\nbottom k");
  Start(0, 1, 4, 2);
  EXPECT_FALSE(memo.CanCopy());
  // Column 5 is the blank after the second "k". A click near its left edge puts the caret at the
  // end of that "k", and the word is picked there.
  const platform::TRect inside = memo.GetCharRect(5, 1);
  memo.MouseDown(Qt::LeftButton, {}, inside.Left + 1, inside.Top + 2);
  memo.MouseUp(Qt::LeftButton, {}, inside.Left + 1, inside.Top + 2);
  EXPECT_EQ(SyncUtf8(memo.SyncData().WordAtCaret), "k");
  Type(u"ey");
  EXPECT_EQ(Text(), "top\r\nkey = key + 1;\r\nf(key)\r\nbottom k");
  EXPECT_TRUE(memo.Modified());  // rows rewritten, the record still to come
  EXPECT_EQ(Records(), 0);
  // Row 3 lies below the block. The "k" in it was not rewritten, and a click there ends the mode.
  const platform::TRect outside = memo.GetCharRect(1, 3);
  memo.MouseDown(Qt::LeftButton, {}, outside.Left + 1, outside.Top + 2);
  memo.MouseUp(Qt::LeftButton, {}, outside.Left + 1, outside.Top + 2);
  EXPECT_FALSE(memo.SyncEdit());
  EXPECT_EQ(Records(), 1);
  EXPECT_EQ(SyncUtf8(memo.InternalUndoList().Items(0)->Action()), "028");
  // One step has to bring back both rewritten rows and also the unmodified state from before the
  // sync edit.
  memo.Undo();
  EXPECT_EQ(Text(), "top\r\nk = k + 1;\r\nf(k)\r\nbottom k");
  EXPECT_FALSE(memo.Modified());
  memo.Redo();
  EXPECT_EQ(Text(), "top\r\nkey = key + 1;\r\nf(key)\r\nbottom k");
}

TEST_F(SyncEditTest, EndingWithoutAChangePushesNoRecord) {
  Load(u"a b a");
  Start(0, 0, 5, 0);
  CaretTo(0, 0);
  // Turning the mode off this way needs DrawSyncBlock after it, just as turning it on does in
  // Start.
  memo.SetSyncEdit(false);
  memo.DrawSyncBlock();
  EXPECT_EQ(Records(), 0);
  EXPECT_FALSE(memo.Modified());
  // The word and its positions are cleared with the mode, so the next sync edit cannot start from
  // old columns.
  EXPECT_TRUE(memo.SyncData().WordAtCaret.empty());
  EXPECT_TRUE(memo.SyncData().aPos.empty());
}

TEST_F(SyncEditTest, TheModeSavesSmartHighlightingAndNeedsASelection) {
  Load(u"a b a");
  memo.SetSmartHighlight(true);
  Start(0, 0, 5, 0);
  // Smart highlighting is off while the mode is on, and ending the mode brings back the earlier
  // setting.
  EXPECT_FALSE(memo.SmartHighlight());
  memo.EndSyncEdit();
  EXPECT_TRUE(memo.SmartHighlight());
  memo.SetTextCursor(1, 0, true);
  memo.SetSyncEdit(true);
  memo.DrawSyncBlock();
  EXPECT_FALSE(memo.SyncEdit());  // no block without a selection
}

TEST_F(SyncEditTest, UndoDuringASyncEditUndoesTheWholeSyncEdit) {
  Load(u"x1 x1\r\nx1");
  Start(0, 0, 2, 1);
  CaretTo(0, 0);
  Type(u"yz");
  EXPECT_TRUE(memo.CanUndo());
  // Undo first ends the mode, which pushes the record, and then undoes that record. It stays in
  // the list for a redo, so the count below is 1.
  memo.Undo();
  EXPECT_FALSE(memo.SyncEdit());
  EXPECT_EQ(Text(), "x1 x1\r\nx1");
  EXPECT_EQ(Records(), 1);
}

TEST_F(SyncEditTest, TheKeysMoveTheCaretOntoAWordAndEditIt) {
  Load(u"n = m + n;\r\nm(n)");
  Start(0, 0, 4, 1);
  memo.SetTextCursor(0, 0, true);
  memo.show();
  QTest::keyClick(&memo, Qt::Key_Right);  // onto n's end: n is the sync word
  EXPECT_EQ(SyncUtf8(memo.SyncData().WordAtCaret), "n");
  QTest::keyClicks(&memo, "um");
  EXPECT_EQ(Text(), "num = m + num;\r\nm(num)");
  // From "num" with the caret at 3, Backspace leaves "nu", Left moves to 1 and Delete removes the
  // "u", so "n" is back with the caret at its end.
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QTest::keyClick(&memo, Qt::Key_Left);
  QTest::keyClick(&memo, Qt::Key_Delete);
  EXPECT_EQ(Text(), "n = m + n;\r\nm(n)");
  QTest::keyClick(&memo, Qt::Key_Down);  // row 1, column 1: the end of m
  EXPECT_EQ(SyncUtf8(memo.SyncData().WordAtCaret), "m");
  QTest::keyClick(&memo, Qt::Key_Return);  // no line break goes into a word
  QTest::keyClicks(&memo, "ax");
  // Moving onto another word changed the sync word without ending the mode. The "n" occurrences
  // keep their last text while both "m" are rewritten.
  EXPECT_EQ(Text(), "n = max + n;\r\nmax(n)");
  EXPECT_EQ(memo.CurX(), 3);
}

TEST_F(SyncEditTest, SavingEndsTheSyncEditFirst) {
  test::TemporaryFolder folder;
  Load(u"a+a");
  Start(0, 0, 3, 0);
  CaretTo(1, 0);
  Type(u"b");
  EXPECT_TRUE(memo.Modified());
  // Saving ends the mode first, so the record is in the list before the modified flag is cleared.
  ASSERT_TRUE(memo.SaveToFile(folder / "sync.txt", {}).Ok());
  EXPECT_FALSE(memo.SyncEdit());
  EXPECT_FALSE(memo.Modified());
  EXPECT_EQ(Records(), 1);
  memo.Undo();
  EXPECT_EQ(Text(), "a+a");
  // The saved text is the edited one, so undoing past it makes the document differ from the file
  // again.
  EXPECT_TRUE(memo.Modified());
}

TEST_F(SyncEditTest, TheBlockAndTheFramesArePainted) {
  Load(u"ab ab\r\nzz");
  // A pure red, so that framedAt can look for the exact colour.
  memo.SetSyncEditColor(colors::RGB(255, 0, 0));
  Start(0, 0, 5, 0);
  CaretTo(0, 0);
  memo.show();
  // Handles what show() has queued before the picture is taken and the character rectangles are
  // read.
  QCoreApplication::processEvents();
  const QImage image = memo.viewport()->grab().toImage();
  // Naming a file in this environment variable keeps the picture for a look by eye; the test does
  // not depend on it.
  if (qEnvironmentVariableIsSet("WEXO_SYNC_SHOT")) image.save(qEnvironmentVariable("WEXO_SYNC_SHOT"));
  // Looks at three pixels around the cell's left edge, at half its height, so the frame may be one
  // pixel off to either side.
  const auto framedAt = [&](int x, int y) {
    const platform::TRect r = memo.GetCharRect(x, y);
    for (int px = r.Left - 1; px <= r.Left + 1; ++px)
      if (image.pixelColor(px, r.Top + r.Height() / 2) == QColor(255, 0, 0)) return true;
    return false;
  };
  // The frame's left edge at each occurrence, none on the next row; the block background in
  // the gap between the words.
  EXPECT_TRUE(framedAt(0, 0));
  EXPECT_TRUE(framedAt(3, 0));
  EXPECT_FALSE(framedAt(0, 1));
  const platform::TRect gap = memo.GetCharRect(2, 0);
  EXPECT_EQ(image.pixelColor(gap.Left + gap.Width() / 2, gap.Top + 1), QColor(224, 252, 255));
}

// ---- Randomized: every occurrence always holds the word --------------------------------------

/** A row of the block as the model sees it: the text between the occurrences. */
struct ModelRow {
  int Row = 0;
  // For the word "ab", the row "ab.foo ab" gives "", ".foo " and "". Empty gaps are kept, so
  // occurrence k always stands between gaps k and k + 1.
  std::vector<std::u16string> Gaps;  // Gaps.size() - 1 occurrences
};

TEST_F(SyncEditTest, RandomEditsMatchTheModelAndOneUndoRestoresTheBlock) {
  // A fixed seed with a plain remainder gives the same documents and edits on every run and with
  // every standard library, so a failing round can be repeated.
  std::mt19937 rng(20261216);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // The words resemble each other on purpose: "foox" contains "foo", and "Foo" differs from it in
  // case alone, so a loose match would show.
  const std::vector<std::u16string> words = {u"a", u"ab", u"foo", u"Foo", u"x1", u"foox"};
  const std::vector<std::u16string> seps = {u" ", u".", u"(", u") ", u", ", u" = "};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // A document of whole words between separators.
    const int rows = 2 + pick(5);
    std::vector<std::u16string> lines;
    for (int r = 0; r < rows; ++r) {
      std::u16string line;
      const int tokens = 1 + pick(6);
      for (int t = 0; t < tokens; ++t) {
        // A row starts with a separator in about one of three cases. It always ends in a word, so
        // every row has at least one to pick.
        if (t > 0 || pick(3) == 0) line += seps[static_cast<std::size_t>(pick(static_cast<int>(seps.size())))];
        line += words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      }
      lines.push_back(line);
    }
    std::u16string text;
    for (std::size_t r = 0; r < lines.size(); ++r) text += (r ? u"\r\n" : u"") + lines[r];
    Load(text);
    const int first = pick(rows);
    const int last = first + pick(rows - first);
    // The block starts at column 0 and ends at the end of its last row, so the model can treat
    // each of its rows as a whole.
    Start(0, first, static_cast<int>(lines[static_cast<std::size_t>(last)].size()), last);
    // The word: one at a random row of the block.
    const std::u16string& caretLine = lines[static_cast<std::size_t>(first + pick(last - first + 1))];
    // Works because caretLine is a reference into lines; a copy would have no place in the array
    // to measure from.
    const int caretRow = static_cast<int>(&caretLine - lines.data());
    std::vector<int> starts;
    for (std::size_t i = 0; i < caretLine.size(); ++i) {
      if (!memo.IsWordSeparator(caretLine[i]) && (i == 0 || memo.IsWordSeparator(caretLine[i - 1])))
        starts.push_back(static_cast<int>(i));
    }
    ASSERT_FALSE(starts.empty());
    const int wordStart = starts[static_cast<std::size_t>(pick(static_cast<int>(starts.size())))];
    int wordEnd = wordStart;
    while (wordEnd < static_cast<int>(caretLine.size()) && !memo.IsWordSeparator(caretLine[static_cast<std::size_t>(wordEnd)])) ++wordEnd;
    std::u16string W = caretLine.substr(static_cast<std::size_t>(wordStart), static_cast<std::size_t>(wordEnd - wordStart));
    // One more than the length, so the caret can also stand right after the word.
    CaretTo(wordStart + pick(wordEnd - wordStart + 1), caretRow);
    ASSERT_EQ(SyncUtf8(memo.SyncData().WordAtCaret), SyncUtf8(W));

    // The model: every block row cut at the word's whole-word occurrences.
    std::vector<ModelRow> model;
    for (int r = first; r <= last; ++r) {
      const std::u16string& line = lines[static_cast<std::size_t>(r)];
      ModelRow m{r, {u""}};
      std::size_t i = 0;
      while (i < line.size()) {
        const bool startOk = i == 0 || memo.IsWordSeparator(line[i - 1]);
        // compare() stops at the end of the row, so a tail shorter than the word is just unequal.
        // It is exact about case, in line with this memo, which has no case-insensitive syntax
        // installed.
        const bool hit = line.compare(i, W.size(), W) == 0;
        const bool endOk = i + W.size() == line.size() || (i + W.size() < line.size() && memo.IsWordSeparator(line[i + W.size()]));
        if (startOk && hit && endOk) {
          // A match closes the current gap and opens an empty one, so a row that ends in the word
          // still gets its last gap.
          m.Gaps.emplace_back();
          i += W.size();
        } else {
          m.Gaps.back() += line[i++];
        }
      }
      model.push_back(std::move(m));
    }
    const auto rowText = [&](const ModelRow& m) {
      std::u16string s = m.Gaps[0];
      for (std::size_t k = 1; k < m.Gaps.size(); ++k) s += W + m.Gaps[k];
      return s;
    };
    // The caret: an occurrence (row, k) and an offset in it.
    const ModelRow* caretModel = &model[static_cast<std::size_t>(caretRow - first)];
    int k = 0;
    {
      int x = static_cast<int>(caretModel->Gaps[0].size());
      // Each step passes one word and the gap after it. In "ab.foo ab" with the word starting at
      // 7, x goes from 0 to 0 + 2 + 5 = 7 and k becomes 1. The bound keeps k at the last
      // occurrence.
      while (x < wordStart && k + 2 < static_cast<int>(caretModel->Gaps.size())) {
        x += static_cast<int>(W.size() + caretModel->Gaps[static_cast<std::size_t>(k) + 1].size());
        ++k;
      }
      ASSERT_EQ(x, wordStart);
    }
    int offset = memo.CurX() - wordStart;
    // Adds gaps 0 to k, k whole words and the offset. The captures are by reference, so the result
    // follows each change to the word, the occurrence and the row.
    const auto caretX = [&] {
      int x = 0;
      for (int i = 0; i <= k; ++i) x += static_cast<int>(caretModel->Gaps[static_cast<std::size_t>(i)].size());
      return x + k * static_cast<int>(W.size()) + offset;
    };

    const std::u16string original = memo.GetText();
    // The blank and the dot are also among the separators above. W can therefore stop being a
    // single word, and the memo must still know its occurrences.
    const std::u16string alphabet = u"abcxyz_9.- ";
    for (int step = 0; step < 30; ++step) {
      const int op = pick(7);
      const int L = static_cast<int>(W.size());
      if (op == 0 || op == 1) {
        const char16_t c = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
        memo.TypeCharWithAids(c);
        W.insert(static_cast<std::size_t>(offset), 1, c);
        ++offset;
      } else if (op == 2) {
        memo.Backspace();
        // At offset 0 nothing goes, as Backspace must not reach into the gap before the word.
        if (offset > 0) W.erase(static_cast<std::size_t>(--offset), 1);
      } else if (op == 3) {
        memo.DeleteChar(-1, -1);
        if (offset < L) W.erase(static_cast<std::size_t>(offset), 1);
      } else if (op == 4) {
        // The start is at most 5 and the length at most 3, so pasted text comes from the first
        // eight characters and holds no separator from the list above.
        const std::u16string paste = alphabet.substr(static_cast<std::size_t>(pick(6)), static_cast<std::size_t>(1 + pick(3)));
        memo.SmartPasteText(paste, false, false, -1, false);
        W.insert(static_cast<std::size_t>(offset), paste);
        offset += static_cast<int>(paste.size());
      } else if (op == 5 && L > 0) {
        // Select part of the word and cut it.
        const int a = pick(L + 1), b = pick(L + 1);
        const int from = std::min(a, b), to = std::max(a, b);
        // The start column of the caret's occurrence, taken before W changes.
        const int base = caretX() - offset;
        memo.SetSelection2(base + from, caretModel->Row, base + to, caretModel->Row, false, false);
        memo.SyncDeleteSelection();
        if (to > from) {
          W.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
          offset = from;
        } else {
          offset = to;
        }
        // Sets the caret to the model's place after the cut. Where the cut itself leaves it is
        // checked by the table case "cutting part of the word".
        memo.SetTextCursor(caretX(), caretModel->Row, true);
      } else {
        // To another occurrence, anywhere in it.
        caretModel = &model[static_cast<std::size_t>(pick(static_cast<int>(model.size())))];
        while (caretModel->Gaps.size() < 2) caretModel = &model[static_cast<std::size_t>(pick(static_cast<int>(model.size())))];
        // The row search above comes to an end because the row the caret began on holds an
        // occurrence. A row with n + 1 gaps has occurrences 0 to n - 1.
        k = pick(static_cast<int>(caretModel->Gaps.size()) - 1);
        offset = pick(L + 1);
        // The word is not picked again here, so the occurrences have to survive the move even when
        // W is empty or holds separators.
        memo.SetTextCursor(caretX(), caretModel->Row, true);
      }
      for (const ModelRow& m : model) {
        // Every row of the block is compared after every step, and the first difference ends the
        // test, since later steps would build on it.
        ASSERT_EQ(SyncUtf8(memo.Lines().Get(m.Row)), SyncUtf8(rowText(m))) << "step " << step << " op " << op;
      }
      ASSERT_EQ(memo.CurX(), caretX()) << "step " << step << " op " << op;
      ASSERT_EQ(memo.CurY(), caretModel->Row);
    }
    const std::u16string edited = memo.GetText();
    memo.EndSyncEdit();
    // A sync edit that changed rows leaves one record, even one that typed its way back.
    EXPECT_LE(Records(), 1);
    if (edited != original) {
      EXPECT_EQ(Records(), 1);
    }
    EXPECT_EQ(memo.GetText(), edited);
    if (Records() == 1) {
      memo.Undo();
      // The single record must restore the text from before the first edit, however many steps
      // ran, and give the edited text back on redo.
      ASSERT_EQ(SyncUtf8(memo.GetText()), SyncUtf8(original));
      memo.Redo();
      ASSERT_EQ(SyncUtf8(memo.GetText()), SyncUtf8(edited));
    }
  }
}

}  // namespace
}  // namespace wexo
