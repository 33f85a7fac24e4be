// The bounded regular-expression wrapper: compile errors are reported, matches honour the
// start and the empty-match rule, a catastrophic pattern stops at its limit, and a subject taken
// as a piece of a longer text answers partial where more text could change the answer.
#include <gtest/gtest.h>

#include <string>

#include "common/BoundedRegex.h"

namespace wexo::common {
namespace {

TEST(BoundedRegex, CompilesOrReportsWhereItFailed) {
  TBoundedPattern::TError error;
  EXPECT_EQ(TBoundedPattern::Compile(u"(a", {}, &error), nullptr);
  EXPECT_FALSE(error.Message.empty());
  EXPECT_EQ(error.Offset, 2);
  const auto good = TBoundedPattern::Compile(u"b+", {}, &error);
  ASSERT_NE(good, nullptr);
  EXPECT_TRUE(error.Message.empty());
  EXPECT_EQ(good->Pattern(), u"b+");
  EXPECT_EQ(TBoundedPattern::Compile(std::u16string(kRegexMaxPatternLength + 1, u'a'), {}, &error), nullptr);
  EXPECT_FALSE(error.Message.empty());
}

TEST(BoundedRegex, MatchesFromAStartHonouringCaseAndEmptyMatches) {
  TBoundedMatcher matcher;
  const auto caseless = TBoundedPattern::Compile(u"ab", {true, true});
  const auto exact = TBoundedPattern::Compile(u"ab", {false, true});
  const auto empty = TBoundedPattern::Compile(u"x*", {});
  ASSERT_TRUE(caseless && exact && empty);
  const std::u16string subject = u"xxAB ab";
  struct Case {
    const TBoundedPattern* Pattern;
    std::size_t Start;
    bool NotEmpty;
    TRegexMatchStatus Status;
    std::size_t From, To;
  };
  const Case cases[] = {
      {caseless.get(), 0, false, TRegexMatchStatus::Found, 2, 4},
      {exact.get(), 0, false, TRegexMatchStatus::Found, 5, 7},
      {exact.get(), 6, false, TRegexMatchStatus::NotFound, 0, 0},
      {empty.get(), 4, false, TRegexMatchStatus::Found, 4, 4},
      {empty.get(), 4, true, TRegexMatchStatus::Found, 5, 5},
      {exact.get(), 99, false, TRegexMatchStatus::NotFound, 0, 0},
  };
  for (const Case& c : cases) {
    const TRegexMatch match = matcher.Match(*c.Pattern, subject, c.Start, c.NotEmpty);
    EXPECT_EQ(match.Status, c.Status) << c.Start;
    if (match.Found()) {
      EXPECT_EQ(match.From, c.From);
      EXPECT_EQ(match.To, c.To);
    }
  }
}

TEST(BoundedRegex, ACatastrophicPatternStopsAtItsLimit) {
  TBoundedMatcher matcher;
  const auto pattern = TBoundedPattern::Compile(u"(a+)+$", {});
  ASSERT_NE(pattern, nullptr);
  const std::u16string subject = std::u16string(40, u'a') + u"!";
  EXPECT_EQ(matcher.Match(*pattern, subject, 0).Status, TRegexMatchStatus::LimitHit);
}

TEST(BoundedRegex, LoneSurrogatesDoNotFailAMatch) {
  TBoundedMatcher matcher;
  const auto pattern = TBoundedPattern::Compile(u"b", {});
  ASSERT_NE(pattern, nullptr);
  const std::u16string subject = std::u16string(u"a") + static_cast<char16_t>(0xD800) + u"b";
  const TRegexMatch match = matcher.Match(*pattern, subject, 0);
  ASSERT_TRUE(match.Found());
  EXPECT_EQ(match.From, 2u);
}

TEST(BoundedRegex, GroupsOfTheLastMatchAreRead) {
  // More groups than the matcher's first match data holds: it makes room for them.
  std::u16string pattern;
  for (int k = 0; k < 20; ++k) pattern += u"(.)";
  pattern += u"(?<tail>x)?";
  const auto many = TBoundedPattern::Compile(pattern, {});
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->CaptureCount(), 21);
  EXPECT_EQ(many->GroupNumber(u"tail"), 21);
  EXPECT_EQ(many->GroupNumber(u"none"), -1);
  TBoundedMatcher matcher;
  const std::u16string subject = u"abcdefghijklmnopqrstuvwxyz";
  ASSERT_TRUE(matcher.Match(*many, subject, 1).Found());
  std::size_t from = 0;
  std::size_t to = 0;
  ASSERT_TRUE(matcher.Group(20, from, to));
  EXPECT_EQ(subject.substr(from, to - from), u"u");
  EXPECT_FALSE(matcher.Group(21, from, to)) << "a group that took no part";
  EXPECT_FALSE(matcher.Group(22, from, to)) << "a group the pattern does not have";
  EXPECT_FALSE(matcher.Match(*many, u"short", 0).Found());
  EXPECT_FALSE(matcher.Group(0, from, to)) << "nothing after a failed match";
}

// Partial matches, interpreted and compiled alike: an attempt that runs into the subject's end
// (also at "$", "\b", "\z", a look-ahead or a greedy run) is partial from where it began; a
// complete match found before is final; without the option nothing changes.
TEST(BoundedRegex, PartialMatchesOfAPieceOfALongerText) {
  struct Case {
    const char16_t* Pattern;
    const char16_t* Subject;
    std::size_t Start;
    bool Partial;              // with the option
    TRegexMatchStatus Status;
    std::size_t From, To;
  };
  const Case cases[] = {
      {u"abc", u"xxab", 0, true, TRegexMatchStatus::NotFound, 2, 4},
      {u"abc", u"xxabc", 0, false, TRegexMatchStatus::Found, 2, 5},
      {u"ab+", u"xab", 0, true, TRegexMatchStatus::NotFound, 1, 3},   // more b may follow
      {u"ab+?", u"xab", 0, false, TRegexMatchStatus::Found, 1, 3},     // the lazy match is sure
      {u"a$", u"xa", 0, true, TRegexMatchStatus::NotFound, 1, 2},
      {u"a\\b", u"xa", 0, true, TRegexMatchStatus::NotFound, 1, 2},
      {u"a(?=b)", u"xa", 0, true, TRegexMatchStatus::NotFound, 1, 2},
      {u"x|ab", u"x ab", 0, false, TRegexMatchStatus::Found, 0, 1},   // found before the end
      {u"q", u"xa", 0, false, TRegexMatchStatus::NotFound, 0, 0},     // nothing to wait for
      {u"a\\r\\nb", u"a\r\n", 0, true, TRegexMatchStatus::NotFound, 0, 3},
  };
  for (const bool partialJit : {false, true}) {
    for (const Case& c : cases) {
      const auto pattern = TBoundedPattern::Compile(c.Pattern, {false, true, partialJit});
      ASSERT_NE(pattern, nullptr);
      TBoundedMatcher matcher;
      const TRegexMatch match = matcher.Match(*pattern, c.Subject, c.Start, false, true);
      const std::string name = std::string(c.Pattern, c.Pattern + std::char_traits<char16_t>::length(c.Pattern));
      EXPECT_EQ(match.Status, c.Status) << name;
      EXPECT_EQ(match.Partial, c.Partial) << name;
      if (match.Found() || match.Partial) {
        EXPECT_EQ(match.From, c.From) << name;
        EXPECT_EQ(match.To, c.To) << name;
      }
      // Without the option: as before, the subject is the whole text.
      const TRegexMatch whole = matcher.Match(*pattern, c.Subject, c.Start);
      EXPECT_FALSE(whole.Partial) << name;
    }
  }
  // The reach of look-behinds.
  EXPECT_EQ(TBoundedPattern::Compile(u"(?<=abc)d", {})->MaxLookBehind(), 3u);
  EXPECT_EQ(TBoundedPattern::Compile(u"\\bd", {})->MaxLookBehind(), 1u);
  EXPECT_EQ(TBoundedPattern::Compile(u"d", {})->MaxLookBehind(), 0u);
}

}  // namespace
}  // namespace wexo::common
