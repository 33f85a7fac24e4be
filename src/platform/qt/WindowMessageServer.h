/** @file WindowMessageServer.h
 *  The receiving end of window messages (WindowMessage.h): a local socket named after a window's
 *  id. Only processes of the allowed user are heard; every frame is bounded and checked before
 *  the handler sees it, and a connection that stays silent is dropped. */
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/WindowMessage.h"

class QLocalServer;

namespace wexo::platform::qt {

class WindowMessageServer : public QObject {
  Q_OBJECT

public:
  /** Answers one message on the server's thread, synchronously for the sender. */
  using Handler = std::function<std::uint64_t(const WindowMessage&)>;

  static constexpr int kMaxConnections = 16;
  static constexpr std::chrono::milliseconds kIdleTimeout{10000};

  WindowMessageServer(WindowId window, Handler handler, QObject* parent = nullptr);
  ~WindowMessageServer() override;

  /** Starts listening; false (see errorString) when the socket cannot be made. */
  bool listen();
  void close();
  [[nodiscard]] bool isListening() const;
  [[nodiscard]] QString errorString() const { return FError; }
  [[nodiscard]] WindowId window() const noexcept { return FWindow; }
  [[nodiscard]] QString socketPath() const { return FSocketPath; }

  /** The user whose processes may send: the current user unless a test says otherwise. */
  void setAllowedUserId(unsigned userId) noexcept { FAllowedUserId = userId; }
  /** How long a connection may stay silent before it is dropped (tests shorten it). */
  void setIdleTimeout(std::chrono::milliseconds timeout) noexcept { FIdleTimeout = timeout; }
  /** Connections dropped so far: another user, too many, malformed or silent. */
  [[nodiscard]] int refusedCount() const noexcept { return FRefused; }

signals:
  void refused(const QString& reason);

private:
  friend class WindowMessageConnection;
  void acceptConnections();
  void refuse(const QString& reason);

  WindowId FWindow;
  Handler FHandler;
  QLocalServer* FServer = nullptr;
  QString FSocketPath;
  QString FError;
  unsigned FAllowedUserId;
  std::chrono::milliseconds FIdleTimeout = kIdleTimeout;
  int FConnections = 0;
  int FRefused = 0;
};

}  // namespace wexo::platform::qt
