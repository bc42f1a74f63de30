/*
 * Settles over a local socket whether this start becomes the session's instance, then serves later
 * starts. claim holds a lock file while handOver tries the channel as a client; only when that
 * finds no listener does the same object turn into the server through listen. From then on the
 * event loop drives read, which cuts the stream into lines, and take, which turns each line into a
 * call on receiver_. The client side blocks with bounded waits and counts the answers, so a
 * request counts as delivered only once the instance has taken it.
 */
#include "app/shell/deep_link_channel.h"

#include "app/platform/base/log.h"
#include "app/shell/deep_link_channel_request.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLockFile>

#include <algorithm>

namespace tirva {

namespace {

constexpr char kAnswer[] = "ok\n";

int waitMs(std::chrono::milliseconds wait) {
  return static_cast<int>(wait.count());
}

// One line per link and per refusal; a start with neither asks for the window. A link holds no
// line break: launchDeepLinks refused those.
QByteArray requestOf(const LaunchLinks& launch) {
  // The instance answers per line, so even a start without links has to send one.
  if (launch.links.isEmpty() && launch.refused.isEmpty())
    return QByteArray(kShowWindowRequest) + '\n';
  QByteArray request;
  for (const DeepLinkRefusal refusal : launch.refused)
    request += refusedLinkRequest(refusal) + '\n';
  for (const QString& link : launch.links) request += link.toUtf8() + '\n';
  return request;
}

// Must match the number of lines requestOf writes: two links and one refusal give 3, an empty
// launch gives 1 for the window request.
qsizetype requestCount(const LaunchLinks& launch) {
  return std::max<qsizetype>(launch.links.size() + launch.refused.size(), 1);
}

// Reads one answer per request line until all came or the wait ends; answers how many came.
qsizetype readAnswers(QLocalSocket& socket, qsizetype expected) {
  // One deadline covers all answers together, so many requests do not multiply the wait.
  const QDeadlineTimer deadline(DeepLinkChannel::kAnswerWait);
  qsizetype answered = 0;
  while (answered < expected) {
    if (!socket.canReadLine()) {
      // An answer may arrive in pieces, so the loop goes back to canReadLine after each arrival.
      if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
      continue;
    }
    // Any other line ends the count, and the caller then sees fewer answers than it expects.
    if (socket.readLine() != kAnswer) break;
    ++answered;
  }
  return answered;
}

}  // namespace

SessionChannelPlace DeepLinkChannel::sessionPlace() {
  return SessionChannelPlace::ofThisSession(QStringLiteral("tirva-deep-link"));
}

DeepLinkChannel::DeepLinkChannel(SessionChannelPlace place, ServerCheck serverIsThisUser)
    : place_(std::move(place)), serverIsThisUser_(std::move(serverIsThisUser)) {
  if (!serverIsThisUser_) {
    // The default check reads place_ through this at call time, so it uses the member and not the
    // parameter that was moved from.
    serverIsThisUser_ = [this](QLocalSocket& socket) { return place_.serverIsThisUser(socket); };
  }
}

DeepLinkChannel::Start DeepLinkChannel::refuse(const QString& why) {
  refusal_ = why;
  return Start::refused;
}

DeepLinkChannel::Start DeepLinkChannel::claim(const LaunchLinks& launch) {
  refusal_.clear();
  if (const std::optional<QString> reason = place_.prepare()) {
    logWarning(QStringLiteral("DeepLinkChannel: Channel refused, this start ends: ") + *reason);
    return refuse(*reason);
  }
  // Two starts at once: the second asks only once the first listens or has handed over.
  QLockFile lock(place_.lockFile());
  // The lock lasts until claim returns and so covers both handOver and listen. Its 20 seconds
  // exceed the holder's own bounded waits of 2 seconds for connecting and 10 for the answers.
  if (!lock.tryLock(waitMs(kLockWait))) {
    logWarning(QStringLiteral("DeepLinkChannel: Another start kept the channel, this start ends"));
    return refuse(QStringLiteral("another start keeps ") + place_.lockFile());
  }
  switch (handOver(launch)) {
    case HandOver::taken:
      return Start::handedOver;
    case HandOver::refused:
      return Start::refused;  // handOver said why
    case HandOver::staleSocket:
      logInfo(QStringLiteral("DeepLinkChannel: Socket of an ended run removed"));
      // A leftover socket file would make listen fail on Unix. Removing it under the lock keeps
      // this start from deleting the socket of another start that has just begun to listen.
      QLocalServer::removeServer(place_.serverName());
      break;
    case HandOver::noInstance:
      break;
  }
  return listen() ? Start::instance : Start::refused;
}

void DeepLinkChannel::serve(Receiver receiver) {
  receiver_ = std::move(receiver);
}

DeepLinkChannel::HandOver DeepLinkChannel::handOver(const LaunchLinks& launch) {
  QLocalSocket socket;
  socket.connectToServer(place_.serverName());
  // A timeout ends in the default branch: an instance that hangs may still own the channel, so
  // this start ends instead of running beside it.
  if (!socket.waitForConnected(waitMs(kConnectWait))) {
    switch (socket.error()) {
      case QLocalSocket::ServerNotFoundError:
        return HandOver::noInstance;
      case QLocalSocket::ConnectionRefusedError:  // a socket nobody listens on any more
        return HandOver::staleSocket;
      default:
        logWarning(QStringLiteral("DeepLinkChannel: Running instance not reachable, this start "
                                  "ends: ") +
                   socket.errorString());
        refuse(QStringLiteral("the running Tirva is not reachable: ") + socket.errorString());
        return HandOver::refused;
    }
  }
  // Checked before the first byte is written, because a link names a patient.
  if (!serverIsThisUser_(socket)) {
    logWarning(
        QStringLiteral("DeepLinkChannel: The channel's server is not this user's, this "
                       "start ends and hands nothing over"));
    refuse(QStringLiteral("another user's program answers on ") + place_.serverName());
    return HandOver::refused;
  }
  // Comes before the write, since the instance may act on a request as soon as it has read it.
  place_.letServerTakeForeground(socket);
  socket.write(requestOf(launch));
  const qsizetype expected = requestCount(launch);
  const qsizetype answered = readAnswers(socket, expected);
  socket.disconnectFromServer();
  // With three requests and two answers the start counts as refused, although the instance has
  // already acted on the first two.
  if (answered < expected) {
    logWarning(QStringLiteral("DeepLinkChannel: The running instance took %1 of %2 requests, this "
                              "start ends")
                   .arg(answered)
                   .arg(expected));
    refuse(QStringLiteral("the running Tirva did not answer"));
    return HandOver::refused;
  }
  logInfo(QStringLiteral("DeepLinkChannel: Handed over to the running instance"));
  return HandOver::taken;
}

bool DeepLinkChannel::listen() {
  // Has to be set before listen to take effect; it limits the socket to the user who runs the
  // instance.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(place_.serverName())) {
    logWarning(QStringLiteral("DeepLinkChannel: Not listening, this start ends: ") +
               server_.errorString());
    refuse(place_.serverName() + QStringLiteral(" cannot be served: ") + server_.errorString());
    return false;
  }
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so the loop empties the queue.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      // A line longer than a link is refused; reading stops there.
      socket->setReadBufferSize(kMaxDeepLinkLineBytes + 1);
      // The sockets belong to server_ and would otherwise pile up until it is destroyed.
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(*socket); });
    }
  });
  return true;
}

