// The dialog module's decoder runs on the search thread while the main thread uses both modules;
// first use may come from several threads at once.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Codec.h"
#include "text/codepages/CharsetMap.h"
#include "text/strings/QXUnicodeStrings.h"
#include "text/codepages/unitCharsetMap.h"

using namespace wexo;

// Four threads run both charset modules at once with mixed code pages, and the main thread joins
// them before it reads the result. The encoded samples are built before the threads start and are
// only read inside them. A mismatch is counted in a shared atomic rather than asserted on the
// spot, so the single check comes after the joins. The second test turns the count round: it
// counts correct refusals and expects an exact total.
TEST(CharsetMapThreads, ConcurrentFirstUseAndDecoding) {
  const std::u16string sample = u"\u65E5\u672C\u8A9E text \u0416 \u20AC";
  const std::string sjis = platform::encodeText(932, u"\u65E5\u672C\u8A9E text");
  const std::string russian = platform::encodeText(1251, u"\u0416\u0418\u0417\u041D\u042C");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        std::u16string text;
        if (!unitCharsetMap::MultiByteToUnicodeString(sjis, text, 932) || text != u"\u65E5\u672C\u8A9E text") ++failures;
        if (!unitCharsetMap::MultiByteToUnicodeString(russian, text, 1251) || text.size() != 5) ++failures;
        if (unitCharsetMap::CharsetNameToCodePage(u"Russian (Windows)", 0) != 1251) ++failures;
        if (CharsetMap::MimeCharsetToCodePage(u"shift_jis") != 932) ++failures;
        if (CharsetMap::CodePageToCharsetName(65001) != u"Unicode (UTF-8)") ++failures;
        // Even threads go through 65001 and odd ones through 54936; both can hold the whole
        // sample, so the round trip must be exact.
        const std::string bytes = CharsetMap::UnicodeToMultiByteString(sample, t % 2 == 0 ? 65001 : 54936);
        if (!CharsetMap::MultiByteToUnicodeString(bytes, text, t % 2 == 0 ? 65001 : 54936) || text != sample) {
          ++failures;
        }
        // The list is built in rounds 0, 50, 100 and 150, while other threads may be decoding.
        if (i % 50 == 0) {
          TElWideStringList list;
          unitCharsetMap::FillEncodingList(list, false, true);
          if (list.Count() < 10 || list.Get(0) != u"Auto-Detect") ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(CharsetMapThreads, TheSearchThreadsDecodingOfAnUnknownCodePageEndsNormally) {
  // A code page outside the table is refused in the result; nothing is raised on the thread.
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&refused] {
      for (int i = 0; i < 100; ++i) {
        std::u16string text = u"old";
        std::size_t lost = 0;
        // The old content of text must be cleared, and lost must be 9, the length of "file text".
        if (!unitCharsetMap::MultiByteToUnicodeString("file text", text, 12345, &lost) && text.empty() && lost == 9) {
          ++refused;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 4 threads times 100 rounds.
  EXPECT_EQ(refused.load(), 400);
}
