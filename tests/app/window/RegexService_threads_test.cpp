// The regular-expression service the window lends its editors: matches and their scanning,
// invalid patterns answered with "no match", a pattern that would backtrack for ever stopped at
// the match limit, compiled patterns reused, text with lone surrogates searched without failing,
// and one object per thread working side by side.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/window/RegexService.h"

using wexo::app::TRegexService;

namespace {

TEST(RegexService, MatchesAndScansASubject) {
  const struct {
    const char16_t* pattern;
    const char16_t* subject;
    int start;
    bool caseless;
    int position;
    const char16_t* found;
  } cases[] = {
      {u"b+", u"aabbbc", 0, true, 2, u"bbb"},
      {u"B+", u"aabbbc", 0, true, 2, u"bbb"},
      {u"B+", u"aabbbc", 0, false, -1, u""},
      {u"^line", u"x\nline", 0, true, 2, u"line"},  // multi-line: ^ after a break
      {u"c", u"abcabc", 3, true, 5, u"c"},
      {u"(unclosed", u"(unclosed", 0, true, -1, u""},
      {u"", u"abc", 0, true, -1, u""},
      {u"\u00E9t\u00E9", u"\u00C9T\u00C9 here", 0, true, 0, u"\u00C9T\u00C9"},
  };
  for (const auto& c : cases) {
    TRegexService service;
    service.SetCaseless(c.caseless);
    const std::u16string subject = c.subject;
    service.SetSubject(subject, static_cast<int>(subject.size()));
    std::u16string found = u"stale";
    int position = 99;
    service.Match(c.pattern, c.start, found, position);
    EXPECT_EQ(position, c.position) << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
    EXPECT_EQ(found, c.found);
  }

  // Scanning: every match once, empty matches included without stalling.
  TRegexService service;
  const std::u16string subject = u"a1b22c333";
  service.SetSubject(subject, static_cast<int>(subject.size()));
  std::u16string found;
  int position = -1;
  std::vector<int> positions;
  for (service.Match(u"\\d+", 0, found, position); position >= 0; service.MatchNext(found, position)) {
    positions.push_back(position);
  }
  EXPECT_EQ(positions, (std::vector<int>{1, 3, 6}));
  positions.clear();
  for (service.Match(u"x*", 0, found, position); position >= 0 && positions.size() < 20; service.MatchNext(found, position)) {
    positions.push_back(position);
  }
  EXPECT_EQ(positions.size(), subject.size() + 1) << "one empty match at each place";

  // The subject's length bounds the search.
  service.SetSubject(subject, 4);
  service.Match(u"c", 0, found, position);
  EXPECT_EQ(position, -1);
}

TEST(RegexService, LimitsCacheAndBrokenText) {
  TRegexService service;
  // A classic catastrophic pattern: stopped by the limit, reported as no match.
  const std::u16string evil(40, u'a');
  service.SetSubject(evil + u"!", static_cast<int>(evil.size() + 1));
  std::u16string found;
  int position = 0;
  service.Match(u"(a+)+$", 0, found, position);
  EXPECT_EQ(position, -1);
  EXPECT_TRUE(service.LimitHit());

  // The same pattern again compiles nothing.
  const auto compiled = service.CompileCount();
  service.Match(u"(a+)+$", 0, found, position);
  EXPECT_EQ(service.CompileCount(), compiled);
  service.Find(u"(a+)+$", u"aa", 2, 0, true, found, position);
  EXPECT_EQ(service.CompileCount(), compiled + 1) << "case is part of the compiled pattern";
  EXPECT_EQ(position, 0);

  // Lone surrogates in a document neither match nor break the search.
  const std::u16string broken = std::u16string(u"ab") + char16_t(0xD800) + u"cd" + char16_t(0xDC00) + u"ef";
  service.Find(u"cd", broken, static_cast<int>(broken.size()), 0, true, found, position);
  EXPECT_EQ(position, 3);
  service.Find(u"ef", broken, static_cast<int>(broken.size()), 0, true, found, position);
  EXPECT_EQ(position, 6);
  service.Find(u"(", broken, static_cast<int>(broken.size()), 0, true, found, position);
  EXPECT_EQ(position, -1);
  EXPECT_FALSE(service.LastError().empty());

  // More patterns than the cache holds: the oldest go, the results stay right.
  for (int i = 0; i < static_cast<int>(TRegexService::kCacheSize) * 2; ++i) {
    const std::u16string digits = u"x" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"{" +
                                  std::u16string(1, static_cast<char16_t>(u'1' + i / 10 % 9)) + u"}";
    service.Find(digits, u"zz", 2, 0, true, found, position);
    EXPECT_EQ(position, -1);
  }
}

TEST(RegexService, ObjectsOfTwoThreadsWorkSideBySide) {
  // Every editor's worker has an object of its own: two scan at once.
  auto scan = [](char16_t letter, int& total) {
    TRegexService service;
    std::u16string text;
    for (int i = 0; i < 2000; ++i) text += std::u16string(3, letter) + u" word ";
    for (int round = 0; round < 20; ++round) {
      service.SetSubject(text, static_cast<int>(text.size()));
      std::u16string found;
      int position = -1;
      for (service.Match(std::u16string(1, letter) + u"{3}", 0, found, position); position >= 0;
           service.MatchNext(found, position)) {
        ++total;
      }
    }
  };
  int first = 0;
  int second = 0;
  std::thread a([&] { scan(u'a', first); });
  std::thread b([&] { scan(u'b', second); });
  a.join();
  b.join();
  EXPECT_EQ(first, 2000 * 20);
  EXPECT_EQ(second, 2000 * 20);
}

}  // namespace
