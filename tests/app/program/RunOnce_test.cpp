// The single-instance component within one process: the block's rules for registering and
// removing main windows, and the command line a later start hands over.
#include <QDir>
#include <QFile>

#include <memory>

#include "../AppTestSupport.h"
#include "app/program/CommandLine.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "app/program/cmpRunOnce.h"

using namespace wexo;
using namespace wexo::app;

namespace {

class RunOnceTest : public ::testing::Test {
protected:
  // The empty sink swallows error messages, so that no test has to deal with them being shown.
  void SetUp() override {
    test::guiApplication();
    SetErrorMessageSink([](const QString&) {});
  }
  // RunOnce is global, and a test that stops at a failed ASSERT can leave it set. Deleting a null
  // pointer does nothing, so this also suits the tests that never set it.
  void TearDown() override {
    delete RunOnce;
    RunOnce = nullptr;
    SetErrorMessageSink({});
  }

  // Copies all the fixed entries, also those beyond WndCount, so that a single comparison covers
  // leftovers too.
  static std::vector<WindowId> entries(const TInstanceInfo& info) {
    return std::vector<WindowId>(std::begin(info.WndList), std::end(info.WndList));
  }

  // Declared before the variable that points to it. A runtime folder for each test lets all of
  // them use the same block name without meeting each other's blocks.
  test::TemporaryFolder FRuntime;
  test::ScopedEnvironment FRuntimeVariable{"XDG_RUNTIME_DIR", FRuntime.path()};
};

}  // namespace

TEST_F(RunOnceTest, FirstCheckOwnsTheBlockLaterChecksFindIt) {
  // Two components on one block name stand in for two starts of the program.
  TRunOnce first(nullptr, QStringLiteral("Block"));
  TRunOnce later(nullptr, QStringLiteral("Block"));
  EXPECT_EQ(later.GetWinHandle(), 0u) << "no block yet";
  EXPECT_EQ(later.GetWinCount(), 0);
  // These calls must not create the block either: the check by "first" below still succeeds, and
  // its entries are all 0 with no trace of the 5.
  later.ClearAll(5);
  later.RemoveHandle(5);
  EXPECT_FALSE(later.UpdateHandle(5, 0)) << "writing to a missing block does nothing";

  ASSERT_TRUE(first.Check(77));
  EXPECT_TRUE(first.IsFirstInstance());
  TInstanceInfo info = first.ReadInstanceInfo();
  EXPECT_EQ(info.AppWnd, 77u);
  EXPECT_EQ(info.WndCount, 1) << "entry 0 counts from the start";
  EXPECT_EQ(entries(info), std::vector<WindowId>(11, 0));

  EXPECT_FALSE(later.Check(88));
  EXPECT_FALSE(later.IsFirstInstance());
  EXPECT_EQ(later.ReadInstanceInfo().AppWnd, 77u) << "a later check writes nothing";
  EXPECT_EQ(TRunOnce(nullptr).FilemapName(), QStringLiteral("QXFileMap"));
}

TEST_F(RunOnceTest, UpdateHandleRules) {
  TRunOnce block(nullptr, QStringLiteral("Block"));
  ASSERT_TRUE(block.Check(1));
  // The result tells whether entry 0 took the handle, not whether anything changed. Replacing 20
  // by 21 below therefore returns false although the entry is rewritten. The entries go from 10,
  // 20 to 10, 21 and then 30, 21, and the count stays 2.
  EXPECT_TRUE(block.UpdateHandle(10, 0)) << "entry 0 empty: it takes the handle";
  EXPECT_FALSE(block.UpdateHandle(11, 0)) << "entry 0 used and no old handle: nothing changes";
  EXPECT_EQ(block.GetWinHandle(), 10u);
  block.AddHandle(20);
  EXPECT_FALSE(block.UpdateHandle(21, 20)) << "the old handle's entry takes the new one";
  EXPECT_EQ(entries(block.ReadInstanceInfo())[1], 21u);
  EXPECT_TRUE(block.UpdateHandle(30, 99)) << "an unknown old handle: entry 0 takes the new one";
  EXPECT_EQ(block.GetWinHandle(), 30u);
  EXPECT_EQ(block.GetWinCount(), 2);
}

TEST_F(RunOnceTest, AddAndRemoveHandles) {
  TRunOnce block(nullptr, QStringLiteral("Block"));
  ASSERT_TRUE(block.Check(1));
  block.UpdateHandle(100, 0);
  // Entry 0 holds 100 and there are eleven entries, so 101 to 110 fill the rest and 111 finds no
  // room.
  for (WindowId window = 101; window <= 111; ++window) block.AddHandle(window);
  TInstanceInfo info = block.ReadInstanceInfo();
  EXPECT_EQ(info.WndCount, 11) << "a twelfth window is not registered";
  EXPECT_EQ(entries(info).back(), 110u);

  block.RemoveHandle(111);
  EXPECT_EQ(block.GetWinCount(), 11) << "removing an unregistered handle changes nothing";
  // 105 is entry 5, so entries 6 to 10 each move down by one. The last 110 then stands twice, and
  // only WndCount tells that the second one is no longer valid.
  block.RemoveHandle(105);
  info = block.ReadInstanceInfo();
  EXPECT_EQ(info.WndCount, 10);
  EXPECT_EQ(entries(info), (std::vector<WindowId>{100, 101, 102, 103, 104, 106, 107, 108, 109, 110, 110}))
      << "later entries move down, the last keeps its value";
  // Removing entry 0 makes the next window the one that GetWinHandle returns.
  block.RemoveHandle(100);
  EXPECT_EQ(block.GetWinHandle(), 101u);

  block.ClearAll(7);
  info = block.ReadInstanceInfo();
  EXPECT_EQ(info.AppWnd, 7u);
  EXPECT_EQ(info.WndCount, 1);
  EXPECT_EQ(entries(info), std::vector<WindowId>(11, 0));
}

