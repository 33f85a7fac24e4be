/** @file QXHexTextOffsets.h
 *  Byte offsets of text positions in the document's encoding, both ways: the caret stays on the
 *  same character when a document is reopened as bytes and back as text. */
#pragma once

#include <cstdint>

namespace wexo {

class TQXMemoStrings;

namespace hexview {

/** Bytes before column x of row y when the document is written in `codePage` (its byte-order
 *  mark included when `bom`), each row's break as the row records it. */
[[nodiscard]] std::int64_t ByteOffsetOfTextPos(const TQXMemoStrings& store, int x, int y, int codePage, bool bom);
/** The text position whose bytes start at `byteOffset` (or the character that holds it); offsets
 *  inside the mark go to the start, past the end to the end. */
void TextPosOfByteOffset(const TQXMemoStrings& store, std::int64_t byteOffset, int codePage, bool bom, int& x, int& y);
/** Bytes of the byte-order mark of `codePage`. */
[[nodiscard]] int ByteOrderMarkSize(int codePage) noexcept;

}  // namespace hexview
}  // namespace wexo
