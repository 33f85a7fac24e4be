/** @file QXMemoLinks.h
 *  Web and mail addresses in an editor's text, when its URL clicks are allowed. */
#pragma once

#include <string>
#include <string_view>

#include "memo/control/QXMemoTypes.h"

namespace wexo {

class TQXCustomMemo;

/** Whether column col of row text S lies in an address. */
[[nodiscard]] bool IsPosInURL(const TQXCustomMemo& memo, std::u16string_view S, int col);
/** The address at a text position, empty when there is none. */
[[nodiscard]] std::u16string GetURLStringAt(const TQXCustomMemo& memo, int cx, int cy);
/** The character under a viewport point (not the nearest caret boundary). */
[[nodiscard]] TFullPos CharUnderPointer(const TQXCustomMemo& memo, int x, int y);
/** Raises the editor's OnURLClick with the address at a text position; true when raised. */
bool ClickURLAt(TQXCustomMemo& memo, int cx, int cy);

}  // namespace wexo
