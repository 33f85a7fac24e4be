/** @file TextMatcher.h
 *  Finding a find text or a regular expression in one searched text: plain search (exact or
 *  ignoring case by simple Unicode case folding), whole words, tag names, and regular
 *  expressions through the shared bounded matcher over the whole text. No Qt; one matcher per
 *  thread. */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/search/engine/SearchOptions.h"

namespace wexo::search {

struct TMatchSpec {
  std::u16string Find;
  bool Case = false;
  bool Word = false;
  bool Regular = false;
  bool SkipTags = false;
};

struct THit {
  std::size_t From = 0;
  std::size_t Length = 0;
};

/** The matcher's part of a request's options, with the find text as given (convert and adapt it
 *  first). */
[[nodiscard]] inline TMatchSpec MatchSpecOf(const TAdvSearchOptions& options, std::u16string find) {
  return {std::move(find), options.bCase, options.bMatchWord, options.bRegular, options.bSkipTags};
}

enum class TMatchStatus {
  Found,
  NotFound,
  LimitHit,    // the regular expression ran into its step or memory limit: no answer
  BadPattern,  // the matcher could not run the expression
};

class TTextMatcher {
public:
  ~TTextMatcher();
  TTextMatcher(const TTextMatcher&) = delete;
  TTextMatcher& operator=(const TTextMatcher&) = delete;

  /** nullptr, with *error filled, for a bad regular expression or an empty find text. */
  [[nodiscard]] static std::unique_ptr<TTextMatcher> Create(const TMatchSpec& spec, std::u16string* error = nullptr);

  /** The next accepted hit with From >= from and, plain, From + Length <= to, or, regular,
   *  From <= to. Plain hits are filtered by whole word and tag name, then by `accept` when given
   *  (the caller's comment and string test); a rejected hit is passed over whole, as an accepted
   *  one is. Regular-expression hits are not filtered, and the expression sees the whole text
   *  (look-behind, \A and \z work); it matches whole characters, so a `from` inside a surrogate
   *  pair starts it after the pair. To go on after a hit, call again with from = From + Length:
   *  when the call before returned an empty expression hit there, in the same text, the matcher
   *  refuses another empty one at that place. */
  [[nodiscard]] TMatchStatus Next(std::u16string_view text, std::size_t from, std::size_t to, THit& hit,
                                  const std::function<bool(std::size_t from, std::size_t len)>& accept = {});

  /** Forgets what the matcher keeps about the text it searched last (the empty hit above, where
   *  tag names were looked for). That is used only by the call right after a hit that goes on
   *  from its end in the same text, so this is needed only before a new text that takes over the
   *  last one's memory and length when the last pass was left right after a hit. */
  void Restart() noexcept;

  [[nodiscard]] const TMatchSpec& Spec() const noexcept;

private:
  struct TState;
  explicit TTextMatcher(std::unique_ptr<TState> state);
  std::unique_ptr<TState> FState;
};

/** Column mode: the next hit in one row of a column selection between the 0-based columns
 *  `fromX` and `toX` (exclusive), at or after `from`: a plain hit lies wholly inside, an
 *  expression hit starts inside. Case is honoured as everywhere else. */
[[nodiscard]] TMatchStatus NextInColumns(TTextMatcher& matcher, std::u16string_view row, std::size_t from,
                                         std::size_t fromX, std::size_t toX, THit& hit,
                                         const std::function<bool(std::size_t from, std::size_t len)>& accept = {});

/** The characters that may stand before and after a whole word. */
[[nodiscard]] bool IsSearchWordDelimiter(char16_t c) noexcept;
/** The characters that end a word when looking back for a tag opener. */
[[nodiscard]] bool IsTagWordDelimiter(char16_t c) noexcept;

/** The character before the hit (unless it starts the text) and the one after it (unless it
 *  ends the text) are word delimiters. */
[[nodiscard]] bool IsWholeWordAt(std::u16string_view text, std::size_t from, std::size_t len) noexcept;
/** Looking back from the hit's first character, the first tag-word delimiter is "<". A hit that
 *  itself starts with "<" is not a tag name, so "<div" stays findable with tags skipped. */
[[nodiscard]] bool IsTagNameAt(std::u16string_view text, std::size_t from) noexcept;

/** The simple case fold of one code point; a fold that would change its length in UTF-16 units
 *  is not taken (Unicode has none today). */
[[nodiscard]] char32_t FoldCase(char32_t c) noexcept;
/** Every code point folded, surrogate pairs kept together; lone surrogates stay. The length in
 *  units never changes. */
[[nodiscard]] std::u16string FoldText(std::u16string_view text);

}  // namespace wexo::search
