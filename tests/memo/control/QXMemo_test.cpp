// The document editor: construction, defaults and destruction.
#include <gtest/gtest.h>

#include "../MemoTestSupport.h"
#include "memo/worker/BkThread.h"
#include "memo/control/QXMemo.h"

namespace wexo {
namespace {

class MemoTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::guiApplication(); }
};

TEST_F(MemoTest, NewEditorHasOneEmptyRowAndAHaltedWorker) {
  TQXMemo memo;
  ASSERT_EQ(memo.Lines().Count(), 1);
  EXPECT_EQ(memo.Lines().Get(0), u"");
  EXPECT_FALSE(memo.Modified());
  ASSERT_NE(memo.BkThread(), nullptr);
  EXPECT_TRUE(memo.BkThread()->Started());
  EXPECT_TRUE(memo.HaltBkThread());
}

}  // namespace
}  // namespace wexo
