/** @file QXMemoWrap.cpp */
#include "memo/wrap/QXMemoWrap.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemo.h"
#include "memo/wrap/QXMemoRewrap.h"

namespace wexo {

namespace {

constexpr int kMinVisibleColumns = 16;
constexpr int kMinMargin = 16;
constexpr int kDefaultMargin = 80;
// How far past a row's end the cluster rules of a cut look.
constexpr std::size_t kClusterReach = 70;
// The most of a line's leading blanks that its hard-wrapped lines take over.
constexpr std::size_t kHardWrapIndent = 8;


/** Caret and selection as logical positions. The store maps rows and lines only while it
 *  counts as wrapping and without hard wrap; the passes switch those flags, so the mapping
 *  runs with them set for the moment. */
class TLogicalPlaces {
public:
  explicit TLogicalPlaces(TQXCustomMemo& memo) : FMemo(memo) {}

  void Take(int curX, int curY, int selStartX, int selStartY, int selEndX, int selEndY) {
    FSelection = selStartX != selEndX || selStartY != selEndY;
    FPoints = {curX, curY, selStartX, selStartY, selEndX, selEndY};
    Map(true);
  }
  /** The rows of the positions taken, in the store as it is now. */
  void Give(int& curX, int& curY, int& selStartX, int& selStartY, int& selEndX, int& selEndY) {
    Map(false);
    curX = FPoints[0], curY = FPoints[1];
    if (FSelection) {
      selStartX = FPoints[2], selStartY = FPoints[3], selEndX = FPoints[4], selEndY = FPoints[5];
    } else {
      selStartX = selEndX = curX;
      selStartY = selEndY = curY;
    }
  }
  [[nodiscard]] bool Selection() const noexcept { return FSelection; }

private:
  void Map(bool toLogical);

