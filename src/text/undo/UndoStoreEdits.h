/** @file UndoStoreEdits.h
 *  The four document changes of the undo seam, done literally on a line store: rows keep their
 *  break kinds and marks as TUndoText records them. The editor's adapter and the test editor
 *  both apply undo text through these, so what a record replays is what the edit did. */
#pragma once

#include <functional>

#include "text/linestore/QXMemoStrings.h"
#include "text/undo/UndoText.h"

namespace wexo {

/** Takes row r's break and marks out of the store (its attribute object moves, if it has one). */
[[nodiscard]] TUndoRowState TakeUndoRowState(TQXMemoStrings& store, int r);
/** Gives row r the recorded break and marks. */
void ApplyUndoRowState(TQXMemoStrings& store, int r, const TUndoRowState& state);

/** Inserts text at a logical position; rows after each break get that break's recorded state. */
void InsertUndoTextInStore(TQXMemoStrings& store, TUndoPos at, const TUndoText& text);
/** Removes the range and returns it, with the states of the rows it removed. With
 *  bContinuations, positions are rows and a continuation row of a wrapped line is no break: its
 *  text joins the line's without one. */
[[nodiscard]] /** DeleteUndoRangeFromStore of a range that must hold `expected`: false, with nothing changed,
 *  when it does not; otherwise beforeChange runs, the range goes and `expected` takes the states
 *  of its rows. */
bool TakeUndoRangeFromStore(TQXMemoStrings& store, TUndoPos from, TUndoPos to, bool bContinuations, TUndoText& expected,
                            const std::function<void()>& beforeChange = {});
TUndoText DeleteUndoRangeFromStore(TQXMemoStrings& store, TUndoPos from, TUndoPos to,
                                                 bool bContinuations = false);
/** Inserts whole lines before `line` (the count: after the last). */
void InsertUndoLinesInStore(TQXMemoStrings& store, int line, const TUndoLines& lines);
/** Removes count whole rows from `line` and returns them with their states (with
 *  bContinuations a continuation row joins its line's text without a break). */
[[nodiscard]] TUndoLines DeleteUndoLinesFromStore(TQXMemoStrings& store, int line, int count, bool bContinuations = false);

}  // namespace wexo
