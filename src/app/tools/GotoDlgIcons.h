/** @file GotoDlgIcons.h
 *  The small pictures of the go-to dialog's lists, drawn here rather than loaded: a structure
 *  entry, a bookmark, a line mark. */
#pragma once

#include <QIcon>

namespace wexo::app {

enum class TGotoIconKind { Function, Bookmark, Linemark };

/** The icon of a list entry of that kind (made once, sharp at any device pixel ratio). */
[[nodiscard]] QIcon GotoListIcon(TGotoIconKind kind);

}  // namespace wexo::app
