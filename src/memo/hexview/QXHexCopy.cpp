/** @file QXHexCopy.cpp
 *  The copy-as texts of the hex selection. */
#include "memo/hexview/QXHexCopy.h"

#include <algorithm>

#include "memo/export/QXMemoExportText.h"

namespace wexo::hexview {

namespace {

// Builds the copy-as texts of a hex selection: bare glyphs, a source-code array, an HTML page, and
// RTF with a plain twin. Nothing here touches the clipboard or the view; callers pass in the
// units, layout and colours. The HTML and RTF writers share one scheme: round the first offset
// down to its row, pad with blank cells, close a row at each row boundary, and pad the last row.
// Both draw their hex cells from a THexCells object, which carries the byte grouping from one cell
// to the next and so must be called in output order.
constexpr std::u16string_view kHexCrLf = u"\r\n";

// The digits and the minus sign are ASCII, so each char widens to the same UTF-16 unit.
std::u16string decimalOf(std::int64_t v) {
  const std::string s = std::to_string(v);
  return {s.begin(), s.end()};
}

// The mask drops bits above the 24 colour bits, so the value fits six digits.
std::u16string colourOf(std::uint32_t rgb) { return u"#" + HexDigits(rgb & 0xFFFFFF, 6); }

/** A path for a one-line comment: no break can end it early and no trailing backslash can
 *  continue it onto the next line. */
std::u16string commentSafe(std::u16string_view text) {
  std::u16string out;
  // Each break or control character becomes one question mark, and U+2028 and U+2029 count as
  // breaks too. A path ending in a backslash, such as C:\data\, comes out as C:\data\. with a dot
  // after it.
  for (const char16_t c : text) out += (c < 0x20 || c == 0x2028 || c == 0x2029) ? u'?' : c;
  if (!out.empty() && out.back() == u'\\') out += u'.';
  return out;
}

std::u16string htmlEscaped(std::u16string_view text) { return HtmlEscaped(text, true); }

// Declared ahead because rtfEscapedName calls it before its definition.
std::string ascii(std::u16string_view s);

/** A font name for the font table: a semicolon or a control character would end its entry. */
std::string rtfEscapedName(std::u16string_view name) {
  std::u16string kept;
  for (const char16_t c : name)
    if (c != u';' && c >= 0x20) kept += c;
  return ascii(RtfEscapedName(kept));
}

std::string ascii(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  // One character out for each unit in, so columns keep their width even where a question mark
  // stands in.
  for (const char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

bool isBreakUnit(char16_t u) noexcept { return u == 13 || u == 10 || u == 12; }

/** Blank cells and units of the hex column, written for HTML (`nbsp`) or plain text. */
class THexCells {
public:
  THexCells(const THexLayout& layout, std::u16string_view blank) : FLayout(layout), FBlank(blank) {}
  // Returns a gap as wide as a cell of hex digits, so partial rows stay aligned: five for four
  // digits and a blank, three for two digits and a blank. In paired mode the width depends on the
  // position, so a blank advances the grouping as a unit does.
  [[nodiscard]] std::u16string Blank() {
    if (!FLayout.Binary) return Repeat(5);
    if (FLayout.HexChars == 2) return Repeat(3);
    return Paired(true, 0);
  }
  [[nodiscard]] std::u16string Unit(char16_t u, bool bHtml) {
    // Binary mode is tested first, so bytes 10, 12 and 13 show as digits there and get a name only
    // in text mode.
    if (FLayout.Binary) {
      if (FLayout.HexChars == 2) return HexDigits(u, 2) + u" ";
      return Paired(false, u);
    }
    if (isBreakUnit(u)) {
      const std::u16string_view name = u == 13 ? u"CR" : u == 10 ? u"LF" : u"BR";
      if (bHtml) return u"&lt;" + std::u16string(name) + u"&gt; ";
      return u"<" + std::u16string(name) + u">; ";
    }
    return HexDigits(u, 4) + u" ";
  }

private:
  std::u16string Repeat(int n) const {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += FBlank;
    return out;
  }
  // Groups bytes in twos, with a blank after the second: AABB CCDD. FPair counts the columns
  // written. At 0 the byte takes 2 columns and no blank; at 2 it takes 3, reaching 5, where the
  // next pair starts.
  std::u16string Paired(bool bBlank, char16_t u) {
    const bool spaced = FPair % 5 != 0;
    FPair += spaced ? 3 : 2;
    if (bBlank) return Repeat(spaced ? 3 : 2);
    return HexDigits(u, 2) + (spaced ? u" " : u"");
  }
  THexLayout FLayout;
  std::u16string FBlank;
  int FPair = 0;
};

}  // namespace

std::u16string GlyphText(std::u16string_view units, const THexLayout& layout, bool bAscii, std::u16string_view add,
                         bool bFormatted) {
  std::u16string out;
  // At least 1, so the remainder below never divides by zero.
  const std::size_t n = static_cast<std::size_t>(std::max(1, layout.BytesPerRow));
  for (std::size_t i = 0; i < units.size(); ++i) {
    out += UnitGlyph(units[i], bAscii, layout.Binary);
    // The break follows each full row: with 16 per row, 20 units get one break and an unfinished
    // last row, while 32 units end with a break. Without bFormatted, add is not used.
    if (bFormatted && (i + 1) % n == 0) {
      out += add;
      out += kHexCrLf;
    }
  }
  return out;
}

// Expects at least one unit, as the Pascal bound is size minus 1; CopyAsArrayToClipboard returns
// early on an empty selection.
std::u16string ArrayText(THexArrayFormat format, std::u16string_view rawUnits, bool bBinary, std::u16string_view path,
                         std::u16string_view now) {
  const std::int64_t size = static_cast<std::int64_t>(rawUnits.size());
  std::u16string declaration, prefix, separator = u",", indent = u"\t", trailer;
  // Items per line; Java and Pascal set their own below.
  int k = 12;
  switch (format) {
    case THexArrayFormat::Basic:
      declaration = bBinary ? u"Dim rawData As Byte() = { _" : u"Dim rawData As UShort() = { _";
      prefix = u"&H";
      // A continuation underscore needs a blank before it.
      separator = u", _";
      trailer = u" _\r\n}\r\n";
      break;
    case THexArrayFormat::CSharp:
      declaration = bBinary ? u"byte[] rawData = {" : u"ushort[] rawData = {";
      prefix = u"0x";
      trailer = u"\r\n};\r\n";
      break;
    case THexArrayFormat::C:
      // Text units are 16 bits wide: an unsigned short holds them in every C compiler.
      declaration = (bBinary ? u"unsigned char rawData[" : u"unsigned short rawData[") + decimalOf(size) + u"] = {";
      prefix = u"0x";
      trailer = u"\r\n};\r\n";
      break;
    case THexArrayFormat::Java:
      declaration = bBinary ? u"byte rawData[] = {" : u"short rawData[] = {";
      // Java's byte and short are signed, so a literal such as 0xFF needs the cast to fit. The
      // longer prefix goes with fewer items per line.
      prefix = bBinary ? u"(byte)0x" : u"(short)0x";
      k = 6;
      trailer = u"\r\n};\r\n";
      break;
    case THexArrayFormat::Pascal:
      // Pascal states the last index, not the count: 16 units give 0..15.
      declaration = u"RawData: array[0.." + decimalOf(size - 1) + (bBinary ? u"] of Byte = (" : u"] of Word = (");
      prefix = u"$";
      k = 15;
      indent = u"  ";
      trailer = u"\r\n);\r\n";
      break;
  }
  const std::u16string comment = format == THexArrayFormat::Basic ? u"' " : u"// ";
  std::u16string out = comment + commentSafe(path) + u"\r\n" + comment + commentSafe(now) + u"\r\n";
  out += declaration + u"\r\n" + indent;
  for (std::int64_t i = 1; i <= size; ++i) {
    out += prefix + HexDigits(rawUnits[static_cast<std::size_t>(i - 1)], bBinary ? 2 : 4);
    // Leaves before a separator is added, so the last item has none even when it fills its line.
    // With 14 items and 12 per line, the break comes after item 12 and the list ends after item
    // 14.
    if (i == size) break;
    if (i % k != 0) out += u", ";
    else out += separator + u"\r\n" + indent;
  }
  return out + trailer;
}

std::u16string HtmlText(const THexCopySource& s) {
  const int n = std::max(1, s.Layout.BytesPerRow);
  // Escaped once and used twice, in the title and in the heading.
  const std::u16string path = htmlEscaped(s.Path);
  std::u16string out;
  auto line = [&out](std::u16string_view text) {
    out += text;
    out += kHexCrLf;
  };
  for (const std::u16string_view head :
       {u"<!DOCTYPE HTML>", u"<html>", u"<head>", u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">",
        u"<meta name=\"Generator\" content=\"Wexo\">"}) {
    line(head);
  }
  line(u"<title>" + path + u"</title>");
  line(u"<style type=\"text/css\">");
  line(u"  .background { background-color:" + colourOf(s.Background) + u"}");
  line(u"  .address { color:" + colourOf(s.Address) + u"}");
  line(u"  .hex { color:" + colourOf(s.Hex) + u"}");
  line(u"  .ansi { color:" + colourOf(s.Ansi) + u"}");
  for (const std::u16string_view head : {u"</style>", u"</head>", u"<body>", u"<div class=\"background\">"}) line(head);
  line(u"<h4 class=\"address\">" + path + u"</h4>");
  line(u"<pre>");
  // Both labels are padded to 10 characters, the width of the eight address digits, the colon and
  // the blank below, so the ruler starts above the hex column.
  line(std::u16string(s.Layout.Binary ? u"<span class=\"address\">8bit      " : u"<span class=\"address\">16bit     ") +
       htmlEscaped(s.Ruler) + (s.TextAsAscii ? u"  ASCII" : u"  ANSI") + u"</span>");

  // Integer division finds the row start: with 16 per row, offset 18 gives address 16, and the 2
  // cells before the selection are left blank.
  std::int64_t a = (s.FirstOffset / n) * n;
  out += u"<span class=\"address\">" + HexDigits(static_cast<std::uint64_t>(a), 8) + u": </span>";
  // One object serves the whole dump, since the byte grouping runs on through padding and units
  // alike.
  THexCells cells(s.Layout, u"&nbsp;");
  std::u16string hexline, ansiline;
  const int sx = static_cast<int>(s.FirstOffset % n);
  for (int i = 0; i < sx; ++i) {
    hexline += cells.Blank();
    ansiline += u"&nbsp;";
  }
  // Writes the row but does not clear it; the loop clears both columns before starting the next.
  auto closeRow = [&] {
    out += u"<span class=\"hex\">" + hexline + u"; </span>" + u"<span class=\"ansi\">" + ansiline + u"</span>";
    out += kHexCrLf;
  };
  for (std::size_t i = 0; i < s.Units.size(); ++i) {
    const std::int64_t offset = s.FirstOffset + static_cast<std::int64_t>(i);
    // Without the test on i, a selection starting on a row boundary would open with an empty row.
    if (i > 0 && offset % n == 0) {
      closeRow();
      a += n;
      out += u"<span class=\"address\">" + HexDigits(static_cast<std::uint64_t>(a), 8) + u": </span>";
      hexline.clear();
      ansiline.clear();
    }
    hexline += cells.Unit(s.Units[i], true);
    // Escaped one glyph at a time, so characters such as < and & show as text and do not become
    // markup.
    ansiline += htmlEscaped(std::u16string(1, UnitGlyph(s.Units[i], s.TextAsAscii, s.Layout.Binary)));
  }
  const std::int64_t end = s.FirstOffset + static_cast<std::int64_t>(s.Units.size());
  // A selection ending on a boundary needs no padding. With 16 per row, an end at 34 leaves 2
  // cells used and adds 14 blanks.
  if (end % n != 0) {
    for (std::int64_t i = end % n; i < n; ++i) {
      hexline += cells.Blank();
      ansiline += u"&nbsp;";
    }
  }
  closeRow();
  for (const std::u16string_view tail : {u"</pre>", u"</div>", u"</body>", u"</html>"}) line(tail);
  return out;
}

// Builds the RTF and the plain text side by side, row for row. The glyph column is kept twice,
// because an escaped glyph takes several characters in RTF but one in the plain text.
TRtfCopy RtfText(const THexCopySource& s) {
  const int n = std::max(1, s.Layout.BytesPerRow);
  TRtfCopy out;
  std::string& rtf = out.Rtf;
  std::u16string& plain = out.Plain;
  rtf += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\nouicompat\\deflang1053{\\fonttbl{\\f0\\fnil\\fcharset0 " +
         rtfEscapedName(s.FontName) + ";}}\r\n";
  // Later codes refer to these entries by position: cf1 is the address, cf2 the hex and cf3 the
  // glyphs. Reordering them recolours the dump; the colours in the source struct are not used
  // here.
  rtf += "{\\colortbl\\red255\\green255\\blue255;\\red0\\green0\\blue120;\\red0\\green0\\blue0;\\red180\\green0\\blue180;}\r\n";
  rtf += "\\deflang1033\\pard\\plain\\f0\\fs20\\sa100 \\cb0\r\n";
  const std::string ruler = ascii(s.Ruler);
  rtf += std::string("\\cf1 ") + (s.Layout.Binary ? "8bit      " : "16bit     ") + ruler +
         (s.TextAsAscii ? "  ASCII" : "  ANSI") + "\\par\\pard\r\n";
  plain += (s.Layout.Binary ? u"8bit      " : u"16bit      ") + s.Ruler + (s.TextAsAscii ? u"  ASCII" : u"  ANSI") + u"\r\n";

  std::int64_t a = (s.FirstOffset / n) * n;
  plain += HexDigits(static_cast<std::uint64_t>(a), 8) + u"  ";
  rtf += "\\cf1 " + ascii(HexDigits(static_cast<std::uint64_t>(a), 8)) + "  \\cf2 ";
  THexCells cells(s.Layout, u" ");
  std::u16string hexline, glyphline;
  std::string escline;
  const int sx = static_cast<int>(s.FirstOffset % n);
  for (int i = 0; i < sx; ++i) {
    hexline += cells.Blank();
    escline += ' ';
    glyphline += u' ';
  }
  for (std::size_t i = 0; i < s.Units.size(); ++i) {
    const std::int64_t offset = s.FirstOffset + static_cast<std::int64_t>(i);
    if (i > 0 && offset % n == 0) {
      rtf += ascii(hexline) + "  \\cf3 " + escline + "\\par\r\n";
      plain += hexline + u"  " + glyphline + u"\r\n";
      a += n;
      // RTF swallows one blank after a control word, so one blank before \cf2 and two after it
      // show as two, matching the plain text.
      rtf += "\\cf1 " + ascii(HexDigits(static_cast<std::uint64_t>(a), 8)) + " \\cf2  ";
      plain += HexDigits(static_cast<std::uint64_t>(a), 8) + u"  ";
      hexline.clear();
      glyphline.clear();
      escline.clear();
    }
    const char16_t u = s.Units[i];
    const char16_t glyph = UnitGlyph(u, s.TextAsAscii, s.Layout.Binary);
    hexline += cells.Unit(u, false);
    glyphline += glyph;
    const bool plainGlyph = glyph <= 0xFF && (glyph == u' ' || glyph == u'.' || (glyph >= u'0' && glyph <= u'9') ||
                                              (glyph >= u'A' && glyph <= u'Z') || (glyph >= u'a' && glyph <= u'z'));
    // Above 127 a glyph goes as its Unicode value (a code-page byte would be read as another
    // character, four hex digits as a byte and text); below, as its byte.
    if (plainGlyph) escline += static_cast<char>(glyph);
    else if (glyph > 0x7F) escline += "\\u" + std::to_string(static_cast<std::int16_t>(glyph)) + "?";
    else escline += "\\'" + ascii(HexDigits(glyph, 2));
  }
  const std::int64_t end = s.FirstOffset + static_cast<std::int64_t>(s.Units.size());
  if (end % n != 0) {
    for (std::int64_t i = end % n; i < n; ++i) {
      hexline += cells.Blank();
      escline += ' ';
      glyphline += u' ';
    }
  }
  // The last row is still pending after the loop; the brace closes the group opened by the RTF
  // header.
  rtf += ascii(hexline) + "  \\cf3 " + escline + "\\par\r\n}";
  plain += hexline + u"  " + glyphline + u"\r\n";
  return out;
}

}  // namespace wexo::hexview
