/** @file TextMatcher.cpp */
#include "app/search/engine/TextMatcher.h"

#include "app/search/engine/UnitScan.h"
#include "common/BoundedRegex.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace wexo::search {

namespace {

using detail::TAnchor;

constexpr bool highSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool lowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool isSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

/** A set of BMP units as bits. */
class TUnitSet {
public:
  constexpr TUnitSet(std::initializer_list<char16_t> units) noexcept {
    for (const char16_t c : units) FBits[c >> 6] |= std::uint64_t{1} << (c & 63);
  }
  constexpr void AddRange(char16_t first, char16_t last) noexcept {
    for (char32_t c = first; c <= last; ++c) FBits[c >> 6] |= std::uint64_t{1} << (c & 63);
  }
  [[nodiscard]] constexpr bool Has(char16_t c) const noexcept { return ((FBits[c >> 6] >> (c & 63)) & 1U) != 0; }

private:
  std::array<std::uint64_t, 1024> FBits{};
};

constexpr TUnitSet makeSearchWordDelimiters() noexcept {
  TUnitSet set{u'\t', u' ', u'\u00A0', u'(', u')', u'[', u']', u'{', u'}', u',', u'.', u';', u':', u'"', u'=', u'<',
               u'>', u'+', u'/', u'\\', u'?', u'!', u'|', u'\u00A8', u'\u00A4', u'&', u'\u00B4', u'`', u'^', u'*',
               u'#', u'$', u'%', u'~', u'\u2014', u'\u2018', u'\u2019', u'\u201B', u'\u201C', u'\u201D',
               u'\u201F', u'\u2022', u'\u2026', u'\u2032', u'\u2033', u'\u2034', u'\u2039', u'\u203A', u'\u203C',
               u'\'', u'\u180E', u'\u202F', u'\u205F', u'\u3000', u'\uFEFF', u'\r', u'\n'};
  set.AddRange(u'\u2000', u'\u200B');
  return set;
}

constexpr TUnitSet kSearchWordDelimiters = makeSearchWordDelimiters();

constexpr TUnitSet kTagWordDelimiters{u' ', u'(', u')', u'[', u']', u'{', u'}', u',', u'.', u':', u';',
                                      u'"', u'=', u'<', u'>', u'+', u'-', u'/', u'\\', u'?', u'!', u'\u00A4',
                                      u'%', u'&', u'\u00B4', u'`', u'^', u'*', u'\'', u'\r', u'\n'};

constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

/** The simple fold of every BMP unit; surrogates stay. */
struct TFoldTables {
  std::array<char16_t, 0x10000> Fold{};

  TFoldTables() {
    for (char32_t c = 0; c < 0x10000; ++c) {
      const char16_t unit = static_cast<char16_t>(c);
      Fold[c] = isSurrogate(unit) ? unit : static_cast<char16_t>(FoldCase(c));
    }
  }

  /** The units whose fold is `folded`, at most `max`; empty when there are more. */
  [[nodiscard]] std::vector<char16_t> UnitsFoldingTo(char16_t folded, std::size_t max) const {
    std::vector<char16_t> units;
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (Fold[c] != folded || isSurrogate(static_cast<char16_t>(c))) continue;
      if (units.size() == max) return {};
      units.push_back(static_cast<char16_t>(c));
    }
    return units;
  }
};

const TFoldTables& foldTables() {
  static const TFoldTables tables;
  return tables;
}

/** The unit at `i` of the folded text: surrogate pairs fold as one code point. */
inline char16_t foldedUnitAt(const std::array<char16_t, 0x10000>& fold, const char16_t* text, std::size_t size,
                             std::size_t i) noexcept {
  const char16_t c = text[i];
  if (!isSurrogate(c)) return fold[c];
  if (highSurrogate(c)) {
    if (i + 1 < size && lowSurrogate(text[i + 1])) {
      const char32_t cp = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
      return static_cast<char16_t>(0xD800 + ((FoldCase(cp) - 0x10000) >> 10));
    }
    return c;
  }
  if (i > 0 && highSurrogate(text[i - 1])) {
    const char32_t cp = 0x10000 + ((char32_t{text[i - 1]} - 0xD800) << 10) + (char32_t{c} - 0xDC00);
    return static_cast<char16_t>(0xDC00 + ((FoldCase(cp) - 0x10000) & 0x3FF));
  }
  return c;
}

