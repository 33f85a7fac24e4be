/** @file GotoDlgIcons.h
 *  The small pictures of the tool dialogs, drawn here rather than loaded: the go-to dialog's list
 *  entries (a structure entry, a bookmark, a line mark) and the tool buttons of the abbreviation
 *  dialog (favourites, add, remove). */
#pragma once

#include <QIcon>

namespace wexo::app {

enum class TGotoIconKind { Function, Bookmark, Linemark };

/** The icon of a list entry of that kind (made once, sharp at any device pixel ratio). */
[[nodiscard]] QIcon GotoListIcon(TGotoIconKind kind);

enum class TToolIconKind { Favorites, Add, Remove };

/** The icon of a dialog's tool button of that kind (made once, sharp at any device pixel ratio). */
[[nodiscard]] QIcon ToolButtonIcon(TToolIconKind kind);

}  // namespace wexo::app
