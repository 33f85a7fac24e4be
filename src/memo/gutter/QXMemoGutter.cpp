/** @file QXMemoGutter.cpp
 *  The editor's side of the gutter: painting it in place and the hit tests the mouse code asks
 *  (row strip, fold and region marks, hint rows). */
#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "platform/Dpi.h"

namespace wexo {

// Ties the editor to its gutter: one part refreshes the ruler size and gutter bounds and then has
// FGutter paint, the rest answers which row or mark lies under a mouse position. The hit tests
// share one path: y less the text's top, divided by the row height, gives a screen row, and
// GetLineFromRow turns that into a document row. The mark boxes end at text.Left - FMargin, so a
// change to the gutter's right edge has to be carried through all of them.
void TQXCustomMemo::DrawGutter(platform::qt::TCanvas* Canvas) {
  if (Closing()) return;
  UpdateRulerSize();
  UpdateGutterBounds();
  if (Canvas == nullptr) {
    // Outside a paint event the control's surface is reached through a repaint of the strip.
    viewport()->update(0, 0, FGutter->FLeft + std::max(FGutter->FWidth, FGutterWidth), viewport()->height());
    return;
  }
  // Numbers are written in the control's font.
  if (!FMemoFonts.ControlFont().Name().empty()) Canvas->Font().Assign(FMemoFonts.ControlFont());
  FGutter->PaintGutter(*Canvas, -1, -1, false);
}

void TQXCustomMemo::CalcSetGutterWidth(platform::qt::TCanvas* ACanvas, bool bNodesOnly) {
  FGutter->CalcSetGutterWidth(ACanvas, bNodesOnly);
}

// The strip ends where the fold box of HitFoldMark begins: with a row height of 18 and text.Left -
// FMargin at 60, x 0 to 43 selects rows and 44 to 59 is the fold box. Row is written even when the
// result is false.
bool TQXCustomMemo::HitGutterRow(int X, int Y, int& Row) const {
  const platform::TRect text = EditorRect(true, -1);
  const int h = std::max(1, FCellSize.H);
  // Below the document the last row is the one under the point: a click there selects it.
  Row = std::max(0, GetLineFromRow((Y - text.Top) / h, true));
  const int right = text.Left - FMargin - h + 2;
  return Y >= text.Top && X >= 0 && X < right && FLines && FLines->Count() > 0;
}

// The box is h - 2 pixels square, one pixel below the row's top. The Y < text.Top test is needed
// because the division rounds towards zero, so a point just above the text would count as row 0.
bool TQXCustomMemo::HitFoldMark(int X, int Y, int& Row) const {
  const platform::TRect text = EditorRect(true, -1);
  const int h = std::max(1, FCellSize.H);
  const int screenRow = (Y - text.Top) / h;
  Row = std::max(0, GetLineFromRow(screenRow, false));
  if (!AllowNodes() || Y < text.Top || !FLines || Row >= FLines->Count()) return false;
  const TAttribute& attr = FLines->GetLineAttribute(Row);
  if (!attr.NodeHead() && !attr.SelNodeHead()) return false;
  const int side = h - 2;
  const int right = text.Left - FMargin;
  const int rowTop = text.Top + screenRow * h;
  const int top = rowTop + (h - side) / 2;
  return X >= right - side && X < right && Y >= top && Y < top + side;
}

// Same box as HitFoldMark, but only for rows that begin a region.
bool TQXCustomMemo::HitRegionMark(int X, int Y, int& Row) const {
  const platform::TRect text = EditorRect(true, -1);
  const int h = std::max(1, FCellSize.H);
  const int screenRow = (Y - text.Top) / h;
  Row = std::max(0, GetLineFromRow(screenRow, false));
  if (!AllowNodes() || Y < text.Top || !FLines || Row >= FLines->Count()) return false;
  if (!FLines->GetLineAttribute(Row).Rgn_Begin()) return false;
  const int side = h - 2;
  const int right = text.Left - FMargin;
  const int rowTop = text.Top + screenRow * h;
  return X >= right - side && X < right && Y >= rowTop + 1 && Y < rowTop + h - 1;
}

// The hint box has a fixed side of 15 pixels scaled by DPI, so in tall rows it covers just the
// upper part.
int TQXCustomMemo::GetFoldHintRow(int X, int Y) const {
  if (!FAllowFoldHint || !FLines) return -1;
  const platform::TRect text = EditorRect(true, -1);
  const int h = std::max(1, FCellSize.H);
  if (Y < text.Top) return -1;
  const int screenRow = (Y - text.Top) / h;
  const int row = GetLineFromRow(screenRow, false);
  if (row < 0 || row >= FLines->Count()) return -1;
  const TAttribute& attr = FLines->GetLineAttribute(row);
  if (!attr.NodeHead() && !attr.Rgn_Begin()) return -1;
  const int s = platform::ScaleByDpi(15, FCurrentDPI);
  const int right = text.Left - FMargin;
  const int top = text.Top + screenRow * h + 1;
  return X >= right - s && X < right && Y >= top && Y < top + s ? row : -1;
}

// Covers the strip left of the fold hint box. The row is returned whether or not it has a
// diagnostic; the caller has to look that up.
int TQXCustomMemo::GetDiagnosticHintRow(int X, int Y) const {
  if (!FLines) return -1;
  const platform::TRect text = EditorRect(true, -1);
  const int h = std::max(1, FCellSize.H);
  if (Y < text.Top) return -1;
  const int s = platform::ScaleByDpi(15, FCurrentDPI);
  const int markLeft = text.Left - FMargin - s;
  if (X < 1 || X >= markLeft) return -1;
  const int row = GetLineFromRow((Y - text.Top) / h, false);
  return row >= 0 && row < FLines->Count() ? row : -1;
}

}  // namespace wexo
