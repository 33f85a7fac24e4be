// Random sessions of a user with several carets: clicks, Ctrl+clicks and drags (also past a row's
// end),
// column blocks by Alt+Shift+arrows and column mode, Shift and plain arrows, Home and End,
// typing, Backspace, Delete, Enter, Tab, pastes, line moves, case, undo and redo, word wrap on
// and off, painting and the caret blink in between. Keys go to the control's own handlers, so an
// exception shows here instead of being swallowed by the key event. After every action the carets
// lie inside the document and in order; at the end every undo brings back the first text and
// every redo the last. WEXO_CARET_SESSIONS runs more sessions (the sanitizer builds look for
// crashes with it).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "text/undo/QXUndo.h"

namespace wexo {
namespace {

std::string SessionUtf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }
/** The rows of a store for a trace: continuation rows after ~, others after |. */
std::string RowsLine(const TQXMemoStrings& store) {
  std::u16string r;
  for (int i = 0; i < store.Count(); ++i) {
    if (i > 0) r += store.IsLineWrapped(i) ? u"~" : u"|";
    r += store.GetLineView(i);
  }
  std::string u = QString::fromStdU16String(r).toStdString();
  std::replace(u.begin(), u.end(), '\t', '>');
  return u;
}
/** One line for a trace: breaks shown as | and tabs as >. */
std::string OneLine(std::u16string_view s) {
  std::string r = SessionUtf8(s);
  for (char& c : r) {
    if (c == '\n') c = '|';
    else if (c == '\t') c = '>';
  }
  std::erase(r, '\r');
  return r;
}

class CaretSessionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
  void SetUp() override {
    test::useTestFont(memo);
    memo.SetAllowMultiEditMode(true);
    memo.SetProcessShortcuts(true);
    memo.SetAutoIndent(false);
    const int h = memo.CellSize().H;
    memo.resize(400, 10 * h + memo.frameWidth() * 2);
    memo.viewport()->resize(400 - memo.frameWidth() * 2, 10 * h);
    memo.show();
  }

  /** A key as the key event hands it on: the command, then the character it types. */
  void Key(int key, TShiftState shift, char16_t typed = 0) {
    int k = key;
    memo.KeyDown(k, shift);
    if (k == 0) return;
    const bool ctrl = (shift & Qt::ControlModifier) != 0;
    const bool alt = (shift & Qt::AltModifier) != 0;
    if (ctrl && !alt && key >= Qt::Key_A && key <= Qt::Key_Z) {
      char16_t c = static_cast<char16_t>(key - Qt::Key_A + 1);
      memo.KeyPress(c);
    } else if (!ctrl && !alt && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      char16_t c = 13;
      memo.KeyPress(c);
    } else if (!ctrl && !alt && typed != 0) {
      char16_t c = typed;
      memo.KeyPress(c);
    }
    int up = key;
    memo.KeyUp(up, shift);
  }
  /** A click at a row and column, which may lie past the row's end or below the last row. */
  void Click(int x, int y, TShiftState shift) {
    const platform::TRect r = memo.GetCharRect(0, 0);
    const int cellW = std::max(1, memo.CellSize().W), cellH = std::max(1, memo.CellSize().H);
    const int px = r.Left + x * cellW + 1, py = r.Top + (y - memo.TopLine()) * cellH + 2;
    memo.MouseDown(Qt::LeftButton, shift, px, py);
    memo.MouseUp(Qt::LeftButton, shift, px, py);
  }
  /** A press at one place, a move and the release at another: a selection (with Ctrl, one more
   *  caret; with Alt, a column block). */
  void Drag(int x1, int y1, int x2, int y2, TShiftState shift) {
    const platform::TRect r = memo.GetCharRect(0, 0);
    const int cellW = std::max(1, memo.CellSize().W), cellH = std::max(1, memo.CellSize().H);
    const auto px = [&](int x) { return r.Left + x * cellW + 1; };
    const auto py = [&](int y) { return r.Top + (y - memo.TopLine()) * cellH + 2; };
    memo.MouseDown(Qt::LeftButton, shift, px(x1), py(y1));
    memo.MouseMove(shift, px(x2), py(y2));
    memo.MouseUp(Qt::LeftButton, shift, px(x2), py(y2));
  }
  /** The carets lie inside the document, in order. */
  void CheckCarets(const std::string& where) {
    const int rows = memo.Lines().Count();
    const std::vector<TMultiCursorPos>& list = memo.MultiCursorList();
    // Carets left in the list outside multi-caret mode would come back with the next Ctrl+click.
    ASSERT_TRUE(memo.MultiEditMode() || list.empty()) << where << ": " << list.size() << " carets kept outside multi-caret mode";
    for (std::size_t i = 0; i < list.size(); ++i) {
      const TMultiCursorPos& e = list[i];
      ASSERT_TRUE(e.aCurY >= 0 && e.aCurY < rows) << where << ": caret " << i << " on row " << e.aCurY << " of " << rows;
      ASSERT_GE(e.aCurX, 0) << where;
      if (e.aSelectMode) {
        ASSERT_TRUE(e.aSelStartY >= 0 && e.aSelStartY < rows && e.aSelEndY >= 0 && e.aSelEndY < rows) << where;
      }
      if (i > 0) {
        const TMultiCursorPos& p = list[i - 1];
        ASSERT_TRUE(p.aCurY < e.aCurY || (p.aCurY == e.aCurY && p.aCurX < e.aCurX))
            << where << ": carets " << i - 1 << " and " << i << " out of order or on one spot";
      }
    }
    ASSERT_TRUE(memo.CurY() >= 0 && memo.CurY() < std::max(rows, 1)) << where;
  }

