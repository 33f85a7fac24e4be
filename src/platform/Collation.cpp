/** @file Collation.cpp */
#include "platform/Collation.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

namespace wexo::platform {

namespace {

// Orders UTF-16 text by the rules of the default locale, either by comparing two texts directly or
// by building byte keys that sort the same way. Comparisons and keys of one kind share a collator,
// which each thread opens at its first use and keeps, so the two agree. If no collator can be
// opened, both fall back to code-unit order. On top of this, a table of ranks for printable ASCII
// is computed once, and exists only if single characters can stand for the collator's order.
struct CollatorDeleter {
  void operator()(UCollator* collator) const noexcept { ucol_close(collator); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorDeleter>;

// Returns null only if both the default locale and the root collation fail to open, so callers
// must handle null.
CollatorPtr openCollator(UColAttributeValue strength, bool numeric = false) {
  UErrorCode error = U_ZERO_ERROR;
  // The C/POSIX locale's collation is code-point order; the root collation is what users expect.
  const std::string_view locale = uloc_getDefault();
  CollatorPtr collator(ucol_open(locale == "en_US_POSIX" ? "" : nullptr, &error));
  if (U_FAILURE(error)) {
    // ICU calls return at once when handed a failed status, so it must be cleared before the
    // second attempt.
    error = U_ZERO_ERROR;
    collator.reset(ucol_open("", &error));  // root collation as the last resort
  }
  if (collator) {
    ucol_setStrength(collator.get(), strength);
    if (numeric) {
      error = U_ZERO_ERROR;
      ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &error);
    }
  }
  return collator;
}

// The result is -1, 0 or 1 on both paths, as ICU's own result values are the same three numbers.
int compareWith(UCollator* collator, std::u16string_view a, std::u16string_view b) {
  if (collator == nullptr) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  const UCollationResult result =
      ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                   reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
  return static_cast<int>(result);
}

// At secondary strength accents count but case does not: "Resume" equals "resume", yet differs
// from "résumé".
UCollator* ignoreCaseCollator() {
  thread_local const CollatorPtr collator = openCollator(UCOL_SECONDARY);
  return collator.get();
}

// Runs of digits compare by their value, so "file2" comes before "file10".
UCollator* numericCollator() {
  thread_local const CollatorPtr collator = openCollator(UCOL_SECONDARY, true);
  return collator.get();
}

std::string keyWith(UCollator* collator, std::u16string_view text) {
  if (collator == nullptr) {
    // Code-unit order, as compareWith falls back to: each unit as two bytes, high byte first.
    std::string key;
    key.reserve(text.size() * 2);
    for (const char16_t c : text) {
      // The high byte must lead for byte order to match unit order: U+00FF gives 00 FF and U+0100
      // gives 01 00, which sorts after it.
      key.push_back(static_cast<char>(c >> 8));
      key.push_back(static_cast<char>(c & 0xFF));
    }
    return key;
  }
  // A first guess that usually spares a second call: 10 units get 56 bytes.
  std::string key(text.size() * 4 + 16, '\0');
  const auto source = reinterpret_cast<const UChar*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t needed = ucol_getSortKey(collator, source, length, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
  // ICU returns the full length needed, final zero included, even when the buffer is too small;
  // the key is then built again in one that fits.
  if (needed > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<std::size_t>(needed));
    needed = ucol_getSortKey(collator, source, length, reinterpret_cast<uint8_t*>(key.data()), needed);
  }
  // The key ends with a zero byte, which takes no part in the order.
  key.resize(needed > 0 ? static_cast<std::size_t>(needed - 1) : 0);
  return key;
}

}  // namespace

int collateIgnoreCase(std::u16string_view a, std::u16string_view b) { return compareWith(ignoreCaseCollator(), a, b); }

std::string collationKeyIgnoreCase(std::u16string_view text) { return keyWith(ignoreCaseCollator(), text); }

int collateNumeric(std::u16string_view a, std::u16string_view b) { return compareWith(numericCollator(), a, b); }

std::string collationKeyNumeric(std::u16string_view text) { return keyWith(numericCollator(), text); }

namespace {

// Gives each character from space to "~" a rank at index c - 0x20, or nothing when comparing rank
// by rank could disagree with the collator.
std::optional<std::array<std::uint8_t, 95>> computeAsciiRanks() {
  std::array<std::uint8_t, 95> ranks{};
  UCollator* collator = ignoreCaseCollator();
  if (collator == nullptr) {
    // Code-unit order.
    for (std::size_t i = 0; i < ranks.size(); ++i) ranks[i] = static_cast<std::uint8_t>(i + 1);
    return ranks;
  }
  UErrorCode error = U_ZERO_ERROR;
  const auto on = [&](UColAttribute attribute) { return ucol_getAttribute(collator, attribute, &error) == UCOL_ON; };
  // Skipped punctuation, digit runs read as numbers or a separate case level would each make the
  // order depend on more than one rank per character.
  if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &error) != UCOL_NON_IGNORABLE || on(UCOL_NUMERIC_COLLATION) ||
      on(UCOL_CASE_LEVEL) || U_FAILURE(error))
    return std::nullopt;
  // Every character one weight of its own: no contraction of them, no expansion of one.
  struct SetDeleter {
    void operator()(USet* set) const noexcept { uset_close(set); }
  };
  const std::unique_ptr<USet, SetDeleter> contractions(uset_openEmpty());
  const std::unique_ptr<USet, SetDeleter> expansions(uset_openEmpty());
  ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), false, &error);
  if (U_FAILURE(error)) return std::nullopt;
  const auto printable = [](UChar32 c) { return c >= 0x20 && c <= 0x7E; };
  for (UChar32 c = 0x20; c <= 0x7E; ++c)
    if (uset_contains(expansions.get(), c)) return std::nullopt;
  for (int32_t i = 0; i < uset_getItemCount(contractions.get()); ++i) {
    UChar32 start = 0, end = 0;
    std::array<UChar, 32> text{};
    const int32_t length = uset_getItem(contractions.get(), i, &start, &end, text.data(), text.size(), &error);
    if (U_FAILURE(error)) return std::nullopt;
    // Only contractions made wholly of printable ASCII matter, such as a "ch" sorted as one
    // letter; one with any other character cannot occur in the texts the table covers.
    if (length > 0 && std::all_of(text.begin(), text.begin() + std::min<int32_t>(length, text.size()),
                                  [&](UChar c) { return printable(c); }))
      return std::nullopt;
  }
  // Ranks by the characters' own keys; two characters the primary level parts must not meet
  // again at the secondary one, where a longer text's later characters would count first.
  const CollatorPtr primary = openCollator(UCOL_PRIMARY);
  if (!primary) return std::nullopt;
  std::array<int, 95> order{};
  std::iota(order.begin(), order.end(), 0);
  const auto text = [](int i) { return std::u16string(1, static_cast<char16_t>(0x20 + i)); };
  std::array<std::string, 95> keys;
  for (int i = 0; i < 95; ++i) {
    keys[static_cast<std::size_t>(i)] = collationKeyIgnoreCase(text(i));
    if (keys[static_cast<std::size_t>(i)].empty()) return std::nullopt;  // an ignored character
  }
  // Puts characters with equal keys, such as "A" and "a", next to each other, so the loop below
  // need only compare neighbours.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
  });
  int rank = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const auto i = static_cast<std::size_t>(order[k]);
    const bool same = k > 0 && keys[i] == keys[static_cast<std::size_t>(order[k - 1])];
    const bool samePrimary =
        k > 0 && compareWith(primary.get(), text(order[k]), text(order[k - 1])) == 0;
    // Keys that differ while the primary level calls the characters equal mean a secondary
    // difference, which a single rank cannot express.
    if (same != samePrimary && k > 0) return std::nullopt;
    // Equal keys share a rank; the first character always gets 1, so 0 is never a rank.
    if (!same) ++rank;
    ranks[i] = static_cast<std::uint8_t>(rank);
  }
  return ranks;
}

}  // namespace

// The pointer stays valid for the rest of the program; null tells the caller to use the full
// comparison instead.
const std::array<std::uint8_t, 95>* asciiRanksIgnoreCase() {
  static const std::optional<std::array<std::uint8_t, 95>> ranks = computeAsciiRanks();
  return ranks ? &*ranks : nullptr;
}

// Tertiary strength also tells case apart, but only once letters and accents are equal throughout
// both texts.
int collate(std::u16string_view a, std::u16string_view b) {
  thread_local const CollatorPtr collator = openCollator(UCOL_TERTIARY);
  return compareWith(collator.get(), a, b);
}

}  // namespace wexo::platform
