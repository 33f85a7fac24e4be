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

constexpr bool isHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }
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

/** The simple fold of every BMP unit (surrogates stay), and for each folded unit the units that
 *  fold to it. */
struct TFoldTables {
  std::array<char16_t, 0x10000> Fold{};
  std::vector<std::vector<char16_t>> Preimages;  // indexed by folded unit, filled on demand below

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
  if (isHighSurrogate(c)) {
    if (i + 1 < size && isLowSurrogate(text[i + 1])) {
      const char32_t cp = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
      return static_cast<char16_t>(0xD800 + ((FoldCase(cp) - 0x10000) >> 10));
    }
    return c;
  }
  if (i > 0 && isHighSurrogate(text[i - 1])) {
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
    if (FCase) {
      FFirst = {0, {FPattern.front()}, 1};
      if (FPattern.size() > 1) FSecond = {FPattern.size() - 1, {FPattern.back()}, 1};
      return;
    }
    FFold = &foldTables().Fold;
    // Ignoring case, an anchor needs a unit with a small set of units folding to it.
    std::vector<TAnchor> anchors;
    for (std::size_t i = 0; i < FPattern.size(); ++i) {
      if (isSurrogate(FPattern[i])) continue;
      if (!anchors.empty() && i != FPattern.size() - 1) {
        // Only the first and the last usable unit are taken; skip the middle cheaply.
        bool laterUsable = false;
        for (std::size_t j = i + 1; j < FPattern.size(); ++j) laterUsable = laterUsable || !isSurrogate(FPattern[j]);
        if (laterUsable) continue;
      }
      const std::vector<char16_t> units = foldTables().UnitsFoldingTo(FPattern[i], 4);
      if (units.empty()) continue;
      TAnchor anchor;
      anchor.Offset = i;
      anchor.Count = static_cast<int>(units.size());
      std::copy(units.begin(), units.end(), anchor.Units.begin());
      anchors.push_back(anchor);
    }
    if (!anchors.empty()) FFirst = anchors.front();
    if (anchors.size() > 1) FSecond = anchors.back();
  }

  [[nodiscard]] std::size_t Length() const noexcept { return FPattern.size(); }

  /** The first p in [from, to - length] where the pattern matches, else kNoPosition. */
  [[nodiscard]] std::size_t Find(std::u16string_view text, std::size_t from, std::size_t to) const noexcept {
    const std::size_t m = FPattern.size();
    to = std::min(to, text.size());
    if (m == 0 || to < m || from > to - m) return kNoPosition;
    const std::size_t last = to - m;
    const char16_t* data = text.data();
    const char16_t* pattern = FPattern.data();
    std::size_t found = 0;
    if (FCase) {
      found = detail::ScanCandidates(data, from, last, FFirst, FSecond, [&](std::size_t p) noexcept {
        return std::char_traits<char16_t>::compare(data + p, pattern, m) == 0;
      });
    } else {
      const auto& fold = *FFold;
      const std::size_t size = text.size();
      auto verify = [&](std::size_t p) noexcept {
        for (std::size_t j = 0; j < m; ++j)
          if (foldedUnitAt(fold, data, size, p + j) != pattern[j]) return false;
        return true;
      };
      if (FFirst.Count == 0) {
        found = last + 1;
        for (std::size_t p = from; p <= last; ++p) {
          if (verify(p)) {
            found = p;
            break;
          }
        }
      } else {
        found = detail::ScanCandidates(data, from, last, FFirst, FSecond, verify);
      }
    }
    return found <= last ? found : kNoPosition;
  }

private:
  bool FCase = true;
  std::u16string FPattern;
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
  // An empty regular-expression hit, so that the next call from there refuses another.
  const char16_t* EmptyText = nullptr;
  std::size_t EmptySize = 0;
  std::size_t EmptyAt = kNoPosition;
  // Tag names: the first tag-word delimiter at or before TagAt, so a long run without one is
  // scanned back once per pass, not once per hit.
  const char16_t* TagText = nullptr;
  std::size_t TagSize = 0;
  std::size_t TagAt = kNoPosition;
  char16_t TagDelimiter = 0;  // 0: none before TagAt
  bool TagFound = false;

  bool IsTagName(std::u16string_view text, std::size_t from) noexcept {
    if (from >= text.size() || text[from] == u'<') return false;
    const bool cacheValid = TagText == text.data() && TagSize == text.size() && TagAt <= from;
    bool found = false;
    char16_t delimiter = 0;
    for (std::size_t i = from;; --i) {
      if (cacheValid && i == TagAt) {
        found = TagFound;
        delimiter = TagDelimiter;
        break;
      }
      if (kTagWordDelimiters.Has(text[i])) {
        found = true;
        delimiter = text[i];
        break;
      }
      if (i == 0) break;
    }
    TagText = text.data();
    TagSize = text.size();
    TagAt = from;
    TagFound = found;
    TagDelimiter = delimiter;
    return found && delimiter == u'<';
  }
};

TTextMatcher::TTextMatcher(std::unique_ptr<TState> state) : FState(std::move(state)) {}

TTextMatcher::~TTextMatcher() = default;

const TMatchSpec& TTextMatcher::Spec() const noexcept { return FState->Spec; }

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
  if (from > text.size() || from > to) return TMatchStatus::NotFound;
  if (state.Matcher != nullptr) {
    // Expressions match whole characters: a start inside a surrogate pair moves to its end.
    if (from > 0 && from < text.size() && isLowSurrogate(text[from]) && isHighSurrogate(text[from - 1])) ++from;
    const bool afterEmpty =
        state.EmptyAt == from && state.EmptyText == text.data() && state.EmptySize == text.size();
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
    state.EmptyAt = hit.Length == 0 ? hit.From : kNoPosition;
    state.EmptyText = text.data();
    state.EmptySize = text.size();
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
      return TMatchStatus::Found;
    }
    pos = p + length;
  }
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
