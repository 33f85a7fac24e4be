// logind's shut-down notice, with a logind of the test's own on a private bus: the lock is taken
// at start, the documents are kept while it still holds the shut-down back, and only then is it
// let go; a shut-down called off takes it again. Without a bus nothing is taken and nothing waits.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <string>

#include "../AppTestSupport.h"
#include "../../common/PrivateBus.h"
#include "app/program/ShutdownLock.h"

using namespace wexo;

namespace {

/** logind's manager as far as the lock uses it: Inhibit gives one end of a pipe and keeps the
 *  other, whose end of file tells that the lock was let go. */
class TFakeLogind : public QDBusVirtualObject {
public:
  ~TFakeLogind() override {
    if (FKept >= 0) ::close(FKept);
  }
  std::atomic<int> Inhibits{0};
  std::atomic<int> FKept{-1};
  std::atomic<bool> Delay{false};

  /** Whether the lock handed out is still held by the program. */
  bool LockHeld() const {
    const int fd = FKept.load();
    if (fd < 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) == 0;  // end of file (the other end closed) reads as ready
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Inhibit")) return false;
    const QList<QVariant> arguments = message.arguments();
    Delay = arguments.size() == 4 && arguments[0].toString() == QStringLiteral("shutdown") &&
            arguments[3].toString() == QStringLiteral("delay");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const int previous = FKept.exchange(fds[0]);
    if (previous >= 0) ::close(previous);
    ++Inhibits;
    const QDBusUnixFileDescriptor given(fds[1]);
    ::close(fds[1]);
    connection.send(message.createReply(QVariant::fromValue(given)));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
};

class ShutdownLockTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::guiApplication();
    if (FBus.Address().empty()) GTEST_SKIP() << "no dbus-daemon for a private bus";
    FAddress = FBus.Address();
  }
  test::PrivateBus FBus;
  std::string FAddress;
};

TEST_F(ShutdownLockTest, DocumentsAreKeptWhileTheDelayLockStillHoldsTheShutDownBack) {
  // The fake serves on a thread of its own: the lock's call blocks the window's thread.
  QThread serving;
  auto* logind = new TFakeLogind;
  logind->moveToThread(&serving);
  QObject::connect(&serving, &QThread::finished, logind, &QObject::deleteLater);
  serving.start();
  const QString address = QString::fromStdString(FAddress);
  bool registered = false;
  QMetaObject::invokeMethod(logind, [&] {
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
    registered = bus.registerService(QStringLiteral("org.freedesktop.login1")) &&
                 bus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), logind);
  }, Qt::BlockingQueuedConnection);
  ASSERT_TRUE(registered);

  {
    test::ScopedEnvironment bus{"DBUS_SYSTEM_BUS_ADDRESS", FAddress};
    app::TShutdownLock lock;
    ASSERT_TRUE(lock.Take());
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(logind->Delay) << "a delay lock on shut-downs";
    EXPECT_TRUE(logind->LockHeld());

    bool heldWhileKept = false;
    int kept = 0;
    QObject::connect(&lock, &app::TShutdownLock::ShutdownAhead, [&] {
      ++kept;
      heldWhileKept = logind->LockHeld();
    });
    // logind announces the shut-down on the bus, from the name it owns.
    QDBusConnection announcer(QStringLiteral("fake-logind"));
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForShutdown"));
    signal << true;
    ASSERT_TRUE(announcer.send(signal));
    EXPECT_TRUE(test::serveUntil([&kept] { return kept > 0; }, std::chrono::seconds(10)));
    EXPECT_TRUE(heldWhileKept) << "the documents are kept before the shut-down may go on";
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(test::serveUntil([&] { return !logind->LockHeld(); }, std::chrono::seconds(5)));

    // Called off: held back again for the next one.
    QDBusMessage calledOff = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                        QStringLiteral("org.freedesktop.login1.Manager"),
                                                        QStringLiteral("PrepareForShutdown"));
    calledOff << false;
    ASSERT_TRUE(announcer.send(calledOff));
    EXPECT_TRUE(test::serveUntil([&lock] { return lock.Held(); }, std::chrono::seconds(10)));
    EXPECT_EQ(logind->Inhibits.load(), 2);
    EXPECT_EQ(kept, 1);
  }
  QMetaObject::invokeMethod(logind, [] { QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind")); },
                            Qt::BlockingQueuedConnection);
  serving.quit();
  serving.wait();
}

TEST(ShutdownLockWithoutBus, NothingIsTakenAndTheStartDoesNotWait) {
  test::guiApplication();
  test::ScopedEnvironment bus{"DBUS_SYSTEM_BUS_ADDRESS", std::string("unix:path=/nonexistent/wexo-test-bus")};
  app::TShutdownLock lock;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(lock.Take());
  EXPECT_LT(clock.elapsed(), 2500);
  EXPECT_FALSE(lock.Held());
}

}  // namespace
