// Caret movement: characters, words, rows, pages, Home and End, the caret stops of complex text
// (grapheme clusters and words from ICU's break iterators), the first visible column and the
// number at the caret. Every move ends with the selection rule: extend while Shift (or the
// selection mode) holds and the caret still stands where the selection last ended, else collapse.
#include <algorithm>
#include <memory>
#include <string>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include "memo/control/QXCustomMemo.h"
#include "text/strings/QXClusters.h"

namespace wexo {

namespace {

bool IsWhiteChar(char16_t ch) { return ch == u'\t' || u_isUWhiteSpace(ch); }

// Only letters and decimal digits qualify. Combining marks and other numerals fall to the default
// branch and read as non-word characters.
bool IsLetterOrDigit(char16_t ch) {
  switch (u_charType(ch)) {
    case U_LOWERCASE_LETTER:
    case U_UPPERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
      return true;
    default:
      // Surrogate halves of letters outside the BMP: treat them as word characters.
      return ch >= 0xD800 && ch <= 0xDFFF;
  }
}

// Hyphen and underscore join a word here but not in IsLetterOrDigit. The word moves switch between
// the two tests through bSkipWordSymbols to decide whether "foo_bar" has a stop inside.
bool IsWordPart(char16_t ch) { return IsLetterOrDigit(ch) || ch == u'-' || ch == u'_'; }
bool IsOpeningBracket(char16_t ch) { return ch == u'(' || ch == u'[' || ch == u'{'; }
bool IsClosingBracket(char16_t ch) { return ch == u')' || ch == u']' || ch == u'}'; }

/** The row without trailing spaces and no-break spaces. */
std::u16string_view TrimRowEnd(std::u16string_view s) {
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\u00A0')) s.remove_suffix(1);
  return s;
}

// Returns s.size() for a row of blanks alone and 0 for an empty row, so a caller that needs a real
// character must compare the result with the size.
int FirstNonBlank(std::u16string_view s) {
  int i = 0;
  while (i < static_cast<int>(s.size()) && (s[static_cast<std::size_t>(i)] == u' ' || s[static_cast<std::size_t>(i)] == u'\t')) ++i;
  return i;
}

}  // namespace

// ---- Caret stops --------------------------------------------------------------------------------

int TQXCustomMemo::NextCaretStop(int pos, bool bWord, int line) const {
  const TQXMemoStrings& store = Lines();
  // A negative line stands for the caret's row. If there is no such row either, pos comes back
  // unchanged.
  if (line < 0) line = FCurY;
  if (line < 0 || line >= store.Count()) return pos;
  const std::u16string_view row = store.GetLineView(line);
  const int length = static_cast<int>(row.size());
  pos = std::min(pos, length);
  if (pos < 0 || length == 0) return pos;
  UBreakIterator* it = ThreadBreakIterator(bWord, row);
  if (it == nullptr) return pos;
  // This snaps rather than moves: a pos already on a boundary is returned as it is. With "e" plus
  // a combining accent at the row start, pos 1 becomes 2 while 0 and 2 stay.
  if (ubrk_isBoundary(it, pos)) return pos;
  const int32_t next = ubrk_following(it, pos);
  return next == UBRK_DONE ? length : static_cast<int>(next);
}

// The mirror of NextCaretStop: a pos inside a cluster or word is pulled back to its start, and a
// pos on a boundary stays. A pos past the row's end becomes the row length.
int TQXCustomMemo::PrevCaretStop(int pos, bool bWord) const {
  const TQXMemoStrings& store = Lines();
  if (FCurY < 0 || FCurY >= store.Count()) return pos;
  const std::u16string_view row = store.GetLineView(FCurY);
  const int length = static_cast<int>(row.size());
  if (pos <= 0 || length == 0) return pos;
  if (pos >= length) return length;
  UBreakIterator* it = ThreadBreakIterator(bWord, row);
  if (it == nullptr) return pos;
  if (ubrk_isBoundary(it, pos)) return pos;
  // The stop before the next one: preceding() would first step back over half a surrogate pair.
  if (ubrk_following(it, pos) == UBRK_DONE) ubrk_last(it);
  // The iterator now stands on the stop after pos, so one step back gives the stop before it. For
  // a cluster covering 0 to 2 and pos 1, following() gives 2 and previous() gives 0.
  const int32_t prev = ubrk_previous(it);
  return prev == UBRK_DONE ? 0 : std::min(static_cast<int>(prev), pos);
}

// ---- Word moves ---------------------------------------------------------------------------------

void TQXCustomMemo::WordLeft(bool bSkipWordSymbols) {
  const TQXMemoStrings& store = Lines();
  const std::u16string_view s = TrimRowEnd(store.GetLineView(FCurY));
  const int n = static_cast<int>(s.size());
  // v is a gap between characters: at(v - 1) lies left of it and at(v) right of it. Starting one
  // left of the caret guarantees progress even when the caret already stands at a word start.
  int v = FCurX - 1;
  if (FColumnMode && v < 0) return;
  // The caret may stand in the trimmed blanks or beyond the row. On a row that trims to nothing
  // this gives -1, which sends the caret to the row above.
  if (v > n) v = n - 1;
  const auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  while (v > 0) {
    const char16_t L = at(v - 1);
    // v can equal n on the first pass, when there is no character to the right to read.
    const bool hasR = v < n;
    const char16_t R = hasR ? at(v) : u'\0';
    if (bSkipWordSymbols) {
      if (hasR && IsLetterOrDigit(R) && (IsUserDelimiter(L) || IsWhiteChar(L) || L == u'-' || L == u'_')) break;
    } else {
      // A stop is a word part preceded by a delimiter or blank. In "foo bar" from column 7, v runs
      // 6, 5, 4 and stops there, with the blank on its left and 'b' on its right.
      if (hasR && IsWordPart(R) && (IsUserDelimiter(L) || IsWhiteChar(L))) break;
      if (hasR && IsUserDelimiter(R) && IsWhiteChar(L)) break;
      if ((hasR && IsOpeningBracket(R)) || IsOpeningBracket(L)) break;
    }
    --v;
  }
  if (v < 0 && FCurY > 0) {
    SetCurY(FCurY - 1);
    SetCurX(store.GetLineLength(FCurY));
    return;
  }
  SetCurX(std::max(v, 0));
}


/** A word move past the row's end lands on the next visible row's first non-blank; false when
 *  there is no such row. */
bool TQXCustomMemo::StepToNextRowStart() {
  const TQXMemoStrings& store = Lines();
  const int next = store.GetNextVisibleLine(FCurY, FCurY + 1);
  // All three tests come before any setter, so on false the caret has not moved and the caller can
  // still place it on the current row.
  if (next <= FCurY || next >= store.Count() || store.GetHiddenLine(next)) return false;
  SetCurY(next);
  SetCurX(FirstNonBlank(store.GetLineView(next)));
  return true;
}
void TQXCustomMemo::WordRight(bool bSkipWordSymbols) {
  const TQXMemoStrings& store = Lines();
  const std::u16string_view s = TrimRowEnd(store.GetLineView(FCurY));
  const int n = static_cast<int>(s.size());
  // Starting one past the caret lets a caret at a word end leave it. In "foo bar" column 0 goes to
  // 3, the end of the word, and 3 goes on to 7.
  int v = FCurX + 1;
  if (FColumnMode && v > n) return;
  const auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  while (v < n) {
    const char16_t L = at(v - 1), R = at(v);
    if (IsWordPart(L) && (IsUserDelimiter(R) || IsWhiteChar(R))) break;
    if (!bSkipWordSymbols) {
      if (IsUserDelimiter(L) && IsWhiteChar(R)) break;
      if (IsClosingBracket(L) || IsClosingBracket(R)) break;
    }
    ++v;
  }
  // v exceeds n only when the caret already stood at or past the trimmed end. In "foo" followed by
  // three spaces n is 3, so from column 3 the move goes to the next row instead of through the
  // spaces.
  if (v > n && StepToNextRowStart()) return;
  SetCurX(v);
}

void TQXCustomMemo::WordEndRight(bool bSkipWordSymbols) {
  const TQXMemoStrings& store = Lines();
  const std::u16string_view s = TrimRowEnd(store.GetLineView(FCurY));
  const int n = static_cast<int>(s.size());
  int v = FCurX + 1;
  if (FColumnMode && v > n) return;
  const auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  while (v < n) {
    const char16_t L = at(v - 1), R = at(v);
    if (bSkipWordSymbols) {
      // With bSkipWordSymbols the stop needs a letter or digit on the left, so a hyphen or
      // underscore before a blank does not end a word here.
      if (IsLetterOrDigit(L) && (IsUserDelimiter(R) || IsWhiteChar(R))) break;
    } else {
      if (IsWordPart(L) && (IsUserDelimiter(R) || IsWhiteChar(R))) break;
      // The end of a run of delimiters is a stop of its own. If '+' is a delimiter, "a+b" is
      // walked 0, 1, 2, 3.
      if (IsUserDelimiter(L) && (IsLetterOrDigit(R) || IsWhiteChar(R))) break;
    }
    ++v;
  }
  if (v > n && StepToNextRowStart()) return;
  SetCurX(v);
}

void TQXCustomMemo::WordStartRight(bool bSkipWordSymbols) {
  const TQXMemoStrings& store = Lines();
  const std::u16string_view s = TrimRowEnd(store.GetLineView(FCurY));
  const int n = static_cast<int>(s.size());
  const int v = FCurX + 1;
  if (FColumnMode && v > n) return;
  // Sorts characters into 0 for word, 1 for blank and 2 for delimiter. With bSkipWordSymbols
  // delimiters count as blanks, so the move runs over them to the next word.
  const auto cls = [&](char16_t ch) {
    if (IsWhiteChar(ch) || (bSkipWordSymbols && IsUserDelimiter(ch))) return 1;
    return IsUserDelimiter(ch) ? 2 : 0;
  };
  int row = FCurY;
  int target = 0;
  if (v > n) {
    const int next = store.GetNextVisibleLine(FCurY, FCurY + 1);
    if (next > FCurY && next < store.Count() && !store.GetHiddenLine(next)) {
      row = next;
      target = FirstNonBlank(store.GetLineView(next));
    } else {
      target = n;
    }
  } else if (v == n) {
    target = n;
  } else {
    // Leaves the run of the class under the caret, then skips blanks. In "foo  bar" from column 0
    // the first loop stops at 3 and the second at 5. Since v < n here, FCurX is a valid index.
    int i = FCurX;
    const int c = cls(s[static_cast<std::size_t>(i)]);
    while (i < n && cls(s[static_cast<std::size_t>(i)]) == c) ++i;
    if (i >= n) {
      target = n + 1;
    } else {
      while (i < n && cls(s[static_cast<std::size_t>(i)]) == 1) ++i;
      target = i;
    }
  }
  // The row changes before the column, because target was worked out for the new row.
  if (row != FCurY) SetCurY(row);
  SetCurX(target);
}

void TQXCustomMemo::WordStartLeft(bool bSkipWordSymbols) {
  const TQXMemoStrings& store = Lines();
  // The row is not trimmed here, unlike in the other word moves: cls reads trailing blanks and
  // positions past the end alike as class 1, so the backward loop crosses both.
  const std::u16string_view s = store.GetLineView(FCurY);
  const int n = static_cast<int>(s.size());
  int v = FCurX - 1;
  if (FColumnMode && v < 0) return;
  const auto cls = [&](int i) {
    if (i < 0 || i >= n) return 1;  // virtual space reads as blank
    const char16_t ch = s[static_cast<std::size_t>(i)];
    if (IsWhiteChar(ch) || (bSkipWordSymbols && IsUserDelimiter(ch))) return 1;
    return IsUserDelimiter(ch) ? 2 : 0;
  };
  if (v < 0) {
    if (FCurY > 0) {
      const int prev = store.GetPrevVisibleLine(FCurY, FCurY - 1);
      SetCurY(prev);
      SetCurX(static_cast<int>(TrimRowEnd(store.GetLineView(FCurY)).size()));
    } else {
      SetCurX(0);
    }
    return;
  }
  while (v > 0 && cls(v) == 1) --v;
  // v now stands on the last character of the run to the left, or at 0. In "foo bar" with two
  // trailing spaces and the caret at 9, v falls to 6, and the class 0 run then leads back to 4.
  const int c = cls(v);
  while (v > 0 && cls(v - 1) == c) --v;
  SetCurX(std::max(v, 0));
}

// ---- MoveCursor ---------------------------------------------------------------------------------

void TQXCustomMemo::MoveCursor(int dx, int dY, TShiftState shift, bool bSkipWordSymbols, bool bOnlyBeginningOfWord,
                               bool bDeleteWord) {
  TQXMemoStrings& store = Lines();
  // The store needs a row before the clamp: with a count of 0 the upper bound would be -1, below
  // the lower one, which std::clamp does not allow.
  if (store.Count() == 0) store.DoAdd(u"");
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  // Taken before any move, because the setters below change FCurX and FCurY and the test is about
  // the caret's old place.
  const bool extend = ((shift & Qt::ShiftModifier) || FSelectionMode) && FCurX == FPrevSelX && FCurY == FPrevSelY;
  const bool ctrl = (shift & Qt::ControlModifier) != 0;
  const bool alt = (shift & Qt::AltModifier) != 0;
  const bool shiftOrCtrl = (shift & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
  // False when neither Shift nor Ctrl is down, FSelectionMoveCaret is on and CanCopy() holds. The
  // arrow then drops the selection and goes to one of its ends instead of stepping.
  const bool mayMove = shiftOrCtrl || !FSelectionMoveCaret || !CanCopy();
  const auto collapseToSelection = [&] {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    OrderedSelection(sx, sy, ex, ey);
    // Right goes to the selection's end. Left, or a dx of 0, goes to its start.
    const int x = dx < 1 ? sx : ex, y = dx < 1 ? sy : ey;
    FMoveCaretXY = true;
    SetCurY(y);
    FMoveCaretXY = false;
    SetCurX(x);
    FCurX = std::max(x, 0);
  };

  if (ctrl) {
    if (dx > 0) {
      // bOnlyBeginningOfWord wins over bDeleteWord, and bDeleteWord matters for moves to the right
      // alone.
      if (bOnlyBeginningOfWord) WordStartRight(bSkipWordSymbols);
      else if (bDeleteWord) WordEndRight(bSkipWordSymbols);
      else WordRight(bSkipWordSymbols);
    } else if (dx < 0) {
      if (bOnlyBeginningOfWord) WordStartLeft(bSkipWordSymbols);
      else WordLeft(bSkipWordSymbols);
    }
    // Ctrl with Up or Down scrolls the view by one visible row and leaves the caret's row to
    // SetTopLine.
    if (dY > 0) SetTopLine(store.GetNextVisibleLine(TopLine(), TopLine() + 1));
    else if (dY < 0) SetTopLine(std::max(0, store.GetPrevVisibleLine(TopLine(), TopLine() - 1)));
  } else if (alt) {
    if (dx > 0) SetCurX(store.GetLineLength(FCurY));
    else if (dx < 0) SetCurX(0);
    // The maximum keeps the target from lying above the top row when LastVisibleLine() reports
    // less than that.
    if (dY > 0) SetCurY(std::max(LastVisibleLine(), TopLine()));
    else if (dY < 0) SetCurY(TopLine());
  } else {
    // Up and Down keep the display column the run of them started at.
    const bool vertical = dY != 0 && dx == 0;
    int goal = -1;
    if (vertical) {
      // The stored goal counts only while the caret stands exactly where the last vertical move
      // left it. Starting at display column 20 and passing a short row that leaves the caret at 5,
      // the next Down still aims for 20. After a move elsewhere the goal is measured afresh.
      goal = FColumnGoal.Column >= 0 && FColumnGoal.X == FCurX && FColumnGoal.Y == FCurY ? FColumnGoal.Column
                                                                                           : FromRealCursorPos(FCurX, FCurY);
    }
    // Resets FVerticalGoal on every way out of this block, an exception from a setter included, so
    // a later move cannot pick up a stale goal.
    struct GoalScope {
      int& Goal;
      ~GoalScope() { Goal = -1; }
    } goalScope{FVerticalGoal};
    FVerticalGoal = goal;
    const bool notepad = FNotepadCursor && !FColumnMode;
    // Left past column 0. Without wrapping, backspace or the notepad caret it stops at 0,
    // otherwise it goes to the end of the previous visible row. dx is then zeroed so that the code
    // below does not step a second time.
    if (FCurX + dx < 0) {
      if (!FWordWrap && !FBackSpace && !notepad) {
        SetCurX(0);
        dx = 0;
      } else {
        if (FCurY > 0) {
          const int prev = store.GetPrevVisibleLine(FCurY, FCurY - 1);
          SetCurY(prev);
          SetCurX(store.GetLineLength(FCurY));
        } else {
          SetCurX(0);
        }
        dx = 0;
      }
      // FBackSpace serves one move: it is used up here, where it decided whether to cross the row
      // boundary.
      FBackSpace = false;
    }
    const bool wrapMode = FWordWrap || FForceWrap || notepad;
    if (wrapMode) {
      const int last = store.Count() - 1;
      // Right past the row's end goes to column 0 of the next visible row. With a length of 5 and
      // the caret at 5, dx 1 gives 6 and crosses. The last row is excluded, as there is nowhere to
      // go.
      if (dx > 0 && dY == 0 && store.GetLineLength(FCurY) < FCurX + dx && FCurY < last && mayMove) {
        const int next = store.GetNextVisibleLine(FCurY, FCurY + 1);
        if (next > FCurY && !store.GetHiddenLine(next)) {
          SetLeftCol(0);
          FMoveCaretXY = true;
          SetCurY(next);
          FMoveCaretXY = false;
          FCurX = 0;
          SetCurX(0);
          Invalidate();
        }
      } else {
        if (dY > 0) SetCurY(store.GetNextVisibleLine(FCurY, FCurY + dY));
        else if (dY < 0) SetCurY(store.GetPrevVisibleLine(FCurY, FCurY + dY));
        if ((FNotepadCursor || FWordWrap) && dY != 0 && !FColumnMode) {
          // The goal column is a pixel position: the nearest column of the new row.
          const int length = store.GetLineLength(FCurY);
          // Finds the largest column whose text width is at most FOldCurX, or 0. This relies on
          // TextLength not shrinking as the column grows.
          int lo = 0, hi = length;
          while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (TextLength(FCurY, mid + 1, false, false) <= FOldCurX) lo = mid + 1;
            else hi = mid;
          }
          int col = lo;
          if (col < length) {
            const int a = TextLength(FCurY, col, false, false), b = TextLength(FCurY, col + 1, false, false);
            // Picks the nearer edge of the character. With edges at 24 and 32 pixels and a goal of
            // 29, the distances are 5 and 3, so the right edge wins. A tie stays left.
            if (FOldCurX - a > b - FOldCurX) ++col;
          }
          FCurX = -1;  // force the setter to run its checks
          SetCurX(col);
        } else if (mayMove) {
          SetCurX(FCurX + dx);
        } else {
          collapseToSelection();
        }
      }
    } else {
      if (dY >= 1) {
        SetCurY(store.GetNextVisibleLine(FCurY, FCurY + dY));
        SetCurX(FCurX + dx);
      } else if (dY < 0) {
        SetCurY(store.GetPrevVisibleLine(FCurY, FCurY + dY));
        SetCurX(FCurX + dx);
      } else if (mayMove) {
        SetCurY(FCurY);
        SetCurX(FCurX + dx);
      } else {
        collapseToSelection();
      }
    }
    FVerticalGoal = -1;
    // Stores the caret as the setters left it, since the next vertical move compares against that
    // place. A move that is not purely vertical clears the goal.
    FColumnGoal = vertical ? TColumnGoal{goal, FCurX, FCurY} : TColumnGoal{};
  }
  if (extend) ExpandSelection(ctrl, false, false, true);
  else ClearSelection(true);
  // Vertical moves leave FOldCurX alone, so a run of them keeps aiming at the same pixel position.
  if (dx != 0) FOldCurX = TextLength(FCurY, FCurX, false, false);
}

// ---- Pages, Home and End ------------------------------------------------------------------------

void TQXCustomMemo::MovePage(int dP, TShiftState shift) {
  // Without a positive cell height there is no page to measure.
  if (FCellSize.H <= 0) return;
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  const bool extend = ((shift & Qt::ShiftModifier) || FSelectionMode) && FCurX == FPrevSelX && FCurY == FPrevSelY;
  const int rows = CaretViewRows();
  const int top = TopLine();
  const int lastVisible = top + rows - 1;
  if (shift & Qt::ControlModifier) {
    const int target = dP < 1 ? top : top + rows - 1;
    FDoNotScroll = false;
    // The empty shift state matters: with Ctrl passed on, MoveCursor would scroll instead of
    // moving the caret. With top 10, 20 rows and the caret on row 15, Page Down targets row 29 and
    // passes 14.
    MoveCursor(0, std::clamp(target, 0, store.Count() - 1) - FCurY, {}, false, false, false);
  } else {
    const bool findScroll = FFindScroll;
    FFindScroll = true;
    if (dP < 1) {
      // The sum comes to FCurY - rows: with 20 rows, row 35 goes to 15. When the first row is
      // already at the top, the caret goes to row 0 instead.
      SetCurY(top == 0 ? 0 : FCurY + top - lastVisible - 1);
    } else {
      const int lastTop = GetLastTopLine();
      // The counterpart, FCurY + rows. Once the view cannot scroll further, the caret goes to the
      // last row.
      SetCurY(top >= lastTop ? store.Count() - 1 : FCurY + lastVisible - top + 1);
    }
    FFindScroll = findScroll;
  }
  if (extend) ExpandSelection(false, true, false, true);
  else ClearSelection(true);
}

void TQXCustomMemo::GoHome(TShiftState shift, bool /*bHandleWrappedLines*/) {
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  const bool extend = ((shift & Qt::ShiftModifier) || FSelectionMode) && FCurX == FPrevSelX && FCurY == FPrevSelY;
  if ((shift & Qt::ShiftModifier) && (shift & Qt::ControlModifier)) FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  if (shift & Qt::ControlModifier) {
    FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
    // A column selection being extended keeps its column, so just the row changes. FMoveCaretXY is
    // up for that row change alone.
    const bool keepColumn = extend && FColumnMode && CanCopy();
    if (keepColumn) {
      FMoveCaretXY = true;
      SetCurY(0);
      FMoveCaretXY = false;
    } else {
      SetCurY(0);
      SetCurX(0);
    }
  } else {
    if (FWordWrap) {
      // Home at column 0 of a wrapped row continues to the row where the wrapped line starts. From
      // any other column it stays on this row.
      const int row = FCurX == 0 ? GetWrapStartLine(FCurY) : FCurY;
      if (row != FCurY) {
        FMoveCaretXY = true;
        SetCurY(row);
        FMoveCaretXY = false;
        FCurX = 0;
      }
    }
    const std::u16string_view s = store.GetLineView(FCurY);
    const int f = FirstNonBlank(s);
    // Two Home styles. For a row indented by 4 with the caret at 6, the flag on gives 4, then 0,
    // then 4 again. With the flag off it gives 0, then 4.
    if (FHomeKeyToLineStart) {
      if (s.empty() || FCurX == f) {
        SetCurX(0);
        SetLeftCol(0);
      } else {
        SetCurX(f);
      }
    } else if (FCurX != 0) {
      SetCurX(0);
      // On a row of blanks f equals the size, so the caret stays at 0.
      SetLeftCol(0);
    } else if (!s.empty() && f < static_cast<int>(s.size())) {
      SetCurX(f);
    }
  }
  if (extend) {
    ExpandSelection(true, true, false, true);
  } else {
    ClearSelection(true);
    FOldCurX = TextLength(FCurY, FCurX, false, false);
  }
}

void TQXCustomMemo::GoEnd(TShiftState shift, bool /*bHandleWrappedLines*/) {
  TQXMemoStrings& store = Lines();
  if (store.Count() == 0) store.DoAdd(u"");
  FCurY = std::clamp(FCurY, 0, store.Count() - 1);
  const bool extend = ((shift & Qt::ShiftModifier) || FSelectionMode) && FCurX == FPrevSelX && FCurY == FPrevSelY;
  if ((shift & Qt::ShiftModifier) && (shift & Qt::ControlModifier)) FOffsetScrollMode = TOffsetScrollMode::osmNotAllow;
  if (shift & Qt::ControlModifier) {
    FDocMapDrawType = TDocumentMapRedrawType::dmrRepaint;
    const bool keepColumn = extend && FColumnMode && CanCopy();
    if (keepColumn) FMoveCaretXY = true;
    SetCurY(store.Count() - 1);
    // Lowered whether or not it was raised, and before SetCurX, which runs without it.
    FMoveCaretXY = false;
    if (!keepColumn) SetCurX(store.GetLineLength(FCurY));
  } else {
    // End pressed at the end of a wrapped row goes on to the last row of the wrapped line. The
    // column is set below from the new FCurY.
    if (FWordWrap && FCurX == store.GetLineLength(FCurY)) {
      const int row = store.GetWrappedLastRow(FCurY);
      if (row != FCurY) {
        FMoveCaretXY = true;
        SetCurY(row);
        FMoveCaretXY = false;
      }
    }
    SetCurX(store.GetLineLength(FCurY));
  }
  if (extend) {
    ExpandSelection(true, true, false, true);
  } else {
    ClearSelection(true);
    FOldCurX = TextLength(FCurY, FCurX, false, false);
  }
}

std::u16string TQXCustomMemo::NumberAtCursor(bool bHex) const {
  const TQXMemoStrings& store = Lines();
  if (FCurY < 0 || FCurY >= store.Count() || FCurX < 0) return {};
  const std::u16string_view s = store.GetLineView(FCurY);
  const int n = static_cast<int>(s.size());
  // Positions are 1-based here, so this is the character right of the caret. A selection whose end
  // column is the larger has its number left of the caret, hence the step back: with "12" selected
  // in "12;" i is 2, not 3.
  int i = FCurX + 1;
  if (FSelStartX < FSelEndX) --i;
  else if (FSelEndX < FSelStartX) ++i;
  if (i > n || i < 1) return {};
  const auto digit = [&](int k) {
    const char16_t c = s[static_cast<std::size_t>(k - 1)];
    return (c >= u'0' && c <= u'9') || (bHex && ((c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')));
  };
  // Grows left from i and right from the caret, and both ends stop on a non-digit. In "x=1234;"
  // with the caret at 4, first ends at 2 and last at 7, giving positions 3 to 6, "1234". Signs,
  // points and a "0x" prefix end the run.
  int first = i;
  while (first >= 1 && digit(first)) --first;
  int last = FCurX + 1;
  while (last <= n && digit(last)) ++last;
  const int from = first + 1, to = last - 1;
  // No digit on either side leaves to below from, so the result is empty.
  if (to < from) return {};
  std::u16string run(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
  while (!run.empty() && (run.back() == u' ' || run.back() == u'\t')) run.pop_back();
  while (!run.empty() && (run.front() == u' ' || run.front() == u'\t')) run.erase(run.begin());
  return run;
}

}  // namespace wexo
