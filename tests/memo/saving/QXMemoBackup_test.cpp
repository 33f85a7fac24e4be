// Backups before a save: the name format, reading names back, pruning oldest first by the time a
// name carries, the backup folder rules and the copy that leaves the document in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../../common/FileBytes.h"
#include "../../common/TemporaryFolder.h"
#include "memo/saving/QXMemoBackup.h"

using namespace wexo;
namespace fs = std::filesystem;

namespace {

using test::writeAll;
using test::readAll;
using test::namesIn;

// Checks how backups are named, found again, pruned and copied, using real files in a temporary
// folder. The time is passed in as a fixed value, so the expected names are exact; its 45
// milliseconds are written as "045". A backup's age comes from the stamp in its name, which is why
// the tests can create old backups just by naming files. The later tests follow one save through
// the choice of folder, the removal of the oldest backups and the copy, checking each time what is
// left on disk.
constexpr TBackupTime kMarch5{2024, 3, 5, 14, 7, 9, 45};

}  // namespace

// The extension starts at the last dot, so "a.tar.gz" splits after "a.tar", and a name without a
// dot simply ends with the stamp. The .bak ending is added after the document's own extension and
// does not replace it.
TEST(BackupNames, FormatAndParts) {
  EXPECT_EQ(BackupTimeStamp(kMarch5), "2024-03-05 14.07.09.045");
  const TBackupNameParts notes = SplitBackupName("/docs/notes.txt");
  EXPECT_EQ(notes.Base, "notes");
  EXPECT_EQ(notes.Ext, ".txt");
  EXPECT_EQ(BackupFileName(notes, kMarch5, false), "notes_(qx-penwix_2024-03-05 14.07.09.045).txt");
  EXPECT_EQ(BackupFileName(notes, kMarch5, true), "notes_(qx-penwix_2024-03-05 14.07.09.045).txt.bak");
  const TBackupNameParts makefile = SplitBackupName("/src/Makefile");
  EXPECT_EQ(BackupFileName(makefile, kMarch5, false), "Makefile_(qx-penwix_2024-03-05 14.07.09.045)");
  EXPECT_EQ(SplitBackupName("a.tar.gz").Base, "a.tar");
}