  TQXMemo memo;
};

std::u16string RandomLine(std::mt19937& rng) {
  static const std::u16string pieces[] = {u"a", u"b", u"Q", u" ", u"\t", u"\u00E9", u"\u05D0", u"\U0001F600", u"\u4E2D",
                                          u"xyz", u"alpha", u"beta"};
  std::u16string line;
  for (int n = static_cast<int>(rng() % 7); n > 0; --n) line += pieces[rng() % std::size(pieces)];
  return line;
}

TEST_F(CaretSessionTest, TheStepsBeforeTheVanishedWindowTypeAtThreeCaretsAndUndoToTheStart) {
  // A new document of four lines; Alt+Shift+arrows, Q, Ctrl+Z; a column block by Alt+C and
  // Shift+arrows, Q, Alt+C; Ctrl+Home, End; Ctrl+click on two more lines; Z.
  memo.SetText(u"alpha\r\nbeta\r\ngamma\r\ndelta");
  memo.InternalUndoList().Clear();
  memo.SetTextCursor(0, 0, true);
  const std::u16string first = memo.GetText();
  Key(Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
  Key(Qt::Key_Q, {}, u'Q');
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(SessionUtf8(memo.GetText()), SessionUtf8(first));
  Key(Qt::Key_Home, Qt::ControlModifier);
  memo.SetColumnMode(true);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Q, {}, u'Q');
  EXPECT_EQ(SessionUtf8(memo.GetText()), "Qpha\r\nQta\r\nQmma\r\ndelta");
  memo.SetColumnMode(false);
  Key(Qt::Key_Home, Qt::ControlModifier);
  Key(Qt::Key_End, {});
  Click(2, 1, Qt::ControlModifier);
  Click(3, 2, Qt::ControlModifier);
  CheckCarets("after the Ctrl+clicks");
  Key(Qt::Key_Z, {}, u'Z');
  static_cast<void>(memo.viewport()->grab());
  memo.MultiCursorTimerTimer();
  EXPECT_EQ(SessionUtf8(memo.GetText()), "QphaZ\r\nQtZa\r\nQmmZa\r\ndelta");
  CheckCarets("after Z");
  while (memo.CanUndo()) memo.Undo();
  EXPECT_EQ(SessionUtf8(memo.GetText()), SessionUtf8(first));
}

