/** @file QXMemoGutter.cpp
 *  The gutter beside the text: line numbers, change bar, bookmarks and fold marks. */
#include "memo/QXCustomMemo.h"

namespace wexo {

void TQXCustomMemo::DrawGutter(platform::qt::TCanvas* /*Canvas*/) {}

void TQXCustomMemo::CalcSetGutterWidth(platform::qt::TCanvas* /*ACanvas*/, bool /*bNodesOnly*/) {}

}  // namespace wexo
