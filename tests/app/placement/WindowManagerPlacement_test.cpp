// The main window's place under a real window manager, which puts a frame with a title bar around
// the window: a virtual X server (Xvfb) and a small window manager (openbox) started for this
// program. The window stays where it was left over several restarts, measured by Qt and by the
// X server, and a maximised window comes back maximised with its normal place kept. Skips when
// either program is missing or does not come up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../AppTestSupport.h"
#include "../../common/VirtualDisplay.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "text/ini/MemIni.h"

// The X keyboard library that the xcb platform loads reads strings past their ends, which the
// strict string checks of the sanitizer report; its own code is not ours to fix.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "suppressions=" WEXO_TEST_DATA_DIR "/memo/x11_asan.supp";
}

using namespace wexo;
using namespace wexo::app;

namespace {

/** Runs an X tool to its end (bounded); its output, or nullopt. */
std::optional<QString> RunTool(const QString& program, const QStringList& args) {
  QProcess tool;
  tool.start(program, args);
  if (!tool.waitForStarted(5000) || !tool.waitForFinished(10000)) {
    tool.kill();
    tool.waitForFinished(1000);
    return std::nullopt;
  }
  return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

/** The window's client area where the X server has it (not where Qt believes it is). */
std::optional<QPoint> ServerClientPosition(const QWidget& window) {
  const auto info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
  if (!info) return std::nullopt;
  const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(*info);
  const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(*info);
  if (!x.hasMatch() || !y.hasMatch()) return std::nullopt;
  return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

/** The frame the window manager put around the window (left, top, right, bottom), once it did. */
std::optional<QMargins> FrameExtents(const QWidget& window) {
  const auto info = RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                                      QStringLiteral("_NET_FRAME_EXTENTS")});
  if (!info) return std::nullopt;
  const auto m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(*info);
  if (!m.hasMatch()) return std::nullopt;
  return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

QByteArray IniBytes(std::u16string_view text) {
  QByteArray bytes("\xff\xfe", 2);
  for (const char16_t unit : text) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  }
  return bytes;
}

class WindowManagerPlacementTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!test::HaveProgram("Xvfb") || !test::HaveProgram("openbox") || !test::HaveProgram("xprop") || !test::HaveProgram("xwininfo")) {
      skipReason = "Xvfb, openbox or the X tools (xprop, xwininfo) are not installed";
      return;
    }
    skipReason = test::StartVirtualDisplay(xvfb, "1280x1024x24");
    if (!skipReason.empty()) return;
    windowManager = test::SpawnQuietly({"openbox", "--sm-disable"});
    // A window manager announces itself on the root window; windows mapped before it would not
    // be framed.
    QElapsedTimer clock;
    clock.start();
    bool managed = false;
    while (windowManager > 0 && !managed && clock.elapsed() < 20000) {
      const auto root = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
      managed = root && root->contains(QStringLiteral("window id"));
      if (!managed) ::usleep(50 * 1000);
    }
    if (!managed) {
      skipReason = "the window manager did not come up";
      return;
    }
    static int argc = 1;
    static char appName[] = "wexo-placement-test";
    static char* appArgv[] = {appName, nullptr};
    application = new QApplication(argc, appArgv);
  }

  static void TearDownTestSuite() {
    // The connection goes before the server: a server gone under a live connection ends the program.
    delete application;
    application = nullptr;
    test::StopProcess(windowManager);
    test::StopProcess(xvfb);
  }

  void SetUp() override {
    if (application == nullptr) GTEST_SKIP() << skipReason;
    SetProgramArguments({QStringLiteral("wexo")});
    SetErrorMessageSink([this](const QString& text) { FMessages.append(text); });
    TMainForm::PromptHandler = [](const QString&, const QString&, unsigned) { return mrNo; };
    UseAppData = true;
    FinalizeMainUnit();
    QDir().mkpath(SettingsFolder());
  }

  void TearDown() override {
    if (application == nullptr) return;
    FForm.reset();
    TMainForm::PromptHandler = nullptr;
    SetErrorMessageSink({});
    UseAppData = false;
    FinalizeMainUnit();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
  }

  QString SettingsFolder() const { return test::qpath(FRoot) + QStringLiteral("/config/Wexo"); }
  QString SettingsFile() const { return SettingsFolder() + QStringLiteral("/Wexo.ini"); }

  void WriteSettings(std::u16string_view text) const {
    QFile ini(SettingsFile());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(IniBytes(text));
  }

  /** A window shown and framed by the window manager, its geometry settled. */
  TMainForm& Start() {
    FForm = std::make_unique<TMainForm>();
    FForm->show();
    TMainForm& form = *FForm;
    EXPECT_TRUE(test::serveUntil(
        [&] {
          FFrame = form.isVisible() ? FrameExtents(form) : std::nullopt;
          return FFrame && FFrame->top() > 0;
        },
        std::chrono::seconds(20)))
        << "the window manager put no frame around the window";
    // Configure notices may still arrive after the frame: a short quiet spell settles them.
    QRect last = form.geometry();
    QElapsedTimer still;
    still.start();
    EXPECT_TRUE(test::serveUntil(
        [&] {
          if (form.geometry() != last || form.isMaximized() != FLastMaximized) {
            last = form.geometry();
            FLastMaximized = form.isMaximized();
            still.restart();
          }
          return still.elapsed() > 300;
        },
        std::chrono::seconds(20)));
    return form;
  }

  /** Whether the window's client area comes to `wanted` (late notices of the server may still
   *  be on their way). */
  static bool ComesTo(const QWidget& form, const QRect& wanted) {
    return test::serveUntil([&form, wanted] { return form.geometry() == wanted; }, std::chrono::seconds(5));
  }

  /** Closes the window as the user does, which stores its place. */
  void Close() {
    ASSERT_TRUE(FForm->close());
    FForm.reset();
  }

  /** [Window] as the last close wrote it. */
  struct Stored {
    QRect Normal;
    bool Maximized;
  };
  Stored ReadStored() const {
    TMemIniFileW ini(SettingsFile().toStdString());
    return {QRect(ini.ReadInteger(u"Window", u"Left", -1), ini.ReadInteger(u"Window", u"Top", -1),
                  ini.ReadInteger(u"Window", u"Width", -1), ini.ReadInteger(u"Window", u"Height", -1)),
            ini.ReadBool(u"Window", u"Maximized", false)};
  }

  static inline QApplication* application = nullptr;
  static inline pid_t xvfb = -1;
  static inline pid_t windowManager = -1;
  static inline std::string skipReason;

  test::TemporaryFolder FRoot;
  test::ScopedEnvironment FConfig{"XDG_CONFIG_HOME", FRoot / "config"};
  test::ScopedEnvironment FRuntime{"XDG_RUNTIME_DIR", FRoot.path()};
  std::unique_ptr<TMainForm> FForm;
  QStringList FMessages;
  bool FLastMaximized = false;
  std::optional<QMargins> FFrame;  // the last shown window's frame
};

