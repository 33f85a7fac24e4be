/** @file QXMemoGuides.cpp
 *  What the screen painter draws around a row's text: indent guides and the margins. */
#include "memo/QXCustomMemo.h"

namespace wexo {

void TQXCustomMemo::DrawLeftMargin(platform::qt::TCanvas& /*Canvas*/) {}

void TQXCustomMemo::DrawRightMarginLine(platform::qt::TBitmap& /*Bitmap*/, int /*X*/, int /*FromY*/,
                                        int /*EndX*/, int /*ToY*/) {}

}  // namespace wexo
