// Copying ranges between files, by the kernel and through the buffer, and telling versions of a
// file apart by their identity.
#include "platform/File.h"
#include "platform/FileStamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../text/TempFolderTest.h"

using namespace wexo::platform;

namespace {

// Bytes that differ from their neighbours far apart, so a range copied from the wrong place shows.
std::string scrambledBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed gives the same bytes on every run. Only the top byte of the state is used,
  // because the low bits of such a generator repeat quickly: the lowest eight come round every 256
  // steps.
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Three buffers' worth and an odd tail, so the buffered copy goes round several times.
const std::size_t kCopySourceSize = (std::size_t{3} << 20) + 17;

// Runs each test on both ways of copying: the parameter is whether to copy through the buffer.
class FileCopyTest : public wexo::test::TempFolderTest, public ::testing::WithParamInterface<bool> {
protected:
  // The hook hands back the setting it replaces, which TearDown restores so that the parameter of
  // one test doesn't leak into the next.
  void SetUp() override {
    TempFolderTest::SetUp();
    FWasByReading = test_hooks::exchangeCopyByReading(GetParam());
    FSourceBytes = scrambledBytes(kCopySourceSize);
    put(path("source"), FSourceBytes);
    FSource = File(path("source"), File::Mode::Read);
  }
  void TearDown() override {
    test_hooks::exchangeCopyByReading(FWasByReading);
    FSource.close();
    TempFolderTest::TearDown();
  }
  bool FWasByReading = false;
  std::string FSourceBytes;
  File FSource;
};

std::string copyPathName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "ThroughTheBuffer" : "ByTheKernel";
}

INSTANTIATE_TEST_SUITE_P(BothWays, FileCopyTest, ::testing::Bool(), copyPathName);

}  // namespace

TEST_P(FileCopyTest, CopiesExactlyTheRangeAfterWhatWasWritten) {
  struct Case {
    std::uint64_t offset;
    std::uint64_t count;
  };
  // The second case ends at 3,100,003, still inside the source's 3,145,745 bytes, and its count is
  // two full buffers of 1 MiB plus 2,848 bytes. No case starts at offset 7, where the source is
  // positioned below, so a copy that read from the current position would show.
  const Case cases[] = {
      {0, 100},                                 // the start
      {1'000'003, 2'100'000},                   // the middle, across buffer boundaries
      {kCopySourceSize - 5, 5},                 // the very end
      {0, kCopySourceSize},                     // all of it
      {500, 0},                                 // nothing
      {kCopySourceSize, 0},                     // nothing, at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", count " << c.count);
    FSource.seek(7, SEEK_SET);
    File target(path("target"), File::Mode::CreateTruncate);
    target.write("head", 4);
    EXPECT_EQ(target.copyFrom(FSource, c.offset, c.count), c.count);
    // Lands directly behind the copied range only if copyFrom moved the target's position along;
    // otherwise it would overwrite copied bytes.
    target.write("tail", 4);
    EXPECT_EQ(FSource.position(), 7) << "the source's own position is left alone";
    target.close();
    EXPECT_EQ(get(path("target")), "head" + FSourceBytes.substr(c.offset, c.count) + "tail");
  }
}

TEST_P(FileCopyTest, CopyPastTheSourcesEndStopsThere) {
  struct Case {
    std::uint64_t offset;
    std::uint64_t count;
    std::uint64_t copied;
  };
  // The count returned is what the source still holds from the offset on: 10 bytes before the end,
  // a request for 100 gives 10. At the end or beyond it, the result is 0 and not an error.
  const Case cases[] = {
      {kCopySourceSize - 10, 100, 10},
      {1000, kCopySourceSize, kCopySourceSize - 1000},
      {kCopySourceSize, 5, 0},
      {kCopySourceSize + 100, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", count " << c.count);
    File target(path("target"), File::Mode::CreateTruncate);
    EXPECT_EQ(target.copyFrom(FSource, c.offset, c.count), c.copied);
    EXPECT_EQ(target.position(), static_cast<std::int64_t>(c.copied));
    target.close();
    // The offset is clamped because substr throws for a start beyond the string's size, as in the
    // last case; a start exactly at the size gives an empty string.
    EXPECT_EQ(get(path("target")), FSourceBytes.substr(std::min<std::uint64_t>(c.offset, kCopySourceSize), c.copied));
  }
}