TEST_F(WindowManagerPlacementTest, TheWindowOpensWhereItWasLeftAtEveryRestart) {
  WriteSettings(u"[Window]\r\nLeft=300\r\nTop=300\r\nWidth=500\r\nHeight=400\r\n");
  for (int start = 1; start <= 4; ++start) {
    TMainForm& form = Start();
    EXPECT_TRUE(ComesTo(form, QRect(300, 300, 500, 400))) << "start " << start;
    EXPECT_EQ(form.geometry(), QRect(300, 300, 500, 400)) << "start " << start;
    EXPECT_EQ(ServerClientPosition(form), std::optional<QPoint>(QPoint(300, 300))) << "start " << start;
    // The title bar lies on the screen, where it can be grabbed.
    ASSERT_TRUE(FFrame.has_value());
    EXPECT_GE(form.geometry().top() - FFrame->top(), 0) << "start " << start;
    Close();
    EXPECT_EQ(ReadStored().Normal, QRect(300, 300, 500, 400)) << "start " << start;
  }

  // A window the user moved opens where it was moved to.
  TMainForm& moved = Start();
  moved.move(moved.pos() + QPoint(40, 25));
  EXPECT_TRUE(test::serveUntil([&moved] { return moved.geometry().topLeft() == QPoint(340, 325); }, std::chrono::seconds(10)))
      << "the window did not move: " << moved.geometry().x() << "," << moved.geometry().y();
  Close();
  TMainForm& again = Start();
  EXPECT_TRUE(ComesTo(again, QRect(340, 325, 500, 400)));
  EXPECT_EQ(again.geometry(), QRect(340, 325, 500, 400));
  EXPECT_EQ(ServerClientPosition(again), std::optional<QPoint>(QPoint(340, 325)));
}

