/** @file QXMemoWrapHelpers.cpp */
#include "text/linestore/QXMemoWrapHelpers.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include "text/strings/QXUniUtils.h"

namespace wexo {

// Chooses where a row of text may end and maps display columns to characters when tabs are
// present. FindLineBreakFromString and FindLineBreakFromBuffer check their ranges and share
// BreakSearch, which looks back from the margin, while FindLineBreak scans from the end of the
// text and can also consult ICU through FindComplexLineBreak. KeepPairsWhole and KeepClustersWhole
// take a cut already chosen and move it off a pair or cluster. A cut f is the 1-based last
// position of a row, so W[f - 1] ends the row and W[f] starts the next. The state shared between
// calls is one ICU iterator of each kind per thread.
bool IsLineBreakCharacter(char16_t c) noexcept {
  switch (c) {
    case u' ':
    case u'\t':
    case u',':
    case u'.':
    case u':':
    case u';':
    case u'=':
    case u')':
    case u'}':
    case u']':
    case u'>':
    case u'(':
    case u'{':
    case u'[':
    case u'<':
      return true;
    default:
      return false;
  }
}

// These four are also in IsLineBreakCharacter, so a search stops at them first and then steps back
// one, which sends the bracket to the next row.
bool IsOpeningBracket(char16_t c) noexcept { return c == u'(' || c == u'{' || c == u'[' || c == u'<'; }

int KeepPairsWhole(std::u16string_view W, int p, int f) noexcept {
  if (f < 1 || static_cast<std::size_t>(f) >= W.size()) return f;
  if (!IsInseparablePair(W[static_cast<std::size_t>(f - 1)], W[static_cast<std::size_t>(f)])) return f;
  // With CR LF at positions 4 and 5 and f = 4, a row from p = 1 ends at 3; a row from p = 4 would
  // become empty, so it ends at 5 instead.
  return f > p ? f - 1 : f + 1;
}

namespace {

/** Whether a cluster may continue across the edge between prev and next (so ICU must decide). */
bool MayJoinCluster(UChar32 prev, UChar32 next) noexcept {
  // This also lets CR LF through as separable; keeping that pair together is the task of
  // KeepPairsWhole.
  if (next < 0x300 && prev < 0x300) return false;  // Latin letters, digits, punctuation
  // Between two characters that join nothing (most letters of alphabets, ideographs) every edge
  // is a cluster edge; anything else (marks, joiners, viramas, jamo, flags) asks ICU.
  const auto plain = [](UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
      case U_GCB_OTHER:
      case U_GCB_CONTROL:
      case U_GCB_CR:
      case U_GCB_LF:
        return true;
      default:
        return false;
    }
  };
  return !plain(prev) || !plain(next);
}

// Creating an iterator is costly and using one changes its state, so each thread keeps its own. A
// failed creation leaves null for the rest of the thread, and KeepClustersWhole then returns the
// cut unchanged.
icu::BreakIterator* ClusterBreaker() {
  thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) created.reset();
    return created;
  }();
  return breaker.get();
}

}  // namespace

int KeepClustersWhole(std::u16string_view W, int p, int f) {
  if (f < 1 || p < 1 || f < p || static_cast<std::size_t>(f) >= W.size()) return f;
  UChar32 prev = W[static_cast<std::size_t>(f - 1)];
  // Cluster properties belong to whole code points, so a surrogate pair on either side of the cut
  // is joined before the test. A lone surrogate is tested as it stands.
  if (U16_IS_TRAIL(prev) && f >= 2 && U16_IS_LEAD(W[static_cast<std::size_t>(f - 2)])) {
    prev = U16_GET_SUPPLEMENTARY(W[static_cast<std::size_t>(f - 2)], prev);
  }
  UChar32 next = W[static_cast<std::size_t>(f)];
  if (U16_IS_LEAD(next) && static_cast<std::size_t>(f) + 1 < W.size() && U16_IS_TRAIL(W[static_cast<std::size_t>(f) + 1])) {
    next = U16_GET_SUPPLEMENTARY(next, W[static_cast<std::size_t>(f) + 1]);
  }
  if (!MayJoinCluster(prev, next)) return f;
  icu::BreakIterator* breaker = ClusterBreaker();
  if (breaker == nullptr) return f;
  // A window around the cut, from the row's start at most: clusters are short, and starting at
  // the row's start makes that a cluster edge.
  constexpr int kReach = 64;
  const int from = std::max(p - 1, f - kReach);  // 0-based start of the window
  const int to = static_cast<int>(std::min<std::size_t>(W.size(), static_cast<std::size_t>(f) + kReach));
  // This constructor aliases W's characters without copying them, so W must stay alive while the
  // breaker uses the text.
  const icu::UnicodeString text(false, W.data() + from, to - from);
  breaker->setText(text);
  const int cut = f - from;  // the edge after the row's last character, in the window
  int result = f;
  if (!breaker->isBoundary(cut)) {
    const int32_t before = breaker->preceding(cut);
    // An offset in the window plus from is both the 0-based start of the cluster and the 1-based
    // end of the row before it. For "a", "e", U+0301 with p = 1 and f = 2, before is 1 and the row
    // ends at 1. Without the "a" and with f = 1, before is 0, which would empty the row, so the
    // cut moves on to 2.
    if (before != icu::BreakIterator::DONE && before + from > p - 1) {
      result = before + from;
    } else {
      const int32_t after = breaker->following(cut);
      result = after == icu::BreakIterator::DONE ? to : after + from;
    }
  }
  // The breaker outlives this call, so it is turned away from the local alias of W.
  breaker->setText(icu::UnicodeString());
  return result;
}

