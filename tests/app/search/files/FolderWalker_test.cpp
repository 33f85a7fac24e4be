// The walk of the searched folders: order, hidden entries, links, masks and unreadable entries.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "SearchTree.h"
#include "app/search/files/FolderWalker.h"

namespace wexo::search {
namespace {

using test::TemporaryFolder;
using test::writeBytes;
using TKind = TWalkEntry::TKind;

// Walks small fixture trees and compares the entries the walker hands out, in order, with the
// expected list. Most tests go through walk(), which splits the folder list, runs TFolderWalker
// and reduces each entry to a Listed, a path below the fixture and a kind, so that whole vectors
// can be compared with ==. Tests that need the error number or a cancel flag of their own call
// TFolderWalker directly. Order is part of each comparison: a right set of entries in the wrong
// order fails.
struct Listed {
  std::string Path;  // relative to the fixture
  TKind Kind;
  bool operator==(const Listed&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it to print entries when a
// comparison fails. The kind appears as its enum number.
void PrintTo(const Listed& entry, std::ostream* out) { *out << entry.Path << '/' << static_cast<int>(entry.Kind); }

std::vector<Listed> walk(const TemporaryFolder& root, std::u16string_view folders, std::u16string_view types,
                         bool subFolders) {
  std::vector<Listed> listed;
  const std::atomic<bool> cancel{false};
  const TFolderWalker walker(SplitFolderList(folders), types, subFolders);
  // Walk returns true when it ran to its end; the cancel flag here is constant and stays false.
  EXPECT_TRUE(walker.Walk(
      [&](TWalkEntry&& entry) {
        std::string path = entry.Path;
        // The slash belongs to the prefix, so a neighbouring folder whose name merely begins like
        // the root's is not cut. With the root /tmp/t, /tmp/t/sub/z.txt becomes sub/z.txt, while a
        // path outside the root stays whole.
        if (path.starts_with(root.path() + "/")) path.erase(0, root.path().size() + 1);
        listed.push_back({path, entry.Kind});
      },
      cancel));
  return listed;
}

std::u16string u16(const std::string& text) { return DisplayPath(text); }

TEST(FolderListTest, EmptyEntriesAreDroppedAndSlashesAdded) {
  EXPECT_EQ(SplitFolderList(u"a;;b/"), (std::vector<std::u16string>{u"a/", u"b/"}));
  EXPECT_EQ(SplitFolderList(u";"), std::vector<std::u16string>{});
  // An entry of blanks alone counts as empty, and a folder that lacks its closing slash gets one.
  EXPECT_EQ(SplitFolderList(u" ;/x"), std::vector<std::u16string>{u"/x/"});
  EXPECT_EQ(SplitFolderList(u""), std::vector<std::u16string>{});
}

// Hidden files and folders are not searched, but said: a hidden file that passes the masks, and
// a hidden folder where sub-folders are searched, each once (the folder's contents unread).
TEST(FolderWalkerTest, SortedDepthFirstWithHiddenEntriesSaidNotSearched) {
  TemporaryFolder root;
  // The names are created out of order, so the sorted result cannot come from the order of
  // creation.
  for (const char* name : {"b.txt", "a.txt", "sub/z.txt", "sub/deeper/y.txt", "c.txt", ".hidden.txt", ".hidden.c",
                           ".git/config.txt", "sub/.x/w.txt", "A.txt"}) {
    writeBytes(root / name, "x");
  }
  const std::vector<Listed> deep = walk(root, u16(root.path()), u"*.txt", true);
  // Files and folders are sorted together by name, capitals before small letters, and a folder's
  // contents stand at the folder's place: sub/deeper/y.txt comes before sub/z.txt. The file
  // .hidden.c is missing because it fails the mask, while .git is listed although masks do not
  // apply to folders.
  EXPECT_EQ(deep, (std::vector<Listed>{{".git", TKind::Hidden},
                                       {".hidden.txt", TKind::Hidden},
                                       {"A.txt", TKind::File},
                                       {"a.txt", TKind::File},
                                       {"b.txt", TKind::File},
                                       {"c.txt", TKind::File},
                                       {"sub/.x", TKind::Hidden},
                                       {"sub/deeper/y.txt", TKind::File},
                                       {"sub/z.txt", TKind::File}}));
  const std::vector<Listed> flat = walk(root, u16(root.path() + "/"), u"*.txt", false);
  // Without sub-folders .git is not mentioned either, since it would not have been entered anyway.
  // The root is given with a closing slash this time, which changes nothing.
  EXPECT_EQ(flat, (std::vector<Listed>{{".hidden.txt", TKind::Hidden},
                                       {"A.txt", TKind::File},
                                       {"a.txt", TKind::File},
                                       {"b.txt", TKind::File},
                                       {"c.txt", TKind::File}}));
}

TEST(FolderWalkerTest, TwoFoldersInTheirOrderAndEmptyEntriesSkipped) {
  TemporaryFolder root;
  writeBytes(root / "one/a.c", "x");
  writeBytes(root / "two/b.c", "x");
  writeBytes(root / "two/b.cpp", "x");
  writeBytes(root / "two/b.h", "x");
  const std::u16string folders = u16(root / "two") + u";;" + u16(root / "one");
  // The folders keep the order in which they were given, so two comes before one; sorting applies
  // only inside each. The mask *.c must match the whole name and so leaves out b.cpp.
  EXPECT_EQ(walk(root, folders, u"*.c;*.h", true),
            (std::vector<Listed>{{"two/b.c", TKind::File}, {"two/b.h", TKind::File}, {"one/a.c", TKind::File}}));
}

TEST(FolderWalkerTest, BinaryExtensionsAreListedAsSuch) {
  TemporaryFolder root;
  writeBytes(root / "a.exe", "MZ");
  writeBytes(root / "b.ZIP", "PK");
  writeBytes(root / "c.txt", "x");
  EXPECT_EQ(walk(root, u16(root.path()), u"*.*", true),
            (std::vector<Listed>{{"a.exe", TKind::Binary}, {"b.ZIP", TKind::Binary}, {"c.txt", TKind::File}}));
  // The masks are applied before the kind is told: files that fail them are left out rather than
  // listed as Binary.
  EXPECT_EQ(walk(root, u16(root.path()), u"*.txt", true), (std::vector<Listed>{{"c.txt", TKind::File}}));
}

TEST(FolderWalkerTest, LinkLoopsEndAndLinkedFilesAreRead) {
  TemporaryFolder root;
  writeBytes(root / "d/f.txt", "x");
  ASSERT_EQ(::symlink((root / "d").c_str(), (root / "d/loop").c_str()), 0);  // d/loop -> d
  // A relative target is resolved from the folder that holds the link, so .. leads from d to the
  // root.
  ASSERT_EQ(::symlink("..", (root / "d/up").c_str()), 0);                    // d/up -> the root
  ASSERT_EQ(::symlink("f.txt", (root / "d/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.txt", (root / "d/dangling.txt").c_str()), 0);
  ASSERT_EQ(::symlink("self.txt", (root / "d/self.txt").c_str()), 0);
  const std::vector<Listed> listed = walk(root, u16(root.path()), u"*.txt", true);
  // Both folder links lead back to folders already on the path, so they end without an entry and
  // f.txt is listed once. A link to a file is listed under its own name, while a link that leads
  // nowhere or to itself is an unreadable file.
  EXPECT_EQ(listed, (std::vector<Listed>{{"d/dangling.txt", TKind::UnreadableFile},
                                         {"d/f.txt", TKind::File},
                                         {"d/link.txt", TKind::File},
                                         {"d/self.txt", TKind::UnreadableFile}}));
}

TEST(FolderWalkerTest, MissingAndUnlistableFoldersAreReported) {
  TemporaryFolder root;
  writeBytes(root / "a.txt", "x");
  std::vector<TWalkEntry> entries;
  const std::atomic<bool> cancel{false};
  const TFolderWalker walker(SplitFolderList(u16(root / "missing") + u";" + u16(root.path())), u"*.*", true);
  ASSERT_TRUE(walker.Walk([&](TWalkEntry&& entry) { entries.push_back(std::move(entry)); }, cancel));
  // The missing folder gives one entry and the walk goes on to the next folder of the list.
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].Kind, TKind::UnreadableFolder);
  EXPECT_EQ(entries[0].Error, ENOENT);
  EXPECT_EQ(entries[1].Kind, TKind::File);

  // Permission bits do not stop root from listing a folder, so the rest could not produce the
  // expected error.
  if (test::runningAsRoot()) GTEST_SKIP() << "root lists every folder";
  writeBytes(root / "closed/b.txt", "x");
  ASSERT_EQ(::chmod((root / "closed").c_str(), 0), 0);
  entries.clear();
  const TFolderWalker inner(SplitFolderList(u16(root.path())), u"*.*", true);
  ASSERT_TRUE(inner.Walk([&](TWalkEntry&& entry) { entries.push_back(std::move(entry)); }, cancel));
  ::chmod((root / "closed").c_str(), 0700);
  // Entry 0 is a.txt and entry 1 the closed folder; b.txt inside it stays unseen. Walk still
  // returned true, because an unreadable folder is an entry and not a failure of the walk.
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[1].Kind, TKind::UnreadableFolder);
  EXPECT_EQ(entries[1].Error, EACCES);
}

TEST(FolderWalkerTest, CancelStopsTheWalk) {
  TemporaryFolder root;
  for (int i = 0; i < 20; ++i) writeBytes(root / ("f" + std::to_string(i) + ".txt"), "x");
  std::atomic<bool> cancel{false};
  int seen = 0;
  const TFolderWalker walker(SplitFolderList(u16(root.path())), u"*.*", true);
  EXPECT_FALSE(walker.Walk(
      [&](TWalkEntry&&) {
        if (++seen == 3) cancel = true;
      },
      cancel));
  // The flag is looked at between entries: of 20 files exactly three are handed over, and Walk
  // tells of the early end by returning false.
  EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace wexo::search
