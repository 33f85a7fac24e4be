/** @file SpellWords.cpp
 *  Row and caret word cuts of the spelling check. */
#include "memo/spelling/SpellWords.h"

#include <algorithm>

namespace wexo {

namespace {

// The ASCII apostrophe is left out on purpose for both sets: "don't" stays one word, and
// SplitSpellWords handles apostrophes at a word's edges itself.
constexpr std::u16string_view kCommonSeparators = u"\t <>!.,;:/\\|\"[]{}()+-_=`~@&$%^*?#0123456789";
constexpr std::u16string_view kTypographicQuotes = u"\u2018\u2019\u201C\u201D";

/** Blanks and control characters, which a word is trimmed of. */
constexpr bool IsTrimmed(char16_t c) noexcept { return c <= u' '; }

}  // namespace

void TSpellSeparators::Add(char16_t c) {
  if (c < 256) {
    // The top two bits of a code below 256 pick one of the four 64-bit words and the low six bits
    // pick the bit: "_" (95) sets bit 31 of word 1. Contains reads the same layout, so the two
    // must change together.
    FLow[c >> 6] |= std::uint64_t{1} << (c & 63);
  } else if (FHigh.find(c) == std::u16string::npos) {
    FHigh.push_back(c);
  }
}

TSpellSeparators TSpellSeparators::ForRows(std::u16string_view userDelimiters) {
  TSpellSeparators set;
  for (const char16_t c : kCommonSeparators) set.Add(c);
  for (const char16_t c : kTypographicQuotes) set.Add(c);
  for (const char16_t c : userDelimiters) set.Add(c);
  return set;
}

// Without the typographic quotes, U+2019 is part of a word here: a caret in a "don't" typed with
// it gets the whole word, where ForRows cuts it into "don" and "t".
TSpellSeparators TSpellSeparators::ForWordAt(std::u16string_view userDelimiters) {
  TSpellSeparators set;
  for (const char16_t c : kCommonSeparators) set.Add(c);
  for (const char16_t c : userDelimiters) set.Add(c);
  return set;
}

// Words are appended without clearing the list, so several ranges of a row can be gathered in it.
// A range that starts inside a word cuts it: "hello" from 2 gives "llo".
void SplitSpellWords(std::u16string_view row, int from, int length, const TSpellSeparators& separators, bool bHtml,
                     std::vector<TSpellWord>& words) {
  const int size = static_cast<int>(row.size());
  from = std::clamp(from, 0, size);
  // The sum is made in long long because `from` plus a very large length would overflow int.
  const int end = static_cast<int>(std::min<long long>(static_cast<long long>(from) + std::max(length, 0), size));
  int i = from;
  while (i < end) {
    while (i < end && separators.Contains(row[static_cast<std::size_t>(i)])) ++i;
    if (i >= end) break;
    int start = i;
    while (i < end && !separators.Contains(row[static_cast<std::size_t>(i)])) ++i;
    int stop = i;
    // The character before the run is read from the whole row, so a range that begins right after
    // "&" still recognises the entity.
    if (bHtml && start > 0 && row[static_cast<std::size_t>(start - 1)] == u'&') continue;
    while (start < stop && IsTrimmed(row[static_cast<std::size_t>(start)])) ++start;
    while (stop > start && IsTrimmed(row[static_cast<std::size_t>(stop - 1)])) --stop;
    // A run of control characters alone trims to nothing; leaving here keeps the reads at start
    // and stop - 1 below inside the run.
    if (start == stop) continue;
    if (row[static_cast<std::size_t>(start)] == u'\'' || row[static_cast<std::size_t>(stop - 1)] == u'\'') continue;
    if (stop - start == 1 && separators.Contains(row[static_cast<std::size_t>(start)])) continue;
    words.push_back({start, stop - start});
  }
}

TSpellWord SpellWordAt(std::u16string_view row, int column, const TSpellSeparators& separators, bool bHtml) {
  const int size = static_cast<int>(row.size());
  if (column < 0 || column >= size || separators.Contains(row[static_cast<std::size_t>(column)])) return {};
  int start = column;
  while (start > 0 && !separators.Contains(row[static_cast<std::size_t>(start - 1)])) --start;
  int stop = column + 1;
  while (stop < size && !separators.Contains(row[static_cast<std::size_t>(stop)])) ++stop;
  if (bHtml && start > 0 && row[static_cast<std::size_t>(start - 1)] == u'&') return {};
  return {start, stop - start};
}

}  // namespace wexo
