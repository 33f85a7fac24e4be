// Window messages between processes: the frame format, its parser against malformed input, the
// peer check, and a sender that never waits longer than it was told.
#include "platform/WindowMessage.h"

#include "../common/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace wexo::platform;
using namespace std::chrono_literals;

namespace {

// The explicit length of 6 keeps the zero bytes inside the data. Built from the bare literal, the
// string would end at the first zero and hold only "a", so the round trip would not show that
// zeros survive.
WindowMessage sample() {
  WindowMessage message;
  message.message = WM_COPYDATA;
  message.wParam = 7;
  message.dwData = 1001;
  message.data = std::string("a\0b\0|\0", 6);
  return message;
}

// Takes the lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
std::string littleEndian32(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

class SocketFolder : public ::testing::Test {
protected:
  // A listening socket that never accepts: the sender's connect succeeds, no answer comes.
  int listenSilently(const std::string& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short, so the path stays terminated; a
    // longer path would be cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The backlog lets the kernel complete a connect without any accept.
    EXPECT_EQ(::listen(descriptor, 4), 0);
    // The descriptor passes to the caller, which has to close it.
    return descriptor;
  }

  // Must stay declared before FFolder: members are initialised in declaration order, and FFolder
  // reads its path.
  wexo::test::TemporaryFolder FTemporary;
  const std::string FFolder = FTemporary.path();
};

}  // namespace

TEST(WindowMessageFrame, RoundTripsWholeAndByteByByte) {
  const WindowMessage message = sample();
  const std::string frame = encodeWindowMessage(message);
  ASSERT_EQ(frame.size(), kMessageHeaderSize + message.data.size());

  WindowMessageParser whole;
  EXPECT_EQ(whole.feed(frame), WindowMessageParser::State::Complete);
  WindowMessageParser piecewise;
  // Stops before the last byte, so every step here must still ask for more.
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    ASSERT_EQ(piecewise.feed(frame.substr(i, 1)), WindowMessageParser::State::NeedMore) << i;
    // Until the header is whole the reader cannot know the data's length.
    const std::size_t read = i + 1;
    // With the header just complete, this is the size of the data, 6 bytes for the sample.
    EXPECT_EQ(piecewise.missing(), read < kMessageHeaderSize ? kMessageHeaderSize - read : frame.size() - read);
  }
  EXPECT_EQ(piecewise.feed(frame.substr(frame.size() - 1)), WindowMessageParser::State::Complete);
  for (const WindowMessageParser* parser : {&whole, &piecewise}) {
    EXPECT_EQ(parser->message().message, message.message);
    EXPECT_EQ(parser->message().wParam, message.wParam);
    EXPECT_EQ(parser->message().dwData, message.dwData);
    EXPECT_EQ(parser->message().data, message.data);
  }
}

TEST(WindowMessageFrame, MalformedFramesAreRefused) {
  const std::string frame = encodeWindowMessage(sample());
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badMagic = frame;
  badMagic[0] = 'X';
  // Keeps the first 24 bytes and puts a length one above the limit after them. No data follows, so
  // the length alone has to cause the refusal.
  std::string oversized = frame.substr(0, 24) + littleEndian32(static_cast<std::uint32_t>(kMaxMessageData + 1));
  const Case cases[] = {
      {"bad magic", badMagic},
      {"length above the limit, refused before any data", oversized},
      {"bytes after the frame", frame + "x"},
  };
  for (const Case& c : cases) {
    WindowMessageParser parser;
    EXPECT_EQ(parser.feed(c.bytes), WindowMessageParser::State::Malformed) << c.what;
    // A refused frame asks for no further bytes, so a reader that sizes its reads by missing() has
    // nothing left to wait for.
    EXPECT_EQ(parser.missing(), 0u) << c.what;
  }
  // A message without data is complete as soon as its header is.
  WindowMessageParser empty;
  EXPECT_EQ(empty.feed(encodeWindowMessage(WindowMessage{})), WindowMessageParser::State::Complete);
}

TEST(WindowMessageFrame, RandomInputNeverBreaksTheParser) {
  // The fixed seed repeats the same inputs on every run, so a failing round can be reproduced.
  std::mt19937 random(20240613);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    if (round % 2 == 0) bytes = std::string("WXM1") + bytes;  // past the magic into the length
    WindowMessageParser parser;
    std::size_t offset = 0;
    // Feeding ends once the parser has decided or the bytes run out. Either outcome is fine; only
    // a completed message is checked further.
    while (offset < bytes.size() && parser.state() == WindowMessageParser::State::NeedMore) {
      const std::size_t take = 1 + random() % 8;
      // substr shortens the last piece to what is left, so offset may step past the end, which
      // ends the loop.
      parser.feed(std::string_view(bytes).substr(offset, take));
      offset += take;
    }
    if (parser.state() == WindowMessageParser::State::Complete) {
      EXPECT_LE(parser.message().data.size(), kMaxMessageData);
    }
  }
}