TEST(BackupNames, ReadingNamesBack) {
  const TBackupNameParts notes{"notes", ".txt"};
  struct Case {
    std::string name;
    bool backupExt;
    std::optional<TBackupTime> expected;
  };
  // The milliseconds are read as a number and not as a fraction: "45" equals "045" and "5" means
  // 5, not 500, while four digits are refused. The .bak ending must be there exactly when the flag
  // asks for it. The base name has to match in case and be followed directly by the stamp, which
  // keeps out "Notes" and "notes2".
  const Case cases[] = {
      {"notes_(qx-penwix_2024-03-05 14.07.09.045).txt", false, kMarch5},
      {"notes_(qx-penwix_2024-03-05 14.07.09.45).txt", false, kMarch5},  // unpadded, as older names are
      {"notes_(qx-penwix_2024-03-05 14.07.09.5).txt", false, TBackupTime{2024, 3, 5, 14, 7, 9, 5}},
      {"notes_(qx-penwix_2024-03-05 14.07.09.045).txt.bak", true, kMarch5},
      {"notes_(qx-penwix_2024-03-05 14.07.09.045).txt.bak", false, std::nullopt},
      {"notes_(qx-penwix_2024-03-05 14.07.09.045).txt", true, std::nullopt},
      {"notes_(qx-penwix_2024-03-05 14.07.09.1234).txt", false, std::nullopt},
      {"notes_(qx-penwix_garbage).txt", false, std::nullopt},
      {"notes_(qx-penwix_).txt", false, std::nullopt},
      {"Notes_(qx-penwix_2024-03-05 14.07.09.045).txt", false, std::nullopt},
      {"notes2_(qx-penwix_2024-03-05 14.07.09.045).txt", false, std::nullopt},
      {"notes_(qx-penwix_2024-03-05 14.07.09.045).log", false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBackupFileName(c.name, notes, c.backupExt), c.expected) << c.name;
}

class BackupFolder : public ::testing::Test {
protected:
  // The content differs from that of the documents written below, so reading a file tells an old
  // backup from a new copy.
  void backup(const std::string& name) { writeAll(FRoot / name, "old backup"); }

  test::TemporaryFolder FRoot;
  TBackupNameParts FNotes{"notes", ".txt"};
};

TEST_F(BackupFolder, OldestGoesFirstWhenTheLimitIsReached) {
  backup("notes_(qx-penwix_2024-03-01 10.00.00.000).txt");
  backup("notes_(qx-penwix_2024-03-02 10.00.00.000).txt");
  backup("notes_(qx-penwix_2024-03-03 10.00.00.000).txt");
  writeAll(FRoot / "notes.txt", "current text");
  // The limit counts the backup about to be made: with three present and a limit of 3, the oldest
  // goes, and two old ones plus the new one remain.
  const TBackupResult result = MakeBackup(FRoot / "notes.txt", "", false, 3, kMarch5);
  ASSERT_TRUE(result.Made) << result.Message;
  EXPECT_EQ(result.Deleted, std::vector<std::string>{FRoot / "notes_(qx-penwix_2024-03-01 10.00.00.000).txt"});
  EXPECT_EQ(namesIn(FRoot.path()), (std::set<std::string>{"notes.txt", "notes_(qx-penwix_2024-03-02 10.00.00.000).txt",
                                                          "notes_(qx-penwix_2024-03-03 10.00.00.000).txt",
                                                          "notes_(qx-penwix_2024-03-05 14.07.09.045).txt"}));
  EXPECT_EQ(readAll(FRoot / "notes.txt"), "current text") << "the document stays where it is";
  EXPECT_EQ(readAll(result.BackupPath), "current text");
}

TEST_F(BackupFolder, MillisecondsOrderByValueNotText) {
  backup("notes_(qx-penwix_2024-03-05 14.07.09.99).txt");
  backup("notes_(qx-penwix_2024-03-05 14.07.09.100).txt");  // newer, though it sorts first as text
  // The list comes oldest first. As text "100" sorts before "99", so ordering by file name would
  // put the newer backup first and delete it.
  const auto files = CollectBackupFiles(FRoot.path(), FNotes, false);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Path, FRoot / "notes_(qx-penwix_2024-03-05 14.07.09.99).txt");
  // Pruning leaves room for one more backup, so two files with a limit of 2 come down to one.
  const auto deleted = PruneBackups(FRoot.path(), FNotes, false, 2);
  EXPECT_EQ(deleted, std::vector<std::string>{FRoot / "notes_(qx-penwix_2024-03-05 14.07.09.99).txt"});
  EXPECT_TRUE(fs::exists(FRoot / "notes_(qx-penwix_2024-03-05 14.07.09.100).txt"));
}

TEST_F(BackupFolder, OnlyThisDocumentsBackupsOfTheSameKindCount) {
  backup("notes_(qx-penwix_2024-01-01 00.00.00.000).txt");
  backup("notes_(qx-penwix_2024-01-02 00.00.00.000).txt.bak");
  backup("notes_(qx-penwix_2024-01-03 00.00.00.000).txt.bak");
  backup("other_(qx-penwix_2023-01-01 00.00.00.000).txt");
  backup("notes_(qx-penwix_not a stamp).txt");
  fs::create_directories(FRoot / "notes_(qx-penwix_2020-01-01 00.00.00.000).txt");  // a folder
  writeAll(FRoot / "notes.txt", "text");
  // With the .bak flag set only the two .txt.bak files of "notes" count towards the limit of 2, so
  // the one of January 2 goes. The plain backup of January 1 and the one of "other" from 2023 are
  // older but are not candidates, and a name without a readable stamp is left alone.
  const TBackupResult result = MakeBackup(FRoot / "notes.txt", "", true, 2, kMarch5);
  ASSERT_TRUE(result.Made);
  EXPECT_EQ(result.Deleted, std::vector<std::string>{FRoot / "notes_(qx-penwix_2024-01-02 00.00.00.000).txt.bak"});
  EXPECT_TRUE(fs::exists(FRoot / "notes_(qx-penwix_2024-01-01 00.00.00.000).txt")) << "no .bak: untouched";
  EXPECT_TRUE(fs::exists(FRoot / "other_(qx-penwix_2023-01-01 00.00.00.000).txt"));
  EXPECT_TRUE(fs::exists(FRoot / "notes_(qx-penwix_not a stamp).txt"));
  EXPECT_EQ(result.BackupPath, FRoot / "notes_(qx-penwix_2024-03-05 14.07.09.045).txt.bak");
}

