// A save never costs the old file: failures at every step leave it byte-identical.
#include "platform/SafeSave.h"
#include "platform/SaveLeftovers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../common/TemporaryFolder.h"
#include "../text/TempFolderTest.h"

namespace fs = std::filesystem;
using namespace wexo::platform;

namespace {

// Saves real files in a temporary folder through SafeFileWriter and writeFileSafely, then checks
// what the target holds and which other files remain. Three ways of saving are told apart:
// renaming a temporary file over the target, writing in place with a backup copy, and writing in
// place without one. A write takes effect at commit; a writer destroyed before that must leave the
// target as it was. Full disks are simulated by test_hooks::failWritesAfter, which tests set back
// to -1 before they go on. The later tests kill a child process inside a save, then check what the
// next save removes and what KeptCopiesOf reports.
class SafeSaveTest : public wexo::test::TempFolderTest {
protected:
  // Counts hidden names too, since a directory iterator leaves out only "." and "..". A temporary
  // file whose name starts with a dot therefore shows up as one entry too many.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()));
  }
  std::set<std::string> names(const std::string& folder) const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
    return found;
  }
  /** The file as a writer killed half-way through its save leaves it. */
  void killedWhileSaving(const std::string& file, const std::string& partial) {
    // The block runs in a child process, so the kill ends only that child while the files it wrote
    // stay for the parent to look at. SIGKILL runs no destructor, so the writer gets no chance to
    // remove its temporary file or backup.
    EXPECT_EXIT(
        {
          SafeFileWriter writer(file);
          writer.write(partial);
          std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
  }
  /** Moves a file's last write into the past, as time passing between two saves does. */
  static void age(const std::string& file, int seconds = 120) {
    // lstat here and AT_SYMLINK_NOFOLLOW below go together: given a link, both act on the link
    // itself and not on its target.
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    const timespec times[2] = {{info.st_atim.tv_sec - seconds, 0}, {info.st_mtim.tv_sec - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
};

}  // namespace

// The replacement is a new file, so it has the old mode only if the writer sets it. 0640 makes a
// mode that merely came from the defaults easy to notice.
TEST_F(SafeSaveTest, ReplacesByRenameKeepingPermissions) {
  const std::string file = path("a.txt");
  put(file, "old");
  ::chmod(file.c_str(), 0640);
  writeFileSafely(file, "new content");
  EXPECT_EQ(get(file), "new content");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), 1u) << "no temporary file left behind";
}

TEST_F(SafeSaveTest, CreatesANewFile) {
  writeFileSafely(path("new.txt"), "x");
  EXPECT_EQ(get(path("new.txt")), "x");
}

TEST_F(SafeSaveTest, FullDiskHalfWayLeavesOriginalUntouched) {
  const std::string file = path("a.txt");
  put(file, "the original");
  // The limit lies far below the 100 bytes written. Both write and commit are inside the try, so
  // the failure may surface in either.
  test_hooks::failWritesAfter(3);
  try {
    SafeFileWriter writer(file);
    writer.write(std::string(100, 'x'));
    writer.commit();
    FAIL() << "the write should fail";
  } catch (const SaveError& error) {
    EXPECT_EQ(error.kind(), SaveError::Kind::WriteFailed);
  }
  // The hook outlives the writer, so it is set back before anything else is saved.
  test_hooks::failWritesAfter(-1);
  EXPECT_EQ(get(file), "the original");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeSaveTest, UncommittedWriterChangesNothing) {
  const std::string file = path("a.txt");
  put(file, "keep");
  {
    SafeFileWriter writer(file);
    writer.write("discarded");
  }
  EXPECT_EQ(get(file), "keep");
  {
    // The same for a target that does not exist yet: giving up must not leave an empty or partial
    // file under its name.
    SafeFileWriter writer(path("never.txt"));
    writer.write("discarded");
  }
  EXPECT_FALSE(fs::exists(path("never.txt")));
}

// Renaming over a file needs write permission on its folder, not on the file. A save by rename
// would thus replace a 0444 file without any error, so the refusal has to come from a look at the
// target itself.
TEST_F(SafeSaveTest, ReadOnlyTargetIsRefusedWithItsOwnReason) {
  const std::string file = path("ro.txt");
  put(file, "locked");
  ::chmod(file.c_str(), 0444);
  try {
    writeFileSafely(file, "new");
    FAIL();
  } catch (const SaveError& error) {
    EXPECT_EQ(error.kind(), SaveError::Kind::ReadOnlyTarget);
  }
  EXPECT_EQ(get(file), "locked");
}

// A rename would give a.txt a new file and leave b.txt with the old content. Writing in place
// keeps both names on one file, at the price of needing a backup to undo a failure.
TEST_F(SafeSaveTest, HardLinkedFileIsOverwrittenInPlace) {
  const std::string file = path("a.txt");
  const std::string link = path("b.txt");
  put(file, "shared old content");
  ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
  {
    SafeFileWriter writer(file);
    EXPECT_EQ(writer.method(), SafeFileWriter::Method::InPlaceWithBackup);
    writer.write("new");
    writer.commit();
  }
  EXPECT_EQ(get(link), "new") << "the link still shares the content";
  EXPECT_EQ(entries(), 2u) << "the backup copy is removed";

  // The second save fails after the file has been opened for overwriting, so "new" can come back
  // only from the backup. Two entries afterwards mean that the backup is removed after a restore
  // as well.
  test_hooks::failWritesAfter(2);
  EXPECT_THROW(writeFileSafely(file, "a much longer replacement"), SaveError);
  test_hooks::failWritesAfter(-1);
  EXPECT_EQ(get(file), "new") << "restored from the copy";
  EXPECT_EQ(entries(), 2u);
}

TEST_F(SafeSaveTest, SymbolicLinkIsFollowedAndKept) {
  const std::string file = path("real.txt");
  const std::string link = path("link.txt");
  put(file, "old");
  // The link's target is relative, so it has to be resolved against the link's folder and not the
  // working directory. Renaming onto the unresolved name would replace the link with a plain file.
  ASSERT_EQ(::symlink("real.txt", link.c_str()), 0);
  writeFileSafely(link, "through the link");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(get(file), "through the link");
}

TEST_F(SafeSaveTest, ReadOnlyFolderWritesInPlace) {
  const std::string file = path("a.txt");
  put(file, "before");
  ::chmod(FFolder.c_str(), 0555);
  {
    SafeFileWriter writer(file, 5);
    // Either in-place method is accepted here, since the choice between them depends on whether a
    // place for the backup is found.
    EXPECT_NE(writer.method(), SafeFileWriter::Method::ReplaceByRename);
    writer.write("after");
    writer.commit();
  }
  EXPECT_EQ(get(file), "after");
  test_hooks::failWritesAfter(1);
  EXPECT_THROW(writeFileSafely(file, "broken"), SaveError);
  test_hooks::failWritesAfter(-1);
  EXPECT_EQ(get(file), "after");
}

TEST_F(SafeSaveTest, FolderIsNotAFile) {
  try {
    writeFileSafely(FFolder, "x");
    FAIL();
  } catch (const SaveError& error) {
    EXPECT_EQ(error.kind(), SaveError::Kind::NotAFile);
  }
}

// 06755 is set-user-ID (04000) and set-group-ID (02000) on top of 0755. Linux can clear those bits
// when a file's owner changes, so the new file must get its owner first and its mode afterwards.
TEST_F(SafeSaveTest, SpecialPermissionBitsSurviveTheRename) {
  const std::string file = path("tool.sh");
  put(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 06755), 0);
  writeFileSafely(file, "new");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 06755u) << "giving the owner must not clear the set-ID bits";
}