  TQXCustomMemo& FMemo;
  std::array<int, 6> FPoints{};
  bool FSelection = false;
};

}  // namespace

// The mapping needs the control's fields: a member of the wrap class's friend.
struct TQXMemoWrapAccess {
  static void Map(TQXCustomMemo& memo, std::array<int, 6>& points, bool toLogical) {
    const bool wordWrap = memo.FWordWrap;
    const bool hardWrap = memo.FHardWrapAtRightMargin;
    memo.FWordWrap = true;
    memo.FHardWrapAtRightMargin = false;
    const TQXMemoStrings& store = memo.Lines();
    const int count = store.Count();
    for (std::size_t k = 0; k < points.size(); k += 2) {
      int& x = points[k];
      int& y = points[k + 1];
      if (toLogical) {
        y = std::clamp(y, 0, std::max(count - 1, 0));
        store.GetUnwrappedPos(x, y);
      } else {
        store.GetWrappedPos(x, y);
        y = std::clamp(y, 0, std::max(count - 1, 0));
      }
    }
    memo.FWordWrap = wordWrap;
    memo.FHardWrapAtRightMargin = hardWrap;
  }
};

void TLogicalPlaces::Map(bool toLogical) { TQXMemoWrapAccess::Map(FMemo, FPoints, toLogical); }

// ---------------------------------------------------------------------------------------------

// While a pass runs the store reports no changes and re-entrant wrap requests return; whatever
// happens, the control leaves the pass as it found it.
class TQXMemoWrap::TPassScope {
public:
  TPassScope(TQXCustomMemo& memo, bool suspendPainting)
      : FMemo(memo), FStore(memo.Lines()), FOnChange(FStore.OnChange()) {
    FMemo.FInvalidatingWrap = true;
    if (suspendPainting) FMemo.FSuspendPainting = true;
    FStore.SetOnChange({});
  }
  TPassScope(const TPassScope&) = delete;
  TPassScope& operator=(const TPassScope&) = delete;
  ~TPassScope() {
    // The edit the pass followed has been cut: the next one notes its own head row.
    FStore.ForgetIndentNote();
    FStore.SetOnChange(FOnChange);
    FMemo.FInvalidatingWrap = false;
    FMemo.FSuspendPainting = false;
  }

private:
  TQXCustomMemo& FMemo;
  TQXMemoStrings& FStore;
  const TNotifyEvent FOnChange;
};


bool TQXMemoWrap::FixedRows() const { return FMemo.BinaryMode() || (FMemo.FForceWrap && !FMemo.FWordWrap); }

int TQXMemoWrap::WrapRange(int row, bool bAllowHardWrap, int edited, int editedLast) {
  TQXCustomMemo& memo = FMemo;
  TQXMemoStrings& store = memo.Lines();
  const int count = store.Count();
  if (count == 0 || !(memo.FWordWrap || memo.FForceWrap)) return 0;
  // Under hard wrap every row is a line of its own: soft rows would be taken for lines. A replay
  // restores lines as they were, so it is not wrapped again either.
  if (HardWrapApplies(true)) {
    if (!bAllowHardWrap || memo.FChangeHistoryUndo || memo.FChangeHistoryRedo) return 0;
    return HardWrapLine(std::clamp(row, 0, count - 1));
  }
  memo.FLetRefresh = false;
  row = std::clamp(row, 0, count - 1);
  if (FixedRows()) {
    // Rows of a fixed width before the edited one keep their cut, except those whose cut looks
    // past its end into the edited row (the cluster rules look a few characters ahead).
    const int head = store.GetWrappedMainLineNumber(row);
    int start = head;
    if (edited > head && edited < count && store.GetWrappedMainLineNumber(edited) == head) {
      start = edited - 1;
      std::size_t between = 0;
      while (start > head && between < kClusterReach) between += store.GetLineView(start--).size();
    }
    const int delta = store.RecutFixedRowsFrom(start, editedLast < 0 ? std::numeric_limits<int>::max() : editedLast);
    // Rows the re-cut left as they were keep their lexer states, down to the edited one.
    FFirstRecut = std::max(start, std::min(store.FirstRowRecut(), edited >= start ? edited : start));
    FRowsMoved = delta != 0 || store.FirstRowRecut() < store.Count();
    return delta;
  }
  const int head = store.GetWrappedMainLineNumber(row);
  const bool inLine = edited >= head && edited < count && store.GetWrappedMainLineNumber(edited) == head;
  // A line edited whole is cut whole: its rows are re-pointed into its text.
  const bool whole = edited == head && editedLast >= store.GetWrappedLastRow(head);
  if (inLine && !whole && !IndentMayMove(head, edited)) {
    // An edit inside the line: the rows around it are cut again, as far as their cut changes.
    const int delta = store.RecutSoftRowsFrom(edited, editedLast < 0 ? std::numeric_limits<int>::max() : editedLast);
    FFirstRecut = std::min(store.FirstRowRecut(), store.Count());
    FRowsMoved = delta != 0 || store.FirstRowRecut() < store.Count();
    return delta;
  }
  FFirstRecut = head;
  FRowsMoved = true;
  // The rows are re-pointed into the line's text: a re-wrap of a large document copies nothing.
  return store.RecutLine(head);
}

bool TQXMemoWrap::IndentMayMove(int head, int edited) const {
  // The line's indent narrows every row after its head: rows after an edit of the head row
  // keep their cut only when the indent they were cut under is the line's indent still. A line
  // the edit made (a break typed or pasted into a line) goes on in rows cut under the indent of
  // the line it came from.
  if (!FMemo.FIndentWrappedLines) return false;
  const TQXMemoStrings& store = FMemo.Lines();
  const int now = store.GetMainLineIndent(head);
  // Lines joined: the rows after the join were cut under the indent of the line that went.
  if (store.HeadsErased() && store.ErasedHeadsIndent() != std::optional<int>(now)) return true;
  if (edited != head) return false;
  std::optional<int> before;
  if (FRangeHead >= 0 && FRangeHead != head) {
    before = FRangeEditedAtHead ? store.IndentBefore(FRangeHead) : std::optional<int>(store.GetMainLineIndent(FRangeHead));
  } else {
    before = store.IndentBefore(head);
  }
  return !before || *before != now;
}

bool TQXMemoWrap::HardWrapApplies(bool bAllowHardWrap) const {
  return bAllowHardWrap && FMemo.FHardWrapAtRightMargin && !FMemo.BinaryMode();
}

int TQXMemoWrap::HardWrapLine(int row) {
  TQXCustomMemo& memo = FMemo;
  TQXMemoStrings& store = memo.Lines();
  const int head = store.GetWrappedMainLineNumber(row);
  if (store.IsLineWrapped(head + 1)) return 0;  // soft rows left by another pass: not ours to break
  const std::u16string line(store.GetLineView(head));
  const std::vector<std::size_t> starts = store.RowStartsOfLine(head, line);
  if (starts.size() < 2 || memo.FReadOnly) return 0;
  std::u16string indent;
  if (memo.FIndentWrappedLines) {
    std::size_t n = 0;
    while (n < line.size() && n < kHardWrapIndent && (line[n] == u' ' || line[n] == u'\t')) ++n;
    indent = line.substr(0, n);
  }
  // Every later row start becomes a line break followed by the indent.
  std::u16string text;
  text.reserve(line.size() - starts[1] + starts.size() * (2 + indent.size()));
  for (std::size_t k = 1; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : line.size();
    text.append(u"\r\n").append(indent).append(line, starts[k], end - starts[k]);
  }
  // The caret stays on its character: on the line's row k, behind the indent.
  int caretX = memo.FCurX, caretY = memo.FCurY;
  const int added = static_cast<int>(starts.size()) - 1;
  if (caretY == head) {
    const std::size_t x = static_cast<std::size_t>(std::clamp(caretX, 0, static_cast<int>(line.size())));
    std::size_t k = starts.size() - 1;
    while (k > 0 && starts[k] > x) --k;
    caretY = head + static_cast<int>(k);
    caretX = k == 0 ? static_cast<int>(x) : static_cast<int>(indent.size() + x - starts[k]);
  } else if (caretY > head) {
    caretY += added;
  }
  memo.FSelStartX = static_cast<int>(starts[1]), memo.FSelStartY = head;
  memo.FSelEndX = static_cast<int>(line.size()), memo.FSelEndY = head;
  // The record's caret before the edit is where it stood, so that undo puts it back there.
  memo.InsertSelection(text, false, false, false, false, false, true);
  memo.FCurX = caretX, memo.FCurY = std::clamp(caretY, 0, store.Count() - 1);
  memo.ClearSelection(false);
  return added;
}

void TQXMemoWrap::InvalidateWrap(int from, int last, bool bRepaint, bool bAllowHardWrap, bool bWrapAll) {
  TQXCustomMemo& memo = FMemo;
  TQXMemoStrings& store = memo.Lines();
  if (memo.FInvalidatingWrap || store.Count() == 0 || !(memo.FWordWrap || memo.FForceWrap)) return;
  if (memo.BinaryMode()) bAllowHardWrap = false;
  if (memo.VisiblePosCount() < kMinVisibleColumns && !FixedRows()) {
    memo.viewport()->update();
    return;
  }
  const int count = store.Count();
  from = std::clamp(from, 0, count - 1);
  last = std::clamp(last, from, count - 1);
  // Hard wrap breaks lines through edits, line by line: never a pass that makes soft rows.
  const bool full = bWrapAll || (from == 0 && last == count - 1 && !memo.FHardWrapAtRightMargin);
  // Binary rows are positions of their own (the undo records keep rows, not offsets): an edit
  // leaves its rows as they are, and only a whole pass cuts them again.
  if (!bWrapAll && memo.BinaryMode()) return;

  const TQXCustomMemo::HaltScope halt(memo);
  const TPassScope pass(memo, full);

  // Hard wrap places the caret itself (it breaks lines through an edit); otherwise caret and
  // selection are carried over the re-cut as logical positions.
  const bool carry = !HardWrapApplies(bAllowHardWrap);
  TLogicalPlaces places(memo);
  if (carry) places.Take(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
  const int start = store.GetWrappedMainLineNumber(from);
  bool moved = full;  // whether any row's text or place changed

  if (full) {
    FLastPercent = -1;
    store.RecutAllRows(false, [this, count](int lines, int rows) { Report(lines, rows, count); });
    Report(0, count, count);
    memo.ClearLineStylesFrom(0);
  } else {
    int row = start;
    int firstChanged = start;
    FRangeHead = start;
    FRangeEditedAtHead = from == start;
    while (row <= last && row < store.Count()) {
      FFirstRecut = row;
      FRowsMoved = true;
      // Each line's rows outside from .. last kept their text: only the ones near those are cut.
      const int delta = WrapRange(row, bAllowHardWrap, std::max(row, from), last);
      moved = moved || FRowsMoved;
      if (row == start) firstChanged = std::max(start, FFirstRecut);
      last += delta;
      // On to the next logical line.
      row = store.GetWrappedLastRow(row) + 1;
    }
    FRangeHead = -1;
    // The rows above the first one cut again kept their text, and with it their lexer states:
    // in a long line of fixed rows the worker need not scan it again from its head.
    memo.ClearLineStylesFrom(firstChanged);
  }
  if (!moved) {
    // Every row kept its edges (an edit inside a forced row within its slack): as without wrap,
    // the edit has drawn its rows and placed the caret, and nothing else moved.
    memo.FLetRefresh = true;
    memo.FSuspendPainting = false;
    return;
  }

  if (carry) places.Give(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
  if (places.Selection()) memo.FLetRefresh = true;
  if (full) memo.ResetTopLine();
  memo.FLetRefresh = true;
  memo.FSuspendPainting = false;
  if (bRepaint) {
    if (!memo.FForceWrap && !memo.FWrapAtRightMargin) memo.FLeftCol = 0;
    memo.LinesChanged(false, false, true);
    memo.SetUpdateSyntax(true);
    memo.SetUpdateFolding(true);
    memo.viewport()->update();
    memo.MakeCaretVisible(true, true);
    memo.PlaceCaret(true);
  }
  if (!places.Selection() && memo.OnCursorChange) memo.OnCursorChange(&memo);
}

int TQXMemoWrap::RecutRowsAhead(int row, int rows, int& next) {
  TQXCustomMemo& memo = FMemo;
  TQXMemoStrings& store = memo.Lines();
  next = row + 1;
  if (memo.FInvalidatingWrap || store.Count() == 0 || !memo.FWordWrap || FixedRows() || memo.FHardWrapAtRightMargin) return 0;
  const TQXCustomMemo::HaltScope halt(memo);
  const TPassScope pass(memo, false);
  TLogicalPlaces places(memo);
  places.Take(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
  const int delta = store.RecutRowsAhead(std::clamp(row, 0, store.Count() - 1), rows, next);
  if (store.FirstRowRecut() < store.Count()) memo.ClearLineStylesFrom(store.FirstRowRecut());
  places.Give(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
  memo.FLetRefresh = true;
  return delta;
}

void TQXMemoWrap::WrapAll(bool bRepaint) {
  TQXCustomMemo& memo = FMemo;
  if (memo.OnDebugWrite) memo.OnDebugWrite(nullptr, u">TQXMemo.WrapAll()", true);
  if (memo.Lines().Count() == 0 || !(memo.FWordWrap || memo.FForceWrap)) return;
  if ((memo.FHardWrapAtRightMargin || memo.FWrapAtRightMargin) && memo.FRightMargin < kMinMargin) {
    memo.SetRightMargin(kDefaultMargin);
  }
  memo.OpenAllNodes(true, true);
  auto* full = dynamic_cast<TQXMemo*>(&memo);
  if (HardWrapApplies(true) && full != nullptr && !memo.FReadOnly) {
    // Rows and lines coincide under hard wrap: the lines are broken where the soft cut would
    // place rows, as one undo step.
    full->HardWrapAll();
  } else {
    InvalidateWrap(0, memo.Lines().Count() - 1, bRepaint, false, true);
  }
  if (memo.OnDebugWrite) memo.OnDebugWrite(nullptr, u"TQXMemo.WrapAll() - DONE!", false);
}

void TQXMemoWrap::DoWrap(bool bRepaint) {
  if (FMemo.Lines().Count() > 0 && (FMemo.FWordWrap || FMemo.FForceWrap) && !FMemo.FSyncEdit) WrapAll(bRepaint);
}

void TQXMemoWrap::RefreshWrap() {
  if (!(FMemo.FWordWrap || FMemo.FForceWrap) || FMemo.FSplitSlave) return;
  FMemo.FLetRefresh = true;
  // One pass over the whole store: re-cutting line by line would move the rows below each
  // changed line again.
  InvalidateWrap(0, FMemo.Lines().Count() - 1, true, true, true);
}

void TQXMemoWrap::UnWrap(bool bRepaint) {
  TQXCustomMemo& memo = FMemo;
  TQXMemoStrings& store = memo.Lines();
  if (store.Count() == 0 || memo.FInvalidatingWrap) return;
  if (memo.OnDebugWrite) memo.OnDebugWrite(nullptr, u">TQXMemo.UnWrap()", true);
  memo.FWordWrapOnAccessMode = false;
  memo.FWordWrapHScroll = false;
  memo.FLetRefresh = false;
  const TQXCustomMemo::HaltScope halt(memo);
  memo.OpenAllNodes(false, true);
  const TPassScope pass(memo, true);

  TLogicalPlaces places(memo);
  places.Take(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
  std::array<int, 6> top{0, memo.TopLine(), 0, 0, 0, 0};
  TQXMemoWrapAccess::Map(memo, top, true);

  const int count = store.Count();
  FLastPercent = -1;
  store.RecutAllRows(true, [this, count](int lines, int rows) { Report(lines, rows, count); });
  Report(0, count, count);
  memo.FForceWrap = false;
  memo.ClearLineStylesFrom(0);

  places.Give(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
  memo.FTopLine = std::clamp(top[1], 0, std::max(store.Count() - 1, 0));
  memo.ResetTopLine();
  memo.FLetRefresh = true;
  memo.FSuspendPainting = false;
  if (bRepaint) {
    memo.LinesChanged(false, false, true);
    memo.SetUpdateSyntax(true);
    memo.SetUpdateFolding(true);
    memo.viewport()->update();
    memo.PlaceCaret(true);
  }
  if (memo.OnDebugWrite) memo.OnDebugWrite(nullptr, u"TQXMemo.UnWrap() - DONE!", false);
}

void TQXMemoWrap::SetWordWrap(bool Value) {
  TQXCustomMemo& memo = FMemo;
  if (memo.BinaryMode()) Value = true;
  if (Value == memo.FWordWrap) return;
  memo.FWordWrap = Value;
  if (memo.FSplitSlave) {
    memo.ClearLineStylesFrom(0);
    memo.LinesChanged(false, false, true);
    memo.SetUpdateFolding(true);
    memo.SetUpdateSyntax(true);
    return;
  }
  memo.SetColumnMode(false);  // through the setter, so the status bar hears of it
  if (Value && memo.FRewrap && !memo.FHardWrapAtRightMargin && memo.VisiblePosCount() >= kMinVisibleColumns &&
      static_cast<std::int64_t>(memo.Lines().TextUnits()) + memo.Lines().Count() > FSteppedWrapUnits) {
    // A large document is cut as after a resize: the rows in view at once, the rest in steps
    // while the window serves input. Until then the rows keep the cut they have.
    memo.OpenAllNodes(true, true);
    memo.FRewrap->Start();
    return;
  }
  if (Value) {
    if (!memo.FForceWrap) {
      DoWrap(true);
    } else {
      // Forced rows of the old width first, then the window's.
      memo.FWordWrap = false;
      UnWrap(false);
      memo.FWordWrap = true;
      DoWrap(true);
      memo.FForceWrap = true;
    }
  } else {
    UnWrap(true);
    // Lines too long for one row stay cut at the forced width.
    const TQXMemoStrings& store = memo.Lines();
    bool overlong = false;
    for (int row = 0, count = store.Count(); row < count && !overlong; ++row) {
      overlong = store.GetLineView(row).size() > static_cast<std::size_t>(memo.FForcewrapLength);
    }
    if (overlong) {
      memo.FForceWrap = true;
      DoWrap(true);
    }
  }
}

void TQXMemoWrap::Report(int linesDone, int rowsBefore, int rowsTotal) {
  static_cast<void>(linesDone);
  if (!FProgress || rowsTotal <= 0) return;
  const int percent = static_cast<int>(static_cast<long long>(rowsBefore) * 100 / rowsTotal);
  if (percent == FLastPercent) return;
  FLastPercent = percent;
  FProgress(percent);
}

}  // namespace wexo

// ---- The control's members ------------------------------------------------------------------

namespace wexo {

void TQXCustomMemo::InvalidateWrap(int from, int last, bool bRepaint, bool bAllowHardWrap, bool bWrapAll) {
  const int rows = FLines ? FLines->Count() : 0;
  FWrap->InvalidateWrap(from, last, bRepaint, bAllowHardWrap, bWrapAll);
  // A re-wrap after a width change follows the lines an edit moved.
  if (FRewrap && FLines && !bWrapAll) FRewrap->RowsRewrapped(from, last + FLines->Count() - rows);
}
int TQXCustomMemo::WrapRange(int row, bool bAllowHardWrap) { return FWrap->WrapRange(row, bAllowHardWrap); }
void TQXCustomMemo::WrapAll(bool bRepaint) { FWrap->WrapAll(bRepaint); }
void TQXCustomMemo::DoWrap(bool bRepaint) { FWrap->DoWrap(bRepaint); }
void TQXCustomMemo::RefreshWrap() { FWrap->RefreshWrap(); }
void TQXCustomMemo::UnWrap(bool bRepaint) { FWrap->UnWrap(bRepaint); }
void TQXCustomMemo::SetWordWrap(bool Value) {
  // Extra carets stand on rows that the new cut moves.
  if (Value != FWordWrap) ExitMultiEditMode();
  FWrap->SetWordWrap(Value);
}

}  // namespace wexo
