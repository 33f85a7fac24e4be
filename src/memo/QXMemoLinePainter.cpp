/** @file QXMemoLinePainter.cpp
 *  The line painter: one row or line for the screen, the printer or an export. */
#include "memo/QXCustomMemo.h"

namespace wexo {

void TQXCustomMemo::DrawTextLine(platform::qt::TCanvas& /*Canvas*/, int /*Line*/, TStyle& /*Style*/,
                                 TDrawMode /*DrawMode*/, const platform::TRect& /*Rect*/,
                                 bool /*bCalculate*/, bool /*bDocumentMap*/) {}

}  // namespace wexo
