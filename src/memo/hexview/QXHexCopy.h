/** @file QXHexCopy.h
 *  The hex selection as text for other programs: glyph rows, source-code arrays (Basic, C#, C,
 *  Java, Pascal), an HTML page and an RTF document with its plain-text picture. Pure functions of
 *  the selected units and the view's layout; nothing here touches the clipboard. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memo/hexview/QXHexUnits.h"

namespace wexo::hexview {

enum class THexArrayFormat { Basic, CSharp, C, Java, Pascal };

/** What every copy-as text needs besides the units. */
struct THexCopySource {
  THexLayout Layout;
  std::u16string Units;      // the selected units in document order (breaks as one unit in text mode)
  std::int64_t FirstOffset = 0;  // offset of the first selected unit
  bool TextAsAscii = false;
  std::u16string Ruler;
  std::u16string Path;       // the document's path, for the headers
  std::u16string Now;        // date and time, for the array headers
  std::u16string FontName;   // the hex font, for the RTF font table
  std::uint32_t Background = 0xFFFFFF, Address = 0x000080, Hex = 0, Ansi = 0x808080;  // 0xRRGGBB
};

/** The glyphs of `units`, in rows of `n` from the first (each full row ends in `add` and CR LF). */
[[nodiscard]] std::u16string GlyphText(std::u16string_view units, const THexLayout& layout, bool bAscii,
                                       std::u16string_view add, bool bFormatted);
/** A source-code array of the units; `rawUnits` holds a text-mode CR LF as two units. */
[[nodiscard]] std::u16string ArrayText(THexArrayFormat format, std::u16string_view rawUnits, bool bBinary,
                                       std::u16string_view path, std::u16string_view now);
[[nodiscard]] std::u16string HtmlText(const THexCopySource& source);
/** The RTF document (7-bit text) and its plain-text picture. */
struct TRtfCopy {
  std::string Rtf;
  std::u16string Plain;
};
[[nodiscard]] TRtfCopy RtfText(const THexCopySource& source);

}  // namespace wexo::hexview
