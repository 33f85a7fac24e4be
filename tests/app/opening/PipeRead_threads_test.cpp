// Reading what a path names: kinds told apart before anything opens them; a pipe read to its end
// with every byte, up to a cap, and a read that waits for a writer stops when asked; a load on
// a thread of its own ends with the document, or stops when asked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "app/opening/BackgroundLoad.h"
#include "app/opening/PipeRead.h"
#include "../../common/TemporaryFolder.h"

using namespace wexo;
using namespace wexo::app;

namespace {

/** Writes `bytes` into the pipe `path` from a thread of its own, then closes it. */
std::future<void> writePipe(const std::string& path, std::string bytes) {
  return std::async(std::launch::async, [path, bytes = std::move(bytes)] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote <= 0) break;  // the reader went away
      done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
  });
}

std::string makePipe(const wexo::test::TemporaryFolder& folder, const char* name) {
  const std::string path = folder / name;
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return path;
}

TEST(PipeReadTest, PathKindsAreToldApartWithoutOpening) {
  wexo::test::TemporaryFolder folder;
  const std::string file = folder / "plain.txt";
  std::ofstream(file) << "text";
  const std::string pipe = makePipe(folder, "pipe");
  // A bound socket: opening it fails, and a document opener must not try.
  const std::string socketPath = folder / "socket";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  const struct {
    std::string path;
    TPathKind kind;
  } cases[] = {
      {file, TPathKind::Regular},       {folder.path(), TPathKind::Folder},
      {pipe, TPathKind::Pipe},          {"/dev/zero", TPathKind::Special},
      {"/dev/null", TPathKind::Special}, {socketPath, TPathKind::Special},
      {folder / "missing", TPathKind::Missing},
  };
  for (const auto& each : cases) EXPECT_EQ(PathKindOf(each.path), each.kind) << each.path;
  ::close(sock);
}

TEST(PipeReadTest, ReadsEveryByteToTheEndOrUpToTheCap) {
  wexo::test::TemporaryFolder folder;
  const std::string pipe = makePipe(folder, "pipe");
  std::string sent("first\r\nsecond\0third\n", 20);
  for (int i = 0; i < 20000; ++i) sent += "a longer line that fills more than one pipe buffer\n";
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> position{0};
  auto writer = writePipe(pipe, sent);
  const TPipeBytes whole = ReadPipe(pipe, kPipeReadCap, stop, &position);
  writer.get();
  EXPECT_TRUE(whole.Error.empty()) << whole.Error;
  EXPECT_FALSE(whole.Capped);
  EXPECT_FALSE(whole.Stopped);
  EXPECT_EQ(whole.Bytes, sent);
  EXPECT_EQ(position.load(), static_cast<std::int64_t>(sent.size()));

  // More than the cap: the first part, marked; a pipe that ends at the cap is whole.
  for (const std::size_t extra : {std::size_t{0}, std::size_t{1000}}) {
    auto capped = writePipe(pipe, std::string(4096 + extra, 'x'));
    const TPipeBytes part = ReadPipe(pipe, 4096, stop);
    capped.get();
    EXPECT_EQ(part.Bytes.size(), 4096u);
    EXPECT_EQ(part.Capped, extra > 0) << extra;
  }
}

TEST(PipeReadTest, AReadWaitingForAWriterStopsWhenAsked) {
  wexo::test::TemporaryFolder folder;
  const std::string pipe = makePipe(folder, "pipe");
  std::atomic<bool> stop{false};
  auto read = std::async(std::launch::async, [&] { return ReadPipe(pipe, kPipeReadCap, stop); });
  // No writer ever comes: the read must still be waiting, not ended as if the pipe were empty.
  EXPECT_EQ(read.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  stop = true;
  ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const TPipeBytes result = read.get();
  EXPECT_TRUE(result.Stopped);
  EXPECT_TRUE(result.Bytes.empty());
}

TLoadSettings loadSettingsFor(const std::string& file) {
  TLoadSettings settings;
  settings.FileName = file;
  settings.FilePath = file;
  settings.CodePage = 65001;
  return settings;
}

TEST(BackgroundLoadTest, LoadsAFileOrAPipeOnItsOwnThreadAndStopsWhenAsked) {
  wexo::test::TemporaryFolder folder;
  const std::string file = folder / "rows.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 200000; ++i) out << "row " << i << " of the file read away\n";
  }
  const auto ended = [](TBackgroundLoad& load) {
    for (int i = 0; i < 6000 && !load.Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return load.Finished();
  };
  TBackgroundLoad whole(loadSettingsFor(file));
  ASSERT_TRUE(ended(whole));
  ASSERT_NE(whole.Result(), nullptr);
  EXPECT_EQ(whole.Result()->Store().Count(), 200001);
  EXPECT_EQ(whole.Result()->Store().Get(199999), u"row 199999 of the file read away");

  const std::string pipe = makePipe(folder, "pipe");
  auto writer = writePipe(pipe, "from a pipe\nsecond line");
  TBackgroundLoad piped(loadSettingsFor(pipe), true);
  ASSERT_TRUE(ended(piped));
  writer.get();
  ASSERT_NE(piped.Result(), nullptr) << piped.Error();
  EXPECT_EQ(piped.Result()->Store().Count(), 2);
  EXPECT_EQ(piped.Result()->Store().Get(1), u"second line");

  TBackgroundLoad handed(loadSettingsFor("/nowhere/handed"), std::string("handed\r\nbytes"));
  ASSERT_TRUE(ended(handed));
  ASSERT_NE(handed.Result(), nullptr) << handed.Error();
  EXPECT_EQ(handed.Result()->Store().Get(1), u"bytes");

  // A pipe without a writer, stopped: the load ends with nothing to take.
  TBackgroundLoad waiting(loadSettingsFor(makePipe(folder, "silent")), true);
  waiting.Stop();
  ASSERT_TRUE(ended(waiting));
  EXPECT_EQ(waiting.Result(), nullptr);
  EXPECT_TRUE(waiting.Error().empty());
}

}  // namespace
