/** @file QXMemoPainterScratch.h
 *  What the line painter writes while it draws a line besides the caller's state: the segment
 *  buffers, the background colour in force, the print offset and the export it feeds. The
 *  window's painter uses the editor's own; an export on another thread brings its own, so that
 *  it never writes what the window's painting reads. */
#pragma once

#include <functional>
#include <string>

#include "platform/qt/Colors.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXMemoExport;

struct TPainterScratch {
  std::u16string Buffer;
  int BufferLength = 0;
  std::u16string SymbolBuffer;
  int Offset = 0;
  platform::qt::TColor BkColor = 0;
  /** Where the export modes hand their segments. */
  TQXMemoExport* Export = nullptr;
  /** The state after `row` given the state at its start; empty: the editor's line-style cache
   *  (which may scan and store). An export on another thread reads the stored states only. */
  std::function<TStyle(int row, const TStyle& start)> StateAfterRow;
  /** The text-compare kind of a row (0: none) and whether it is enabled, read under the
   *  store's lock by an export on another thread; empty: read directly. */
  std::function<int(int row, bool& enabled)> DiffKind;
};

}  // namespace wexo