namespace {

// A tab size below 1 would make WalkColumns divide by zero or walk backwards.
int NormalTabSize(int TabSize) noexcept { return TabSize < 1 ? 1 : TabSize; }

/** The column walk shared by ToRealStringPos and ToRealCursorPos over text[start .. end). */
int WalkColumns(std::u16string_view text, std::size_t start, std::size_t end, int vx, int TabSize) noexcept {
  const int tab = NormalTabSize(TabSize);
  int i = 0;
  long long c = 0;
  while (c < vx) {
    const std::size_t at = start + static_cast<std::size_t>(i);
    if (at >= end) return i + static_cast<int>(vx - c);  // past the end: one column each
    if (text[at] == u'\t') {
      c = (c / tab + 1) * tab;
      // With tabs of 8, a tab at column 0 reaches column 8: vx = 3 is below 8 - 4 and leaves the
      // tab out, while vx = 4 counts it.
      if (vx < c - tab / 2) break;
      ++i;
    } else {
      ++i;
      ++c;
    }
  }
  return i;
}

}  // namespace

int ToRealStringPos(int vx, std::u16string_view W, int indx, int ALen, int TabSize) noexcept {
  if (vx <= 0 || W.empty()) return vx;
  const int length = static_cast<int>(W.size());
  const int limit = ALen < 0 ? length : std::min(ALen, length);
  // An offset outside the usable text makes each column count as one character, which is why vx
  // itself is returned.
  if (limit <= 0 || limit <= indx || indx < 0) return vx;
  return WalkColumns(W, static_cast<std::size_t>(indx), static_cast<std::size_t>(limit), vx, TabSize);
}

int ToRealCursorPos(std::u16string_view text, int vx, int TabSize) noexcept {
  if (vx < 1) return vx;
  return WalkColumns(text, 0, text.size(), vx, TabSize);
}

namespace {

/** The position before a comment terminator that straddles the cut after `result`, or 0. */
int BeforeSplitTerminator(std::u16string_view W, int result, std::u16string_view terminator) noexcept {
  const int t = static_cast<int>(terminator.size());
  if (t < 2) return 0;
  const int length = static_cast<int>(W.size());
  for (int s = std::max(result - t + 2, 1); s <= result; ++s) {
    if (s + t - 1 > length) break;
    if (W.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(t)) == terminator) return s - 1;
  }
  return 0;
}

// Callers must ensure 1 <= nMargin <= length, or the first look at W is out of range. With nMargin
// 20 and nOffset 10, a comma at 15 gives 15 and a "(" at 15 gives 14. Nothing found down to 10, or
// a "(" at 11, gives 19.
int BreakSearch(std::u16string_view W, int length, int nMargin, int nOffset) noexcept {
  int i = nMargin;
  while (i > 8 && i > nMargin - nOffset && !IsLineBreakCharacter(W[static_cast<std::size_t>(i - 1)])) --i;
  if (i >= 1 && i <= length && IsOpeningBracket(W[static_cast<std::size_t>(i - 1)])) --i;
  return i <= nMargin - nOffset ? nMargin - 1 : i;
}

}  // namespace

int FindLineBreakFromString(std::u16string_view W, int nMargin, int nOffset, std::u16string_view commentEndA,
                            std::u16string_view commentEndB) noexcept {
  if (W.empty()) return 0;
  const int length = static_cast<int>(W.size());
  // This test and the next establish the range BreakSearch needs.
  if (length < nMargin) return length;
  if (nMargin < 1) return nMargin - 1;
  const int result = BreakSearch(W, length, nMargin, nOffset);
  // The first terminator that moves the cut wins; commentEndB is then not checked against the new
  // cut.
  if (const int before = BeforeSplitTerminator(W, result, commentEndA); before > 0) return before;
  if (const int before = BeforeSplitTerminator(W, result, commentEndB); before > 0) return before;
  return result;
}

int FindLineBreakFromBuffer(std::u16string_view W, int len, int nMargin, int nOffset) noexcept {
  const int length = std::min(len, static_cast<int>(W.size()));
  if (length <= 0) return 0;
  if (length < nMargin) return length;
  if (nMargin < 1) return nMargin - 1;
  return BreakSearch(W, length, nMargin, nOffset);
}

namespace {

// Line breaking depends on the language, hence the default locale here. It is read once per
// thread, so a later change of the default does not reach an iterator already made.
icu::BreakIterator* LineBreaker() {
  thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) created.reset();
    return created;
  }();
  return breaker.get();
}

}  // namespace