TEST_F(BackupFolder, NoBackupForANewDocumentOrAZeroLimit) {
  // A document not yet on disk has nothing to copy, and the folder stays empty.
  EXPECT_FALSE(MakeBackup(FRoot / "new.txt", "", false, 3, kMarch5).Made);
  EXPECT_EQ(namesIn(FRoot.path()), std::set<std::string>{});
  writeAll(FRoot / "notes.txt", "text");
  backup("notes_(qx-penwix_2024-01-01 00.00.00.000).txt");
  // A limit of 0 switches off both halves: no copy is made, and the existing backup is not pruned
  // away as being over the limit.
  const TBackupResult none = MakeBackup(FRoot / "notes.txt", "", false, 0, kMarch5);
  EXPECT_FALSE(none.Made);
  EXPECT_TRUE(none.Deleted.empty()) << "a limit below one keeps what is there";
  EXPECT_TRUE(PruneBackups(FRoot.path(), FNotes, false, -1).empty());
}

TEST_F(BackupFolder, RelativeFolderLiesBesideTheDocument) {
  writeAll(FRoot / "doc/notes.txt", "text");
  // "bk" is resolved against the document's folder, not the working directory, and is created by
  // the call, as the test does not make it.
  const TBackupResult result = MakeBackup(FRoot / "doc/notes.txt", "bk", false, 3, kMarch5);
  ASSERT_TRUE(result.Made) << result.Message;
  EXPECT_EQ(result.BackupPath, FRoot / "doc/bk/notes_(qx-penwix_2024-03-05 14.07.09.045).txt");
  EXPECT_EQ(readAll(FRoot / "doc/notes.txt"), "text");
}

TEST_F(BackupFolder, ExistingAbsoluteFolder) {
  fs::create_directories(FRoot / "backups");
  writeAll(FRoot / "doc/notes.txt", "text");
  // The document lies in another subfolder, so a backup put beside it by mistake would show in the
  // parent path.
  const TBackupResult result = MakeBackup(FRoot / "doc/notes.txt", FRoot / "backups", false, 3, kMarch5);
  ASSERT_TRUE(result.Made);
  EXPECT_EQ(fs::path(result.BackupPath).parent_path().string(), FRoot / "backups");
}

TEST_F(BackupFolder, MissingAbsoluteFolder) {
  writeAll(FRoot / "doc/notes.txt", "text");
  const std::string missing = FRoot / "nowhere/keep";
  // With the last argument true, a missing absolute folder is only reported. Nothing is copied,
  // not even to the substitute folder used below.
  const TBackupResult handled = MakeBackup(FRoot / "doc/notes.txt", missing, false, 3, kMarch5, true);
  EXPECT_TRUE(handled.MissingAbsoluteFolder);
  EXPECT_FALSE(handled.Made);
  EXPECT_FALSE(fs::exists(FRoot / "doc/keep"));

  // With false, the last part of the missing path is used as a folder beside the document:
  // "nowhere/keep/" becomes "doc/keep". The added slash checks that a trailing separator does not
  // leave that name empty.
  const TBackupResult unhandled = MakeBackup(FRoot / "doc/notes.txt", missing + "/", false, 3, kMarch5, false);
  ASSERT_TRUE(unhandled.Made) << unhandled.Message;
  EXPECT_EQ(fs::path(unhandled.BackupPath).parent_path().string(), FRoot / "doc/keep");
  EXPECT_FALSE(fs::exists(missing)) << "the missing folder itself is not made";
}

TEST_F(BackupFolder, AFailedCopyIsReportedAndHarmsNothing) {
  writeAll(FRoot / "doc/notes.txt", "text");
  // A plain file already holding the name "bk" makes it impossible to create the folder, whatever
  // rights the test runs with.
  writeAll(FRoot / "doc/bk", "a file where the folder should be");
  const TBackupResult result = MakeBackup(FRoot / "doc/notes.txt", "bk", false, 3, kMarch5);
  EXPECT_FALSE(result.Made);
  EXPECT_FALSE(result.Message.empty());
  EXPECT_EQ(readAll(FRoot / "doc/notes.txt"), "text");
}

TEST(BackupTime, CurrentTimeIsPlausible) {
  // The real clock allows only range checks. Milliseconds must stay within 999, since a name with
  // four digits there would not be read back.
  const TBackupTime now = CurrentBackupTime();
  EXPECT_GE(now.Year, 2024);
  EXPECT_GE(now.Month, 1);
  EXPECT_LE(now.Month, 12);
  EXPECT_LE(now.Millisecond, 999);
  // A name built from the current time has to be readable by the parser, or pruning would never
  // find the backups made by real saves.
  EXPECT_TRUE(ParseBackupFileName(BackupFileName({"a", ".c"}, now, false), {"a", ".c"}, false).has_value());
}
