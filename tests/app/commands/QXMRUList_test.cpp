// The recent-files list: its rules for adding, its file (golden bytes, damaged and unreadable
// files, failed writes) and the menu items and captions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "app/commands/QXMRUList.h"
#include "platform/File.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

using test::writeAll;
using test::readAll;

// Widens byte by byte, which is right only for ASCII. The temporary folder's path passes through
// here too, so it must be ASCII as well.
std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Separator items carry "-" as their caption, so the result shows the whole layout of the menu.
std::vector<std::u16string> captions(const std::vector<TMRUMenuItem>& items) {
  std::vector<std::u16string> out;
  for (const auto& item : items) out.push_back(item.Caption);
  return out;
}

}  // namespace

TEST(RecentFilesList, AddingMovesToTheFrontAndKeepsTheCapacity) {
  TQXMRUList list;
  list.SetCapacity(3);
  list.AddFile(u"/d/a.txt");
  list.AddFile(u"/d/b.txt");
  list.AddFile(u"/d/c.txt");
  // a.txt is already in the list, so it moves to the front instead of being added twice, and
  // nothing drops off.
  list.AddFile(u"/d/a.txt");
  EXPECT_EQ(list.Strings(), (std::vector<std::u16string>{u"/d/a.txt", u"/d/c.txt", u"/d/b.txt"}));
  // A fourth path exceeds the capacity of 3, so the one at the back, b.txt, is dropped.
  list.AddFile(u"/d/e.txt");
  EXPECT_EQ(list.Strings(), (std::vector<std::u16string>{u"/d/e.txt", u"/d/a.txt", u"/d/c.txt"}));
  list.AddFile(u"/d/A.txt");  // another file on this file system
  EXPECT_EQ(list.Strings().front(), u"/d/A.txt");
  EXPECT_EQ(list.Strings().size(), 3u);
  EXPECT_EQ(list.MRUFile(), u"/d/A.txt");
  EXPECT_EQ(list.MRUDirectory(), u"/d/");
}

TEST(RecentFilesList, RelativeAndUnstorableNamesAreNeverAdded) {
  TQXMRUList list;
  // The file holds one path per line, so a name with a line break in it would come back as two
  // entries.
  for (const std::u16string_view name : {u"a.txt", u"./a.txt", u"", u"/d/two\nlines.txt", u"/d/cr\r.txt"}) {
    list.AddFile(name);
  }
  // The explicit length of 11 carries the text past its NUL; without it the string would end at
  // "/d/nul".
  list.AddFile(std::u16string(u"/d/nul\0.txt", 11));
  EXPECT_TRUE(list.Strings().empty());
}

TEST(RecentFilesList, CapacityAndDisplayAreBounded) {
  TQXMRUList list;
  // The capacity has a lower bound of 1, while the display count may go down to 0.
  list.SetCapacity(0);
  EXPECT_EQ(list.Capacity(), 1);
  list.SetCapacity(1 << 30);
  EXPECT_EQ(list.Capacity(), kMRUMaxCapacity);
  list.SetMaxDisplay(-5);
  EXPECT_EQ(list.MaxDisplay(), 0);
}

TEST(RecentFilesFile, GoldenBytesAndRoundTrip) {
  test::TemporaryFolder folder;
  const std::string path = folder / "Data/MRU.txt";  // the Data folder is made when missing
  TQXMRUList list;
  EXPECT_TRUE(list.SetFilename(path).Ok);
  // A file that does not exist yet still counts as loaded, with an empty list.
  EXPECT_TRUE(list.Loaded());
  list.AddFile(u"/d/old.txt");
  list.AddFile(u"/d/\u00E9t\u00E9.txt");
  ASSERT_TRUE(list.SaveList().Ok);
  const std::string expected = std::string("\xFF\xFE", 2) + std::string("/\0d\0/\0\xE9\0t\0\xE9\0.\0t\0x\0t\0\r\0\n\0", 24) +
                               std::string("/\0d\0/\0o\0l\0d\0.\0t\0x\0t\0\r\0\n\0", 24);
  EXPECT_EQ(readAll(path), expected);

  TQXMRUList again;
  ASSERT_TRUE(again.SetFilename(path).Ok);
  EXPECT_EQ(again.Strings(), list.Strings());
}