/** Plain search for one pattern: candidates from up to two anchor units, then a full compare. */
class TPlainSearcher {
public:
  TPlainSearcher(std::u16string_view find, bool caseSensitive)
      : FCase(caseSensitive), FPattern(caseSensitive ? std::u16string(find) : FoldText(find)) {
    FBorders.assign(FPattern.size(), 0);
    for (std::size_t i = 1, k = 0; i < FPattern.size(); ++i) {
      while (k > 0 && FPattern[i] != FPattern[k]) k = FBorders[k - 1];
      if (FPattern[i] == FPattern[k]) ++k;
      FBorders[i] = k;
    }
    if (FCase) {
      FFirst = {0, {FPattern.front()}, 1};
      if (FPattern.size() > 1) FSecond = {FPattern.size() - 1, {FPattern.back()}, 1};
      return;
    }
    FFold = &foldTables().Fold;
    // Ignoring case, an anchor is a unit with few units folding to it: the first such from the
    // front and the last from the back (a few tries each; the table is scanned per try).
    constexpr std::size_t kTries = 8;
    std::vector<TAnchor> anchors;
    auto tryAnchor = [&](std::size_t i) {
      if (isSurrogate(FPattern[i])) return false;
      const std::vector<char16_t> units = foldTables().UnitsFoldingTo(FPattern[i], 4);
      if (units.empty()) return false;
      TAnchor anchor;
      anchor.Offset = i;
      anchor.Count = static_cast<int>(units.size());
      std::copy(units.begin(), units.end(), anchor.Units.begin());
      anchors.push_back(anchor);
      return true;
    };
    std::size_t front = 0;
    while (front < FPattern.size() && front < kTries && !tryAnchor(front)) ++front;
    for (std::size_t back = FPattern.size(); back-- > front + 1 && FPattern.size() - back <= kTries;)
      if (tryAnchor(back)) break;
    if (!anchors.empty()) FFirst = anchors.front();
    if (anchors.size() > 1) FSecond = anchors.back();
  }

  [[nodiscard]] std::size_t Length() const noexcept { return FPattern.size(); }

  /** The first p in [from, to - length] where the pattern matches, else kNoPosition. */
  [[nodiscard]] std::size_t Find(std::u16string_view text, std::size_t from, std::size_t to) const noexcept {
    const std::size_t m = FPattern.size();
    to = std::min(to, text.size());
    if (m == 0 || to < m || from > to - m) return kNoPosition;
    const char16_t* data = text.data();
    if (FCase) return findWith(data, from, to - m, [data](std::size_t i) noexcept { return data[i]; });
    const auto& fold = *FFold;
    const std::size_t size = text.size();
    return findWith(data, from, to - m,
                    [&fold, data, size](std::size_t i) noexcept { return foldedUnitAt(fold, data, size, i); });
  }

private:
  /** Candidates from the anchors, each compared in full. When the comparing costs far more than
   *  the distance it covers (a text and a pattern of few distinct units), the rest of the range
   *  is searched in linear time instead. */
  template <class UnitAt>
  [[nodiscard]] std::size_t findWith(const char16_t* data, std::size_t from, std::size_t last,
                                     const UnitAt& unitAt) const noexcept {
    const std::size_t m = FPattern.size();
    const char16_t* pattern = FPattern.data();
    const std::size_t allowance = 64 * m + 4096;
    std::size_t work = 0;
    std::size_t bailAt = kNoPosition;
    auto verify = [&](std::size_t p) noexcept {
      work += m;
      if (work > allowance + 8 * (p - from)) {
        bailAt = p;
        return true;
      }
      if (FCase) return std::char_traits<char16_t>::compare(data + p, pattern, m) == 0;
      for (std::size_t j = 0; j < m; ++j)
        if (unitAt(p + j) != pattern[j]) return false;
      return true;
    };
    std::size_t found = last + 1;
    if (FFirst.Count == 0) {
      for (std::size_t p = from; p <= last; ++p) {
        if (verify(p)) {
          found = p;
          break;
        }
      }
    } else {
      found = detail::ScanCandidates(data, from, last, FFirst, FSecond, verify);
    }
    if (bailAt != kNoPosition) return findLinear(bailAt, last + m, unitAt);
    return found <= last ? found : kNoPosition;
  }

