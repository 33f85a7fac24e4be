// Every document is read on a thread of its own while the window goes on serving: closing the
// loading tab stops the load and leaves no tab; a pipe is read to its end as a new document
// (never as a file to save over), and one without a writer keeps nothing waiting; devices and
// sockets are refused with a message; a pipe's bytes handed over by a later start open as a tab.
#include <QTabWidget>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <string>

#include "../MainWindowFixture.h"
#include "app/program/cmpRunOnce.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"

using namespace wexo;
using namespace wexo::app;
using namespace std::chrono_literals;

namespace {

class OpenAwayTest : public test::MainWindowFixture {
protected:
  bool open(const QString& path) {
    return form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false);
  }
  /** While the next load runs: notes that it was running, then closes the loading tab. */
  void closeLoadingTabSoon(int delayMs) {
    QTimer::singleShot(delayMs, &form(), [this] {
      FLoadingSeen = form().Loading();
      const int index = form().PageControl1->currentIndex();
      emit form().PageControl1->tabCloseRequested(index);
    });
  }
  QString pipe(const char* name) {
    const QString path = file(QLatin1String(name));
    EXPECT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    return path;
  }
  static std::future<void> writeInto(const QString& path, std::string bytes) {
    return std::async(std::launch::async, [path = path.toStdString(), bytes = std::move(bytes)] {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
      }
      ::close(fd);
    });
  }
  bool FLoadingSeen = false;
};

TEST_F(OpenAwayTest, ClosingTheTabOfAFileBeingLoadedStopsTheLoad) {
  QByteArray bytes;
  for (int i = 0; i < 300000; ++i) bytes += "a row of the large file that takes a while to read\r\n";
  const QString path = write(QStringLiteral("large.txt"), bytes);
  // A document of its own first: the blank start-up document would give way to the large one.
  ASSERT_TRUE(open(write(QStringLiteral("small.txt"), "small")));
  const int before = form().GetPageCount();
  closeLoadingTabSoon(0);
  EXPECT_FALSE(open(path));
  EXPECT_TRUE(FLoadingSeen) << "the window served its events while the file loaded";
  EXPECT_EQ(form().GetPageCount(), before) << "the closed tab is gone";
  EXPECT_EQ(form().FindDocMemo(path), -1);
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(form().Loading());

  // The same file opens whole afterwards.
  ASSERT_TRUE(open(path));
  TQXMemo* memo = form().GetMemoControl(form().FindDocMemo(path));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->Lines().Count(), 300001);
  EXPECT_EQ(memo->Lines().Get(299999), u"a row of the large file that takes a while to read");
  EXPECT_FALSE(memo->NewDocument());
}

TEST_F(OpenAwayTest, APipeIsReadToItsEndAsANewDocument) {
  form().show();
  const QString path = pipe("pipe");
  auto writer = writeInto(path, "first from the pipe\nsecond\n");
  ASSERT_TRUE(open(path));
  writer.get();
  TQXMemo* memo = form().GetMemoControl(form().PageControl1->currentIndex());
  ASSERT_NE(memo, nullptr);
  ASSERT_EQ(memo->Lines().Count(), 3);
  EXPECT_EQ(memo->Lines().Get(0), u"first from the pipe");
  EXPECT_EQ(memo->Lines().Get(1), u"second");
  EXPECT_TRUE(memo->NewDocument()) << "saving asks for a file instead of writing into the pipe";
  EXPECT_EQ(form().PageControl1->tabText(form().PageControl1->currentIndex()), QStringLiteral("pipe"));

  // Each read of a pipe is a document of its own.
  auto again = writeInto(path, "another text");
  ASSERT_TRUE(open(path));
  again.get();
  EXPECT_EQ(form().GetPageCount(), 2);
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OpenAwayTest, APipeWithoutAWriterKeepsTheWindowServingUntilItsTabIsClosed) {
  form().show();
  const QString path = pipe("silent");
  closeLoadingTabSoon(300);
  EXPECT_FALSE(open(path));
  EXPECT_TRUE(FLoadingSeen);
  EXPECT_EQ(form().GetPageCount(), 0);
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OpenAwayTest, DevicesAndSocketsAreRefusedWithAMessage) {
  const QString socketPath = file(QStringLiteral("socket"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.toLocal8Bit().constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const QString& path : {QStringLiteral("/dev/zero"), QStringLiteral("/dev/null"), socketPath}) {
    FMessages.clear();
    EXPECT_FALSE(open(path)) << path.toStdString();
    EXPECT_EQ(form().GetPageCount(), 0) << path.toStdString();
    ASSERT_EQ(FMessages.size(), 1) << path.toStdString();
    EXPECT_TRUE(FMessages[0].contains(path) && FMessages[0].contains(QStringLiteral("special file")))
        << FMessages[0].toStdString();
  }
  ::close(sock);
}

TEST_F(OpenAwayTest, APipesBytesHandedOverOpenAsATab) {
  form().show();
  const std::string record = EncodeHandedPipe(QStringLiteral("/dev/fd/63"), "handed over\r\nby a later start");
  platform::CopyDataStruct data;
  data.dwData = kCopyDataPipe;
  data.cbData = static_cast<std::uint32_t>(record.size());
  data.lpData = record.data();
  EXPECT_EQ(form().WMCopyData(data), kCopyDataResult);
  ASSERT_TRUE(test::serveUntil(
      [&] { return form().GetPageCount() == 1 && form().PageControl1->tabText(0) == QStringLiteral("63") && !form().Loading(); },
      20s));
  TQXMemo* memo = form().GetMemoControl(0);
  ASSERT_NE(memo, nullptr);
  ASSERT_EQ(memo->Lines().Count(), 2);
  EXPECT_EQ(memo->Lines().Get(1), u"by a later start");
  EXPECT_TRUE(memo->NewDocument());
  EXPECT_EQ(form().PageControl1->tabText(0), QStringLiteral("63"));

  // A malformed record opens nothing.
  for (const std::string& bad : {std::string("\x05\0\0\0ab", 6), std::string("\0\0", 2)}) {
    data.cbData = static_cast<std::uint32_t>(bad.size());
    data.lpData = bad.data();
    EXPECT_EQ(form().WMCopyData(data), kCopyDataResult);
  }
  test::serveUntil([] { return false; }, 100ms);
  EXPECT_EQ(form().GetPageCount(), 1);
}

}  // namespace
