#include "app/shell/deep_link_channel.h"

#include "app/platform/log.h"
#include "app/shell/deep_link_queue.h"

#include <QLocalSocket>
#include <QRegularExpression>

namespace tirva {

QString DeepLinkChannel::name() {
  QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
  user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
  return QStringLiteral("tirva-deep-link-") + user;
}

bool DeepLinkChannel::listen(DeepLinkQueue& queue) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(name());
  if (!server_.listen(name())) {
    logWarning(QStringLiteral("DeepLinkChannel: Not listening: ") + server_.errorString());
    return false;
  }
  connect(&server_, &QLocalServer::newConnection, this, [this, &queue] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this,
              [this, socket, &queue] { read(socket, queue); });
    }
  });
  return true;
}

void DeepLinkChannel::read(QLocalSocket* socket, DeepLinkQueue& queue) {
  if (socket->bytesAvailable() > kMaxMessageBytes) {
    logWarning(QStringLiteral("DeepLinkChannel: Oversized message dropped (%1 bytes)")
                   .arg(socket->bytesAvailable()));
    socket->abort();
    return;
  }
  while (socket->canReadLine()) {
    const QString link = QString::fromUtf8(socket->readLine()).trimmed();
    // The link names a patient: only its length goes to the log.
    logInfo(QStringLiteral("DeepLinkChannel: Link received (%1 characters)").arg(link.size()));
    queue.enqueueDeepLink(link);
  }
}

bool DeepLinkChannel::forward(const QStringList& arguments) {
  QByteArray message;
  for (const QString& argument : arguments) {
    if (isTirvaDeepLink(argument)) message += argument.trimmed().toUtf8() + '\n';
  }
  if (message.isEmpty() || message.size() > kMaxMessageBytes) return false;
  QLocalSocket socket;
  socket.connectToServer(name());
  if (!socket.waitForConnected(kWaitMs)) return false;
  socket.write(message);
  const bool sent = socket.waitForBytesWritten(kWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
  return sent;
}

}  // namespace tirva
