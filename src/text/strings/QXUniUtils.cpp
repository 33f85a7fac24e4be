/** @file QXUniUtils.cpp
 *  The search, comparison, case and replace half of the wide-string utilities. */
#include "text/strings/QXUniUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <mutex>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "platform/Collation.h"

namespace wexo {

namespace {

// Positions are ints; a longer text is searched only as far as an int can count.
std::ptrdiff_t lengthOf(std::u16string_view s) noexcept {
  return std::min<std::ptrdiff_t>(std::ssize(s), INT_MAX);
}

// Simple mappings of one code unit, so that lengths never change. A lone surrogate has no case.
char16_t upperUnit(char16_t c) noexcept {
  // ASCII is mapped by arithmetic, so ICU is asked only about characters from U+0080 up.
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (U16_IS_SURROGATE(c)) return c;
  const UChar32 mapped = u_toupper(c);
  // A mapping that needs more than one code unit is dropped and the character stays as it is,
  // because callers write the result back into a single slot.
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

char16_t lowerUnit(char16_t c) noexcept {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (U16_IS_SURROGATE(c)) return c;
  const UChar32 mapped = u_tolower(c);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

char16_t asciiUpper(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
}

char16_t asciiLower(char16_t c) noexcept {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
}

bool isLetter(char16_t c) noexcept {
  return !U16_IS_SURROGATE(c) && u_isalpha(c);
}

// Goes by the general category, so a titlecase letter such as U+01C5 is a letter for isLetter but
// neither upper nor lower here. MatchCase and QXWideInvertCase rely on this three-way split.
bool isUpperLetter(char16_t c) noexcept {
  return !U16_IS_SURROGATE(c) && u_charType(c) == U_UPPERCASE_LETTER;
}

bool isLowerLetter(char16_t c) noexcept {
  return !U16_IS_SURROGATE(c) && u_charType(c) == U_LOWERCASE_LETTER;
}

template <class Map>
std::u16string mapUnits(std::u16string_view s, Map map) {
  std::u16string result(s);
  for (char16_t& c : result) c = map(c);
  return result;
}

/** As mapUnits, and a character outside the BMP (a whole surrogate pair) takes its simple
 *  mapping when that is again a pair: the length never changes. */
template <class Map, class MapPoint>
std::u16string mapCharacters(std::u16string_view s, Map map, MapPoint mapPoint) {
  std::u16string result(s);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const char16_t c = result[i];
    // Only a lead followed by a trail is handled as one character; a lone surrogate falls through
    // to map. With the upper mapping, U+10428 (D801 DC28) becomes U+10400 (D801 DC00), so both
    // units are rewritten together. A mapping that lands inside the BMP would need one unit
    // instead of two, and the pair is then left alone.
    if (U16_IS_LEAD(c) && i + 1 < result.size() && U16_IS_TRAIL(result[i + 1])) {
      const UChar32 mapped = mapPoint(U16_GET_SUPPLEMENTARY(c, result[i + 1]));
      if (mapped > 0xFFFF) {
        result[i] = U16_LEAD(mapped);
        result[i + 1] = U16_TRAIL(mapped);
      }
      // Steps over the trail unit as well, so that the next round starts at the next character and
      // not in the middle of this one.
      ++i;
      continue;
    }
    result[i] = map(c);
  }
  return result;
}

/** The upper- and lower-case copies of a search pattern, made once per search. Patterns of
 *  ordinary length stay on the stack: the line store searches row by row. */
class FoldedPattern {
public:
  // Upper and Lower end up as views of this object's own storage: the inline arrays for up to 64
  // units, the heap strings beyond that. The heap strings must not be resized after the views are
  // set.
  explicit FoldedPattern(std::u16string_view sub) {
    char16_t* upper = FInlineUpper.data();
    char16_t* lower = FInlineLower.data();
    if (sub.size() > kInlineLength) {
      FHeapUpper.resize(sub.size());
      FHeapLower.resize(sub.size());
      upper = FHeapUpper.data();
      lower = FHeapLower.data();
    }
    for (std::size_t k = 0; k < sub.size(); ++k) {
      upper[k] = upperUnit(sub[k]);
      lower[k] = lowerUnit(sub[k]);
    }
    Upper = std::u16string_view(upper, sub.size());
    Lower = std::u16string_view(lower, sub.size());
  }
  // A copy would carry views that still point into the source object's buffers, so copying is
  // ruled out; searches take the pattern through std::cref instead.
  FoldedPattern(const FoldedPattern&) = delete;
  FoldedPattern& operator=(const FoldedPattern&) = delete;

  /** Whether text character c matches pattern position k. */
  bool operator()(char16_t c, std::ptrdiff_t k) const noexcept {
    const auto index = static_cast<std::size_t>(k);
    // The text character is compared as it stands with both prepared forms. The case mapping
    // therefore runs once per pattern character and not once per text character.
    return c == Upper[index] || c == Lower[index];
  }

  std::u16string_view Upper;
  std::u16string_view Lower;

private:
  static constexpr std::size_t kInlineLength = 64;
  std::array<char16_t, kInlineLength> FInlineUpper{};
  std::array<char16_t, kInlineLength> FInlineLower{};
  std::u16string FHeapUpper;
  std::u16string FHeapLower;
};

/** Forward substring search over text[0 .. textLen): the first position from `start` whose
 *  match ends at or before `limit` (the end when 0 or below). `equal(c, k)` tells whether text
 *  character c matches pattern position k. */
template <class Equal>
int searchForward(std::ptrdiff_t subLen, const char16_t* text, std::ptrdiff_t textLen, int start, int limit,
                  Equal equal) noexcept {
  // Positions are 1-based throughout these searches, which leaves 0 free to mean not found. A
  // negative start finds nothing, while a start of 0 is read as 1.
  if (subLen == 0 || start < 0) return 0;
  const std::ptrdiff_t first = std::max(start, 1);
  // The last start at which the whole pattern still fits. With 10 characters of text and a pattern
  // of 3 this is 8; with limit 5 it is 3, so that the match covers 3 to 5. A pattern longer than
  // the searched part gives a value below 1 and the loop does not run, which also keeps at[k]
  // inside the text.
  const std::ptrdiff_t last = std::min<std::ptrdiff_t>(limit > 0 ? limit : textLen, textLen) - subLen + 1;
  for (std::ptrdiff_t i = first; i <= last; ++i) {
    const char16_t* at = text + i - 1;
    if (!equal(at[0], 0)) continue;
    std::ptrdiff_t k = 1;
    while (k < subLen && equal(at[k], k)) ++k;
    if (k == subLen) return static_cast<int>(i);
  }
  return 0;
}

/** Exact search without wildcard: the library's scan, same bounds as searchForward. */
int searchExact(std::u16string_view sub, const char16_t* text, std::ptrdiff_t textLen, int start,
                int limit) noexcept {
  if (sub.empty() || start < 0) return 0;
  const std::ptrdiff_t first = std::max(start, 1);
  const std::ptrdiff_t end = std::min<std::ptrdiff_t>(limit > 0 ? limit : textLen, textLen);
  if (end - std::ssize(sub) + 1 < first) return 0;
  // Cutting the view at the limit makes find itself reject a match that would run past it. The
  // result is an index into the same text, because the window begins at the text's first
  // character; only the change from 0-based to 1-based remains.
  const std::u16string_view window(text, static_cast<std::size_t>(end));
  const std::size_t found = window.find(sub, static_cast<std::size_t>(first - 1));
  return found == std::u16string_view::npos ? 0 : static_cast<int>(found + 1);
}

int searchWild(std::u16string_view sub, const char16_t* text, std::ptrdiff_t textLen, int start, int limit,
               bool bWild) noexcept {
  if (!bWild) return searchExact(sub, text, textLen, start, limit);
  return searchForward(std::ssize(sub), text, textLen, start, limit,
                       [sub](char16_t c, std::ptrdiff_t k) { return c == sub[static_cast<std::size_t>(k)] || c == u'?'; });
}

int searchText(std::u16string_view sub, const char16_t* text, std::ptrdiff_t textLen, int start, int limit) {
  // Tested before the pattern is folded, so that a hopeless call costs no case mapping and no
  // allocation.
  if (sub.empty() || start < 0) return 0;
  const FoldedPattern pattern(sub);
  // searchForward takes its matcher by value and FoldedPattern cannot be copied, hence the
  // reference wrapper. The pattern lives on this stack frame for as long as the search runs.
  return searchForward(std::ssize(sub), text, textLen, start, limit, std::cref(pattern));
}

/** The first i in start .. limit (the end when 0 or below) whose character matches. */
template <class Match>
int charForward(const char16_t* text, std::ptrdiff_t textLen, int start, int limit, Match match) noexcept {
  if (start < 0) return 0;
  const std::ptrdiff_t first = std::max(start, 1);
  const std::ptrdiff_t last = limit > 0 ? std::min<std::ptrdiff_t>(limit, textLen) : textLen;
  for (std::ptrdiff_t i = first; i <= last; ++i) {
    if (match(text[i - 1])) return static_cast<int>(i);
  }
  return 0;
}

int charExact(char16_t ch, const char16_t* text, std::ptrdiff_t textLen, int start, int limit) noexcept {
  return charForward(text, textLen, start, limit, [ch](char16_t c) { return c == ch; });
}

int charText(char16_t ch, const char16_t* text, std::ptrdiff_t textLen, int start, int limit) noexcept {
  const char16_t upper = upperUnit(ch);
  const char16_t lower = lowerUnit(ch);
  return charForward(text, textLen, start, limit, [upper, lower](char16_t c) { return c == upper || c == lower; });
}

/** Backward search: the largest p in first .. last (lowered to the last possible match) at which
 *  the pattern matches. */
template <class Equal>
int searchBackward(std::ptrdiff_t subLen, const char16_t* text, std::ptrdiff_t textLen, std::ptrdiff_t last,
                   std::ptrdiff_t first, Equal equal) noexcept {
  if (subLen == 0) return 0;
  // Keeps the whole pattern inside the text whatever the caller asks for: with 10 characters, a
  // pattern of 3 and last 10, the scan begins at 8. If the pattern is longer than the text, last
  // drops below 1 and nothing is read.
  last = std::min(last, textLen - subLen + 1);
  first = std::max<std::ptrdiff_t>(first, 1);
  for (std::ptrdiff_t p = last; p >= first; --p) {
    const char16_t* at = text + p - 1;
    std::ptrdiff_t k = 0;
    while (k < subLen && equal(at[k], k)) ++k;
    if (k == subLen) return static_cast<int>(p);
  }
  return 0;
}

// The lambda holds only a view of the pattern, so the pattern's characters must outlive the search
// it is passed to.
auto exactEqual(std::u16string_view sub) noexcept {
  return [sub](char16_t c, std::ptrdiff_t k) { return c == sub[static_cast<std::size_t>(k)]; };
}

int backwardText(std::u16string_view sub, const char16_t* text, std::ptrdiff_t textLen, std::ptrdiff_t last) {
  const FoldedPattern pattern(sub);
  return searchBackward(std::ssize(sub), text, textLen, last, 1, std::cref(pattern));
}

/** The buffer length the character searches may read: `len`, but never past the buffer. */
std::ptrdiff_t readableLength(std::u16string_view buf, int len) noexcept {
  // A negative len becomes 0, which makes the search come back empty-handed instead of failing.
  return std::clamp<std::ptrdiff_t>(len, 0, lengthOf(buf));
}

/** The substring buffer searches refuse a buffer shorter than `len`, a `len` shorter than the
 *  pattern and a pattern that cannot fit between the start and `len`. */
bool bufferSearchFits(std::u16string_view sub, std::u16string_view buf, int len, int start) noexcept {
  const std::ptrdiff_t subLen = std::ssize(sub);
  // The last test is about room: with len 10 and a pattern of 3, start 8 is accepted (8 to 10) and
  // start 9 is refused. A negative start or an empty pattern can pass here; the searches called
  // afterwards return 0 for both.
  return len >= 0 && lengthOf(buf) >= len && len >= subLen && start + subLen - 1 <= len;
}

template <class List>
int indexOfCollated(std::u16string_view s, const List& list, int high) {
  int index = 0;
  for (const auto& item : list) {
    // high is the last index that may be compared, not a count: 0 looks at the first item only,
    // and a negative value looks at none and gives -1.
    if (index > high) break;
    if (platform::collate(s, item) == 0) return index;
    ++index;
  }
  return -1;
}

// One pair of hooks shared by the whole process. Lock guards both members, so each read or write
// of Find or Replace has to hold it.
struct RegExHooks {
  std::mutex Lock;
  TRegExMemoFindEvent Find;
  TRegExMemoReplaceEvent Replace;
};

RegExHooks& regExHooks() {
  // A function-local static is built on first use, and the language makes that construction
  // thread-safe, so hooks can be set even while other globals are still being initialised.
  static RegExHooks hooks;
  return hooks;
}

}  // namespace

// ---- Free routines ------------------------------------------------------------------------------

int WidePosRange(std::u16string_view sub, std::u16string_view s, int start, int limit, bool bWild) noexcept {
  return searchWild(sub, s.data(), lengthOf(s), start, limit, bWild);
}

int WidePosRangeText(std::u16string_view sub, std::u16string_view s, int start, int limit) {
  return searchText(sub, s.data(), lengthOf(s), start, limit);
}

int WideCharPosRange(char16_t ch, std::u16string_view s, int start, int limit) noexcept {
  return charExact(ch, s.data(), lengthOf(s), start, limit);
}

int WideCharPosRangeText(char16_t ch, std::u16string_view s, int start, int limit) noexcept {
  return charText(ch, s.data(), lengthOf(s), start, limit);
}

int WidePosEx(std::u16string_view sub, std::u16string_view s, int start, int limit, bool bCaseInsensitive) {
  return bCaseInsensitive ? WidePosRangeText(sub, s, start, limit) : WidePosRange(sub, s, start, limit, false);
}

int WidePosText(std::u16string_view sub, std::u16string_view s, int start) {
  return WidePosRangeText(sub, s, start, 0);
}

int WideCharPosText(char16_t ch, std::u16string_view s, int start) noexcept {
  return WideCharPosRangeText(ch, s, start, 0);
}

int WidePosFrom(std::u16string_view sub, std::u16string_view s, int start, bool bWild) noexcept {
  return WidePosRange(sub, s, start, 0, bWild);
}

// Folds A to Z only and leaves ICU out: a pattern character beyond ASCII matches just itself,
// unlike in WidePosText. As no folded pattern is built, nothing is allocated and the function can
// be noexcept.
int WidePosTextAscii(std::u16string_view sub, std::u16string_view s, int start) noexcept {
  return searchForward(std::ssize(sub), s.data(), lengthOf(s), start, 0, [sub](char16_t c, std::ptrdiff_t k) {
    const char16_t p = sub[static_cast<std::size_t>(k)];
    return c == asciiUpper(p) || c == asciiLower(p);
  });
}

int WideBackPosEx(std::u16string_view sub, std::u16string_view s, int start, int end) noexcept {
  if (sub.empty() || start < 0) return 0;
  const std::ptrdiff_t length = lengthOf(s);
  // start and end both bound where a match begins, start being the higher one. An end of 0 or
  // below, or one beyond the text, means down to position 1.
  const std::ptrdiff_t first = (end <= 0 || end > length) ? 1 : end;
  return searchBackward(std::ssize(sub), s.data(), length, start, first, exactEqual(sub));
}

int WideBackPos(std::u16string_view sub, std::u16string_view s) noexcept {
  // The text's length is a generous start; searchBackward lowers it to the last position where the
  // pattern fits. For an empty text it is 0, and the result is 0.
  return WideBackPosEx(sub, s, static_cast<int>(lengthOf(s)), 0);
}

int WideBackPosText(std::u16string_view sub, std::u16string_view s, int start, int lengthLimit) {
  // A limit beyond the string is the string: the text is never read past its end.
  const std::ptrdiff_t length = lengthLimit > 0 ? std::min<std::ptrdiff_t>(lengthLimit, lengthOf(s)) : lengthOf(s);
  const std::ptrdiff_t subLen = std::ssize(sub);
  if (subLen == 0 || start < 0 || length < subLen) return 0;
  const std::ptrdiff_t end = std::min<std::ptrdiff_t>(start, length);
  // Here start is the last character a match may cover, not the last place it may begin as in
  // WideBackPosEx. Looking for abc in abcabc from 5, this scans down from 3 and finds 1, whereas
  // WideBackPosEx scans down from 4 and finds 4.
  return backwardText(sub, s.data(), length, end - subLen + 1);
}

bool WideCompareBuffers(const char16_t* p, const char16_t* q, int count, bool bCase) noexcept {
  // Two null pointers count as equal, and one null pointer differs from any buffer. Otherwise both
  // buffers must hold at least count characters, as no terminator is looked for.
  if (p == nullptr || q == nullptr) return p == q;
  for (int i = 0; i < count; ++i) {
    if (bCase ? p[i] != q[i] : lowerUnit(p[i]) != lowerUnit(q[i])) return false;
  }
  return true;
}

bool WideCompareAt(std::u16string_view s1, std::u16string_view s2, int Index, int len, bool bCase) noexcept {
  if (Index < 1) return false;
  // The last column compared, computed in the wider type so that a large Index plus len cannot
  // overflow an int. With Index 3 and len 4 it is 6, and both strings must reach that far: a
  // string that ends earlier makes the result false, not a shorter comparison.
  const std::ptrdiff_t lastColumn = static_cast<std::ptrdiff_t>(Index) + len - 1;
  if (lengthOf(s1) < lastColumn || lengthOf(s2) < lastColumn) return false;
  return WideCompareBuffers(s1.data() + Index - 1, s2.data() + Index - 1, len, bCase);
}

int WideIndexOfStr(std::u16string_view s, std::span<const std::u16string> list, int high) {
  return indexOfCollated(s, list, high);
}

int WideIndexOfStr(std::u16string_view s, std::initializer_list<std::u16string_view> list, int high) {
  return indexOfCollated(s, list, high);
}

// Works unit by unit, so characters stored as surrogate pairs keep their case; QXWideLowercase
// maps those too. In both, positions in the result match positions in s.
std::u16string WideLowerCopy(std::u16string_view s) {
  return mapUnits(s, lowerUnit);
}

std::u16string WideUpperCopy(std::u16string_view s) {
  return mapUnits(s, upperUnit);
}

// ---- TQXUniUtils: search ------------------------------------------------------------------------

int TQXUniUtils::WPosEx(std::u16string_view SubStr, std::u16string_view S, int Offset, bool bWildcards) noexcept {
  return WidePosRange(SubStr, S, Offset, 0, bWildcards);
}

int TQXUniUtils::WPosEx(char16_t ch, std::u16string_view S, int Offset, bool /*bWildcards*/) noexcept {
  return WideCharPosRange(ch, S, Offset, 0);
}

int TQXUniUtils::WNCPosEx(std::u16string_view SubStr, std::u16string_view S, int Offset) {
  return WidePosRangeText(SubStr, S, Offset, 0);
}

int TQXUniUtils::WNCPosEx(char16_t ch, std::u16string_view S, int Offset) noexcept {
  return WideCharPosRangeText(ch, S, Offset, 0);
}

int TQXUniUtils::NCPosEx(std::u16string_view SubStr, std::u16string_view S, int Offset) noexcept {
  return WidePosTextAscii(SubStr, S, Offset);
}

int TQXUniUtils::WPosEx2(std::u16string_view SubStr, std::u16string_view S, int StartIndex) noexcept {
  // A negative StartIndex is raised to 1 and searches from the beginning, whereas WPosEx passes
  // its Offset on and finds nothing for a negative one.
  return WidePosRange(SubStr, S, std::max(StartIndex, 1), 0, false);
}

int TQXUniUtils::WTextPos(std::u16string_view sub, std::u16string_view s, int index, int max, bool bLowerCase) {
  return bLowerCase ? WidePosRangeText(sub, s, index, max) : WidePosRange(sub, s, index, max, false);
}

int TQXUniUtils::WTextPos(char16_t ch, std::u16string_view s, int index, int max, bool bLowerCase) noexcept {
  return bLowerCase ? WideCharPosRangeText(ch, s, index, max) : WideCharPosRange(ch, s, index, max);
}

int TQXUniUtils::WBufPosRange(std::u16string_view sub, std::u16string_view buf, int len, int start, int limit,
                              bool bWild) noexcept {
  if (!bufferSearchFits(sub, buf, len, start)) return 0;
  // len can stand in for the text length because the check above has made sure that the buffer
  // holds at least that many characters.
  return searchWild(sub, buf.data(), len, start, limit, bWild);
}

int TQXUniUtils::WBufPosRangeText(std::u16string_view sub, std::u16string_view buf, int len, int start, int limit) {
  if (!bufferSearchFits(sub, buf, len, start)) return 0;
  return searchText(sub, buf.data(), len, start, limit);
}

int TQXUniUtils::WBufCharPosRange(char16_t ch, std::u16string_view buf, int len, int start, int limit) noexcept {
  // Unlike the substring searches, a len beyond the buffer is not refused: it is cut to what the
  // buffer holds and the search goes on.
  return charExact(ch, buf.data(), readableLength(buf, len), start, limit);
}

int TQXUniUtils::WBufCharPosRangeText(char16_t ch, std::u16string_view buf, int len, int start,
                                      int limit) noexcept {
  return charText(ch, buf.data(), readableLength(buf, len), start, limit);
}

int TQXUniUtils::WPosExBuffer(std::u16string_view SubStr, std::u16string_view s, int len, int Offset,
                              bool bWildcards) noexcept {
  return WBufPosRange(SubStr, s, len, Offset, 0, bWildcards);
}

int TQXUniUtils::WPosExBuffer(char16_t ch, std::u16string_view s, int len, int Offset, bool /*bWildcards*/) noexcept {
  return WBufCharPosRange(ch, s, len, Offset, 0);
}

int TQXUniUtils::WNCPosExBuffer(std::u16string_view SubStr, std::u16string_view S, int len, int Offset) {
  return WBufPosRangeText(SubStr, S, len, Offset, 0);
}

int TQXUniUtils::WNCPosExBuffer(char16_t ch, std::u16string_view S, int len, int Offset) noexcept {
  return WBufCharPosRangeText(ch, S, len, Offset, 0);
}

int TQXUniUtils::WTextPos(std::u16string_view sub, std::u16string_view s, int len, int index, int max,
                          bool bLowerCase) {
  return bLowerCase ? WBufPosRangeText(sub, s, len, index, max) : WBufPosRange(sub, s, len, index, max, false);
}

int TQXUniUtils::WTextPos(char16_t ch, std::u16string_view s, int len, int index, int max, bool bLowerCase) noexcept {
  return bLowerCase ? WBufCharPosRangeText(ch, s, len, index, max) : WBufCharPosRange(ch, s, len, index, max);
}

int TQXUniUtils::WRPosExBuffer(std::u16string_view SubStr, std::u16string_view S, int len, int Offset) noexcept {
  const std::ptrdiff_t subLen = std::ssize(SubStr);
  if (subLen == 0 || Offset < 0 || len < subLen) return 0;
  const std::ptrdiff_t length = readableLength(S, len);
  // Offset names the last character a match may cover. With Offset 6 and a pattern of 3 the first
  // position tried is 4, and the scan goes down from there to 1.
  const std::ptrdiff_t end = std::min<std::ptrdiff_t>(Offset, length);
  return searchBackward(subLen, S.data(), length, end - subLen + 1, 1, exactEqual(SubStr));
}

int TQXUniUtils::WNCRPosExBuffer(std::u16string_view SubStr, std::u16string_view S, int len, int Offset) {
  const std::ptrdiff_t subLen = std::ssize(SubStr);
  if (subLen == 0 || Offset < 0 || len < subLen) return 0;
  const std::ptrdiff_t length = readableLength(S, len);
  const std::ptrdiff_t end = std::min<std::ptrdiff_t>(Offset, length);
  return backwardText(SubStr, S.data(), length, end - subLen + 1);
}

int TQXUniUtils::WPosLFCR(std::u16string_view S, int Offset, int& len) noexcept {
  len = 0;
  const std::ptrdiff_t length = lengthOf(S);
  // An Offset past the end is refused, but Offset 0 is read as 1 and is accepted for an empty
  // string too, which then yields 0 with len 0.
  if (Offset < 0 || Offset > length) return 0;
  for (std::ptrdiff_t i = std::max(Offset, 1); i <= length; ++i) {
    const char16_t c = S[static_cast<std::size_t>(i - 1)];
    if (c == u'\r' || c == u'\n') {
      // A CR directly followed by LF is one break of length 2; the i < length test keeps the
      // look-ahead inside the text. In ab CR LF c, Offset 1 gives position 3 and len 2, while
      // Offset 4 starts on the LF and gives 4 and len 1. An LF followed by CR counts as a break of
      // length 1.
      len = (c == u'\r' && i < length && S[static_cast<std::size_t>(i)] == u'\n') ? 2 : 1;
      return static_cast<int>(i);
    }
  }
  return 0;
}

int TQXUniUtils::WCountStringsInString(std::u16string_view sub, std::u16string_view s) noexcept {
  // An empty pattern would be found at each position without the scan ever advancing, so it is
  // counted as 0.
  if (sub.empty()) return 0;
  int count = 0;
  // The scan resumes after the whole match, so matches do not overlap: aa occurs twice in aaaa but
  // once in aaa.
  for (std::size_t at = s.find(sub); at != std::u16string_view::npos; at = s.find(sub, at + sub.size())) {
    if (count == INT_MAX) break;
    ++count;
  }
  return count;
}

// ---- TQXUniUtils: comparison ---------------------------------------------------------------------

bool TQXUniUtils::QXWStrLComp(const char16_t* P1, const char16_t* P2, int Len, bool bCase) noexcept {
  if (P1 == nullptr || P2 == nullptr) return P1 == P2;
  for (int i = 0; i < Len; ++i) {
    const char16_t a = P1[i];
    const char16_t b = P2[i];
    if (a == b) continue;
    // Reached only when the characters differ. Without case, b still passes if it is the upper or
    // lower form of a, so the mapping is paid for only on a mismatch.
    if (bCase || (b != lowerUnit(a) && b != upperUnit(a))) return false;
  }
  return true;
}

bool TQXUniUtils::QXWideStrComp(std::u16string_view s1, std::u16string_view s2) noexcept {
  // An empty s1 equals nothing, not even another empty string; QXWideLStrComp treats an empty
  // prefix the same way.
  return !s1.empty() && s1 == s2;
}

bool TQXUniUtils::QXWideLStrComp(std::u16string_view s1, std::u16string_view s2) noexcept {
  return !s1.empty() && s2.starts_with(s1);
}

bool TQXUniUtils::CompInStrings(std::u16string_view s1, std::u16string_view s2, int Index, int len,
                                bool bCase) noexcept {
  return WideCompareAt(s1, s2, Index, len, bCase);
}

int TQXUniUtils::LevenshteinDistance(std::u16string_view s, std::u16string_view t) {
  // Two rows over the shorter string: memory stays linear however long the strings are.
  if (s.size() < t.size()) std::swap(s, t);
  if (t.empty()) return static_cast<int>(lengthOf(s));
  std::vector<int> previous(t.size() + 1);
  std::vector<int> current(t.size() + 1);
  // Row 0: turning an empty string into the first j characters of t takes j insertions. The swap
  // of s and t above does not alter the result, as the distance is symmetric.
  for (std::size_t j = 0; j <= t.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= s.size(); ++i) {
    current[0] = static_cast<int>(i);
    const char16_t si = s[i - 1];
    for (std::size_t j = 1; j <= t.size(); ++j) {
      const int substitution = previous[j - 1] + (si == t[j - 1] ? 0 : 1);
      // The cheapest of deleting, inserting and substituting. For ab against b the rows are 0 1,
      // then 1 1, then 2 1, so the distance is 1: the a is deleted.
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    std::swap(previous, current);
  }
  // The last swap has moved the finished row into previous; current holds the row before it.
  return previous[t.size()];
}

bool TQXUniUtils::WNCFuzzyFind(std::u16string_view sub, std::u16string_view s, int& eDistance,
                               std::vector<int>* inList) {
  if (sub.empty() || s.size() < sub.size()) return false;
  int j = 1;
  for (const char16_t c : sub) {
    // Each character is looked for after the one found before, ignoring case, with gaps allowed:
    // ac in abc is found at 1 and 3. The step past each hit below makes a doubled letter need two
    // occurrences, so aa is not found in ab.
    j = WideCharPosRangeText(c, s, j, 0);
    if (j == 0) return false;
    // Positions are appended as they are found and the list is not cleared first. When a later
    // character is missing, the ones already added stay in it although the result is false;
    // eDistance is left untouched in that case.
    if (inList != nullptr) inList->push_back(j);
    ++j;
  }
  // Counts differences of case as edits although the search above ignores them, so an exact
  // spelling scores lower than one that differs in case.
  eDistance = LevenshteinDistance(sub, s);
  return true;
}

// ---- TQXUniUtils: case ---------------------------------------------------------------------------

std::u16string TQXUniUtils::QXWideLowercase(std::u16string_view s) {
  return mapCharacters(s, lowerUnit, [](UChar32 c) { return u_tolower(c); });
}

std::u16string TQXUniUtils::QXWideUppercase(std::u16string_view s) {
  return mapCharacters(s, upperUnit, [](UChar32 c) { return u_toupper(c); });
}

std::u16string TQXUniUtils::QXWideInvertCase(std::u16string_view s) {
  // Only uppercase letters are lowered and everything else is sent through the upper mapping,
  // which leaves characters without case unchanged.
  return mapCharacters(s, [](char16_t c) { return isUpperLetter(c) ? lowerUnit(c) : upperUnit(c); },
                       [](UChar32 c) { return u_charType(c) == U_UPPERCASE_LETTER ? u_tolower(c) : u_toupper(c); });
}

// Walks both texts with one index each and carries the case of the last pair in upper. Letters are
// paired with letters and non-letters with non-letters, so words line up even when their lengths
// differ. With Hello found, world becomes World.
void TQXUniUtils::MatchCase(std::u16string_view sFind, std::u16string& sReplace) {
  std::size_t i = 0;
  std::size_t j = 0;
  bool upper = false;
  while (i < sFind.size() && j < sReplace.size()) {
    const char16_t f = sFind[i];
    char16_t& r = sReplace[j];
    const bool findLetter = isLetter(f);
    const bool replaceLetter = isLetter(r);
    if (findLetter && !replaceLetter) {
      ++i;  // the find letter has no partner
      continue;
    }
    if (replaceLetter && !findLetter) {
      // The replacement's word is longer than the found one, so its extra letters repeat the last
      // case while the find index waits at the non-letter. With AB c found, wxyz q becomes WXYZ q.
      r = upper ? upperUnit(r) : lowerUnit(r);
      ++j;
      continue;
    }
    if (isUpperLetter(f) && isLowerLetter(r)) {
      r = upperUnit(r);
      upper = true;
    } else if (isLowerLetter(f) && isUpperLetter(r)) {
      r = lowerUnit(r);
      upper = false;
    } else {
      // Nothing needs changing, but the case is still remembered. A pair of non-letters sets upper
      // to false, so capitals do not carry over from one word to the next.
      upper = isUpperLetter(f);
    }
    ++i;
    ++j;
  }
  // The loop ends when either text is used up; if the found text still has characters, the
  // replacement has none left to adjust.
  if (i < sFind.size()) return;
  // The replacement outlasts the found text: its letters take the last case up to a non-letter.
  for (; j < sReplace.size() && isLetter(sReplace[j]); ++j) {
    sReplace[j] = upper ? upperUnit(sReplace[j]) : lowerUnit(sReplace[j]);
  }
}

// ---- TQXUniUtils: replacing and hooks ------------------------------------------------------------

std::u16string TQXUniUtils::WStringReplace(std::u16string_view S, std::u16string_view Search,
                                           std::u16string_view Replace, TReplaceFlags Flags) {
  if (Search.empty() || S.size() < Search.size()) return std::u16string(S);
  const bool replaceAll = (Flags & rfReplaceAll) != 0;
  // Count first so that the output is allocated once and exactly. The whole string is worked
  // on: a U+0000 (a zero byte of a binary document) is text like any other.
  std::size_t matches = 0;
  for (std::size_t at = S.find(Search); at != std::u16string_view::npos; at = S.find(Search, at + Search.size())) {
    ++matches;
    if (!replaceAll) break;
  }
  std::u16string result;
  // Matches do not overlap, so the subtraction cannot fall below zero. Replacing X by two dashes
  // in aXbX gives 4 - 2 + 4 = 6 characters.
  result.reserve(S.size() - matches * Search.size() + matches * Replace.size());
  std::size_t copied = 0;
  for (std::size_t n = 0; n < matches; ++n) {
    // Repeats the scan of the counting pass from the same places, so it finds the same matches and
    // at cannot be npos. The search runs over S and not over the result, so a Replace that
    // contains Search is not replaced again.
    const std::size_t at = S.find(Search, copied);
    result.append(S.substr(copied, at - copied));
    result.append(Replace);
    copied = at + Search.size();
  }
  result.append(S.substr(copied));
  return result;
}

int TQXUniUtils::PosRegEx(std::u16string_view SubStr, std::u16string_view S, int start, std::u16string& sx) {
  sx.clear();
  TRegExMemoFindEvent hook;
  {
    RegExHooks& hooks = regExHooks();
    const std::lock_guard<std::mutex> guard(hooks.Lock);
    // The hook is copied under the lock and called after the lock is released. A hook that sets a
    // hook or starts another regex search would otherwise block on the same mutex, which is not
    // recursive.
    hook = hooks.Find;
  }
  if (!hook) return -1;
  // -1 comes back both when no hook is set and when the hook leaves the position alone.
  int position = -1;
  hook(SubStr, S, static_cast<int>(lengthOf(S)), start, sx, position);
  return position;
}

std::u16string TQXUniUtils::RegExReplace(std::u16string_view sFind, std::u16string_view sReplace,
                                         std::u16string_view S) {
  TRegExMemoReplaceEvent hook;
  {
    RegExHooks& hooks = regExHooks();
    const std::lock_guard<std::mutex> guard(hooks.Lock);
    hook = hooks.Replace;
  }
  // The result starts as a copy of S, so the text comes back unchanged when no hook is set or when
  // the hook does not touch it.
  std::u16string result(S);
  if (hook) hook(sFind, sReplace, S, static_cast<int>(lengthOf(S)), result);
  return result;
}

void TQXUniUtils::SetRegExFindHook(TRegExMemoFindEvent Hook) {
  RegExHooks& hooks = regExHooks();
  const std::lock_guard<std::mutex> guard(hooks.Lock);
  // A search already under way keeps using the copy it took; the new hook applies from the next
  // call of PosRegEx.
  hooks.Find = std::move(Hook);
}

void TQXUniUtils::SetRegExReplaceHook(TRegExMemoReplaceEvent Hook) {
  RegExHooks& hooks = regExHooks();
  const std::lock_guard<std::mutex> guard(hooks.Lock);
  hooks.Replace = std::move(Hook);
}

}  // namespace wexo