TEST_F(WindowManagerPlacementTest, ATitleBarAboveTheScreenComesDownOntoIt) {
  const struct {
    const char* what;
    std::u16string_view settings;
    int top;  // where the client area would be without its title bar
  } cases[] = {
      {"at the top edge", u"[Window]\r\nLeft=100\r\nTop=0\r\nWidth=500\r\nHeight=400\r\n", 0},
      {"far above every monitor", u"[Window]\r\nLeft=100\r\nTop=-5000\r\nWidth=500\r\nHeight=400\r\n", 0},
      {"a first start", u"", 20},
  };
  for (const auto& c : cases) {
    WriteSettings(c.settings);
    TMainForm& form = Start();
    ASSERT_TRUE(FFrame.has_value()) << c.what;
    const int expected = std::max(c.top, FFrame->top());
    EXPECT_TRUE(test::serveUntil([&] { return form.geometry().top() == expected; }, std::chrono::seconds(10)))
        << c.what << ": the title bar begins at " << form.geometry().top() - FFrame->top();
    EXPECT_EQ(ServerClientPosition(form).value_or(QPoint()).y(), expected) << c.what;
    const QRect placed = form.geometry();
    Close();
    // Where it came down to is where it stays.
    EXPECT_EQ(ReadStored().Normal, placed) << c.what;
  }
}

TEST_F(WindowManagerPlacementTest, AMaximisedWindowComesBackMaximisedAndKeepsItsNormalPlace) {
  WriteSettings(u"[Window]\r\nLeft=200\r\nTop=150\r\nWidth=600\r\nHeight=450\r\n");
  TMainForm& first = Start();
  first.setWindowState(first.windowState() | Qt::WindowMaximized);
  ASSERT_TRUE(test::serveUntil([&first] { return first.isMaximized() && first.width() > 600; }, std::chrono::seconds(10)));
  Close();
  Stored stored = ReadStored();
  EXPECT_TRUE(stored.Maximized);
  EXPECT_EQ(stored.Normal, QRect(200, 150, 600, 450)) << "the normal place, not the maximised one";

  TMainForm& second = Start();
  EXPECT_TRUE(test::serveUntil([&second] { return second.isMaximized(); }, std::chrono::seconds(5)));
  EXPECT_GT(second.width(), 1000) << "maximised on the 1280-pixel screen";
  // Back to normal: the place it had before it was maximised.
  second.setWindowState(second.windowState() & ~Qt::WindowMaximized);
  EXPECT_TRUE(test::serveUntil([&second] { return !second.isMaximized() && second.geometry() == QRect(200, 150, 600, 450); },
                               std::chrono::seconds(10)))
      << second.geometry().x() << "," << second.geometry().y() << " " << second.width() << "x" << second.height();
  Close();
  stored = ReadStored();
  EXPECT_FALSE(stored.Maximized);
  EXPECT_EQ(stored.Normal, QRect(200, 150, 600, 450));
  TMainForm& third = Start();
  EXPECT_FALSE(third.isMaximized());
  EXPECT_TRUE(ComesTo(third, QRect(200, 150, 600, 450)));
  EXPECT_EQ(third.geometry(), QRect(200, 150, 600, 450));
}

}  // namespace
