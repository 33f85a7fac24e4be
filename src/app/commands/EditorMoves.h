/** @file EditorMoves.h
 *  Editor commands of the action list that the editor control does not offer as one member. */
#pragma once

namespace wexo {
class TQXMemo;
}  // namespace wexo

namespace wexo::app {

/** Switches between insert and overwrite, as the Insert key does. */
void ToggleInsertMode(TQXMemo& memo);

}  // namespace wexo::app
