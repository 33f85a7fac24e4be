/** @file QXUniUtilsVisible.cpp
 *  The views that make control characters, spaces, tabs and the upper half of 8-bit code pages
 *  visible: for the editor's special-character views, the hex view and exports. */
#include "text/strings/QXUniUtils.h"

#include <array>
#include <map>
#include <mutex>

#include "platform/Codec.h"

namespace wexo {

namespace {

/** Glyphs of U+0000 .. U+001F. */
constexpr std::array<char16_t, 32> kControlGlyphs{
    u'\u25AB', u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u25CF',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u2584', u'\u21A8',
    u'\u2191', u'\u2193', u'\u25A0', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

/** U+007F .. U+00FE as code page 437 shows those bytes, with the glyphs this view prefers for
 *  7F, E1, E6, F8, F9 and FA. */
constexpr std::array<char16_t, 0x80> kOemUpperHalf{
    u'\u2302',  // 7F
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',  // 80
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',  // 90
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',  // A0
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',  // B0
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',  // C0
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',  // D0
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u03B2', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u03BC', u'\u03C4',  // E0
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',  // F0
    u'\u25CB', u'\u25CF', u'\u2219', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0'};

/** U+0080 .. U+009F as Windows-1252 reads those bytes; "." where it defines none. */
constexpr std::array<char16_t, 0x20> kWindows1252C1{
    u'\u20AC', u'.',      u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'.',      u'\u017D', u'.',
    u'.',      u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'.',      u'\u017E', u'\u0178'};

constexpr char16_t kUpperHalfFirst = 0x7F;
constexpr char16_t kTabGlyph = u'\u25CB';

/** U+007F .. U+00FF as one code page reads those bytes. */
using ByteTable = std::array<char16_t, 0x81>;

/** Break markers; 0 for a character that has none. */
constexpr char16_t breakMarker(char16_t c) noexcept {
  switch (c) {
    case u'\n': return u'\u00AC';
    case u'\r': return u'\u00A4';
    case u'\f': return u'\u00B6';
    case u'\t': return kTabGlyph;
    default: return 0;
  }
}

int resolveCodePage(int codePage) noexcept {
  switch (codePage) {
    case 0:
    case 3: return platform::ansiCodePage();  // the system and the thread ANSI code page
    case 1: return platform::oemCodePage();
    default: return codePage;
  }
}

/** Each byte is decoded on its own, so that a lead byte of a multi-byte code page cannot shift
 *  the bytes after it. A byte the code page does not define keeps its own value. */
ByteTable buildByteTable(int codePage) {
  ByteTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char16_t>(kUpperHalfFirst + i);
  if (!platform::isCodePageSupported(codePage)) return table;
  platform::Codec codec(codePage);
  std::u16string decoded;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const char byte = static_cast<char>(kUpperHalfFirst + i);
    decoded.clear();
    codec.reset();
    codec.decode(std::string_view(&byte, 1), decoded, true);
    if (decoded.size() == 1 && codec.invalidBytes() == 0) table[i] = decoded[0];
  }
  return table;
}

/** Tables are built once per code page and kept for the life of the program; the map's
 *  entries never move, so a returned table stays valid. */
const ByteTable& byteTable(int codePage) {
  static std::mutex lock;
  static std::map<int, ByteTable> tables;
  const std::lock_guard<std::mutex> guard(lock);
  auto it = tables.find(codePage);
  if (it == tables.end()) it = tables.emplace(codePage, buildByteTable(codePage)).first;
  return it->second;
}

/** One character of the white-space views. `tabMarker` shows a tab as "»", `tabGlyph` as its
 *  control glyph (as `oem` does too). */
char16_t whitespaceView(char16_t c, bool spaces, bool oem, bool tabMarker, bool tabGlyph) noexcept {
  if (spaces) {
    if (c == u' ') return u'\u00B7';
    if (c == u'\u00A0') return u'\u00A6';
  }
  if (c == u'\t') {
    if (tabMarker) return u'\u00BB';
    return oem || tabGlyph ? kTabGlyph : c;
  }
  if (c < kControlGlyphs.size()) return kControlGlyphs[c];
  if (oem) return (c >= kUpperHalfFirst && c <= 0xFE) ? kOemUpperHalf[c - kUpperHalfFirst] : c;
  return (c >= 0x80 && c <= 0x9F) ? u' ' : c;
}

}  // namespace

void ShowControlChars(std::span<char16_t> s, bool bBreaks, int codePage) {
  // U+001A always shows as a dot; U+0000 only at the system code page.
  const bool dottedNul = codePage == 0;
  const ByteTable* table = nullptr;
  for (char16_t& c : s) {
    if (bBreaks) {
      if (const char16_t marker = breakMarker(c); marker != 0) {
        c = marker;
        continue;
      }
    }
    if (c < kControlGlyphs.size()) {
      c = (c == 0x1A || (dottedNul && c == 0x00)) ? u'.' : kControlGlyphs[c];
    } else if (c >= kUpperHalfFirst && c <= 0xFF) {
      if (table == nullptr) table = &byteTable(resolveCodePage(codePage));
      c = (*table)[c - kUpperHalfFirst];
    }
  }
}

void ShowControlCharsAnsi(std::span<char16_t> s, bool bBreaks) {
  for (char16_t& c : s) {
    if (bBreaks) {
      if (const char16_t marker = breakMarker(c); marker != 0) {
        c = marker;
        continue;
      }
    }
    if (c < 0x20 || c == 0x7F) {
      c = u'.';
    } else if (c >= 0x80 && c <= 0x9F) {
      c = kWindows1252C1[c - 0x80];
    }
  }
}

void ShowWhitespace(std::u16string& s, bool bSpaces, bool bOEM, bool bTab) {
  for (char16_t& c : s) c = whitespaceView(c, bSpaces, bOEM, bTab, false);
}

void TQXUniUtils::WSubstituteControlCharsB(std::u16string& s, int len, bool bViewSpaces, bool bAscii,
                                           bool bViewTab) noexcept {
  const std::size_t length = len <= 0 ? 0 : std::min(s.size(), static_cast<std::size_t>(len));
  for (std::size_t i = 0; i < length; ++i) s[i] = whitespaceView(s[i], bViewSpaces, bAscii, false, bViewTab);
}

}  // namespace wexo
