/** @file PortalColorPicker.cpp */
#include "app/themes/webcolor/PortalColorPicker.h"

#include <algorithm>
#include <cmath>

#ifdef WEXO_HAVE_DBUS
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace wexo::webcolor {

namespace {

#ifdef WEXO_HAVE_DBUS
// Lets the user pick a colour from the screen through the desktop portal on D-Bus. Check asks for
// the interface version and reports it by the Checked signal; Start subscribes to the answer,
// sends the request and returns at once. The answer arrives in Response, which emits Picked or
// Ended. FRequestPath holds the one object path being listened to and ties Start, Listen and
// StopListening together. Built without D-Bus, Check reports false and Start refuses.
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// A name selects a connection already opened under it; if there is none, the result is not
// connected and the callers give up.
QDBusConnection PortalBus(const QString& name) {
  return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

/** A channel of the portal's answer (0 to 1) as 0 to 255. */
int PortalChannel(double value) {
  // NaN would pass through std::clamp unchanged and has no usable rounding, so it is caught first.
  if (!std::isfinite(value)) return 0;
  // For example, 0.5 gives 127.5 and rounds to 128, while 1.2 is clamped and gives 255.
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}
#endif

}  // namespace

TPortalColorPicker::TPortalColorPicker(QObject* parent, QString connectionName)
    : QObject(parent), FConnectionName(std::move(connectionName)) {}

TPortalColorPicker::~TPortalColorPicker() { StopListening(); }

// Checked can be emitted before this returns, when there is no bus, so receivers must be connected
// beforehand. Otherwise it comes later from the event loop.
void TPortalColorPicker::Check() {
#ifdef WEXO_HAVE_DBUS
  QDBusConnection bus = PortalBus(FConnectionName);
  if (!bus.isConnected()) {
    FAvailable = false;
    emit Checked(false);
    return;
  }
  // The colour picker came with version 2 of the screenshot interface. Asking for the version
  // also starts a portal the bus only knows how to start.
  QDBusMessage ask = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  ask << kScreenshotInterface << QStringLiteral("version");
  // Waits at most 5 seconds. As a child of this object the watcher is destroyed with it, so the
  // handler cannot run afterwards.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // An error reply counts as unavailable, and a version that is no number reads as 0.
    FAvailable = !reply.isError() && reply.value().variant().toUInt() >= 2;
    emit Checked(FAvailable);
  });
#else
  FAvailable = false;
  emit Checked(false);
#endif
}

// True means only that the request was sent; the outcome follows by signal. After false no signal
// comes.
bool TPortalColorPicker::Start(const QString& parentWindow) {
#ifdef WEXO_HAVE_DBUS
  QDBusConnection bus = PortalBus(FConnectionName);
  if (!bus.isConnected() || Busy()) return false;
  // The request's object is named after the caller and a token of ours: listening there before
  // asking, no answer can come before the listener.
  const QString token = QStringLiteral("wexo_pick%1").arg(++FTokens);
  // A bus name ":1.42" becomes "1_42", so the first request is awaited at
  // /org/freedesktop/portal/desktop/request/1_42/wexo_pick1.
  QString sender = bus.baseService();
  sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
  Listen(kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshotInterface,
                                                     QStringLiteral("PickColor"));
  QVariantMap options;
  // Must be the same token as in the path above, or the portal would answer at another object.
  options.insert(QStringLiteral("handle_token"), token);
  call << parentWindow << options;
  // The 10 seconds limit the reply to the call, which carries the request's path. The user's
  // choice comes separately, through Response, and has no limit here.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pending) {
    pending->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *pending;
    // A failed call is treated as the end of the request, so the listener is removed and Ended is
    // emitted here.
    if (reply.isError()) {
      StopListening();
      emit Ended();
      return;
    }
    // An older portal names the request otherwise: listen where it says.
    const QString path = reply.value().path();
    if (!path.isEmpty() && path != FRequestPath) Listen(path);
  });
  return true;
#else
  static_cast<void>(parentWindow);
  return false;
#endif
}

void TPortalColorPicker::Listen(const QString& path) {
#ifdef WEXO_HAVE_DBUS
  // Drops the former subscription while FRequestPath still names it; once overwritten, that path
  // could no longer be disconnected.
  StopListening();
  FRequestPath = path;
  PortalBus(FConnectionName)
      .connect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), this,
               SLOT(Response(uint, QVariantMap)));
#else
  static_cast<void>(path);
#endif
}

void TPortalColorPicker::StopListening() {
#ifdef WEXO_HAVE_DBUS
  // An empty path means nothing is subscribed, so repeated calls do nothing.
  if (FRequestPath.isEmpty()) return;
  PortalBus(FConnectionName)
      .disconnect(kPortalService, FRequestPath, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(Response(uint, QVariantMap)));
#endif
  FRequestPath.clear();
}

void TPortalColorPicker::Response(uint code, const QVariantMap& results) {
  // Done before any signal, so a receiver of Picked or Ended finds the old subscription gone.
  StopListening();
#ifdef WEXO_HAVE_DBUS
  // The colour is a structure of three doubles, red, green and blue, each 0 to 1.
  const QVariant value = results.value(QStringLiteral("color"));
  // Code 0 is success; any other code, or a missing colour, leads to Ended.
  if (code == 0 && value.canConvert<QDBusArgument>()) {
    const QDBusArgument argument = value.value<QDBusArgument>();
    double red = -1, green = -1, blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    // A negative or NaN channel fails this test and ends the request without a colour; values
    // above 1 pass and are clamped.
    if (red >= 0 && green >= 0 && blue >= 0) {
      emit Picked(QColor(PortalChannel(red), PortalChannel(green), PortalChannel(blue)));
      return;
    }
  }
#else
  static_cast<void>(code);
  static_cast<void>(results);
#endif
  // Reached whenever no colour was emitted, so each answer gives either Picked or Ended, not both.
  emit Ended();
}

}  // namespace wexo::webcolor
