// Matchers on several threads at once, each its own, as the folder search runs them: the shared
// fold table is built once under contention and every thread finds what one thread alone finds.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/search/engine/HitLocation.h"
#include "app/search/engine/TextMatcher.h"

using namespace wexo::search;

namespace {

std::vector<std::size_t> hitsOf(const TMatchSpec& spec, const std::u16string& text) {
  std::vector<std::size_t> found;
  auto matcher = TTextMatcher::Create(spec);
  if (matcher == nullptr) return found;
  TLineTracker tracker(text);
  THit hit;
  std::size_t pos = 0;
  while (matcher->Next(text, pos, text.size(), hit) == TMatchStatus::Found) {
    found.push_back(hit.From * 1000 + static_cast<std::size_t>(tracker.Locate(hit.From).Line));
    pos = hit.From + hit.Length;
  }
  return found;
}

TEST(TextMatcherThreads, EachThreadFindsWhatOneFindsAlone) {
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += i % 7 == 0 ? u"Gamma \u03A3 <gamma>\r\n" : u"delta GAMMA\n";
  const TMatchSpec specs[] = {
      {u"gamma", false, false, false, false},
      {u"GAMMA", true, true, false, true},
      {u"\\bgamma\\b", false, false, true, false},
      {u"\u03C3", false, false, false, false},
  };
  std::vector<std::vector<std::size_t>> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] { results[t] = hitsOf(specs[t % std::size(specs)], text); });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < results.size(); ++t) {
    EXPECT_EQ(results[t], hitsOf(specs[t % std::size(specs)], text)) << t;
    EXPECT_FALSE(results[t].empty()) << t;
  }
}

}  // namespace
