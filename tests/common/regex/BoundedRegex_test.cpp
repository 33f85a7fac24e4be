// The bounded regular-expression wrapper: compile errors are reported, matches honour the
// start and the empty-match rule, and a catastrophic pattern stops at its limit.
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

}  // namespace
}  // namespace wexo::common
