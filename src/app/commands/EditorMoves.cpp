/** @file EditorMoves.cpp
 *  Editor commands of the action list that the editor control does not offer as one member. */
#include "app/commands/EditorMoves.h"

#include "memo/control/QXMemo.h"

namespace wexo::app {

void ToggleInsertMode(TQXMemo& memo) {
  memo.SetOverwrite(!memo.Overwrite());
  bool value = memo.Overwrite();
  if (memo.OnOverwriteToggle) {
    memo.OnOverwriteToggle(&memo, value);
    if (value != memo.Overwrite()) memo.SetOverwrite(value);
  }
}

}  // namespace wexo::app
