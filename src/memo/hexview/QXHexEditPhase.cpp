/** @file QXHexEditPhase.cpp
 *  The boundaries of a hex-editing phase in the undo list, and the text mode it returns to. */
#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "text/undo/GroupUndo.h"

namespace wexo {

namespace {

void pushHexEditMark(TQXMemo& memo) {
  if (!memo.Modified()) return;
  const TUndoPos caret = memo.UndoPosOf(memo.CurX(), memo.CurY());
  memo.InternalUndoList().Add(std::make_unique<TEnterHexEditUndo>(&memo.UndoEditor(), caret, caret, false));
}

}  // namespace

void TQXMemo::HexEditBegin() {
  FTextModeEncoding = Lines().CodePage();
  FTextModeEncodingBOM = UseBOM();
  FTextModeWordWrap = WordWrap();
  pushHexEditMark(*this);
}

void TQXMemo::HexEditEnd() { pushHexEditMark(*this); }

void TQXMemoUndo::UndoHexEditChange(bool bBegin) {
  if (FMemo.OnHexEditChange) FMemo.OnHexEditChange(&FMemo, bBegin);
}

}  // namespace wexo