TEST_F(RunOnceTest, AddHandleCreatesAMissingBlock) {
  TRunOnce block(nullptr, QStringLiteral("Block"));
  // Nobody called Check here, so the handle has to serve both as the application window and as
  // entry 0.
  block.AddHandle(42);
  const TInstanceInfo info = block.ReadInstanceInfo();
  EXPECT_EQ(info.AppWnd, 42u);
  EXPECT_EQ(info.WndList[0], 42u);
  EXPECT_EQ(info.WndCount, 1);
}

TEST_F(RunOnceTest, WindowsRegisterAtFirstShowAndTheLastOneFreesTheBlock) {
  // The windows reach the component through the global pointer, so it must be set before they are
  // made. It is not deleted here: closing the last window does that.
  RunOnce = new TRunOnce(QCoreApplication::instance(), QStringLiteral("Block"));
  ASSERT_TRUE(RunOnce->Check(1));
  auto first = std::make_unique<TMainForm>();
  auto further = std::make_unique<TMainForm>();
  EXPECT_EQ(MainForm, first.get());
  EXPECT_EQ(RunOnce->GetWinHandle(), 0u) << "not before the first show";
  first->show();
  further->show();
  // Hiding and showing again must not add a second entry.
  further->hide();
  further->show();
  TInstanceInfo info = RunOnce->ReadInstanceInfo();
  EXPECT_EQ(info.WndList[0], first->Handle());
  EXPECT_EQ(info.WndList[1], further->Handle());
  EXPECT_EQ(info.WndCount, 2) << "a window registers once";
  EXPECT_EQ(first->FWndHandle, first->Handle());

  first->close();
  // An ASSERT, because the next line would follow a null pointer if the first close had already
  // freed the component.
  ASSERT_NE(RunOnce, nullptr);
  EXPECT_EQ(RunOnce->GetWinHandle(), further->Handle());
  further->close();
  EXPECT_EQ(RunOnce, nullptr) << "the last window frees the component";
  TRunOnce next(nullptr, QStringLiteral("Block"));
  EXPECT_TRUE(next.Check(2)) << "so the next start creates a fresh block";
}

TEST_F(RunOnceTest, CommandLineOfALaterStart) {
  test::TemporaryFolder work;
  // The temporary folder may be reached through a link, while the current folder is reported with
  // links resolved; the expected paths must use the resolved form.
  const QString folder = QFileInfo(test::qpath(work)).canonicalFilePath();
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder));
  QFile(folder + QStringLiteral("/-hex")).open(QIODevice::WriteOnly);  // a file, not a switch
  QDir().mkpath(folder + QStringLiteral("/sub"));
  // Every argument is followed by "|". File names become absolute and lose their "." and ".."
  // parts, switches pass unchanged, and an empty argument leaves only its separator. A name that
  // contains "|" would split into several arguments, so it is refused and left out. A leading
  // "--x" gives an empty line with two further arguments, but counts as a file with one.
  const struct {
    QStringList arguments;
    QString expected;
    QStringList refused;
  } cases[] = {
      {{"a.txt", "b.txt"}, folder + "/a.txt|" + folder + "/b.txt|", {}},
      {{"/L:20", "-HEX", "/cp=1251", "-multi", ""}, QStringLiteral("/L:20|-HEX|/cp=1251|-multi||"), {}},
      {{"-hex"}, folder + "/-hex|", {}},
      {{"sub/../c.txt", "./d.txt", "/tmp/x/../e.txt"}, folder + "/c.txt|" + folder + "/d.txt|/tmp/e.txt|", {}},
      {{"/Lib/x.txt", "/Cdrom"}, "/Lib/x.txt|/Cdrom|", {}},
      {{"a|/C|b.txt", "f.txt"}, folder + "/f.txt|", {"a|/C|b.txt"}},
      {{"--x", "a.txt", "b.txt"}, "", {}},
      {{"--x", "a.txt"}, folder + "/--x|" + folder + "/a.txt|", {}},
  };
  for (const auto& c : cases) {
    SetProgramArguments(QStringList{QStringLiteral("wexo")} + c.arguments);
    // A new component for each row, so refused arguments of one row cannot show up in the next.
    TRunOnce runOnce(nullptr, QStringLiteral("Block"));
    EXPECT_EQ(runOnce.BuildCommandLine(), c.expected) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(runOnce.RefusedArguments(), c.refused) << c.arguments.join(' ').toStdString();
  }
  QDir::setCurrent(saved);
}

TEST_F(RunOnceTest, SwitchesAreKnownNamesWithoutFurtherSlashes) {
  const struct {
    const char* argument;
    bool isSwitch;
  } cases[] = {
      {"/MULTI", true}, {"/hex", true},  {"/L:20", true},   {"/RL", true},      {"/r", true},
      {"/CP=1251", true}, {"/C", true},  {"/Monitor", true}, {"-multi", true},  {"-L:3", true},
      {"/x", false},    {"/", false},    {"-", false},      {"a.txt", false},   {"/home/a.txt", false},
      {"/tmp", false},  {"--hex", false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSwitchArgument(QString::fromUtf8(c.argument)), c.isSwitch) << c.argument;
  }
  // RL has to stand before R: a search by prefix in list order would otherwise stop at R when
  // given "/RL".
  EXPECT_EQ(CommandLineSwitchNames().indexOf(QStringLiteral("RL")) < CommandLineSwitchNames().indexOf(QStringLiteral("R")),
            true);
}