  /** Knuth-Morris-Pratt over [from, to). */
  template <class UnitAt>
  [[nodiscard]] std::size_t findLinear(std::size_t from, std::size_t to, const UnitAt& unitAt) const noexcept {
    const std::size_t m = FPattern.size();
    std::size_t k = 0;
    for (std::size_t i = from; i < to; ++i) {
      const char16_t c = unitAt(i);
      while (k > 0 && FPattern[k] != c) k = FBorders[k - 1];
      if (FPattern[k] == c) ++k;
      if (k == m) return i + 1 - m;
    }
    return kNoPosition;
  }

  bool FCase = true;
  std::u16string FPattern;
  std::vector<std::size_t> FBorders;  // the longest proper border of each prefix
  const std::array<char16_t, 0x10000>* FFold = nullptr;
  TAnchor FFirst;
  TAnchor FSecond;
};

}  // namespace

struct TTextMatcher::TState {
  TMatchSpec Spec;
  std::unique_ptr<TPlainSearcher> Plain;
  std::unique_ptr<common::TBoundedPattern> Pattern;
  std::unique_ptr<common::TBoundedMatcher> Matcher;
  // The hit the last call returned. What the matcher keeps about a text is used only by a call
  // that goes on from there in the same text, so a new text in the same memory starts clean once
  // the last pass ended with "not found".
  const char16_t* LastText = nullptr;
  std::size_t LastSize = 0;
  std::size_t LastEnd = kNoPosition;
  bool LastEmpty = false;
  // Tag names: the first tag-word delimiter at or before TagAt, so that a long run without one is
  // scanned back once per pass, not once per hit.
  std::size_t TagAt = kNoPosition;
  char16_t TagDelimiter = 0;  // 0: none before TagAt

  [[nodiscard]] bool GoesOn(std::u16string_view text, std::size_t from) const noexcept {
    return LastEnd == from && LastText == text.data() && LastSize == text.size();
  }

  void Found(std::u16string_view text, const THit& hit) noexcept {
    LastText = text.data();
    LastSize = text.size();
    LastEnd = hit.From + hit.Length;
    LastEmpty = hit.Length == 0;
  }

  void Forget() noexcept {
    LastEnd = kNoPosition;
    LastEmpty = false;
    TagAt = kNoPosition;
  }

  bool IsTagName(std::u16string_view text, std::size_t from) noexcept {
    if (from >= text.size() || text[from] == u'<') return false;
    const bool remembered = TagAt <= from;
    char16_t delimiter = 0;
    for (std::size_t i = from;; --i) {
      if (remembered && i == TagAt) {
        delimiter = TagDelimiter;
        break;
      }
      if (kTagWordDelimiters.Has(text[i])) {
        delimiter = text[i];
        break;
      }
      if (i == 0) break;
    }
    TagAt = from;
    TagDelimiter = delimiter;
    return delimiter == u'<';
  }
};

TTextMatcher::TTextMatcher(std::unique_ptr<TState> state) : FState(std::move(state)) {}

TTextMatcher::~TTextMatcher() = default;

const TMatchSpec& TTextMatcher::Spec() const noexcept { return FState->Spec; }

void TTextMatcher::Restart() noexcept { FState->Forget(); }

std::unique_ptr<TTextMatcher> TTextMatcher::Create(const TMatchSpec& spec, std::u16string* error) {
  if (error != nullptr) error->clear();
  if (spec.Find.empty()) {
    if (error != nullptr) *error = u"empty find text";
    return nullptr;
  }
  auto state = std::make_unique<TState>();
  state->Spec = spec;
  if (spec.Regular) {
    common::TBoundedPattern::TError compileError;
    state->Pattern = common::TBoundedPattern::Compile(spec.Find, {!spec.Case, true}, &compileError);
    if (state->Pattern == nullptr) {
      if (error != nullptr) *error = compileError.Message;
      return nullptr;
    }
    state->Matcher = std::make_unique<common::TBoundedMatcher>();
  } else {
    state->Plain = std::make_unique<TPlainSearcher>(spec.Find, spec.Case);
  }
  return std::unique_ptr<TTextMatcher>(new TTextMatcher(std::move(state)));
}

