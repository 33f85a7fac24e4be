/** @file QXMemoWrap.cpp */
#include "memo/wrap/QXMemoWrap.h"

#include <algorithm>
#include <array>
#include <string>

#include "memo/control/QXCustomMemo.h"
#include "memo/wrap/QXMemoRewrap.h"

namespace wexo {

namespace {

constexpr int kMinVisibleColumns = 16;
constexpr int kMinMargin = 16;
constexpr int kDefaultMargin = 80;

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

bool TQXMemoWrap::FixedRows() const { return FMemo.BinaryMode() || (FMemo.FForceWrap && !FMemo.FWordWrap); }

int TQXMemoWrap::WrapRange(int row, bool /*bAllowHardWrap*/, int edited) {
  TQXMemoStrings& store = FMemo.Lines();
  const int count = store.Count();
  if (count == 0 || !(FMemo.FWordWrap || FMemo.FForceWrap)) return 0;
  FMemo.FLetRefresh = false;
  row = std::clamp(row, 0, count - 1);
  int head = row;
  while (head > 0 && store.IsLineWrapped(head)) --head;
  int end = row;
  while (end + 1 < count && store.IsLineWrapped(end + 1)) ++end;
  // Fixed-width rows before the edited one keep their cut; the row above it is cut again
  // as well, since the cluster and pair rules look one character past its end.
  int start = head;
  if (FixedRows() && edited > head + 1 && edited <= end) start = edited - 1;
  std::u16string text;
  for (int k = start; k <= end; ++k) text.append(store.GetLineView(k));
  const int next = store.PutQuickLine(start, text);
  if (start > head) store.SetLineWrapped(start, true);
  return (next - start) - (end - start + 1);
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
  const bool full = bWrapAll || (from == 0 && last == count - 1);

  const TQXCustomMemo::HaltScope halt(memo);
  memo.FInvalidatingWrap = true;
  const TNotifyEvent onChange = store.OnChange();
  store.SetOnChange({});
  if (full) memo.FSuspendPainting = true;
  // Whatever happens, the control leaves the pass as it found it.
  struct Restore {
    TQXCustomMemo& memo;
    TQXMemoStrings& store;
    const TNotifyEvent& onChange;
    ~Restore() {
      store.SetOnChange(onChange);
      memo.FInvalidatingWrap = false;
      memo.FSuspendPainting = false;
    }
  } restore{memo, store, onChange};

  TLogicalPlaces places(memo);
  places.Take(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
  int start = from;
  while (start > 0 && store.IsLineWrapped(start)) --start;

  if (full) {
    FLastPercent = -1;
    store.RecutAllRows(false, [this, count](int lines, int rows) { Report(lines, rows, count); });
    Report(0, count, count);
    memo.ClearLineStylesFrom(0);
  } else {
    int row = start;
    while (row <= last && row < store.Count()) {
      const int delta = WrapRange(row, bAllowHardWrap, row == start ? from : -1);
      last += delta;
      // On to the next logical line.
      ++row;
      while (row < store.Count() && store.IsLineWrapped(row)) ++row;
    }
    memo.ClearLineStylesFrom(start);
  }

  places.Give(memo.FCurX, memo.FCurY, memo.FSelStartX, memo.FSelStartY, memo.FSelEndX, memo.FSelEndY);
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

void TQXMemoWrap::WrapAll(bool bRepaint) {
  TQXCustomMemo& memo = FMemo;
  if (memo.OnDebugWrite) memo.OnDebugWrite(nullptr, u">TQXMemo.WrapAll()", true);
  if (memo.Lines().Count() == 0 || !(memo.FWordWrap || memo.FForceWrap)) return;
  if ((memo.FHardWrapAtRightMargin || memo.FWrapAtRightMargin) && memo.FRightMargin < kMinMargin) {
    memo.SetRightMargin(kDefaultMargin);
  }
  memo.OpenAllNodes(true, true);
  InvalidateWrap(0, memo.Lines().Count() - 1, bRepaint, false, true);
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
  memo.FInvalidatingWrap = true;
  memo.FSuspendPainting = true;
  const TNotifyEvent onChange = store.OnChange();
  store.SetOnChange({});
  struct Restore {
    TQXCustomMemo& memo;
    TQXMemoStrings& store;
    const TNotifyEvent& onChange;
    ~Restore() {
      store.SetOnChange(onChange);
      memo.FInvalidatingWrap = false;
      memo.FSuspendPainting = false;
    }
  } restore{memo, store, onChange};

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
  memo.FColumnMode = false;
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
void TQXCustomMemo::SetWordWrap(bool Value) { FWrap->SetWordWrap(Value); }

}  // namespace wexo
