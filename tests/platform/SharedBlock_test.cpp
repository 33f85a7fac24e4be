// The shared block: created by the first holder, joined by later ones, private to the user, and
// absent again as soon as no live process holds it.
#include "platform/PrivateFolder.h"
#include "platform/SharedBlock.h"

#include "../common/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace wexo::platform;

namespace {

// Attaches several SharedBlock objects to a named piece of shared memory, within one process and
// across a fork, and checks who creates it, who joins it and when it disappears. createOrJoin
// tells which of the two happened, while join attaches only to a block that a live process holds.
// The bytes are reached through access, whose result tests false once the block is released. The
// object lives under /dev/shm and can outlast a process that dies, so the tests look at it there
// directly. The last test covers the private runtime folder.
class SharedBlockTest : public ::testing::Test {
protected:
  void TearDown() override {
    // A block left by a process that ended without letting go is removed by the next creator.
    for (const char* name : {"Block", "Other block"}) {
      // Creation succeeds only if nobody holds the name any more, and the release that follows
      // then removes the object for good. The temporary folder's removal would not do that, since
      // the object lies outside it.
      SharedBlock cleaner(name, 100, FFolder);
      if (cleaner.createOrJoin() == SharedBlock::Attach::Created) cleaner.release();
    }
  }

  // If lstat fails the zeroed structure yields mode 0, which matches none of the expected modes,
  // so the caller's check fails too.
  static mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }
  // Linux shows POSIX shared memory objects as files in /dev/shm. The object's name starts with a
  // slash, so it can be appended as it is.
  static bool objectExists(const std::string& name) { return fs::exists("/dev/shm" + name); }

  wexo::test::TemporaryFolder FTemporary;
  // Members are initialised in the order they are declared, so FTemporary has to stay above this
  // line.
  const std::string FFolder = FTemporary.path();
};

}  // namespace

TEST_F(SharedBlockTest, FirstCreatesLaterJoinAndSeeTheSameBytes) {
  SharedBlock first("Block", 100, FFolder);
  SharedBlock second("Block", 100, FFolder);
  ASSERT_EQ(first.createOrJoin(), SharedBlock::Attach::Created);
  ASSERT_EQ(second.createOrJoin(), SharedBlock::Attach::Joined);
  {
    // The inner scope ends the first access before the second object asks for its own, so the two
    // are never held at once.
    auto access = first.access();
    ASSERT_TRUE(access);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(access->data()[i], std::byte{0}) << "a new block is zero-filled";
    std::memcpy(access->data(), "shared", 6);
  }
  auto access = second.access();
  ASSERT_TRUE(access);
  EXPECT_EQ(std::memcmp(access->data(), "shared", 6), 0);
}

TEST_F(SharedBlockTest, NamesAreKeptApartAndJoinNeedsALiveHolder) {
  SharedBlock probe("Block", 100, FFolder);
  // A failed join leaves nothing behind: the same object joins further down, once there is a
  // holder.
  EXPECT_FALSE(probe.join()) << "nobody holds a block yet";
  SharedBlock first("Block", 100, FFolder);
  ASSERT_EQ(first.createOrJoin(), SharedBlock::Attach::Created);
  SharedBlock other("Other block", 100, FFolder);
  EXPECT_EQ(other.createOrJoin(), SharedBlock::Attach::Created);
  EXPECT_TRUE(probe.join());
  EXPECT_NE(first.objectName(), other.objectName());
}

TEST_F(SharedBlockTest, BlockAndLockFilesArePrivateToTheUser) {
  SharedBlock block("Block", 100, FFolder);
  ASSERT_EQ(block.createOrJoin(), SharedBlock::Attach::Created);
  EXPECT_EQ(modeOf(block.lockFilePath()), 0600u);
  EXPECT_EQ(modeOf("/dev/shm" + block.objectName()), 0600u);
  EXPECT_NE(block.objectName().find("-" + std::to_string(::geteuid()) + "-Block-"), std::string::npos)
      << "the name carries the user id: " << block.objectName();
}

TEST_F(SharedBlockTest, BlockWithWiderPermissionsIsRefused) {
  SharedBlock first("Block", 100, FFolder);
  ASSERT_EQ(first.createOrJoin(), SharedBlock::Attach::Created);
  // Opens the object by name, past SharedBlock, and widens its mode. The second holder must then
  // refuse it although a live process holds it.
  const int descriptor = ::shm_open(first.objectName().c_str(), O_RDWR, 0);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::fchmod(descriptor, 0666), 0);
  ::close(descriptor);
  SharedBlock second("Block", 100, FFolder);
  EXPECT_EQ(second.createOrJoin(), SharedBlock::Attach::Failed);
  EXPECT_NE(second.lastError().find("not a private block"), std::string::npos) << second.lastError();
}