TEST_F(CaretSessionTest, RandomSessionsKeepTheCaretsInsideAndUndoToTheFirstText) {
  int sessions = 24;
  if (const char* n = std::getenv("WEXO_CARET_SESSIONS")) sessions = std::max(1, std::atoi(n));
  int seed = 58;
  if (const char* s = std::getenv("WEXO_CARET_SEED")) seed = std::atoi(s);
  // WEXO_CARET_VERBOSE=1 prints each step's text, the undo list and each text on the way back
  // and forth.
  const bool verbose = std::getenv("WEXO_CARET_VERBOSE") != nullptr;
  int from = 0;
  if (const char* f = std::getenv("WEXO_CARET_FIRST")) from = std::max(0, std::atoi(f));
  std::mt19937 rng;
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int session = from; session < from + sessions; ++session) {
    // Each session on a seed of its own: one of them runs again alone.
    rng.seed(static_cast<unsigned>(seed * 100003 + session));
    memo.ExitMultiEditMode();
    memo.SetColumnMode(false);
    memo.SetWordWrap(false);
    std::u16string text;
    const int rows = 1 + pick(6);
    for (int i = 0; i < rows; ++i) {
      if (i > 0) text += u"\r\n";
      text += RandomLine(rng);
    }
    memo.SetText(text);
    memo.InternalUndoList().Clear();
    memo.SetTextCursor(0, 0, true);
    const std::u16string first = memo.GetText();
    // The steps: drawn, or WEXO_CARET_REPLAY's "action:x:y:r" list (a failure prints its own).
    struct TStep {
      int Action, X, Y, R;
    };
    std::vector<TStep> steps;
    if (const char* replay = std::getenv("WEXO_CARET_REPLAY")) {
      std::istringstream in(replay);
      TStep t{};
      char colon = 0;
      while (in >> t.Action >> colon >> t.X >> colon >> t.Y >> colon >> t.R) steps.push_back(t);
    }
    std::string log;
    for (std::size_t step = 0; step < (steps.empty() ? 60u : steps.size()); ++step) {
      TStep t{};
      if (!steps.empty()) {
        t = steps[step];
      } else {
        const int rowsNow = std::max(1, memo.Lines().Count());
        t = {pick(33), pick(14), pick(rowsNow + 1), pick(1000)};
      }
      const int action = t.Action, x = t.X, y = t.Y, r = t.R;
      log += std::to_string(action) + ":" + std::to_string(x) + ":" + std::to_string(y) + ":" + std::to_string(r) + " ";
      const std::string where = "session " + std::to_string(session) + " step " + std::to_string(step) + " [" + log +
                                "] text " + SessionUtf8(memo.GetText());
      try {
        switch (action) {
          case 0: Click(x, y, {}); break;
          case 1:
          case 2:
          case 3: Click(x, y, Qt::ControlModifier); break;
          case 4: Key(r % 2 ? Qt::Key_Down : Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier); break;
          case 5: Key(r % 2 ? Qt::Key_Up : Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier); break;
          case 6: memo.SetColumnMode(!memo.ColumnMode()); break;
          case 7: Key(Qt::Key_Left + r % 4, r / 4 % 2 ? Qt::ShiftModifier : Qt::NoModifier); break;
          case 8: Key(r % 2 ? Qt::Key_Home : Qt::Key_End, r / 2 % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier); break;
          case 9:
          case 10:
          case 11: {
            static const char16_t letters[] = {u'Q', u'Z', u'x', u' ', u'\u00E9'};
            const char16_t c = letters[r % 5];
            Key(c == u' ' ? Qt::Key_Space : Qt::Key_A + (c == u'Q' ? 16 : c == u'Z' ? 25 : 23), {}, c);
            break;
          }
          case 12: Key(Qt::Key_Backspace, {}); break;
          case 13: Key(Qt::Key_Delete, {}); break;
          case 14: Key(Qt::Key_Return, {}); break;
          case 15: Key(Qt::Key_Tab, r % 3 == 0 ? Qt::ShiftModifier : Qt::NoModifier); break;
          case 16:
          case 17: memo.Undo(); break;
          case 18: memo.Redo(); break;
          case 19: memo.acnMoveLinesDown(); break;
          case 20: memo.acnMoveLinesUp(); break;
          case 21: memo.acnUpperCase(); break;
          case 22:
            if (memo.HasMultiCarets()) memo.MultiEditPaste(r % 2 ? u"p" : u"p\r\nq");
            else memo.InsertText(u"p\r\nq", false);
            break;
          case 23: memo.SetWordWrap(!memo.WordWrap()); break;
          case 24: Key(Qt::Key_Escape, {}); break;
          case 25: memo.MultiCursorTimerTimer(); break;
          case 26: Key(Qt::Key_Z, Qt::ControlModifier); break;
          case 27: memo.acnSortSelectedLines(); break;
          case 28: memo.acnIndent(); break;
          case 29: memo.acnInvertCase(); break;
          case 30: Drag(x, y, r % 14, r / 14 % 8, Qt::ControlModifier); break;
          case 31: Drag(x, y, r % 14, r / 14 % 8, Qt::AltModifier); break;
          default: Click(x, y, Qt::ShiftModifier); break;
        }
      } catch (const std::exception& e) {
        FAIL() << where << ": " << e.what();
      }
      if (verbose) {
        std::string carets;
        for (const TMultiCursorPos& e : memo.MultiCursorList()) {
          carets += " (" + std::to_string(e.aCurX) + "," + std::to_string(e.aCurY) + ")";
          if (e.aSelectMode)
            carets += "[" + std::to_string(e.aSelStartX) + "," + std::to_string(e.aSelStartY) + "-" +
                      std::to_string(e.aSelEndX) + "," + std::to_string(e.aSelEndY) + "]";
        }
        std::printf("step %d: [%s] caret (%d,%d) carets%s\n", action, RowsLine(memo.Lines()).c_str(), memo.CurX(),
                    memo.CurY(), carets.c_str());
      }
      CheckCarets(where);
      if (HasFatalFailure()) return;
      if (r % 5 == 0) static_cast<void>(memo.viewport()->grab());
    }
    const std::string where = "session " + std::to_string(session) + " [" + log + "]";
    const auto trace = [&](const char* what) {
      if (!verbose) return;
      std::printf("%s [%s]\n", what, RowsLine(memo.Lines()).c_str());
    };
    try {
      if (verbose) {
        const TQXUndoList& list = memo.InternalUndoList();
        for (int i = 0; i < list.Count(); ++i)
          std::printf("record %d: %s %s\n", i, SessionUtf8(list.Get(i)->Action()).c_str(),
                      OneLine(list.Get(i)->ActionText()).c_str());
      }
      while (memo.CanRedo()) {
        memo.Redo();
        trace("redo");
      }
      const std::u16string last = memo.GetText();
      while (memo.CanUndo()) {
        memo.Undo();
        trace("undo");
      }
      ASSERT_EQ(SessionUtf8(memo.GetText()), SessionUtf8(first)) << where;
      while (memo.CanRedo()) {
        memo.Redo();
        trace("redo");
      }
      ASSERT_EQ(SessionUtf8(memo.GetText()), SessionUtf8(last)) << where;
    } catch (const std::exception& e) {
      FAIL() << where << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace wexo