int FindComplexLineBreak(std::u16string_view Source, int nPos, bool OemText) {
  // The caller's text may be a row's: the painted form is only for the analysis.
  std::u16string W(Source);
  ShowWhitespace(W, false, OemText, false);
  const int length = static_cast<int>(W.size());
  const int top = std::min(nPos, length);
  if (top < 1) return 0;
  // The last white space before nPos ends the row after it.
  int white = 0;
  // The space must lie before nPos, even when the text reaches further.
  for (int r = std::min(top, nPos - 1); r >= 1; --r) {
    if (u_isUWhiteSpace(W[static_cast<std::size_t>(r - 1)])) {
      white = r;
      break;
    }
  }
  // The last break opportunity before character r (r <= top) ends the row before r.
  int opportunity = 0;
  if (icu::BreakIterator* breaker = LineBreaker(); breaker != nullptr) {
    const icu::UnicodeString text(false, W.data(), length);
    breaker->setText(text);
    const int32_t boundary = breaker->preceding(top);
    // ICU's boundary counts the characters before the break, so the next row starts one further
    // on. Boundary 0 is the start of the text and would give an empty row.
    if (boundary > 0 && boundary != icu::BreakIterator::DONE) opportunity = boundary + 1;
    breaker->setText(icu::UnicodeString());
  }
  int result = 0;
  // Whichever lies later wins: white 4 with boundary 2 (opportunity 3) ends the row at 4, while
  // white 4 with boundary 6 (opportunity 7) ends it at 6.
  if (white >= opportunity && white > 0) result = white;
  else if (opportunity > 0) result = opportunity - 1;
  return std::min(result, length);
}

int FindLineBreak(std::u16string_view W, int nMargin, int nOffset, const TComplexBreakOptions& options) {
  const int length = static_cast<int>(W.size());
  const int floor = nMargin - nOffset;
  int r = length;
  while (r > floor && r >= 1) {
    const char16_t c = W[static_cast<std::size_t>(r - 1)];
    if (IsLineBreakCharacter(c)) {
      const int end = IsOpeningBracket(c) ? r - 1 : r;
      // Unlike BreakSearch, this takes only ends before nMargin: with nMargin 20 a comma at 20 is
      // passed over, but a "(" at 20 ends the row at 19.
      if (end < nMargin) {
        r = end;
        break;
      }
    }
    --r;
  }
  int c = options.Enabled ? FindComplexLineBreak(W, nMargin - 1, options.OemText) : r;
  // When analysis is off, c equals r, so this one test covers both cases. The fallback is not
  // clipped to the length of W.
  if (r <= floor && c <= floor) c = nMargin - 1;
  return std::max(r, c);
}

namespace {

// Right-to-left letters are already caught by direction in IsComplexScriptText; this list decides
// for letters such as Thai consonants, which are neither marks nor right-to-left.
bool IsComplexScript(UScriptCode script) noexcept {
  switch (script) {
    case USCRIPT_ARABIC:
    case USCRIPT_HEBREW:
    case USCRIPT_SYRIAC:
    case USCRIPT_THAANA:
    case USCRIPT_NKO:
    case USCRIPT_DEVANAGARI:
    case USCRIPT_BENGALI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_GUJARATI:
    case USCRIPT_ORIYA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU:
    case USCRIPT_KANNADA:
    case USCRIPT_MALAYALAM:
    case USCRIPT_SINHALA:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_TIBETAN:
    case USCRIPT_MYANMAR:
    case USCRIPT_KHMER:
    case USCRIPT_MONGOLIAN:
    case USCRIPT_BALINESE:
    case USCRIPT_JAVANESE:
    case USCRIPT_LANNA:
    case USCRIPT_TAI_VIET:
    case USCRIPT_NEW_TAI_LUE:
    case USCRIPT_BUGINESE:
    case USCRIPT_LIMBU:
    case USCRIPT_SUNDANESE:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsComplexScriptText(std::u16string_view text) noexcept {
  for (const char16_t c : text) {
    if (c < 0x0300) continue;  // nothing below the combining marks needs shaping
    // The common letters of simple scripts, without a property look-up: Cyrillic letters (not
    // its combining marks 0483 .. 0489) and the unified ideographs.
    if ((c >= 0x0400 && c <= 0x0482) || (c >= 0x048A && c <= 0x052F) || (c >= 0x4E00 && c <= 0x9FFF)) continue;
    // Any surrogate counts, paired or not, so the property look-ups below get only whole code
    // points.
    if (c >= 0xD800 && c <= 0xDFFF) return true;
    if (c == 0x200C || c == 0x200D || (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069)) {
      return true;
    }
    const UChar32 cp = c;
    const int8_t category = u_charType(cp);
    if (category == U_NON_SPACING_MARK || category == U_COMBINING_SPACING_MARK || category == U_ENCLOSING_MARK) {
      return true;
    }
    const UCharDirection direction = u_charDirection(cp);
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) return true;
    UErrorCode status = U_ZERO_ERROR;
    // The look-up must come first, because it sets the status tested after it.
    if (IsComplexScript(uscript_getScript(cp, &status)) && U_SUCCESS(status)) return true;
  }
  return false;
}

}  // namespace wexo