TEST(RecentFilesFile, ReadsEveryEncodingAndLineBreak) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The UTF-16 cases need their length because of the NUL bytes: the mark and ten units make 22. A
  // final line break adds no empty entry, and a last line without one still counts.
  const Case cases[] = {
      {"UTF-8 with mark, LF", "\xEF\xBB\xBF/a/x\n/a/y\n"},
      {"no mark, CR", "/a/x\r/a/y\r"},
      {"UTF-16 BE", std::string("\xFE\xFF\0/\0a\0/\0x\0\r\0\n\0/\0a\0/\0y", 22)},
      {"UTF-16 LE without final break", std::string("\xFF\xFE/\0a\0/\0x\0\r\0\n\0/\0a\0/\0y\0", 22)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeMRUFile(c.bytes), (std::vector<std::u16string>{u"/a/x", u"/a/y"})) << c.name;
  }
  // No bytes give no entries, rather than one empty entry.
  EXPECT_EQ(DecodeMRUFile(""), std::vector<std::u16string>{});
}

TEST(RecentFilesFile, EmptyLinesNeverBecomeMenuItems) {
  test::TemporaryFolder folder;
  writeAll(folder / "MRU.txt", "/a/x\r\n\r\n\r\n/a/y\r\n");
  TQXMRUList list;
  ASSERT_TRUE(list.SetFilename(folder / "MRU.txt").Ok);
  // Loading keeps the two blank lines as entries; the menu fill below removes them from the list
  // itself, not just from the menu.
  EXPECT_EQ(list.Strings().size(), 4u);
  const auto items = list.RefreshList(TMRUMenu::RecentMenu);
  EXPECT_EQ(captions(items), (std::vector<std::u16string>{u"&0 /a/x", u"&1 /a/y", u"-", u""}));
  EXPECT_EQ(list.Strings().size(), 2u) << "the fill drops the empty entries";
}

TEST(RecentFilesFile, DamagedAndUnreadableFilesGiveAnEmptyListAndAMessage) {
  test::TemporaryFolder folder;
  std::string garbage;
  // Since 131 is odd, every run of 256 steps yields each byte value once, NUL and line breaks
  // included, and the bytes are the same on every run.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  writeAll(folder / "garbage.txt", garbage);
  TQXMRUList damaged;
  EXPECT_NO_THROW(static_cast<void>(damaged.SetFilename(folder / "garbage.txt")));
  EXPECT_NO_THROW(static_cast<void>(damaged.RefreshList(TMRUMenu::PopupMenu)));

  // A folder at the file's path exists but cannot be read as a file, so it fails where a missing
  // file would succeed.
  std::filesystem::create_directories(folder / "folder.txt");
  TQXMRUList unreadable;
  const TMRUResult result = unreadable.SetFilename(folder / "folder.txt");
  EXPECT_FALSE(result.Ok);
  EXPECT_FALSE(result.Message.empty());
  EXPECT_TRUE(unreadable.Strings().empty());

  // Larger than the bound: the beginning is read and the cut is reported.
  std::string big;
  while (big.size() <= kMRUMaxFileBytes) big += "/very/long/path/of/a/recent/file.txt\n";
  writeAll(folder / "big.txt", big);
  TQXMRUList large;
  const TMRUResult bigResult = large.SetFilename(folder / "big.txt");
  // A failed result does not mean an empty list here: the entries before the cut are kept, and the
  // message goes with them.
  EXPECT_FALSE(bigResult.Ok);
  ASSERT_FALSE(large.Strings().empty());
  EXPECT_EQ(large.Strings().back(), u"/very/long/path/of/a/recent/file.txt") << "no half line";
}

