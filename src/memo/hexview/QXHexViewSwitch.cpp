/** @file QXHexViewSwitch.cpp
 *  The editor's switch between its text view and its hex view: the caret and selection go
 *  across by unit offset, so the same characters stay selected. */
#include "memo/control/QXCustomMemo.h"
#include "memo/docmap/QXDocumentMap.h"
#include "memo/hexview/QXHexView.h"

namespace wexo {

// Switches the editor between text and hex view and passes hex settings on to the viewer. Entering
// hands over the row layout before Init measures the areas, then takes the selection across;
// leaving gives the selection back first and restarts the text at its top before SetCurY runs.
// When the value is unchanged or no viewer exists, just the flag is stored.
void TQXCustomMemo::SetHexView(bool Value) {
  if (Value == FHexView || !FHexViewer) {
    FHexView = Value;
    return;
  }
  if (Value) {
    SuspendThread(true);
    FHexView = true;
    FLeftCol = 0;
    FHexViewer->SetBytesPerRow(FHexBytesPerRow > 0 ? FHexBytesPerRow : 16);
    // In binary mode, 1 byte per column gives 2 digits and 2 or more give 4; other text always
    // gets 4.
    FHexViewer->SetHexChars(BinaryMode() ? 2 * std::max(1, std::min(FHexBytesPerColumn, 2)) : 4);
    FHexViewer->SetTextAsAscii(FHexTextAsAscii);
    FHexViewer->Init();
    FHexViewer->SetSelection();
    FHexViewer->SetUpdateSelection(false);
    ResizeScrollBars(false, 0);
    Invalidate();
    if (FDocumentMap != nullptr) FDocumentMap->Relayout();
    SuspendThread(false);
    return;
  }
  FHexViewer->SetMemoSelection();
  FHexView = false;
  FTopLine = 0;
  FRealTopLine = 0;
  ResizeScrollBars(false, 0);
  SetCurY(FCurY);
  Invalidate();
  if (FDocumentMap != nullptr) FDocumentMap->Relayout();
}

}  // namespace wexo

namespace wexo {

void TQXCustomMemo::SetHexBytesPerRow(int Value) {
  FHexBytesPerRow = hexview::SupportedBytesPerRow(Value);
  if (FHexViewer) FHexViewer->SetBytesPerRow(FHexBytesPerRow);
  if (FHexView) {
    ResizeScrollBars(false, 0);
    Invalidate();
  }
}

void TQXCustomMemo::SetHexBytesPerColumn(int Value) {
  FHexBytesPerColumn = Value >= 2 ? 2 : 1;
  if (FHexViewer) FHexViewer->SetHexChars(2 * FHexBytesPerColumn);
  if (FHexView) Invalidate();
}

void TQXCustomMemo::SetHexTextAsAscii(bool Value) {
  FHexTextAsAscii = Value;
  if (FHexViewer) FHexViewer->SetTextAsAscii(Value);
}

}  // namespace wexo
