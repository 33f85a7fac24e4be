/** @file QXUniUtilsTabs.cpp
 *  The wide-string utilities for tabs, white space, buffers, character classes and the UTF-8
 *  tests. */
#include "text/strings/QXUniUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <unicode/uchar.h>

#include "platform/File.h"

namespace wexo {

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kNoBreakSpace = u'\u00A0';

/** The part of a buffer that its `len` names and that exists. */
std::size_t usableLength(std::size_t bufferSize, int len) noexcept {
  return len <= 0 ? 0 : std::min(bufferSize, static_cast<std::size_t>(len));
}

std::size_t effectiveTabSize(int TabSize) noexcept {
  return static_cast<std::size_t>(std::max(TabSize, 1));
}

/** The length of `text` with its tabs expanded. */
std::size_t expandedLength(std::u16string_view text, std::size_t tabSize) noexcept {
  std::size_t column = 0;
  for (const char16_t c : text) column += c == kTab ? tabSize - column % tabSize : 1;
  return column;
}

/** Writes `text` with its tabs expanded to `out` (room for expandedLength characters). */
void expandInto(std::u16string_view text, std::size_t tabSize, char16_t fill, char16_t* out) noexcept {
  std::size_t column = 0;
  std::size_t from = 0;
  for (std::size_t tab = text.find(kTab); tab != std::u16string_view::npos; tab = text.find(kTab, from)) {
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(tab),
              out + column);
    column += tab - from;
    const std::size_t width = tabSize - column % tabSize;
    std::fill_n(out + column, width, fill);
    column += width;
    from = tab + 1;
  }
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), out + column);
}

std::u16string expandTabs(std::u16string_view S, int TabSize, bool& bChanged, char16_t SpaceChar) {
  bChanged = S.find(kTab) != std::u16string_view::npos;
  if (!bChanged) return std::u16string(S);
  const std::size_t tabSize = effectiveTabSize(TabSize);
  std::u16string result(expandedLength(S, tabSize), u'\0');
  expandInto(S, tabSize, SpaceChar, result.data());
  return result;
}

bool isTrimmedBlank(char16_t c) noexcept {
  return c == kTab || c == u' ' || c == kNoBreakSpace;
}

bool isWhiteSpace(char16_t c) noexcept {
  if ((c >= 0x09 && c <= 0x0D) || c == u' ' || c == 0x85 || c == kNoBreakSpace) return true;
  if (c < 0x100) return false;
  const auto type = static_cast<UCharCategory>(u_charType(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isZeroWidth(char16_t c) noexcept {
  return c == u'\u200B' || c == u'\u200C' || c == u'\u200D' || c == u'\uFEFF';
}

/** Characters x1 .. min(last, x2) (1-based) hold nothing above U+00FF and no tab. */
bool ansiBetween(std::u16string_view w, std::size_t last, int x1, int x2) noexcept {
  const std::size_t first = static_cast<std::size_t>(std::max(x1, 1));
  if (x2 <= 0) return true;
  last = std::min(last, static_cast<std::size_t>(x2));
  for (std::size_t i = first; i <= last; ++i) {
    const char16_t c = w[i - 1];
    if (c > 0xFF || c == kTab) return false;
  }
  return true;
}

// ---- UTF-8 ----

struct PairCounts {
  std::uint64_t LeadPairs = 0;   // a continuation byte after a lead byte
  std::uint64_t AsciiPairs = 0;  // a continuation byte after an ASCII byte
};

/** Counts the pairs of adjacent bytes inside `block`. Returns whether a byte after the first is
 *  0x80 or above. */
bool countPairs(const unsigned char* block, std::size_t size, PairCounts& counts) noexcept {
  bool high = false;
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char c = block[i];
    if (c < 0x80) continue;
    high = true;
    if ((c & 0xC0) != 0x80) continue;
    const unsigned char before = block[i - 1];
    if (before >= 0xC0) {
      ++counts.LeadPairs;
    } else if (before < 0x80) {
      ++counts.AsciiPairs;
    }
  }
  return high;
}

/** RFC 3629: no overlong forms, no encoded surrogates, nothing above U+10FFFF. A sequence that
 *  runs past `size` is well formed as far as it goes when `cutOff` says that more bytes follow. */
bool wellFormedUtf8(const unsigned char* bytes, std::size_t size, bool cutOff) noexcept {
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte; later bytes are 80..BF
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3;
      low = 0xA0;
    } else if (lead == 0xED) {
      length = 3;
      high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      length = 3;
    } else if (lead == 0xF0) {
      length = 4;
      low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4;
      high = 0x8F;
    } else {
      return false;  // a continuation byte, C0, C1 or F5..FF
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= size) return cutOff;
      const unsigned char next = bytes[i + k];
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// ---- Free routines ------------------------------------------------------------------------------

std::u16string ExpandTabs(std::u16string_view S, int TabSize, bool& bChanged, char16_t SpaceChar) {
  return expandTabs(S, TabSize, bChanged, SpaceChar);
}

void ReplaceLeadingChar(std::u16string& s, char16_t c1, char16_t c2) noexcept {
  for (char16_t& c : s) {
    if (c != c1) break;
    c = c2;
  }
}

void ReplaceAllChars(std::u16string& s, char16_t c1, char16_t c2) noexcept {
  std::replace(s.begin(), s.end(), c1, c2);
}

void MoveWideChars(const char16_t* source, char16_t* dest, std::ptrdiff_t count) noexcept {
  if (count <= 0 || source == nullptr || dest == nullptr) return;
  std::memmove(dest, source, static_cast<std::size_t>(count) * sizeof(char16_t));
}

void WSetLength(std::u16string& s, int n) {
  if (n > 0) s.resize(static_cast<std::size_t>(n));
}

bool IsWellFormedUtf8(std::string_view bytes, bool cutOff) noexcept {
  return wellFormedUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), cutOff);
}