TEST(RecentFilesFile, AMissingFileStartsAnEmptyListThatKeepsAdditions) {
  test::TemporaryFolder folder;
  TQXMRUList list;
  ASSERT_TRUE(list.SetFilename(folder / "none/MRU.txt").Ok);
  list.AddFile(u"/d/a.txt");
  EXPECT_EQ(list.Strings().size(), 1u) << "reading the list again does not lose the addition";
}

TEST(RecentFilesFile, ClearingWritesAnEmptyFileAtOnce) {
  test::TemporaryFolder folder;
  TQXMRUList list;
  ASSERT_TRUE(list.SetFilename(folder / "MRU.txt").Ok);
  list.AddFile(u"/d/a.txt");
  ASSERT_TRUE(list.SaveList().Ok);
  // No SaveList is needed after this: clearing writes the file itself, which stays in place with
  // only its mark.
  ASSERT_TRUE(list.ClearList().Ok);
  EXPECT_EQ(readAll(folder / "MRU.txt"), std::string("\xFF\xFE", 2));
  EXPECT_EQ(captions(list.RefreshList(TMRUMenu::RecentMenu)), (std::vector<std::u16string>{u"-", u""}));
}

TEST(RecentFilesFile, AFailedWriteIsReportedAndLeavesTheOldFile) {
  test::TemporaryFolder folder;
  const std::string path = folder / "MRU.txt";
  const std::string old("\xFF\xFE/\0x\0\r\0\n\0", 10);
  writeAll(path, old);
  TQXMRUList list;
  // Shortens the wait between the two tries so that the failing save does not slow the test.
  list.RetryDelay = std::chrono::milliseconds(1);
  ASSERT_TRUE(list.SetFilename(path).Ok);
  list.AddFile(u"/d/new.txt");
  platform::test_hooks::failWritesAfter(4);  // a full disk part-way through, on both tries
  const TMRUResult result = list.SaveList();
  // Turns the failure off again. The hook is not tied to this list, so left on it would also break
  // the save below and later tests.
  platform::test_hooks::failWritesAfter(-1);
  EXPECT_FALSE(result.Ok);
  EXPECT_FALSE(result.Message.empty());
  EXPECT_EQ(readAll(path), old);
  EXPECT_TRUE(list.SaveList().Ok) << "the next write goes through";
  // The failed save did not touch the list in memory, so the next one writes the new path along
  // with the old.
  EXPECT_EQ(DecodeMRUFile(readAll(path)), (std::vector<std::u16string>{u"/d/new.txt", u"/x"}));
}

TEST(RecentFilesMenu, CaptionsAndAccelerators) {
  TQXMRUList list;
  list.SetCapacity(50);
  // Counting down puts /f/0 in front, so each path's number equals its place in the menu.
  for (int i = 49; i >= 0; --i) list.AddFile(u16("/f/" + std::to_string(i)));
  list.ClearMenuString = u"Clear list";
  auto items = list.RefreshList(TMRUMenu::RecentMenu);
  // Fifty paths, the separator and the clear item.
  ASSERT_EQ(items.size(), 52u);
  EXPECT_EQ(items[0].Caption, u"&0 /f/0");
  EXPECT_EQ(items[0].Path, u"/f/0");
  EXPECT_EQ(items[9].Caption, u"&9 /f/9");
  EXPECT_EQ(items[10].Caption, u"&A /f/10");
  // Letters start at place 10, so Z falls on 10 + 25 = 35, and later entries have no key.
  EXPECT_EQ(items[35].Caption, u"&Z /f/35");
  EXPECT_EQ(items[36].Caption, u"& /f/36");
  EXPECT_EQ(items[50].ItemKind, TMRUMenuItem::Kind::Separator);
  EXPECT_EQ(items[51].ItemKind, TMRUMenuItem::Kind::Clear);
  EXPECT_EQ(items[51].Caption, u"Clear list");

  list.SetMaxDisplay(20);
  items = list.RefreshList(TMRUMenu::PopupMenu);
  EXPECT_EQ(items.size(), 22u) << "twenty shown, fifty kept";
  EXPECT_EQ(list.Strings().size(), 50u);

  // Only the first "|" is replaced, and only for the drop-down; the recent menu below keeps it.
  EXPECT_EQ(MRUMenuCaption(0, u"/a|b|c", TMRUMenu::PopupMenu), u"&0 /a?b|c");
  EXPECT_EQ(MRUMenuCaption(0, u"/a|b", TMRUMenu::RecentMenu), u"&0 /a|b");
  // A single "&" in a menu caption marks the accelerator, so one that belongs to the path is
  // doubled.
  EXPECT_EQ(MRUMenuCaption(1, u"/R&D/x", TMRUMenu::RecentMenu), u"&1 /R&&D/x");
}

