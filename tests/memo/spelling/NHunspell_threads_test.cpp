// One dictionary asked from several threads at once (the window's and the editors' workers) while
// words are added and the dictionary is loaded again: its operations never overlap.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include "memo/spelling/NHunspell.h"

namespace wexo {
namespace {

TEST(NHunspellThreads, SpellAddAndLoadFromSeveralThreads) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::u16string base = QString::fromUtf8(WEXO_TEST_DATA_DIR "/spelling/latin1").toStdU16String();
  const std::u16string list = folder.filePath(QStringLiteral("latin1.user")).toStdU16String();
  TNHunspell speller;
  ASSERT_TRUE(speller.LoadDictionary(base, {}, list).Ok);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        // "hello" is correct whenever a dictionary is loaded; "helo" never is.
        if (speller.Spell(u"helo")) wrong.fetch_add(1);
        static_cast<void>(speller.Spell(u"hello"));
        std::vector<std::u16string> suggestions;
        static_cast<void>(speller.Suggest(u"wrold", suggestions));
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(speller.Add(u"added" + std::u16string(1, static_cast<char16_t>(u'a' + i))));
    if (i % 5 == 0) ASSERT_TRUE(speller.LoadDictionary(base, {}, list).Ok);
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(speller.UserWords().size(), 20u);
  EXPECT_TRUE(speller.Spell(u"addedt"));
}

}  // namespace
}  // namespace wexo