bool LooksLikeUtf8(std::string_view bytes, bool& isPlain) noexcept {
  const std::size_t size = std::min(bytes.size(), kLooksLikeUtf8Limit);
  if (size <= 1) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  PairCounts counts;
  isPlain = !countPairs(data, size, counts);
  if (counts.LeadPairs <= counts.AsciiPairs) return false;
  return wellFormedUtf8(data, size, bytes.size() > size);
}

// ---- TQXUniUtils: tabs ---------------------------------------------------------------------------

std::u16string TQXUniUtils::WConvertTabToSpace(std::u16string_view S, int TabSize, bool& bChanged,
                                               char16_t SpaceChar) {
  return expandTabs(S, TabSize, bChanged, SpaceChar);
}

int TQXUniUtils::WConvertTabToSpaceB(std::u16string& S, std::u16string& ST, int len, int TabSize, bool& bChanged,
                                     char16_t SpaceChar) {
  constexpr std::size_t kSpareRoom = 200;
  bChanged = false;
  const std::size_t length = usableLength(S.size(), len);
  if (length == 0) return 0;
  const std::u16string_view text(S.data(), length);
  bChanged = text.find(kTab) != std::u16string_view::npos;
  const std::size_t tabSize = effectiveTabSize(TabSize);
  const std::size_t expanded = expandedLength(text, tabSize);
  if (ST.size() < expanded + 1) ST.resize(expanded + kSpareRoom);
  expandInto(text, tabSize, SpaceChar, ST.data());
  ST[expanded] = u'\0';
  if (S.size() < expanded) S.resize(expanded + kSpareRoom);
  std::copy_n(ST.data(), expanded, S.data());
  return static_cast<int>(expanded);
}

