// The plain search: a Horspool skip over the low byte of each unit, exact or on folded units.
#include "memo/find/QXFindMatcher.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>

namespace wexo::find {

namespace {

// Finds a needle in UTF-16 text in either direction and classifies the characters around a hit.
// TFindPattern folds its needle in the constructor when case is ignored, while Next and Prev fold
// the text on the fly through FoldedUnit, so no copy of the text is made. Both look at one unit
// per window, compare the rest only if that unit fits, and otherwise move by a precomputed
// distance. The delimiter and tag tests keep no state and are applied by the caller to a hit
// already found.
bool IsHigh(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

/** Simple case folding that keeps the UTF-16 length of the character. */
char32_t FoldCodePoint(char32_t cp) noexcept {
  const auto folded = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
  // A fold that would cross the BMP boundary is dropped and the character kept, because one unit
  // turning into two would shift every later offset.
  return (cp < 0x10000) == (folded < 0x10000) ? folded : cp;
}

/** The folded form of every BMP unit (surrogates map to themselves), built once. */
const char16_t* BmpFoldTable() noexcept {
  // The initializer runs at the first call and concurrent first callers wait for it, so later
  // lookups need no lock.
  static const std::unique_ptr<char16_t[]> table = [] {
    auto t = std::make_unique<char16_t[]>(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c)
      t[c] = (c >= 0xD800 && c <= 0xDFFF) ? static_cast<char16_t>(c) : static_cast<char16_t>(FoldCodePoint(c));
    return t;
  }();
  return table.get();
}

}  // namespace

char16_t FoldedUnit(std::u16string_view text, std::size_t i) noexcept {
  const char16_t c = text[i];
  if (!IsHigh(c) && !IsLow(c)) return BmpFoldTable()[c];
  if (IsHigh(c)) {
    // A high surrogate without its low half has no code point to fold and stands for itself; line
    // ends of a cut text are covered by the size test.
    if (i + 1 >= text.size() || !IsLow(text[i + 1])) return c;
    const char32_t f = FoldCodePoint(U16_GET_SUPPLEMENTARY(c, text[i + 1]));
    return static_cast<char16_t>(U16_LEAD(f));
  }
  if (i == 0 || !IsHigh(text[i - 1])) return c;
  const char32_t f = FoldCodePoint(U16_GET_SUPPLEMENTARY(text[i - 1], c));
  return static_cast<char16_t>(U16_TRAIL(f));
}

std::u16string FoldedCopy(std::u16string_view text) {
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = FoldedUnit(text, i);
  return out;
}

std::vector<std::u16string> SplitAtBreaks(std::u16string_view s) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'\r' && s[i] != u'\n') continue;
    lines.emplace_back(s.substr(start, i - start));
    // CR LF counts as one break: in "a\r\nb" the break at 1 also consumes index 2, so the next
    // line starts at 3. Without this an empty line would appear between "a" and "b".
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < s.size()) lines.emplace_back(s.substr(start));
  return lines;
}

bool EqualAt(std::u16string_view text, std::size_t at, std::u16string_view pattern, bool bCase) noexcept {
  // Testing at first keeps the unsigned subtraction from wrapping around.
  if (at > text.size() || text.size() - at < pattern.size()) return false;
  if (bCase) return text.substr(at, pattern.size()) == pattern;
  for (std::size_t k = 0; k < pattern.size(); ++k)
    if (FoldedUnit(text, at + k) != FoldedUnit(pattern, k)) return false;
  return true;
}

TFindPattern::TFindPattern(std::u16string_view Find, bool bCase) : FFind(bCase ? std::u16string(Find) : FoldedCopy(Find)), FCase(bCase) {
  const auto m = static_cast<std::uint32_t>(FFind.size());
  FShift.fill(m == 0 ? 1 : m);
  FBackShift.fill(m == 0 ? 1 : m);
  // Distance from a unit to the needle's end; later positions overwrite earlier ones, so the
  // smallest stays. For "abcab" a gives 1, b 3, c 2 and other bytes 5. The last unit is left out,
  // as its distance of 0 would stop the loop in Next. Units that merely share a low byte can only
  // shorten a skip, never lose a hit.
  for (std::uint32_t k = 0; k + 1 < m; ++k) FShift[FFind[k] & 0xFF] = m - 1 - k;
  // The mirror for Prev: running down to 1 leaves the smallest index, so "abcab" gives b 1, c 2, a
  // 3. Index 0 is left out for the same reason.
  for (std::uint32_t k = m; k-- > 1;) FBackShift[FFind[k] & 0xFF] = k;
}

