// The idle pass writes on a thread of its own while the window goes on: passes one after another,
// with edits between them, each leave copies that hold the texts as they were when taken; a window
// that goes while a pass is written waits for its writer.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include <chrono>

#include "../MainWindowFixture.h"
#include "app/recovery/SessionRecovery.h"
#include "memo/control/QXMemo.h"

namespace wexo::test {
namespace {

class SessionRecoveryThreadsTest : public MainWindowFixture {
protected:
  ScopedEnvironment FTimes{"WEXO_TEST_RECOVERY_TIMES", std::string("0,600000,600000")};
};

std::u16string wholeText(TQXMemo& memo) {
  std::u16string text;
  app::TakeDocumentText(memo, 0, text, std::chrono::steady_clock::time_point::max());
  return text;
}

TEST_F(SessionRecoveryThreadsTest, PassesWrittenAwayMatchTheTextsTheyTook) {
  form().TempSaveTimer->stop();
  for (int i = 0; i < 3; ++i) {
    form().emfNewClick();
    TQXMemo* memo = form().GetMemoControl(-1);
    memo->SetText(std::u16string(50'000 + i * 1000, u'a' + static_cast<char16_t>(i)));
  }
  app::TSessionRecovery* recovery = form().SessionRecovery();
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < form().GetPageCount(); ++i) {
      TQXMemo* memo = form().GetMemoControl(i);
      memo->SetTextCursor(0, 0, true);
      memo->InsertChar(u'0' + static_cast<char16_t>(round));
    }
    std::vector<std::u16string> texts;
    for (int i = 0; i < form().GetPageCount(); ++i) texts.push_back(wholeText(*form().GetMemoControl(i)));
    QSignalSpy ended(recovery, &app::TSessionRecovery::PassEnded);
    recovery->Tick(*form().TempSaveTimer, true);
    ASSERT_TRUE(serveUntil([&ended] { return !ended.isEmpty(); }));
    ASSERT_EQ(ended.front().front().toInt(), static_cast<int>(app::TRecoveryWriteResult::TStatus::Written));
    const auto read = recovery->Store().Read();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->Documents.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      ASSERT_NE(read->Documents[i].Text, nullptr) << round << " " << i;
      EXPECT_EQ(*read->Documents[i].Text, texts[i]) << round << " " << i;
    }
  }
  // The window goes while a pass is being written: the writer is waited for, nothing is torn.
  form().GetMemoControl(1)->InsertChar(u'z');
  recovery->Tick(*form().TempSaveTimer, true);
  serveUntil([recovery] { return recovery->Busy(); }, std::chrono::milliseconds(200));
  FForm.reset();
}

}  // namespace
}  // namespace wexo::test