std::u16string TQXUniUtils::WConvertSpaceToTab(std::u16string_view S, int TabSize, bool bLeading, bool& bChanged) {
  bChanged = false;
  if (S.empty()) return std::u16string(S);
  bool expandedAny = false;
  const std::u16string T = expandTabs(S, TabSize, expandedAny, u' ');
  const std::size_t tabSize = effectiveTabSize(TabSize);
  if (T.size() < tabSize) return std::u16string(S);
  std::size_t end = T.size();  // 1-based last column the walk may cover
  if (bLeading) {
    end = std::min(T.find_first_not_of(u' '), T.size());
    if (end == 0) return std::u16string(S);
  }
  std::u16string result;
  result.reserve(T.size());
  bool wroteTab = false;
  std::size_t p = 1;
  while (p < end) {
    const char16_t c = T[p - 1];
    if (c != u' ') {
      result.push_back(c);
      ++p;
      continue;
    }
    const std::size_t toStop = tabSize - (p - 1) % tabSize;
    const std::size_t runEnd = p + toStop - 1;
    if (toStop >= 2 && runEnd <= end &&
        std::all_of(T.begin() + static_cast<std::ptrdiff_t>(p), T.begin() + static_cast<std::ptrdiff_t>(runEnd),
                    [](char16_t next) { return next == u' '; })) {
      result.push_back(kTab);
      wroteTab = true;
      p += toStop;
    } else {
      result.push_back(u' ');
      ++p;
    }
  }
  result.append(T, p - 1);
  bChanged = wroteTab && !QXWideStrComp(result, S);
  return result;
}

int TQXUniUtils::WCalcTabs(std::u16string_view s) noexcept {
  return static_cast<int>(std::count(s.begin(), s.end(), kTab));
}

int TQXUniUtils::WCalcLines(std::u16string_view s) noexcept {
  int lines = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      ++lines;
    } else if (s[i] == u'\n') {
      ++lines;
    }
  }
  return lines;
}

// ---- TQXUniUtils: white space -------------------------------------------------------------------

std::u16string TQXUniUtils::WRemoveTrailing(std::u16string_view s, bool& bChanged) {
  std::size_t length = s.size();
  while (length > 0 && (s[length - 1] <= u' ' || s[length - 1] == kNoBreakSpace)) --length;
  bChanged = length != s.size();
  return std::u16string(s.substr(0, length));
}

std::u16string TQXUniUtils::WRemoveZeroWidthSpaces(std::u16string_view S, bool& bChanged) {
  // The whole string counts: a U+0000 (a zero byte of a binary document) does not end it.
  std::u16string result;
  result.reserve(S.size());
  std::copy_if(S.begin(), S.end(), std::back_inserter(result), [](char16_t c) { return !isZeroWidth(c); });
  bChanged = result.size() != S.size();
  return result;
}

void TQXUniUtils::WideTrimBuffer(std::u16string& S, int& len) noexcept {
  const std::size_t length = usableLength(S.size(), len);
  std::size_t first = 0;
  while (first < length && isTrimmedBlank(S[first])) ++first;
  std::size_t last = length;
  while (last > first && isTrimmedBlank(S[last - 1])) --last;
  if (first > 0) std::copy(S.begin() + static_cast<std::ptrdiff_t>(first), S.begin() + static_cast<std::ptrdiff_t>(last), S.begin());
  len = static_cast<int>(last - first);
}

void TQXUniUtils::WSubstituteCharsB(std::u16string& s, int len, char16_t cs, char16_t cr) noexcept {
  const auto end = s.begin() + static_cast<std::ptrdiff_t>(usableLength(s.size(), len));
  std::replace(s.begin(), end, cs, cr);
}

void TQXUniUtils::WSubstituteWhiteSpace(std::u16string& s, int len, char16_t cr) noexcept {
  const std::size_t length = usableLength(s.size(), len);
  for (std::size_t i = 0; i < length; ++i) {
    if (s[i] != kTab && isWhiteSpace(s[i])) s[i] = cr;
  }
}

// ---- TQXUniUtils: buffers ------------------------------------------------------------------------

void TQXUniUtils::WMove(const char16_t* Source, char16_t* Dest, std::ptrdiff_t Count) noexcept {
  MoveWideChars(Source, Dest, Count);
}

void TQXUniUtils::FillWideChar(char16_t* Buffer, std::ptrdiff_t Count, char16_t Value) noexcept {
  if (Count > 0 && Buffer != nullptr) std::fill_n(Buffer, Count, Value);
}

int TQXUniUtils::WInsert(std::u16string_view Sub, int x, std::u16string& S, int len) {
  const std::size_t length = usableLength(S.size(), len);
  const std::size_t at = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(x, 1, static_cast<std::ptrdiff_t>(length) + 1)) - 1;
  const std::size_t newLength = length + Sub.size();
  // The caller should have made room; a buffer without it grows rather than being overrun.
  if (S.size() < newLength) S.resize(newLength);
  std::copy_backward(S.begin() + static_cast<std::ptrdiff_t>(at), S.begin() + static_cast<std::ptrdiff_t>(length),
                     S.begin() + static_cast<std::ptrdiff_t>(newLength));
  std::copy(Sub.begin(), Sub.end(), S.begin() + static_cast<std::ptrdiff_t>(at));
  return static_cast<int>(newLength);
}

