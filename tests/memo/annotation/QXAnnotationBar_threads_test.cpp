// The annotation bar with its editor's worker running: an edit's refresh request is served by
// the worker's queued call, also while the worker keeps repainting the caret's fold block.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <string>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

class AnnotationWorkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(AnnotationWorkerTest, TheRunningWorkerRefreshesTheBarAfterAnEdit) {
  // With the caret's fold block highlighted, the worker's fold-block repaint restarts the
  // counter the bar waits for each time: the bar is refreshed all the same.
  for (const bool highlightBlock : {false, true}) {
    QWidget sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* memo = new TQXMemo(&sheet);
    layout->addWidget(memo);
    test::useTestFont(*memo);
    std::u16string text;
    for (int i = 0; i < 100; ++i) text += u"row\n";
    memo->SetText(text);
    sheet.resize(500, 400);
    sheet.show();
    ASSERT_TRUE(test::serveUntil([memo] { return memo->isVisible(); }));
    memo->CreateAnnotationPanel(&sheet, 21);
    memo->SetHighlightCurrentNode(highlightBlock);
    memo->SuspendThread(false);
    const auto built = memo->AnnotationBar().Rebuilds();
    memo->SetTextCursor(0, 40, true);
    memo->InsertText(u"x", false);
    ASSERT_TRUE(memo->UpdateAnnotationBar());
    ASSERT_TRUE(test::serveUntil([memo] { return !memo->UpdateAnnotationBar(); }, std::chrono::seconds(20))) << highlightBlock;
    EXPECT_GT(memo->AnnotationBar().Rebuilds(), built) << highlightBlock;
    EXPECT_FALSE(memo->AnnotationBar().MarksDirty()) << highlightBlock;
  }
}

}  // namespace
}  // namespace wexo