bool TFindPattern::MatchesAt(std::u16string_view text, std::size_t at) const noexcept {
  for (std::size_t k = 0; k < FFind.size(); ++k)
    if (UnitAt(text, at + k) != FFind[k]) return false;
  return true;
}

std::size_t TFindPattern::Next(std::u16string_view text, std::size_t from, std::size_t to) const noexcept {
  const std::size_t m = FFind.size();
  to = std::min(to, text.size());
  if (m == 0 || from > to || to - from < m) return npos;
  const char16_t last = FFind[m - 1];
  if (FCase) {
    const char16_t* p = text.data();
    for (std::size_t i = from; i + m <= to;) {
      const char16_t c = p[i + m - 1];
      if (c == last && std::u16string_view(p + i, m - 1) == std::u16string_view(FFind.data(), m - 1)) return i;
      // With "abcab" in "xxabcab" the window at 0 ends on c, skips 2, and the window at 2 matches.
      // A window that fails after its last unit fitted skips by the same table.
      i += FShift[c & 0xFF];
    }
    return npos;
  }
  for (std::size_t i = from; i + m <= to;) {
    const char16_t c = UnitAt(text, i + m - 1);
    if (c == last && MatchesAt(text, i)) return i;
    i += FShift[c & 0xFF];
  }
  return npos;
}

std::size_t TFindPattern::Prev(std::u16string_view text, std::size_t from, std::size_t to) const noexcept {
  const std::size_t m = FFind.size();
  to = std::min(to, text.size());
  if (m == 0 || from > to || to - from < m) return npos;
  const char16_t first = FFind[0];
  for (std::size_t i = to - m;;) {
    const char16_t c = UnitAt(text, i);
    if (c == first && MatchesAt(text, i)) return i;
    const std::size_t s = FBackShift[c & 0xFF];
    // Compared before subtracting, since i is unsigned and would wrap below zero instead of ending
    // the search.
    if (i < from + s) return npos;
    i -= s;
  }
}

bool IsFindDelimiter(char16_t c, std::u16string_view UserDelimiters) noexcept {
  switch (c) {
    case u'\t': case u' ': case u'\u00A0': case u'(': case u')': case u'[': case u']': case u'{': case u'}':
    case u',': case u'.': case u';': case u':': case u'"': case u'=': case u'<': case u'>': case u'+':
    case u'-': case u'/': case u'\\': case u'?': case u'!': case u'|': case u'\u00A8': case u'\u00A4':
    case u'&': case u'\u00B4': case u'`': case u'^': case u'*': case u'#': case u'$': case u'%': case u'\'':
    case u'\u180E': case u'\u202F': case u'\u205F': case u'\u3000': case u'\uFEFF': case u'\r': case u'\n':
      return true;
    default: break;
  }
  if (c >= 0x2000 && c <= 0x200B) return true;
  return UserDelimiters.find(c) != std::u16string_view::npos;
}

bool IsTagDelimiter(char16_t c) noexcept {
  switch (c) {
    case u' ': case u'(': case u')': case u'[': case u']': case u'{': case u'}': case u',': case u'.':
    case u':': case u';': case u'"': case u'=': case u'<': case u'>': case u'+': case u'-': case u'/':
    case u'\\': case u'?': case u'!': case u'\u00A4': case u'%': case u'&': case u'\u00B4': case u'`':
    case u'^': case u'*': case u'\'': case u'\r': case u'\n':
      return true;
    default: return false;
  }
}

bool IsTagNameHit(std::u16string_view row, std::size_t at) noexcept {
  if (at >= row.size() || row[at] == u'<') return false;
  // Counts down to index 0 inclusive, starting at the hit's own first character. In "<div class" a
  // hit at 1 reaches "<" and is a tag name; a hit at 5 stops at the blank and is not.
  for (std::size_t i = at + 1; i-- > 0;)
    if (IsTagDelimiter(row[i])) return row[i] == u'<';
  return false;
}

}  // namespace wexo::find
