// The recent-files menus on screen and the list file at the first show: captions with their
// accelerators, the drop-down's "|" shown as "?", clicks that open and clear, the file created
// at once and written safely.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "../../memo/MemoTestSupport.h"
#include "app/commands/QXMRUListMenu.h"

namespace wexo::app {
namespace {

using test::readAll;

namespace fs = std::filesystem;

// Separators come back as "-", so a test can check where they stand as well as the texts, in the
// menu's own order.
std::vector<QString> Captions(const QMenu& menu) {
  std::vector<QString> captions;
  for (const QAction* action : menu.actions()) captions.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
  return captions;
}

class RecentMenuTest : public ::testing::Test {
protected:
  // Qt allows widgets such as QMenu only once an application object exists, so this runs before
  // the first test of the suite.
  static void SetUpTestSuite() { test::guiApplication(); }
  test::TemporaryFolder folder;
};

TEST_F(RecentMenuTest, FirstShowCreatesTheFileAndMenusShowTheList) {
  TQXMRUList list;
  list.SetCapacity(50);
  list.SetMaxDisplay(40);
  ASSERT_TRUE(LoadRecentFiles(list, folder.path(), u"Clear list").Ok);
  const std::string file = folder / "Data/MRU.txt";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(readAll(file), "\xff\xfe");

  // Each addition goes to the front, so counting down from 39 leaves f0 first. The server path
  // added next takes place 0 and moves f0 to 1.
  for (int i = 39; i >= 0; --i) list.AddFile(u"/docs/f" + QString::number(i).toStdU16String() + u".txt");
  list.AddFile(u"/server|remote.txt");
  ASSERT_TRUE(list.SaveList().Ok);

  QMenu reopen;
  std::u16string opened;
  FillRecentMenu(reopen, list, TMRUMenu::RecentMenu, [&](const std::u16string& path) { opened = path; });
  const std::vector<QString> captions = Captions(reopen);
  // The list holds 41 paths, within its capacity of 50, but the display limit of 40 keeps the
  // oldest, f39, off the menu.
  ASSERT_EQ(captions.size(), 42u);  // forty entries, separator, clear
  EXPECT_EQ(captions[0], QStringLiteral("&0 /server|remote.txt"));
  EXPECT_EQ(captions[1], QStringLiteral("&1 /docs/f0.txt"));
  // Places 0 to 9 use digits and 10 to 35 use letters, so 10 gives A and 35 gives Z. From 36 on
  // the "&" stands before a space, with no key left to assign.
  EXPECT_EQ(captions[10], QStringLiteral("&A /docs/f9.txt"));
  EXPECT_EQ(captions[35], QStringLiteral("&Z /docs/f34.txt"));
  EXPECT_EQ(captions[36], QStringLiteral("& /docs/f35.txt"));
  EXPECT_EQ(captions[40], QStringLiteral("-"));
  EXPECT_EQ(captions[41], QStringLiteral("Clear list"));
  reopen.actions()[3]->trigger();
  EXPECT_EQ(opened, u"/docs/f2.txt");

  QMenu dropDown;
  FillRecentMenu(dropDown, list, TMRUMenu::PopupMenu, [&](const std::u16string& path) { opened = path; });
  EXPECT_EQ(Captions(dropDown)[0], QStringLiteral("&0 /server?remote.txt"));
  dropDown.actions()[0]->trigger();
  EXPECT_EQ(opened, u"/server|remote.txt");  // the path itself keeps its "|"

  // The clear item empties the list and writes the file at once.
  bool cleared = false;
  // This menu was filled without a clear callback, yet the click still empties the list and leaves
  // only the byte order mark in the file.
  reopen.actions().back()->trigger();
  EXPECT_TRUE(list.Strings().empty());
  EXPECT_EQ(readAll(file), "\xff\xfe");
  // Filling the same menu again replaces its old actions. No path is left to click, so the open
  // callback can be empty.
  FillRecentMenu(reopen, list, TMRUMenu::RecentMenu, {}, [&] { cleared = true; });
  EXPECT_EQ(Captions(reopen), (std::vector<QString>{QStringLiteral("-"), QStringLiteral("Clear list")}));
  reopen.actions().back()->trigger();
  EXPECT_TRUE(cleared);
}

TEST_F(RecentMenuTest, AnExistingFileIsReadAndNoTemporaryFileStays) {
  fs::create_directories(folder / "Data");
  {
    // The inner scope closes the stream, so the bytes are in the file before the list loads it.
    std::ofstream out(folder / "Data/MRU.txt", std::ios::binary);
    // The length is given because the text holds NUL bytes: 2 for the mark and 2 for each of the
    // four units "/a", CR and LF make 10.
    out << std::string("\xff\xfe/\0a\0\r\0\n\0", 10);
  }
  TQXMRUList list;
  ASSERT_TRUE(LoadRecentFiles(list, folder.path(), u"").Ok);
  EXPECT_EQ(list.Strings(), std::vector<std::u16string>{u"/a"});
  list.AddFile(u"/b");
  ASSERT_TRUE(list.SaveList().Ok);
  EXPECT_EQ(readAll(folder / "Data/MRU.txt"), std::string("\xff\xfe/\0b\0\r\0\n\0/\0a\0\r\0\n\0", 18));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "Data")) names.push_back(entry.path().filename().string());
  // The folder must hold nothing but the list file, so whatever a save creates on the way has to
  // be gone when it returns.
  EXPECT_EQ(names, std::vector<std::string>{"MRU.txt"});
}

}  // namespace
}  // namespace wexo::app
