// The worker's index of a document's words: built while the editor idles, it gives the list the
// one-pass gathering gives over the whole document; until it is built, and while it lags behind
// an edit, the rows near the caret are read and the list says it may be incomplete.
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../MemoTestSupport.h"
#include "../worker/WorkerTestSupport.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"
#include "memo/worker/BkThread.h"
#include "platform/Collation.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo {
namespace {

using namespace std::chrono_literals;

std::u16string CorpusText(const char* name) {
  std::ifstream in(std::filesystem::path("/work/shared/corpus") / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return QString::fromUtf8(bytes.str()).toStdU16String();
}

class WordIndexTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::guiApplication();
    test::useShortWorkerWaits();
  }
  static void TearDownTestSuite() { TBackgroundThread::SetTiming(TWorkerTiming{}); }

  std::vector<std::u16string> Words(std::u16string_view sub) {
    std::vector<std::u16string> words;
    memo.Completion().DocumentWords(sub, words);
    return words;
  }
  /** The gathering over every row, as a small document has it. */
  std::vector<std::u16string> ByPass(std::u16string_view sub) {
    const long long threshold = memo.Completion().WordIndexThreshold();
    memo.Completion().SetWordIndexThreshold(1LL << 40);
    std::vector<std::u16string> words = Words(sub);
    memo.Completion().SetWordIndexThreshold(threshold);
    return words;
  }
  bool IndexCurrent() {
    const auto index = memo.Completion().WordIndex();
    return index && index->Generation() == memo.Completion().DocumentGeneration();
  }

  TQXMemo memo;
};

TEST_F(WordIndexTest, TheIndexGivesWhatThePassGives) {
  const std::u16string text = CorpusText("argparse.py");
  if (text.empty()) GTEST_SKIP() << "no corpus on this machine";
  memo.show();
  memo.SetText(text);
  memo.Completion().SetWordIndexThreshold(0);
  memo.SetTextCursor(4, memo.Lines().Count() / 2, true);
  // The first request finds no index yet: the rows near the caret, and the list says so.
  const std::vector<std::u16string> early = Words(u"pa");
  EXPECT_TRUE(memo.Completion().WordsIncomplete());
  memo.SuspendThread(false);
  ASSERT_TRUE(test::serveUntil([&] { return IndexCurrent(); }, 60s));
  for (const char16_t* sub : {u"pa", u"s", u"self.", u"Ar", u"_"}) {
    for (const int row : {0, memo.Lines().Count() / 2, memo.Lines().Count() - 1}) {
      memo.SetTextCursor(static_cast<int>(memo.Lines().GetLineLength(row)), row, true);
      const std::vector<std::u16string> expected = ByPass(sub);
      EXPECT_EQ(Words(sub), expected) << static_cast<int>(sub[0]) << " at row " << row;
      EXPECT_FALSE(memo.Completion().WordsIncomplete());
    }
  }
  // What the rows near the caret gave is part of the whole list.
  memo.SetTextCursor(4, memo.Lines().Count() / 2, true);
  const std::vector<std::u16string> all = ByPass(u"pa");
  for (const std::u16string& w : early) {
    // Another spelling of it may come first in the whole document.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&w](const std::u16string& a) { return platform::collateIgnoreCase(a, w) == 0; }))
        << QString::fromStdU16String(w).toStdString();
  }
}

TEST_F(WordIndexTest, AnEditIsSeenNearTheCaretAtOnceAndByTheIndexLater) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"alpha beta gamma_" + QString::number(i % 97).toStdU16String() + u"\r\n";
  memo.show();
  memo.SetText(text);
  memo.Completion().SetWordIndexThreshold(0);
  memo.SuspendThread(false);
  static_cast<void>(Words(u"ga"));  // asks for the index
  ASSERT_TRUE(test::serveUntil([&] { return IndexCurrent(); }, 60s));
  memo.SetTextCursor(0, 1000, true);
  memo.InsertText(u"gazette garden ", false);
  memo.SetTextCursor(0, 1001, true);
  EXPECT_FALSE(IndexCurrent());
  std::vector<std::u16string> words = Words(u"ga");
  EXPECT_NE(std::find(words.begin(), words.end(), u"gazette"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), u"gamma_5"), words.end());
  ASSERT_TRUE(test::serveUntil([&] { return IndexCurrent(); }, 60s));
  EXPECT_EQ(Words(u"ga"), ByPass(u"ga"));
}

}  // namespace
}  // namespace wexo
