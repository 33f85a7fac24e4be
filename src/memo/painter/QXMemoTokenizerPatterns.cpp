/** @file QXMemoTokenizerPatterns.cpp */
#include "memo/painter/QXMemoTokenizerPatterns.h"

namespace wexo {

namespace {

/** Patterns kept before the store starts afresh (definitions hold a few dozen). */
constexpr std::size_t kMaxEntries = 512;

}  // namespace

// Matches regular expressions against UTF-16 text, compiling each pair of pattern and case option
// on first use and keeping the result in a per-thread store. MatchAt and Find both go through
// Entry, then run its anchored or free form on the shared matcher.
TTokenizerPatterns& TokenizerPatterns() {
  static thread_local TTokenizerPatterns patterns;
  return patterns;
}

TTokenizerPatterns::TEntry& TTokenizerPatterns::Entry(const std::u16string& Pattern, bool bCaseless,
                                                      std::u16string& Error) {
  const auto key = std::make_pair(Pattern, bCaseless);
  auto it = FEntries.find(key);
  if (it != FEntries.end()) return it->second;
  // The 513th distinct key empties the whole store, so a reference from an earlier Entry call must
  // not be held across this one.
  if (FEntries.size() >= kMaxEntries) FEntries.clear();
  TEntry& e = FEntries[key];
  common::TRegexOptions options;
  options.Caseless = bCaseless;
  common::TBoundedPattern::TError error;
  // The bare text has to compile first: "a)(?:b" is invalid alone but would balance inside the
  // group added below.
  e.Free = common::TBoundedPattern::Compile(Pattern, options, &error);
  // \G ties the match to the start offset: an anchored test costs the match, not the rest of
  // the row, and look-behinds still see the text before it.
  if (e.Free) e.Anchored = common::TBoundedPattern::Compile(u"\\G(?:" + Pattern + u")", options, &error);
  // The emptied entry stays stored, so later lookups neither recompile it nor set Error again.
  if (!e.Free || !e.Anchored) {
    e.Free.reset();
    e.Anchored.reset();
    e.Reported = true;
    Error = error.Message.empty() ? u"invalid pattern" : error.Message;
  }
  return e;
}

int TTokenizerPatterns::MatchAt(const std::u16string& Pattern, bool bCaseless, std::u16string_view Subject,
                                std::size_t Start, std::u16string& Error) {
  if (Pattern.empty() || Start > Subject.size()) return 0;
  TEntry& e = Entry(Pattern, bCaseless, Error);
  if (!e.Anchored) return 0;
  const common::TRegexMatch m = FMatcher.Match(*e.Anchored, Subject, Start);
  // The entry is kept, so the next call tries the pattern again.
  if (m.Status == common::TRegexMatchStatus::LimitHit || m.Status == common::TRegexMatchStatus::Error) {
    Error = u"match limit reached";
    return 0;
  }
  if (!m.Found() || m.From != Start) return 0;
  return static_cast<int>(m.To - m.From);
}

int TTokenizerPatterns::Find(const std::u16string& Pattern, bool bCaseless, std::u16string_view Subject,
                             std::size_t Start, int& Len, std::u16string& Error) {
  Len = 0;
  if (Pattern.empty() || Start > Subject.size()) return -1;
  TEntry& e = Entry(Pattern, bCaseless, Error);
  if (!e.Free) return -1;
  const common::TRegexMatch m = FMatcher.Match(*e.Free, Subject, Start);
  if (m.Status == common::TRegexMatchStatus::LimitHit || m.Status == common::TRegexMatchStatus::Error) {
    Error = u"match limit reached";
    return -1;
  }
  if (!m.Found()) return -1;
  // For "b+" in "abbc" from 0 this gives Len 2 and returns 1; an empty match gives Len 0 with a
  // valid position.
  Len = static_cast<int>(m.To - m.From);
  return static_cast<int>(m.From);
}

}  // namespace wexo
