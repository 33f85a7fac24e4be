// What the editor control's tests share: the application on the offscreen platform, the loop that
// serves events until a condition holds, and the tests' monospaced font.
#pragma once

#include <QFont>

#include "../common/GuiApplication.h"

namespace wexo::test {

/** Gives `memo` the tests' monospaced font, DejaVu Sans Mono at 10 points, and measures it. */
template <typename Memo>
void useTestFont(Memo& memo) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo.SetFont(font);
  memo.FontChanged();
}

}  // namespace wexo::test
