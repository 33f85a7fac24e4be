// Copy and paste with the system clipboard of a real X server: a virtual one (Xvfb) started for
// this program, and xclip as the other program. Skips when either is missing or the server does
// not come up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "EditingTestSupport.h"
#include "../../common/VirtualDisplay.h"
#include "memo/control/QXMemo.h"

// The X keyboard library that the xcb platform loads reads strings past their ends, which the
// strict string checks of the sanitizer report; its own code is not ours to fix.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "suppressions=" WEXO_TEST_DATA_DIR "/memo/x11_asan.supp";
}

namespace wexo {
namespace {

using test::LoadRows;
using test::Rows;
using test::RowTexts;

class X11ClipboardTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!test::HaveProgram("Xvfb") || !test::HaveProgram("xclip")) {
      skipReason = "Xvfb or xclip is not installed";
      return;
    }
    skipReason = test::StartVirtualDisplay(xvfb, "640x480x24");
    if (!skipReason.empty()) return;
    static int argc = 1;
    static char appName[] = "wexo-x11-clipboard-test";
    static char* appArgv[] = {appName, nullptr};
    app = new QApplication(argc, appArgv);
  }

  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
    test::StopProcess(xvfb);
  }

  void SetUp() override {
    if (app == nullptr) GTEST_SKIP() << skipReason;
    a = std::make_unique<TQXMemo>();
    b = std::make_unique<TQXMemo>();
    test::PlainEditor(*a);
    test::PlainEditor(*b);
  }
  void TearDown() override {
    a.reset();
    b.reset();
  }

  /** Runs xclip with the arguments while this program serves its X events (it may own the
   *  clipboard); the output, or nullopt when xclip did not end in time. */
  static std::optional<QByteArray> Xclip(const QStringList& args, const QByteArray& input = {}) {
    QProcess xclip;
    if (!input.isEmpty()) xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), args);
    if (!xclip.waitForStarted(5000)) return std::nullopt;
    if (!input.isEmpty()) {
      xclip.write(input);
      xclip.closeWriteChannel();
    }
    QElapsedTimer clock;
    clock.start();
    while (xclip.state() != QProcess::NotRunning) {
      if (clock.elapsed() > 10000) {
        xclip.kill();
        xclip.waitForFinished(1000);
        return std::nullopt;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      xclip.waitForFinished(10);
    }
    return input.isEmpty() ? xclip.readAllStandardOutput() : QByteArray();
  }

  /** Serves events until the clipboard offers text (after another program took it). */
  static bool WaitForClipboardText(const QString& text) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      if (data != nullptr && data->text() == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static inline QApplication* app = nullptr;
  static inline pid_t xvfb = -1;
  static inline std::string skipReason;
  std::unique_ptr<TQXMemo> a, b;
};

TEST_F(X11ClipboardTest, WholeLineReachesOtherProgramsAsPlainTextAndAnotherEditorAsALine) {
  a->SetCopyLineToClipboard(true);
  LoadRows(*a, {u"alpha", u"beta", u"gamma"});
  a->SetTextCursor(2, 1, true);
  ASSERT_EQ(a->CopyToClipboard(), u"beta\r\n");

  const auto plain = Xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, QByteArray("beta\n"));
  const auto targets = Xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
                              QStringLiteral("TARGETS")});
  ASSERT_TRUE(targets.has_value());
  EXPECT_TRUE(targets->contains(TQXCustomMemo::kLineCopyMimeType)) << targets->toStdString();

  LoadRows(*b, {u"one", u"two"});
  b->SetTextCursor(2, 1, true);
  b->PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(*b), (Rows{u"one", u"beta", u"two"}));
}

// Runs before another program takes the clipboard: without input events this program's X time
// stays old, and a later claim of the clipboard would lose against that program's.
TEST_F(X11ClipboardTest, ExactTextBetweenTwoEditors) {
  const std::u16string text = std::u16string(u"n\0l", 3) + char16_t(0xD800) + u"\rm\nx\r\n";
  LoadRows(*a, {u""});
  a->SetText(text);
  a->SetSelection(0, 0, a->Lines().GetLineLength(a->Lines().Count() - 1), a->Lines().Count() - 1);
  a->CopyToClipboard();
  LoadRows(*b, {u""});
  b->PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(*b), RowTexts(*a));
  EXPECT_EQ(b->InternalUndoList().Count(), 1);
}

TEST_F(X11ClipboardTest, TextOfAnotherProgramPastesWithTheDocumentsBreaks) {
  ASSERT_TRUE(Xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, QByteArray("x\ny\r\nz\r\u00e4")).has_value());
  ASSERT_TRUE(WaitForClipboardText(QString::fromUtf8("x\ny\r\nz\r\u00e4")));
  LoadRows(*b, {u"[]"});
  b->SetTextCursor(1, 0, true);
  b->PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(*b), (Rows{u"[x", u"y", u"z", u"\u00e4]"}));
  EXPECT_EQ(b->GetText(), u"[x\r\ny\r\nz\r\n\u00e4]");
  EXPECT_EQ(b->InternalUndoList().Count(), 1);
  // No marker from another program: a pasted line ending in a break is not a whole line.
  ASSERT_TRUE(Xclip({QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")}, QByteArray("line\r\n")).has_value());
  ASSERT_TRUE(WaitForClipboardText(QStringLiteral("line\r\n")));
  LoadRows(*b, {u"abc"});
  b->SetTextCursor(1, 0, true);
  b->PasteFromClipboard(false);
  EXPECT_EQ(RowTexts(*b), (Rows{u"aline", u"bc"}));
}

}  // namespace
}  // namespace wexo