TEST(RecentFilesMenu, GoneFilesAndOtherExtensionsAreDropped) {
  test::TemporaryFolder folder;
  const std::string kept = folder / "kept.txt";
  writeAll(kept, "x");
  TQXMRUList list;
  list.AddFile(u16(folder / "gone.txt"));
  list.AddFile(u16(kept));
  list.AddFile(u16(folder / "other.log"));
  auto items = list.RefreshList(TMRUMenu::RecentMenu);
  // Three paths, the separator and the clear item, although neither gone.txt nor other.log exists
  // yet.
  EXPECT_EQ(items.size(), 5u) << "without RemoveInvalid every entry shows";
  list.RemoveInvalid = true;
  list.FileExtensions = u".txt";
  // Now other.log exists and can be dropped only for its extension, while gone.txt has the right
  // extension and can be dropped only because it is missing.
  writeAll(folder / "other.log", "x");
  items = list.RefreshList(TMRUMenu::RecentMenu);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Path, u16(kept));
  // The refresh removes the dropped paths from the list as well, so the next save would leave them
  // out of the file.
  EXPECT_EQ(list.Strings(), std::vector<std::u16string>{u16(kept)});
}

TEST(RecentFilesSettings, CapacityAndDisplayFromTheOptions) {
  test::TemporaryFolder folder;
  TMemIniFileW settings(folder / "Wexo.ini", IniEncoding::Utf16LE);
  TQXMRUList list;
  // Nothing has been set yet, so these are the defaults: 50 kept, 20 shown.
  ApplyMRUSettings(list, &settings);
  EXPECT_EQ(list.Capacity(), 50);
  EXPECT_EQ(list.MaxDisplay(), 20);
  EXPECT_FALSE(list.RemoveInvalid);
  ApplyMRUSettings(list, &settings, true);
  EXPECT_TRUE(list.RemoveInvalid);
  settings.WriteString(u"Customize", u"HomeRecent", u"5");
  ApplyMRUSettings(list, &settings);
  // The 5 asked for comes out as 20, the number the menu shows, so the list does not keep fewer
  // paths than it displays.
  EXPECT_EQ(list.Capacity(), 20);
  settings.WriteString(u"Customize", u"MenuRecent", u"lots");
  settings.WriteString(u"Customize", u"HomeRecent", u"99999999");
  settings.WriteString(u"Customize", u"RemoveInvalidMRU", u"1");
  // The third argument is left out here, so the setting alone turns RemoveInvalid on; the
  // oversized capacity is cut to the maximum.
  ApplyMRUSettings(list, &settings);
  EXPECT_EQ(list.MaxDisplay(), 20) << "a value that is no number reads as its default";
  EXPECT_EQ(list.Capacity(), kMRUMaxCapacity);
  EXPECT_TRUE(list.RemoveInvalid);
}