TEST_F(SafeSaveTest, GroupThatANewFileCannotHaveIsKeptByWritingInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to a user outside its group";
  // A user who owns the file but is no member of its group: a new file could not get that group.
  constexpr uid_t kUser = 4321;
  constexpr gid_t kUserGroup = 4321;
  constexpr gid_t kOtherGroup = 4322;
  const std::string folder = path("user");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // The user owns the folder and could create and rename files in it. The group of the file is
  // then the one obstacle to a save by rename.
  ASSERT_EQ(::chown(folder.c_str(), kUser, kUserGroup), 0);
  // Once the child has dropped root it needs search permission on the outer folder to reach the
  // file at all.
  ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
  const std::string file = folder + "/shared.txt";
  put(file, "old");
  ASSERT_EQ(::chown(file.c_str(), kUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  // The child drops the supplementary groups, then the group, then the user; after setuid it would
  // no longer be allowed to do the other two. It exits with 2 if that fails, 1 if the writer chose
  // a rename and 0 if it wrote in place. The parent stays root and can inspect the result.
  EXPECT_EXIT(
      {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUserGroup) != 0 || ::setuid(kUser) != 0) std::_Exit(2);
        SafeFileWriter writer(file);
        const bool inPlace = writer.method() != SafeFileWriter::Method::ReplaceByRename;
        writer.write("new");
        writer.commit();
        std::_Exit(inPlace ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(get(file), "new");
  EXPECT_EQ(info.st_gid, kOtherGroup);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

TEST_F(SafeSaveTest, FailureSaysWhetherTheFileKeptItsContent) {
  const std::string file = path("a.txt");
  put(file, "old content");
  ::chmod(FFolder.c_str(), 0555);
  // Makes one failing save and returns its message. The limit is set once the writer exists, so
  // construction runs without it, and both ways out lift it again, so the reads and the writer
  // that follow are not affected.
  const auto failedSaveMessage = [&file] {
    try {
      SafeFileWriter writer(file);
      test_hooks::failWritesAfter(2);
      writer.write("a longer new content");
      writer.commit();
    } catch (const SaveError& error) {
      test_hooks::failWritesAfter(-1);
      return std::string(error.what());
    }
    test_hooks::failWritesAfter(-1);
    ADD_FAILURE() << "the save should fail";
    return std::string();
  };
  std::string message = failedSaveMessage();
  EXPECT_NE(message.find("was not changed"), std::string::npos) << message;
  EXPECT_EQ(get(file), "old content") << "put back from the copy";

  // Without any place for a copy the file is written in place, and a failure cannot be undone.
  const wexo::test::ScopedEnvironment noTemporaryFolder("TMPDIR", path("missing"));
  {
    // This writer only tells which method was chosen. It is destroyed without a commit, so the
    // file keeps its content for the failing save below.
    SafeFileWriter writer(file);
    EXPECT_EQ(writer.method(), SafeFileWriter::Method::InPlace);
  }
  // The same failure now has no copy behind it, so the message must drop the promise that the file
  // was not changed and warn of incomplete content instead.
  message = failedSaveMessage();
  EXPECT_EQ(message.find("was not changed"), std::string::npos) << message;
  EXPECT_NE(message.find("may be incomplete"), std::string::npos) << message;
}

// A dangling link still names a file to create: new.txt appears and the link stays. A link to
// itself names none, so the error carries ELOOP and the link must not be replaced by a plain file.
TEST_F(SafeSaveTest, DanglingLinkGetsItsTargetAndALinkLoopIsRefused) {
  const std::string link = path("link.txt");
  ASSERT_EQ(::symlink("new.txt", link.c_str()), 0);
  writeFileSafely(link, "created");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(get(path("new.txt")), "created");

  const std::string loop = path("loop.txt");
  ASSERT_EQ(::symlink("loop.txt", loop.c_str()), 0);
  try {
    writeFileSafely(loop, "x");
    FAIL() << "a link to itself names no file";
  } catch (const SaveError& error) {
    EXPECT_EQ(error.errorNumber(), ELOOP);
  }
  EXPECT_TRUE(fs::is_symlink(loop));
}

TEST_F(SafeSaveTest, LongestFileNameIsStillReplacedByRename) {
  // 255 bytes is the longest file name common Linux file systems take. A temporary name made of
  // the whole target name and a suffix would be too long, so the writer has to shorten it rather
  // than fall back to writing in place.
  const std::string file = path(std::string(255, 'n'));
  put(file, "old");
  SafeFileWriter writer(file);
  EXPECT_EQ(writer.method(), SafeFileWriter::Method::ReplaceByRename);
  writer.write("new");
  writer.commit();
  EXPECT_EQ(get(file), "new");
  EXPECT_EQ(entries(), 1u);
}

namespace {

// The parameter is whether copies go through the buffer instead of the kernel.
class SafeSaveCopyTest : public SafeSaveTest, public ::testing::WithParamInterface<bool> {
protected:
  // The base class goes first because put needs its folder. The hook returns its former value,
  // which is kept for TearDown. In the source, offsets 0 to 9 hold the digits and 10 to 19 the
  // letters a to j, so expected text can be read off an offset.
  void SetUp() override {
    SafeSaveTest::SetUp();
    FWasByReading = test_hooks::exchangeCopyByReading(GetParam());
    put(path("source"), "0123456789abcdefghij");
  }
  // Undoes SetUp in reverse order. It also runs after a failed assertion, so a changed copy mode
  // does not leak into later tests.
  void TearDown() override {
    test_hooks::exchangeCopyByReading(FWasByReading);
    SafeSaveTest::TearDown();
  }
  bool FWasByReading = false;
};

// GoogleTest accepts only letters, digits and underscores in these names. They become the last
// part of the test's name, as in CopiesAndWritesLandInTheirOrder/ThroughTheBuffer.
std::string copyWayName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "ThroughTheBuffer" : "ByTheKernel";
}

INSTANTIATE_TEST_SUITE_P(BothWays, SafeSaveCopyTest, ::testing::Bool(), copyWayName);

}  // namespace

TEST_P(SafeSaveCopyTest, CopiesAndWritesLandInTheirOrder) {
  // One pass for each way of saving; a second hard link forces the in-place one. Both names are
  // unlinked at the end, so the next pass starts from a fresh file. In the first pass there is no
  // b.txt, and that unlink simply fails.
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "written in place" : "replaced by rename");
    const std::string file = path("a.txt");
    // These 38 bytes are replaced by 13, so the in-place pass also shows that the rest of the old
    // content is cut off.
    put(file, "an old content longer than the new one");
    if (hardLinked) {
      ASSERT_EQ(::link(file.c_str(), path("b.txt").c_str()), 0);
    }
    const File source(path("source"), File::Mode::Read);
    {
      SafeFileWriter writer(file);
      ASSERT_EQ(writer.method(),
                hardLinked ? SafeFileWriter::Method::InPlaceWithBackup : SafeFileWriter::Method::ReplaceByRename);
      // The single characters between the copies reveal any reordering: text still waiting in a
      // buffer has to reach the file before copied bytes are placed after it.
      writer.write("<");
      EXPECT_EQ(writer.copyFrom(source, 10, 5), 5u);
      writer.write("|");
      EXPECT_EQ(writer.copyFrom(source, 0, 3), 3u);
      // Only offsets 18 and 19 exist, so 10 requested bytes yield "ij" and a count of 2. A short
      // source is reported through the count, not as an error.
      EXPECT_EQ(writer.copyFrom(source, 18, 10), 2u) << "the source ends";
      EXPECT_EQ(writer.copyFrom(source, 5, 0), 0u);
      writer.write(">");
      // The parts add up to 1 + 5 + 1 + 3 + 2 + 0 + 1 = 13, so copied bytes count just like
      // written ones, and by what arrived rather than what was asked for.
      EXPECT_EQ(writer.bytesWritten(), 13u);
      writer.commit();
    }
    EXPECT_EQ(get(file), "<abcde|012ij>");
    ::unlink(file.c_str());
    ::unlink(path("b.txt").c_str());
  }
}

TEST_P(SafeSaveCopyTest, FullDiskDuringACopyLeavesTheOldFile) {
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "written in place" : "replaced by rename");
    const std::string file = path("a.txt");
    put(file, "the original");
    if (hardLinked) {
      ASSERT_EQ(::link(file.c_str(), path("b.txt").c_str()), 0);
    }
    const File source(path("source"), File::Mode::Read);
    try {
      SafeFileWriter writer(file);
      // The limit has to apply to copies as well, including those the kernel makes, or a full disk
      // in the middle of a copy would go untested.
      test_hooks::failWritesAfter(3);
      static_cast<void>(writer.copyFrom(source, 0, 20));
      writer.commit();
      FAIL() << "the copy should fail";
    } catch (const SaveError& error) {
      EXPECT_EQ(error.kind(), SaveError::Kind::WriteFailed);
      EXPECT_EQ(error.errorNumber(), ENOSPC);
    }
    test_hooks::failWritesAfter(-1);
    EXPECT_EQ(get(file), "the original");
    EXPECT_EQ(entries(), hardLinked ? 3u : 2u) << "only the source and the file (and its link) are left";
    ::unlink(file.c_str());
    ::unlink(path("b.txt").c_str());
  }
}