TEST(WindowMessagePeer, OnlyTheSameUserMaySend) {
  const unsigned own = 1000;
  EXPECT_TRUE(isPeerAllowed(1000, own));
  EXPECT_FALSE(isPeerAllowed(1001, own));
  EXPECT_FALSE(isPeerAllowed(0, own)) << "not even the administrator";
  EXPECT_TRUE(isPeerAllowed(0, 0));
  EXPECT_FALSE(isPeerAllowed(65534, 0));

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // This process made both ends, so the peer is its own effective user.
  EXPECT_EQ(peerUserId(pair[0]), static_cast<unsigned>(::geteuid()));
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_FALSE(peerUserId(-1));
}

TEST(WindowMessageIds, AreUniqueAndCarryTheProcess) {
  std::set<WindowId> seen;
  for (int i = 0; i < 100; ++i) {
    const WindowId id = newWindowId();
    EXPECT_NE(id, 0u);
    // The upper 32 bits hold the process id, which lets a socket's name be traced back to its
    // process.
    EXPECT_EQ(id >> 32, static_cast<WindowId>(::getpid()));
    // insert reports false in second for an id already seen.
    EXPECT_TRUE(seen.insert(id).second);
  }
}

TEST_F(SocketFolder, SenderGivesUpOnAWindowThatDoesNotAnswer) {
  const std::string path = FFolder + "/silent.sock";
  const int listener = listenSilently(path);
  // The connection itself succeeds, so only the 100 ms limit can end the wait. That is why the
  // status differs from that of a missing window.
  const SendResult result = sendWindowMessageTo(path, sample(), 100ms);
  EXPECT_EQ(result.status, SendResult::Status::NotAnswering) << result.error;
  EXPECT_FALSE(result.answered());
  ::close(listener);
}

TEST_F(SocketFolder, SenderReportsAMissingWindow) {
  const SendResult result = sendWindowMessageTo(FFolder + "/none.sock", sample(), 100ms);
  EXPECT_EQ(result.status, SendResult::Status::NoWindow);
  EXPECT_NE(result.error.find("Cannot reach the window"), std::string::npos) << result.error;
}

TEST_F(SocketFolder, SenderReadsTheAnswer) {
  const std::string path = FFolder + "/answering.sock";
  const int listener = listenSilently(path);
  // The receiver needs its own thread because the send below blocks until the reply arrives.
  std::thread receiver([listener] {
    const int connection = ::accept(listener, nullptr, nullptr);
    WindowMessageParser parser;
    char buffer[256];
    while (parser.state() == WindowMessageParser::State::NeedMore) {
      // Reading at most missing() bytes stops exactly at the frame's end; the parser would refuse
      // anything beyond it.
      const ssize_t got = ::read(connection, buffer, std::min(sizeof buffer, parser.missing()));
      // Zero means the sender closed the connection and a negative value means an error; without
      // this the loop would not end.
      if (got <= 0) break;
      parser.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    // The sample's dwData is 1001, so the reply carries 2001, a value that can only come from a
    // message that was parsed and answered.
    const std::string reply = encodeWindowReply(parser.message().dwData + 1000);
    (void)!::write(connection, reply.data(), reply.size());
    ::close(connection);
  });
  const SendResult result = sendWindowMessageTo(path, sample(), 10s);
  // Joined before the listener is closed, since the thread accepts on it.
  receiver.join();
  EXPECT_TRUE(result.answered()) << result.error;
  EXPECT_EQ(result.result, 2001u);
  ::close(listener);
}

TEST_F(SocketFolder, SocketsOfDeadProcessesAreRemoved) {
  // Has to be set before the first path is asked for, so that the sockets land in the temporary
  // folder.
  const wexo::test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", FFolder);
  const std::string folder = FFolder + "/wexo";
  const std::string own = windowSocketPath(newWindowId());
  // rfind from position 0 tests the prefix only. Asserting it here stops the test before it
  // creates files elsewhere.
  ASSERT_EQ(own.rfind(folder + "/w-", 0), 0u) << own;
  std::fclose(std::fopen(own.c_str(), "w"));
  // Process ids stay below 2^22, so this one cannot be alive.
  const std::string dead = windowSocketPath((WindowId{0x7FFFFFF0} << 32) | 1);
  std::fclose(std::fopen(dead.c_str(), "w"));
  // Has the prefix and the ending of a window socket but no readable id, so it belongs to no known
  // process and must be left alone.
  const std::string unrelated = folder + "/w-notanid.sock";
  std::fclose(std::fopen(unrelated.c_str(), "w"));
  removeStaleWindowSockets();
  // The own id names this running process, so its file stays.
  EXPECT_TRUE(fs::exists(own));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(unrelated));
}
