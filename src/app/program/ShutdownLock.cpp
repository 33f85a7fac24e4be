/** @file ShutdownLock.cpp */
#include "app/program/ShutdownLock.h"

#include <unistd.h>

#if defined(WEXO_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#endif

namespace wexo::app {

namespace {
#if defined(WEXO_HAVE_DBUS)
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
#endif
}  // namespace

TShutdownLock::TShutdownLock(QObject* parent) : QObject(parent) {}

TShutdownLock::~TShutdownLock() { Release(); }

bool TShutdownLock::Take() {
  if (Held()) return true;
#if defined(WEXO_HAVE_DBUS)
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  if (!FListening) {
    FListening = bus.connect(kLogindService, kLogindPath, kLogindManager, QStringLiteral("PrepareForShutdown"), this,
                             SLOT(PrepareForShutdown(bool)));
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
  call << QStringLiteral("shutdown") << QStringLiteral("Wexo") << QStringLiteral("Unsaved documents are kept for the next start")
       << QStringLiteral("delay");
  // A logind that does not answer soon holds nothing back: the start does not wait for it.
  const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, 2000);
  if (!reply.isValid() || !reply.value().isValid()) return false;
  FDescriptor = ::dup(reply.value().fileDescriptor());
  return Held();
#else
  return false;
#endif
}

void TShutdownLock::Release() {
  if (FDescriptor < 0) return;
  ::close(FDescriptor);
  FDescriptor = -1;
}

void TShutdownLock::PrepareForShutdown(bool start) {
  if (!start) {
    static_cast<void>(Take());  // called off: held back again for the next one
    return;
  }
  // Runs on the window's thread before the lock goes: what it keeps is written when it returns.
  emit ShutdownAhead();
  Release();
}

}  // namespace wexo::app