TEST_P(FileCopyTest, SourceThatCannotBeReadCopiesNothingWithoutThrowing) {
  File target(path("target"), File::Mode::CreateTruncate);
  target.write("kept", 4);
  // Never opened, so it stands for a source whose reads fail. The four bytes already in the target
  // must survive.
  const File closed;
  EXPECT_EQ(target.copyFrom(closed, 0, 100), 0u);
  EXPECT_EQ(target.size(), 4);
}

TEST_P(FileCopyTest, FullDiskStopsTheCopyWhereAWriteWould) {
  File target(path("target"), File::Mode::CreateTruncate);
  // Lets 1000 bytes through before writes fail, so of the 5000 requested the target ends up with
  // source bytes 50 to 1049.
  test_hooks::failWritesAfter(1000);
  try {
    static_cast<void>(target.copyFrom(FSource, 50, 5000));
    FAIL() << "the copy should fail";
  } catch (const FileError& error) {
    EXPECT_EQ(error.errorNumber(), ENOSPC);
    EXPECT_EQ(error.path(), path("target")) << "the failure is the target's";
  }
  // Lifts the limit, so later writes, in other tests too, go through again.
  test_hooks::failWritesAfter(-1);
  target.close();
  EXPECT_EQ(get(path("target")), FSourceBytes.substr(50, 1000));
}

namespace {

class FileStampTest : public wexo::test::TempFolderTest {
protected:
  // Waits until a change would get a later time stamp than `identity` carries.
  static void waitForTheClockToPass(const FileStamp& identity) {
    // The later of the two times counts, and the loop below runs until the clock is strictly past
    // it. File times advance in coarse ticks, so a change within the same tick could carry an
    // equal stamp.
    const std::int64_t latest = std::max(identity.modifiedNs, identity.changedNs);
    while (fileClockCoarseNowNs() <= latest) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

}  // namespace

TEST_F(FileStampTest, UntouchedFileKeepsItsIdentity) {
  const std::string file = path("a.txt");
  put(file, "twelve bytes");
  const auto identity = regularFileStamp(file);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->size, 12);
  File open(file, File::Mode::Read);
  EXPECT_EQ(regularFileStamp(open.descriptor()), identity) << "the open file is the same version";
  std::string bytes(12, '\0');
  EXPECT_EQ(open.read(bytes.data(), bytes.size()), 12u);
  // Reading may move a file's access time, so this holds only if that time plays no part in the
  // comparison.
  EXPECT_EQ(regularFileStamp(file), identity) << "reading changes nothing";
}

TEST_F(FileStampTest, EveryKindOfChangeGivesAnotherIdentity) {
  const std::string file = path("a.txt");
  struct Case {
    const char* name;
    void (*change)(const std::string& target, const std::string& folder);
    bool sameInode;
  };
  const Case cases[] = {
      {"rewritten with the same size",
       [](const std::string& target, const std::string&) {
         // Nine bytes over nine in the existing file: size and inode stay, leaving the times to
         // tell the versions apart.
         File open(target, File::Mode::ReadWrite);
         open.write("SAME SIZE", 9);
       },
       true},
      {"touched",
       [](const std::string& target, const std::string&) {
         // A null times argument sets the access and modification times to now without touching
         // the content.
         ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), nullptr, 0), 0);
       },
       true},
      {"replaced by rename with the same content",
       [](const std::string& target, const std::string& folder) {
         // Created while the target still exists, so the two must have different inodes, and the
         // rename brings the new one to the target's path.
         const std::string other = folder + "/other.txt";
         put(other, "same size");
         ASSERT_EQ(::rename(other.c_str(), target.c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(file, "same size");
    const auto before = regularFileStamp(file);
    ASSERT_TRUE(before.has_value());
    // Must come between taking the first stamp and making the change, or the two versions could
    // share their times.
    waitForTheClockToPass(*before);
    c.change(file, FFolder);
    const auto after = regularFileStamp(file);
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(after, before);
    // An equal size shows that the difference found above comes from the other fields.
    EXPECT_EQ(after->size, before->size);
    EXPECT_EQ(after->inode == before->inode, c.sameInode);
  }
}

TEST_F(FileStampTest, FolderOrMissingFileHasNone) {
  EXPECT_FALSE(regularFileStamp(FFolder).has_value());
  EXPECT_FALSE(regularFileStamp(path("missing")).has_value());
  // Opening the folder succeeds, so the empty result below is due to its kind and not to a bad
  // descriptor; -1 covers that case separately.
  const int folder = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  EXPECT_FALSE(regularFileStamp(folder).has_value());
  ::close(folder);
  EXPECT_FALSE(regularFileStamp(-1).has_value());
}
