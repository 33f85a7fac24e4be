/** @file SyntaxDump.h
 *  A plain-text dump of a loaded definition and of what the loader set, one item a line, for
 *  reviewing a definition file and for comparing loads with reviewed dumps. */
#pragma once

#include <string>

#include "syntax/QXSyntax.h"

namespace wexo {

/** Every item of the definition, in a fixed order, as UTF-8 lines "name=value". Characters
 *  below U+0020 and "\" are written as \xNN escapes. */
[[nodiscard]] std::string DumpSyntaxDefinition(const TQXCustomMemoStyles& d);
/** The loader's lists, the editor's flags and, for each filled slot, its definition's name
 *  and script type; then the dump of the main definition. */
[[nodiscard]] std::string DumpSyntaxLoad(const TQXSyntax& loader, const TSyntaxEditorSlots& memo);

}  // namespace wexo