// A save by rename that is killed leaves its temporary file, as large as the document; the next
// save of the same file removes it, and nothing else that merely looks like one.
TEST_F(SafeSaveTest, TheNextSaveRemovesWhatAKilledSaveLeftAndNothingElse) {
  const std::string file = path("a.txt");
  put(file, "old content");
  killedWhileSaving(file, std::string(1 << 20, 'x'));
  EXPECT_EQ(get(file), "old content");
  std::set<std::string> left = names(FFolder);
  // With the target's own name taken out, what remains is the killed save's temporary file, whose
  // random ending the test cannot know in advance.
  left.erase("a.txt");
  ASSERT_EQ(left.size(), 1U);
  const std::string killed = *left.begin();
  EXPECT_TRUE(killed.starts_with(".a.txt.wexo-")) << killed;
  // A leftover is removed only once it has some age, so without this step the next save would
  // spare it, as it spares the fresh one below.
  age(path(killed));

  // Files of the user's and of other writers that only look alike stay.
  const std::vector<std::string> kept = {".a.txt.wexo-abc12", ".a.txt.wexo-abc123.bak", ".b.txt.wexo-abc123",
                                         ".a.txt.wexo-linked", ".a.txt.wexo-inuse1", ".a.txt.wexo-fresh1"};
  for (const std::string& name : kept) put(path(name), "someone's");
  // Ageing all but one makes each name test its own reason to stay: five characters instead of six
  // at the end, an extra suffix, another file's name, a second hard link, a lock, and for the
  // fresh one its recent write alone.
  for (const std::string& name : kept) {
    if (name != ".a.txt.wexo-fresh1") age(path(name));
  }
  ASSERT_EQ(::link(path(".a.txt.wexo-linked").c_str(), path("linked-elsewhere").c_str()), 0);
  ASSERT_EQ(::mkdir(path(".a.txt.wexo-folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("a.txt", path(".a.txt.wexo-symlk").c_str()), 0);
  // Another writer still at work holds its file.
  const int live = ::open(path(".a.txt.wexo-inuse1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // The lock belongs to this open descriptor, so it also conflicts with a later open in the same
  // process. It must be held until the save below is over.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  std::vector<std::string> alsoKept = {".a.txt.wexo-folder", ".a.txt.wexo-symlk", "linked-elsewhere"};
  if (::geteuid() == 0) {
    // Root's leftovers carry the file's owner: another user's file of that name is not one of them.
    put(path(".a.txt.wexo-other1"), "another user's");
    ASSERT_EQ(::chown(path(".a.txt.wexo-other1").c_str(), 4321, 4321), 0);
    age(path(".a.txt.wexo-other1"));
    alsoKept.push_back(".a.txt.wexo-other1");
  }

  writeFileSafely(file, "new content");
  ::close(live);
  EXPECT_EQ(get(file), "new content");
  const std::set<std::string> after = names(FFolder);
  EXPECT_EQ(after.count(killed), 0U) << "the killed save's temporary file is gone";
  for (const std::string& name : kept) EXPECT_EQ(after.count(name), 1U) << name;
  for (const std::string& name : alsoKept) EXPECT_EQ(after.count(name), 1U) << name;
  EXPECT_EQ(get(path(".a.txt.wexo-inuse1")), "someone's");
}

// An in-place save (a hard-linked file, or another user's) that is killed inside its write
// leaves a torn file; the copy of the old content it made first is what KeptCopiesOf finds, and
// it stays until the file holds that content again.
TEST_F(SafeSaveTest, AKilledInPlaceSaveKeepsTheOldContentUntilTheFileHasItBack) {
  // The second pass locks the folder, so the backup cannot lie beside the file and goes to TMPDIR.
  // Each pass has its own pair of folders, so no copy of one can be found in the other.
  for (const bool besideTheFile : {true, false}) {
    SCOPED_TRACE(besideTheFile ? "copy beside the file" : "copy in the temporary folder");
    const std::string folder = path(besideTheFile ? "beside" : "locked");
    const std::string temporary = path(besideTheFile ? "tmp-beside" : "tmp-locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
    const wexo::test::ScopedEnvironment temporaryFolder("TMPDIR", temporary);
    const std::string file = folder + "/a.txt";
    const std::string old = "the old content, all of it\n";
    put(file, old);
    ASSERT_EQ(::link(file.c_str(), (folder + "/b.txt").c_str()), 0);
    // The folder is locked only now, because creating the file and its link needed write
    // permission on it.
    if (!besideTheFile) {
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    EXPECT_TRUE(KeptCopiesOf(file).empty());

    killedWhileSaving(file, "NEW");
    // The three bytes of "NEW" replace "the" and the rest of the old text still follows, so the
    // write does not empty the file first.
    ASSERT_EQ(get(file), "NEW old content, all of it\n") << "torn: part new, part old";
    std::vector<std::string> copies = KeptCopiesOf(file);
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_EQ(get(copies[0]), old);
    EXPECT_EQ(fs::path(copies[0]).parent_path().string(), besideTheFile ? folder : temporary);
    EXPECT_EQ(KeptCopiesOf(folder + "/../" + fs::path(folder).filename().string() + "/a.txt"), copies)
        << "found under any spelling of the path";
    EXPECT_TRUE(KeptCopiesOf(folder + "/b.txt").empty()) << "its copy carries the name it was saved under";
    // An aged copy shows that it survives the next save because its content is still needed, not
    // because it is recent.
    age(copies[0]);

    // A save of other content keeps it; a save that gives the file its old content back drops it.
    writeFileSafely(file, "other content\n");
    EXPECT_EQ(KeptCopiesOf(file), copies);
    writeFileSafely(file, old);
    EXPECT_TRUE(KeptCopiesOf(file).empty());
    EXPECT_FALSE(fs::exists(copies[0]));
    EXPECT_EQ(get(folder + "/b.txt"), old);
    ::chmod(folder.c_str(), 0755);
  }
}

// The copy of a save still at work is not a leftover, nor is a copy equal to the file.
TEST_F(SafeSaveTest, ACopyInUseOrEqualToTheFileIsNotOffered) {
  const std::string file = path("a.txt");
  put(file, "before");
  ASSERT_EQ(::link(file.c_str(), path("b.txt").c_str()), 0);
  {
    SafeFileWriter writer(file);
    ASSERT_EQ(writer.method(), SafeFileWriter::Method::InPlaceWithBackup);
    // "AFTER!" is as long as "before", so file and copy have the same size while their contents
    // differ.
    writer.write("AFTER!");
    EXPECT_TRUE(KeptCopiesOf(file).empty()) << "its writer is still at work";
    writer.commit();
  }
  put(path(".a.txt.wexo-backup-Abc123"), "AFTER!");
  EXPECT_TRUE(KeptCopiesOf(file).empty()) << "it holds what the file holds";
  // Same name and same size as a moment ago, only other bytes: the copy is offered now, so the
  // comparison has to look at content.
  put(path(".a.txt.wexo-backup-Abc123"), "before");
  EXPECT_EQ(KeptCopiesOf(file), std::vector<std::string>{path(".a.txt.wexo-backup-Abc123")});
}
