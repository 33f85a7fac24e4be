/** @file EditCfgApply.h
 *  EditorConfig properties handed to a document's editor: indentation, tab size, trimming and
 *  the final line break at once; the charset and the line breaks when the document is written. */
#pragma once

#include "app/settings/EditCfg.h"

namespace wexo {
class TQXMemo;
}

namespace wexo::app {

/** Stores the properties in the editor (its EdCfg_ values, which the program's own options do
 *  not override) and applies the ones that take effect at once: indent_style, the tab size
 *  (tab_width, else a numeric indent_size), trim_trailing_whitespace, insert_final_newline.
 *  Unset properties clear the editor's EditorConfig values. */
void ApplyEditorConfigProperties(TQXMemo& memo, const TProperties& properties);

/** The editor's EditorConfig charset as code page and byte-order mark ("utf-8", "utf-8-bom",
 *  "latin1", "utf-16be", "utf-16le", any case); false for another value, which changes nothing. */
bool ApplyEditorConfigCharset(TQXMemo& memo);

/** The editor's EditorConfig end_of_line ("crlf", "lf", "cr") as the document's line breaks;
 *  false when it names none or the document already has them. */
bool ApplyEditorConfigLineBreaks(TQXMemo& memo);

}  // namespace wexo::app
