// A save never costs the old file: failures at every step leave it byte-identical.
#include "platform/SafeSave.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../common/TemporaryFolder.h"
#include "../text/TempFolderTest.h"

namespace fs = std::filesystem;
using namespace wexo::platform;

namespace {

class SafeSaveTest : public wexo::test::TempFolderTest {
protected:
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()));
  }
};

}  // namespace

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
  test_hooks::failWritesAfter(3);
  try {
    SafeFileWriter writer(file);
    writer.write(std::string(100, 'x'));
    writer.commit();
    FAIL() << "the write should fail";
  } catch (const SaveError& error) {
    EXPECT_EQ(error.kind(), SaveError::Kind::WriteFailed);
  }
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
    SafeFileWriter writer(path("never.txt"));
    writer.write("discarded");
  }
  EXPECT_FALSE(fs::exists(path("never.txt")));
}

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
  ASSERT_EQ(::chown(folder.c_str(), kUser, kUserGroup), 0);
  ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
  const std::string file = folder + "/shared.txt";
  put(file, "old");
  ASSERT_EQ(::chown(file.c_str(), kUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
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
    SafeFileWriter writer(file);
    EXPECT_EQ(writer.method(), SafeFileWriter::Method::InPlace);
  }
  message = failedSaveMessage();
  EXPECT_EQ(message.find("was not changed"), std::string::npos) << message;
  EXPECT_NE(message.find("may be incomplete"), std::string::npos) << message;
}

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
  void SetUp() override {
    SafeSaveTest::SetUp();
    FWasByReading = test_hooks::exchangeCopyByReading(GetParam());
    put(path("source"), "0123456789abcdefghij");
  }
  void TearDown() override {
    test_hooks::exchangeCopyByReading(FWasByReading);
    SafeSaveTest::TearDown();
  }
  bool FWasByReading = false;
};

std::string copyWayName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "ThroughTheBuffer" : "ByTheKernel";
}

INSTANTIATE_TEST_SUITE_P(BothWays, SafeSaveCopyTest, ::testing::Bool(), copyWayName);

}  // namespace

TEST_P(SafeSaveCopyTest, CopiesAndWritesLandInTheirOrder) {
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "written in place" : "replaced by rename");
    const std::string file = path("a.txt");
    put(file, "an old content longer than the new one");
    if (hardLinked) {
      ASSERT_EQ(::link(file.c_str(), path("b.txt").c_str()), 0);
    }
    const File source(path("source"), File::Mode::Read);
    {
      SafeFileWriter writer(file);
      ASSERT_EQ(writer.method(),
                hardLinked ? SafeFileWriter::Method::InPlaceWithBackup : SafeFileWriter::Method::ReplaceByRename);
      writer.write("<");
      EXPECT_EQ(writer.copyFrom(source, 10, 5), 5u);
      writer.write("|");
      EXPECT_EQ(writer.copyFrom(source, 0, 3), 3u);
      EXPECT_EQ(writer.copyFrom(source, 18, 10), 2u) << "the source ends";
      EXPECT_EQ(writer.copyFrom(source, 5, 0), 0u);
      writer.write(">");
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