int TQXUniUtils::WDelete(std::u16string& S, int len, int x, int l) noexcept {
  const std::size_t length = usableLength(S.size(), len);
  if (x < 1 || static_cast<std::size_t>(x) > length || l <= 0) return static_cast<int>(length);
  const std::size_t at = static_cast<std::size_t>(x) - 1;
  const std::size_t count = std::min(static_cast<std::size_t>(l), length - at);
  std::copy(S.begin() + static_cast<std::ptrdiff_t>(at + count), S.begin() + static_cast<std::ptrdiff_t>(length),
            S.begin() + static_cast<std::ptrdiff_t>(at));
  return static_cast<int>(length - count);
}

std::u16string TQXUniUtils::WBCopy(std::u16string_view S, int index, int len) {
  const std::size_t from = static_cast<std::size_t>(std::max(index, 1)) - 1;
  if (len <= 0 || from >= S.size()) return {};
  return std::u16string(S.substr(from, static_cast<std::size_t>(len)));
}

void TQXUniUtils::StrRemoveRight(std::u16string& s, int len) {
  WSetLength(s, len);
}

std::u16string TQXUniUtils::ASCIITostring(std::string_view s) {
  std::u16string result(s.size(), u'\0');
  std::transform(s.begin(), s.end(), result.begin(),
                 [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  return result;
}

std::string TQXUniUtils::stringToASCII(std::u16string_view w) {
  std::string result(w.size(), '\0');
  std::transform(w.begin(), w.end(), result.begin(), [](char16_t c) { return static_cast<char>(c & 0xFF); });
  return result;
}

// ---- TQXUniUtils: character classes --------------------------------------------------------------

bool TQXUniUtils::IsAnsi(std::u16string_view w, int len) noexcept {
  const std::u16string_view text = w.substr(0, usableLength(w.size(), len));
  return std::none_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

bool TQXUniUtils::IsBufferAnsi(std::u16string_view w, int len) noexcept {
  return IsStringAnsi(w.substr(0, usableLength(w.size(), len)));
}

bool TQXUniUtils::IsStringAnsi(std::u16string_view w) noexcept {
  return std::all_of(w.begin(), w.end(), [](char16_t c) { return c >= 0x20 && c <= 0xFF; });
}

bool TQXUniUtils::IsBufferAnsiBetween(std::u16string_view w, int len, int x1, int x2) noexcept {
  return ansiBetween(w, usableLength(w.size(), len), x1, x2);
}

bool TQXUniUtils::IsStringAnsiBetween(std::u16string_view w, int x1, int x2) noexcept {
  return ansiBetween(w, w.size(), x1, x2);
}

bool TQXUniUtils::IsAlphaNumeric(std::u16string_view w) noexcept {
  return std::any_of(w.begin(), w.end(), [](char16_t c) {
    return c == kTab || c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z');
  });
}

// ---- TQXUniUtils: UTF-8 file test ---------------------------------------------------------------

bool TQXUniUtils::FileMayBeUTF8(const std::string& FileName) {
  constexpr std::size_t kBlock = 128;
  constexpr std::size_t kChunk = kBlock * 512;  // read in chunks; never the whole file at once
  if (!platform::fileExists(FileName)) return false;
  platform::File file(FileName, platform::File::Mode::Read);
  std::vector<unsigned char> chunk(kChunk);
  PairCounts counts;
  for (;;) {
    const std::size_t got = file.read(chunk.data(), chunk.size());
    // Only the last read is short, so the 128-byte blocks keep their places in the file.
    for (std::size_t block = 0; block < got; block += kBlock) {
      countPairs(chunk.data() + block, std::min(kBlock, got - block), counts);
    }
    if (got < chunk.size()) break;
  }
  return counts.LeadPairs >= counts.AsciiPairs;
}

}  // namespace wexo
