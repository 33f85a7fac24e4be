// Find next on a worker thread over an editor read on the main thread: the answer is the one a
// search on the main thread gives, the window's events are served while it runs, and a search
// whose editor changes or goes meanwhile gives up without touching it.
#include <gtest/gtest.h>

#include <QTimer>

#include <memory>
#include <string>

#include "../../../common/GuiApplication.h"
#include "app/search/document/DocumentFindTask.h"
#include "app/search/document/MemoDocumentText.h"
#include "memo/control/QXMemo.h"

namespace wexo::search {
namespace {

class DocumentFindTaskTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }

  /** Rows enough for the search to read its text in many pieces, and one hit at the end. */
  static std::u16string longText() {
    std::u16string text;
    for (int i = 0; i < 20000; ++i) text += u"a row of text with nothing in it\r\n";
    return text + u"the end: needle";
  }
};

TEST_F(DocumentFindTaskTest, TheWorkersAnswerIsTheMainThreads) {
  TQXMemo memo;
  memo.SetText(longText());
  for (const bool up : {false, true}) {
    TDocumentRegexFind onMain;
    TDocumentRegexFind onWorker;
    ASSERT_TRUE(onMain.Prepare(u"need\\w+|\\bnothing\\s+in", true));
    ASSERT_TRUE(onWorker.Prepare(u"need\\w+|\\bnothing\\s+in", true));
    TDocumentHit expected;
    TDocumentHit hit;
    const std::size_t at = up ? std::u16string::npos : 40000;
    const TMemoDocumentText text(memo);
    const TDocumentFindStatus status = up ? onMain.Backward(text, at, expected) : onMain.Forward(text, at, false, expected);
    ASSERT_EQ(status, TDocumentFindStatus::Found);
    int served = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&served] { ++served; });
    timer.start();
    const TDocumentFindStatus worker = RunRegexFindTask(
        memo,
        [&](const TDocumentText& document) {
          return up ? onWorker.Backward(document, at, hit) : onWorker.Forward(document, at, false, hit);
        },
        {});
    timer.stop();
    ASSERT_EQ(worker, TDocumentFindStatus::Found);
    EXPECT_EQ(hit.From, expected.From);
    EXPECT_EQ(hit.Length, expected.Length);
    EXPECT_EQ(onWorker.Replacement(u"[$0]", TMemoDocumentText(memo)), onMain.Replacement(u"[$0]", text));
    EXPECT_GT(served, 0) << "the events waited for the search";
  }
}

TEST_F(DocumentFindTaskTest, AnEditMeanwhileOrTheEditorGoingStopsIt) {
  auto memo = std::make_unique<TQXMemo>();
  memo->SetText(longText());
  TDocumentRegexFind find;
  ASSERT_TRUE(find.Prepare(u"needle\\d", true));
  TDocumentHit hit;
  // The text changes between two pieces the worker reads.
  QTimer::singleShot(0, memo.get(), [&memo] { memo->Lines().Put(0, u"changed"); });
  EXPECT_EQ(RunRegexFindTask(
                *memo, [&](const TDocumentText& text) { return find.Forward(text, 0, false, hit); }, {}),
            TDocumentFindStatus::Abandoned);
  // The editor goes.
  QTimer::singleShot(0, [&memo] { memo.reset(); });
  TQXMemo* editor = memo.get();
  EXPECT_EQ(RunRegexFindTask(
                *editor, [&](const TDocumentText& text) { return find.Forward(text, 0, false, hit); }, {}),
            TDocumentFindStatus::Abandoned);
  EXPECT_EQ(memo, nullptr);
}

}  // namespace
}  // namespace wexo::search
