/** @file QXMemoEncoding.h
 *  The document's encoding as the host's commands change it: the characters a code page
 *  cannot hold, and the undoable switch of code page and byte-order mark. The conversions and
 *  the properties themselves are members of the editor (QXMemoEncoding.cpp). */
#pragma once

#include <cstdint>

#include "text/linestore/QXMemoStrings.h"

namespace wexo {

class TQXCustomMemo;

/** Unicode forms hold every character: no check is needed for them. */
[[nodiscard]] bool IsUnicodeCodePage(int codePage) noexcept;

/** Characters of the document that saving in codePage would lose (written as "?"), with the
 *  place of the first in *first (logical line and column, 0-based). 0 for the Unicode forms and
 *  for binary documents, which are written byte for byte. */
[[nodiscard]] std::uint64_t CharactersLostIn(const TQXCustomMemo& memo, int codePage, TTextPosition* first);

/** What a switch did. */
enum class TEncodingSwitch { Unchanged, LeftOemView, Switched };

/** Sets the document's code page and byte-order-mark choice. In the OEM view the rows become
 *  ordinary text first and no undo step is made; otherwise one undo step takes the switch back.
 *  The text is not touched: the next save writes it in the new form. */
TEncodingSwitch ChangeDocumentEncoding(TQXCustomMemo& memo, int codePage, bool bom);

}  // namespace wexo
