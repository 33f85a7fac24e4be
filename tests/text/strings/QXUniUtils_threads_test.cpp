// The wide-string utilities from several threads at once: the code-page tables of the visible
// view are built on first use, and the regular-expression hooks may change while workers search.
#include "text/strings/QXUniUtils.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Codec.h"

using namespace wexo;

namespace {

// Both tests size their thread groups from this number. The first starts exactly this many workers
// and also uses it as the count that opens the start gate. The second starts one fewer, since the
// main thread takes part by changing the hook.
constexpr int kThreads = 8;

std::u16string upperHalf() {
  std::u16string s;
  for (char16_t c = 0x7F; c <= 0xFF; ++c) s.push_back(c);
  return s;
}

/** The view a code page should give, decoded here byte by byte without the shared tables. */
std::u16string expectedView(int codePage) {
  std::u16string expected;
  for (char16_t c = 0x7F; c <= 0xFF; ++c) {
    std::size_t invalid = 0;
    const std::u16string decoded =
        platform::decodeBytes(codePage, std::string(1, static_cast<char>(c)), &invalid);
    // A byte that gives no single valid character keeps its own value, so the expected text stays
    // at 129 units and lines up position by position with upperHalf().
    expected.push_back(decoded.size() == 1 && invalid == 0 ? decoded[0] : c);
  }
  return expected;
}

TEST(QXUniUtilsThreads, CodePageTablesBuiltConcurrentlyOnFirstUse) {
  const std::vector<int> codePages{1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 437, 850, 866, 874};
  std::vector<std::u16string> expected;
  // All expected views are finished before the first thread starts, so the workers only read them
  // and need no lock.
  for (const int codePage : codePages) expected.push_back(expectedView(codePage));

  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::size_t> order(codePages.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      // The thread number seeds the shuffle. Each worker walks the code pages in its own
      // repeatable order, so several tables can be requested for the first time at once.
      std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();  // start together
      for (int round = 0; round < 20; ++round) {
        for (const std::size_t i : order) {
          std::u16string s = upperHalf();
          ShowControlChars(s, false, codePages[i]);
          if (s != expected[i]) failures.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(QXUniUtilsThreads, HooksChangeWhileWorkersSearch) {
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::atomic<int> searches{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads - 1; ++t) {
    workers.emplace_back([&] {
      const std::u16string text = u"alpha beta Gamma delta";
      while (!stop.load()) {
        std::u16string found;
        const int position = TQXUniUtils::PosRegEx(u"g.mma", text, 1, found);
        // The hook may be set or cleared at the moment of the call, so no match is accepted as
        // well as a full one. "Gamma" starts at position 12 counted from 1; a position without its
        // matching text counts as a failure.
        if (position != -1 && !(position == 12 && found == u"Gamma")) failures.fetch_add(1);
        if (TQXUniUtils::WNCPosEx(u"GAMMA", text, 1) != 12) failures.fetch_add(1);
        bool plain = false;
        if (LooksLikeUtf8("a\xC3\xA9", plain) != true) failures.fetch_add(1);
        searches.fetch_add(1);
      }
    });
  }
  // Keep changing the hook until the workers have searched a good while.
  for (int round = 0; searches.load() < 20000; ++round) {
    if (round % 2 == 0) {
      TQXUniUtils::SetRegExFindHook([](std::u16string_view, std::u16string_view, int, int,
                                       std::u16string& sFindExpr, int& nFindPos) {
        sFindExpr = u"Gamma";
        nFindPos = 12;
      });
    } else {
      TQXUniUtils::SetRegExFindHook({});
    }
  }
  // The workers loop until this flag is set, so it must come before the joins.
  stop.store(true);
  for (std::thread& worker : workers) worker.join();
  TQXUniUtils::SetRegExFindHook({});
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
