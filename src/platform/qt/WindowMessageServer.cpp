/** @file WindowMessageServer.cpp */
#include "platform/qt/WindowMessageServer.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <exception>

#include <sys/stat.h>

#include "platform/PrivateFolder.h"
#include "platform/Process.h"

namespace wexo::platform::qt {

/** One sender's connection: reads one frame, has it answered, then closes. */
class WindowMessageConnection : public QObject {
public:
  // Receives window messages over a local socket, one frame per connection, and answers a complete
  // one with the handler's 64-bit result. The server owns the listening socket and vets newcomers
  // by user and by number; an accepted socket goes to a connection object that feeds its bytes to
  // the parser, calls the handler, writes the reply and deletes itself. Refusals run through the
  // server's counter and signal. The handler runs inside the socket's event and may close the
  // server or lose the connection, so both are checked again afterwards.
  WindowMessageConnection(WindowMessageServer* server, QLocalSocket* socket)
      : QObject(server), FServer(server), FSocket(socket) {
    // Takes the socket from the QLocalServer, whose deletion in close would otherwise end this
    // connection too.
    socket->setParent(this);
    FIdle.setSingleShot(true);
    FIdle.start(server->FIdleTimeout);
    connect(&FIdle, &QTimer::timeout, this, [this] { drop(QStringLiteral("the sender stayed silent")); });
    connect(socket, &QLocalSocket::readyRead, this, &WindowMessageConnection::readFrame);
    connect(socket, &QLocalSocket::disconnected, this, [this] {
      if (FParser.state() == WindowMessageParser::State::NeedMore && !FAnswering) finish();
    });
  }
  void readFrame() {
    if (FAnswering || FDone) return;
    while (FSocket->bytesAvailable() > 0 && FParser.state() == WindowMessageParser::State::NeedMore) {
      // Asking for no more than the parser still needs leaves bytes behind the frame unread.
      const QByteArray bytes = FSocket->read(static_cast<qint64>(FParser.missing()));
      if (bytes.isEmpty()) break;
      FParser.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    if (FParser.state() == WindowMessageParser::State::Malformed) {
      drop(QStringLiteral("a malformed message"));
    } else if (FParser.state() == WindowMessageParser::State::Complete) {
      answer();
    }
  }

private:
  void answer() {
    // A slow handler is not a silent sender: left running, the timer could drop this connection
    // from a nested event loop.
    FIdle.stop();
    // Bytes that arrive while the handler runs call readFrame again; the state is still Complete
    // then, so without this flag the message would be handled twice.
    FAnswering = true;
    QPointer<WindowMessageConnection> alive(this);
    // The handler may run a nested event loop (a message box); this connection may go meanwhile.
    // Nothing it raises may leave this socket's event handler.
    std::uint64_t result = 0;
    try {
      if (FServer->FHandler) result = FServer->FHandler(FParser.message());
    } catch (const std::exception& error) {
      // The result stays 0, so the sender still gets a reply after a failed handler.
      if (alive) FServer->refuse(QStringLiteral("a message that could not be handled: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
      if (alive) FServer->refuse(QStringLiteral("a message that could not be handled"));
    }
    if (!alive) return;
    const std::string reply = encodeWindowReply(result);
    FSocket->write(reply.data(), static_cast<qint64>(reply.size()));
    // Pushes the reply out before finish schedules the socket's deletion.
    FSocket->flush();
    finish();
  }

  void drop(const QString& reason) {
    FServer->refuse(reason);
    FSocket->abort();
    finish();
  }

  // Can be entered twice for one drop, as abort may emit disconnected; FDone lets the first call
  // alone act.
  void finish() {
    if (FDone) return;
    FDone = true;
    FIdle.stop();
    if (FSocket->state() == QLocalSocket::ConnectedState) FSocket->disconnectFromServer();
    // Deferred, because the caller may be a signal of the timer or socket owned here.
    deleteLater();
  }

  WindowMessageServer* FServer;
  QLocalSocket* FSocket;
  QTimer FIdle;
  WindowMessageParser FParser;
  bool FAnswering = false;
  bool FDone = false;
};

WindowMessageServer::WindowMessageServer(WindowId window, Handler handler, QObject* parent)
    : QObject(parent), FWindow(window), FHandler(std::move(handler)), FAllowedUserId(currentUserId()) {}

WindowMessageServer::~WindowMessageServer() { close(); }

bool WindowMessageServer::listen() {
  if (isListening()) return true;
  try {
    FSocketPath = QString::fromStdString(windowSocketPath(FWindow));
  } catch (const PrivateFolderError& error) {
    FError = QString::fromStdString(error.what());
    return false;
  }
  // A file of that name can only be left by a dead process that had our id: ids are per process.
  removeStaleWindowSockets();
  QLocalServer::removeServer(FSocketPath);
  FServer = new QLocalServer(this);
  FServer->setMaxPendingConnections(kMaxConnections);
  if (!FServer->listen(FSocketPath)) {
    FError = FServer->errorString();
    // Back to null, so that a later listen starts afresh and close has nothing to do.
    delete FServer;
    FServer = nullptr;
    return false;
  }
  ::chmod(QFile::encodeName(FSocketPath).constData(), 0600);
  connect(FServer, &QLocalServer::newConnection, this, &WindowMessageServer::acceptConnections);
  return true;
}

void WindowMessageServer::close() {
  if (FServer == nullptr) return;
  FServer->close();  // removes the socket file
  delete FServer;
  FServer = nullptr;
}

bool WindowMessageServer::isListening() const { return FServer != nullptr && FServer->isListening(); }

void WindowMessageServer::refuse(const QString& reason) {
  ++FRefused;
  emit refused(reason);
}

void WindowMessageServer::acceptConnections() {
  // FServer is tested on each turn because readFrame below may run a handler that closes the
  // server.
  while (FServer != nullptr && FServer->hasPendingConnections()) {
    QLocalSocket* socket = FServer->nextPendingConnection();
    const auto peer = peerUserId(static_cast<int>(socket->socketDescriptor()));
    // A peer whose user cannot be determined is refused like a stranger.
    if (!peer || !isPeerAllowed(*peer, FAllowedUserId)) {
      socket->abort();
      socket->deleteLater();
      refuse(QStringLiteral("a process of another user"));
      continue;
    }
    // Connections count until destroyed, not until answered: with 16 alive, the next is refused.
    if (FConnections >= kMaxConnections) {
      socket->abort();
      socket->deleteLater();
      refuse(QStringLiteral("too many connections"));
      continue;
    }
    ++FConnections;
    auto* connection = new WindowMessageConnection(this, socket);
    // Counted down through the server's own context, so nothing runs once the server is going.
    connect(connection, &QObject::destroyed, this, [this] { --FConnections; });
    // Bytes may have come before readyRead was connected, and no further signal is certain for
    // them.
    connection->readFrame();
  }
}

}  // namespace wexo::platform::qt
