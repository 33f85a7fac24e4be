/** @file LineSplitter.cpp
 *  The scan looks at 8 units at a time for the few characters that matter: the breaks, and the
 *  tab and the double quote only while they still can change something. */
#include "text/loadsave/LineSplitter.h"

#include <algorithm>
#include <bit>

#include <emmintrin.h>

namespace wexo {

namespace {

constexpr char16_t kTab = 0x09;
constexpr char16_t kLF = 0x0A;
constexpr char16_t kCR = 0x0D;
constexpr char16_t kQuote = 0x22;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;
constexpr std::int64_t kProgressStep = 10'000;

[[nodiscard]] inline bool isSpecial(char16_t c, bool tabs, bool quotes, bool separators) noexcept {
  return c == kCR || c == kLF || (separators && (c & 0xFFFE) == kLineSeparator) || (tabs && c == kTab) ||
         (quotes && c == kQuote);
}

/** The index of the next break, or of a tab or quote when asked for; n when there is none. Where
 *  tabs are asked for and quotes are not (most texts until their first tab), one range test finds
 *  CR, LF and the tab together, and may also stop at the rarer units below CR: the caller passes
 *  over any unit that is none of the characters it looks for. */
std::size_t findSpecial(const char16_t* p, std::size_t i, std::size_t n, bool tabs, bool quotes,
                        bool separators) noexcept {
  const __m128i cr = _mm_set1_epi16(kCR);
  const __m128i lf = _mm_set1_epi16(kLF);
  const __m128i zero = _mm_setzero_si128();
  const __m128i separatorMask = _mm_set1_epi16(static_cast<short>(separators ? 0xFFFE : 0xFFFF));
  const __m128i separator = _mm_set1_epi16(static_cast<short>(separators ? kLineSeparator : kCR));
  // Characters not asked for are replaced by CR, which is looked for anyway.
  const __m128i tab = _mm_set1_epi16(tabs ? kTab : kCR);
  const __m128i quote = _mm_set1_epi16(quotes ? kQuote : kCR);
  auto scan = [&](auto hits) {
    // Two vectors a step: one test for 16 units, the position taken from the pair's one mask.
    for (; i + 16 <= n; i += 16) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(hits(low), hits(high))));
      if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
    for (; i + 8 <= n; i += 8) {
      const unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)))));
      if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
    }
    for (; i < n; ++i) {
      if (isSpecial(p[i], tabs, quotes, separators)) return i;
    }
    return n;
  };
  auto separatorHits = [&](__m128i v) { return _mm_cmpeq_epi16(_mm_and_si128(v, separatorMask), separator); };
  if (!quotes && tabs) {
    const __m128i upToCR = _mm_set1_epi16(kCR);
    return scan([&](__m128i v) {
      return _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, upToCR), zero), separatorHits(v));
    });
  }
  if (!quotes) {
    return scan([&](__m128i v) {
      return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)), separatorHits(v));
    });
  }
  return scan([&](__m128i v) {
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf));
    hit = _mm_or_si128(hit, separatorHits(v));
    return _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, quote)));
  });
}

}  // namespace

void TLineSplitter::Reset(bool csv, bool separators) {
  FTotals = {};
  FSeparators = separators;
  FBefore = TLineBreak::None;
  FCsv = csv;
  FInString = false;
  FPendingCR = false;
  FEndedWithLoneCR = false;
  FLineOpen = false;
  FLineLength = 0;
  FPassed = 0;
  FReported = 0;
}

void TLineSplitter::ResetContinuing(bool csv, bool inQuotes, bool afterParagraph) {
  Reset(csv);
  FInString = inQuotes;
  FLineOpen = !afterParagraph;
  if (afterParagraph) FBefore = TLineBreak::AfterParagraph;
}

void TLineSplitter::ContinueAfterDirectLines(const TSplitTotals& totals, TLineBreak before,
                                             std::int64_t characters) noexcept {
  FTotals = totals;
  FBefore = before;
  FPendingCR = false;
  FLineOpen = false;
  FLineLength = 0;
  FPassed += characters;
}