TMatchStatus TTextMatcher::Next(std::u16string_view text, std::size_t from, std::size_t to, THit& hit,
                                const std::function<bool(std::size_t, std::size_t)>& accept) {
  TState& state = *FState;
  const bool goesOn = state.GoesOn(text, from);
  const bool afterEmpty = goesOn && state.LastEmpty;
  if (!goesOn) state.Forget();
  state.LastEnd = kNoPosition;
  if (from > text.size() || from > to) return TMatchStatus::NotFound;
  if (state.Matcher != nullptr) {
    // Expressions match whole characters: a start inside a surrogate pair moves to its end.
    if (from > 0 && from < text.size() && lowSurrogate(text[from]) && highSurrogate(text[from - 1])) ++from;
    const common::TRegexMatch match = state.Matcher->Match(*state.Pattern, text, from, afterEmpty);
    switch (match.Status) {
      case common::TRegexMatchStatus::Found:
        break;
      case common::TRegexMatchStatus::NotFound:
        return TMatchStatus::NotFound;
      case common::TRegexMatchStatus::LimitHit:
        return TMatchStatus::LimitHit;
      case common::TRegexMatchStatus::Error:
        return TMatchStatus::BadPattern;
    }
    if (match.From > to) return TMatchStatus::NotFound;
    hit = {match.From, match.To - match.From};
    state.Found(text, hit);
    return TMatchStatus::Found;
  }
  const TPlainSearcher& plain = *state.Plain;
  const std::size_t length = plain.Length();
  std::size_t pos = from;
  for (;;) {
    const std::size_t p = plain.Find(text, pos, to);
    if (p == kNoPosition) return TMatchStatus::NotFound;
    const bool accepted = (!state.Spec.Word || IsWholeWordAt(text, p, length)) &&
                          (!state.Spec.SkipTags || !state.IsTagName(text, p)) && (!accept || accept(p, length));
    if (accepted) {
      hit = {p, length};
      state.Found(text, hit);
      return TMatchStatus::Found;
    }
    pos = p + length;
  }
}

TMatchStatus NextInColumns(TTextMatcher& matcher, std::u16string_view row, std::size_t from, std::size_t fromX,
                           std::size_t toX, THit& hit, const std::function<bool(std::size_t, std::size_t)>& accept) {
  toX = std::min(toX, row.size());
  from = std::max(from, fromX);
  if (from >= toX) return TMatchStatus::NotFound;
  return matcher.Next(row, from, matcher.Spec().Regular ? toX - 1 : toX, hit, accept);
}

bool IsSearchWordDelimiter(char16_t c) noexcept { return kSearchWordDelimiters.Has(c); }

bool IsTagWordDelimiter(char16_t c) noexcept { return kTagWordDelimiters.Has(c); }

bool IsWholeWordAt(std::u16string_view text, std::size_t from, std::size_t len) noexcept {
  if (from > text.size() || len > text.size() - from) return false;
  if (from > 0 && !kSearchWordDelimiters.Has(text[from - 1])) return false;
  return from + len >= text.size() || kSearchWordDelimiters.Has(text[from + len]);
}

bool IsTagNameAt(std::u16string_view text, std::size_t from) noexcept {
  if (from >= text.size() || text[from] == u'<') return false;
  for (std::size_t i = from;; --i) {
    if (kTagWordDelimiters.Has(text[i])) return text[i] == u'<';
    if (i == 0) return false;
  }
}

char32_t FoldCase(char32_t c) noexcept {
  const char32_t folded = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
  // A fold that would change the length in units is not taken: hits keep the find text's length.
  return (c < 0x10000) == (folded < 0x10000) ? folded : c;
}

std::u16string FoldText(std::u16string_view text) {
  std::u16string folded(text);
  const auto& fold = foldTables().Fold;
  for (std::size_t i = 0; i < folded.size(); ++i) folded[i] = foldedUnitAt(fold, text.data(), text.size(), i);
  return folded;
}

}  // namespace wexo::search