TEST_F(SharedBlockTest, LastHolderRemovesTheBlock) {
  SharedBlock first("Block", 100, FFolder);
  SharedBlock second("Block", 100, FFolder);
  ASSERT_EQ(first.createOrJoin(), SharedBlock::Attach::Created);
  ASSERT_EQ(second.createOrJoin(), SharedBlock::Attach::Joined);
  // The name is copied while the block is held, because it is still needed after both objects have
  // let go.
  const std::string name = first.objectName();
  first.release();
  EXPECT_TRUE(objectExists(name)) << "still held by the second";
  second.release();
  EXPECT_FALSE(objectExists(name));
  EXPECT_FALSE(second.access());
}

TEST_F(SharedBlockTest, BlockOfACrashedHolderCountsAsAbsent) {
  SharedBlock probe("Block", 100, FFolder);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies holding the block, as a crash would: nothing is released by the program itself.
    SharedBlock crashing("Block", 100, FFolder);
    // _exit runs no destructor, so the object stays in /dev/shm with "stale" in it while the
    // kernel closes the child's descriptors. Exit code 2 lets the parent tell a failed setup from
    // the staged crash.
    if (crashing.createOrJoin() != SharedBlock::Attach::Created) ::_exit(2);
    std::memcpy(crashing.access()->data(), "stale", 5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The bytes may still be lying in /dev/shm, so it is the missing holder that counts, not the
  // missing object.
  EXPECT_FALSE(probe.join()) << "no live process holds it";
  SharedBlock next("Block", 100, FFolder);
  ASSERT_EQ(next.createOrJoin(), SharedBlock::Attach::Created);
  auto access = next.access();
  ASSERT_TRUE(access);
  EXPECT_NE(std::memcmp(access->data(), "stale", 5), 0) << "the new block starts afresh";
}

TEST_F(SharedBlockTest, BlockOfALiveProcessIsJoined) {
  // One pipe for each direction: the child reports that the block is ready, and the parent later
  // tells it to end.
  int toChild[2];
  int fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SharedBlock holder("Block", 100, FFolder);
    const char ready = holder.createOrJoin() == SharedBlock::Attach::Created ? 'y' : 'n';
    // Written before the child reports, so the parent cannot look at the block too early.
    if (ready == 'y') std::memcpy(holder.access()->data(), "alive", 5);
    (void)!::write(fromChild[1], &ready, 1);
    char done = 0;
    (void)!::read(toChild[0], &done, 1);  // holds the block until the parent is done
    ::_exit(0);
  }
  char ready = 0;
  // Waits until the child holds the block; without this the parent might create the block itself
  // instead of joining.
  ASSERT_EQ(::read(fromChild[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'y');
  {
    SharedBlock joiner("Block", 100, FFolder);
    EXPECT_EQ(joiner.createOrJoin(), SharedBlock::Attach::Joined);
    auto access = joiner.access();
    ASSERT_TRUE(access);
    EXPECT_EQ(std::memcmp(access->data(), "alive", 5), 0);
  }
  (void)!::write(toChild[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (const int descriptor : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(descriptor);
}

TEST_F(SharedBlockTest, LongAndOddNamesMakeValidObjectNames) {
  // Too long for a file name and with slashes inside. An object name may have a slash only at its
  // start, which is why the search below begins at position 1.
  const std::string name = std::string(300, 'x') + "/with/slashes and blanks";
  SharedBlock block(name, 100, FFolder);
  ASSERT_EQ(block.createOrJoin(), SharedBlock::Attach::Created) << block.lastError();
  EXPECT_LE(block.objectName().size(), 255u);
  EXPECT_EQ(block.objectName().find('/', 1), std::string::npos);
}

TEST_F(SharedBlockTest, RuntimeFolderIsCreatedPrivateAndChecked) {
  const wexo::test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", FFolder);
  const std::string folder = privateRuntimeFolder();
  EXPECT_EQ(folder, FFolder + "/wexo");
  EXPECT_EQ(modeOf(folder), 0700u);

  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(privateRuntimeFolder(), folder);
  EXPECT_EQ(modeOf(folder), 0700u) << "a folder of ours is narrowed";

  const std::string link = FFolder + "/link";
  fs::create_directory(FFolder + "/elsewhere");
  fs::create_directory_symlink(FFolder + "/elsewhere", link);
  // The link leads to an ordinary folder of the same user, so the check has to look at the link
  // itself and not at where it points.
  EXPECT_THROW(ensurePrivateFolder(link), PrivateFolderError) << "a link is not our folder";

  // Only root can give a folder to another user, so this part does not run for others.
  if (::geteuid() == 0) {
    const std::string foreign = FFolder + "/foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_THROW(ensurePrivateFolder(foreign), PrivateFolderError) << "a folder of another user";
  }
}