void TLineSplitter::Place(std::u16string_view piece) {
  if (FLineOpen) {
    if (!piece.empty()) FSink.ContinueSplitLine(piece);
  } else {
    FSink.AddSplitLine(piece, FBefore);
    FLineOpen = true;
  }
  FLineLength += static_cast<std::int64_t>(piece.size());
}

void TLineSplitter::TakeBreak(TLineBreak kind, std::size_t length) {
  switch (kind) {
    case TLineBreak::CR: ++FTotals.CR; break;
    case TLineBreak::LF: ++FTotals.LF; break;
    case TLineBreak::CRLF: ++FTotals.CRLF; break;
    default: break;
  }
  FTotals.LongestLine = std::max(FTotals.LongestLine, FLineLength + static_cast<std::int64_t>(length));
  FLineLength = 0;
  FLineOpen = false;
  FBefore = kind;
  if (kind == TLineBreak::ParagraphSeparator) {
    // The separator stands before an empty row of its own; the next line follows that row.
    FSink.AddSplitLine({}, TLineBreak::ParagraphSeparator);
    FBefore = TLineBreak::AfterParagraph;
  }
}

void TLineSplitter::Split(std::u16string_view text) {
  const char16_t* p = text.data();
  const std::size_t n = text.size();
  if (n == 0) return;
  std::size_t i = 0;
  if (FPendingCR) {
    FPendingCR = false;
    if (p[0] == kLF) {
      TakeBreak(TLineBreak::CRLF, 2);
      i = 1;
    } else {
      TakeBreak(TLineBreak::CR, 1);
    }
  }
  std::size_t start = i;
  while (i < n) {
    i = findSpecial(p, i, n, !FTotals.HasTabs, FCsv, FSeparators);
    if (i == n) break;
    const char16_t c = p[i];
    if (c == kTab) {
      FTotals.HasTabs = true;
      ++i;
      continue;
    }
    if (c == kQuote) {
      FInString = !FInString;
      ++i;
      continue;
    }
    if (c != kCR && c != kLF && (c & 0xFFFE) != kLineSeparator) {  // a unit below CR the range test met
      ++i;
      continue;
    }
    if (FCsv && FInString) {  // a break inside a quoted field is text
      ++i;
      continue;
    }
    Place(text.substr(start, i - start));
    if (c == kCR) {
      if (i + 1 == n) {
        FPendingCR = true;  // the next chunk tells whether an LF follows
        i = n;
        start = n;
        FLineOpen = false;
        break;
      }
      if (p[i + 1] == kLF) {
        TakeBreak(TLineBreak::CRLF, 2);
        i += 2;
      } else {
        TakeBreak(TLineBreak::CR, 1);
        ++i;
      }
    } else if (c == kLF) {
      TakeBreak(TLineBreak::LF, 1);
      ++i;
    } else {
      TakeBreak(c == kLineSeparator ? TLineBreak::LineSeparator : TLineBreak::ParagraphSeparator, 1);
      ++i;
    }
    start = i;
    if (OnProgress && static_cast<std::int64_t>(i) + FPassed - FReported > kProgressStep) {
      FReported = FPassed + static_cast<std::int64_t>(i);
      OnProgress(FReported, ProgressTotal);
    }
  }
  if (start < n) Place(text.substr(start));
  FPassed += static_cast<std::int64_t>(n);
}

void TLineSplitter::Finish() {
  if (FPendingCR) {
    FPendingCR = false;
    FEndedWithLoneCR = true;
    TakeBreak(TLineBreak::CR, 1);
  }
  if (FLineOpen) return;
  switch (FBefore) {
    case TLineBreak::CR:
    case TLineBreak::LF:
    case TLineBreak::CRLF:
    case TLineBreak::LineSeparator:
      // The final break gets an empty last row that records it.
      FSink.AddSplitLine({}, FBefore);
      FLineOpen = true;
      break;
    default:
      break;
  }
}

}  // namespace wexo
