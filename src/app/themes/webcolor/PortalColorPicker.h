/** @file PortalColorPicker.h
 *  The screen picker of desktops that let no program read the screen or grab the pointer
 *  (Wayland): the desktop portal's own picker (org.freedesktop.portal.Screenshot.PickColor on the
 *  session bus), which shows its own way of choosing a pixel and answers with its colour. Every
 *  call is asynchronous: the window's thread never waits for the portal. Without Qt's D-Bus
 *  module the picker is never available. */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QString>


namespace wexo::webcolor {

class TPortalColorPicker : public QObject {
  Q_OBJECT
public:
  /** The picker of the portal on the session bus, or, with `connectionName`, on the bus that
   *  connection of QDBusConnection reaches. */
  explicit TPortalColorPicker(QObject* parent = nullptr, QString connectionName = {});
  ~TPortalColorPicker() override;

  /** Asks once whether a portal with a colour picker answers; Checked follows. */
  void Check();
  /** What the last check found (false before any answer). */
  [[nodiscard]] bool Available() const noexcept { return FAvailable; }
  /** Asks the portal for a pixel's colour; Picked or Ended follows. False when the request could
   *  not be sent (no bus). `parentWindow` is the portal's name of the asking window, may be empty. */
  bool Start(const QString& parentWindow = {});
  [[nodiscard]] bool Busy() const noexcept { return !FRequestPath.isEmpty(); }

signals:
  void Checked(bool available);
  void Picked(const QColor& color);
  /** The pick ended without a colour (cancelled, refused or failed). */
  void Ended();

private slots:
  void Response(uint code, const QVariantMap& results);

private:
  void Listen(const QString& path);
  void StopListening();

  QString FConnectionName;
  QString FRequestPath;
  bool FAvailable = false;
  unsigned FTokens = 0;
};

}  // namespace wexo::webcolor
