// Commands the keys and the mouse reach in units that join the control later (clipboard, typing
// aids, line tools, multiple carets). Until their owners bring them, they do nothing: a key that
// reaches one is ignored, never mishandled.
#include "memo/control/QXCustomMemo.h"

namespace wexo {

void TQXCustomMemo::ExitMultiEditMode() {}

}  // namespace wexo