void DeepLinkChannel::read(QLocalSocket& socket) {
  // One arrival can hold several lines or only part of one; an unfinished line stays buffered
  // until the next readyRead.
  while (socket.canReadLine()) {
    if (!take(socket.readLine())) {
      // No answer goes out for a refused line and the rest of the connection is dropped, so the
      // later start counts too few answers and ends as refused.
      socket.abort();
      return;
    }
    socket.write(kAnswer);
  }
  // A line may have 16385 bytes with its end, and the read buffer holds one more. Once 16386 bytes
  // wait without a line end, no valid line can come of them, and the full buffer would take no
  // more.
  if (socket.bytesAvailable() > kMaxDeepLinkLineBytes) {
    logWarning(QStringLiteral("DeepLinkChannel: Request refused: no line end within %1 bytes")
                   .arg(kMaxDeepLinkLineBytes));
    if (receiver_.refused) receiver_.refused(DeepLinkRefusal::unreadable);
    socket.abort();
  }
}

bool DeepLinkChannel::take(const QByteArray& line) {
  const DeepLinkChannelRequest request = readDeepLinkChannelRequest(line);
  switch (request.kind) {
    case DeepLinkChannelRequest::Kind::refused:
      if (receiver_.refused) receiver_.refused(DeepLinkRefusal::unreadable);
      return false;
    case DeepLinkChannelRequest::Kind::refusedLink:
      logInfo(QStringLiteral("DeepLinkChannel: A later start refused its link"));
      // The window is asked for first, so that it is up when the user is told of the refusal.
      if (receiver_.showWindow) receiver_.showWindow();
      if (receiver_.refused) receiver_.refused(request.refusal);
      return true;
    case DeepLinkChannelRequest::Kind::showWindow:
      logInfo(QStringLiteral("DeepLinkChannel: Window requested by a later start"));
      if (receiver_.showWindow) receiver_.showWindow();
      return true;
    case DeepLinkChannelRequest::Kind::link:
      // The link names a patient: only its length goes to the log.
      logInfo(QStringLiteral("DeepLinkChannel: Link received (%1 characters)")
                  .arg(request.link.size()));
      // showWindow is not called for a link; whether the window comes forward is up to the
      // receiver.
      if (receiver_.link) receiver_.link(request.link);
      return true;
  }
  // Reached only by a kind outside the enum, which is treated like a refused request.
  return false;
}

}  // namespace tirva
