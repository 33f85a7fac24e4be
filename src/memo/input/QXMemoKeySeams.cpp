// Commands the keys and the mouse reach in units that join the control later (clipboard, typing
// aids, line tools). Until their owners bring them, they do nothing: a key that
// reaches one is ignored, never mishandled.
#include "memo/control/QXCustomMemo.h"

namespace wexo {

void TQXCustomMemo::IndentSelectedBlock(bool /*bUndo*/) {}
void TQXCustomMemo::UnIndentSelectedBlock(bool /*bUndo*/) {}
void TQXCustomMemo::UnIndentFromCursor() {}

}  // namespace wexo
