/*
 * Opens and closes a QWebSocket with a time limit, turning its signals into a settlement that
 * coroutines can await. An opening owns the socket until take() hands it over, and
 * closeWebSocketChannel() later consumes that channel. The signal handlers hold the shared
 * settlement rather than the opening, so they do not depend on its lifetime.
 */
#include "app/recording/socket/web_socket_channel.h"

#include <QWebSocket>

namespace tirva {

void DeleteWebSocketLater::operator()(QWebSocket* socket) const {
  // Listeners go first, so that a disconnected signal from abort() does not reach an owner that is
  // being torn down.
  socket->disconnect();
  socket->abort();
  socket->deleteLater();
}

WebSocketOpening::WebSocketOpening(Clock& clock, std::chrono::milliseconds limit,
                                   const QNetworkRequest& request,
                                   const std::function<void(QWebSocket*)>& prepare)
    : socket_(new QWebSocket()),
      opened_(std::make_shared<Settlement<void>>()),
      limit_(clock.createTimer()) {
  QWebSocket* socket = socket_.get();
  std::shared_ptr<Settlement<void>> opened = opened_;
  auto failWith = [opened](auto error) { opened->setError(std::make_exception_ptr(error)); };
  QObject::connect(socket, &QWebSocket::connected, socket, [opened] { opened->setDone(); });
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                   [failWith, socket](QAbstractSocket::SocketError error) {
                     failWith(WebSocketOpenError(error, socket->errorString()));
                   });
  QObject::connect(socket, &QWebSocket::disconnected, socket, [failWith, socket] {
    // A peer can close before the upgrade without a socket error being set; the error is then
    // UnknownSocketError and gets a text of its own.
    failWith(WebSocketOpenError(socket->error(),
                                socket->error() != QAbstractSocket::UnknownSocketError
                                    ? socket->errorString()
                                    : QStringLiteral("The connection closed before it opened")));
  });
  QObject::connect(limit_.get(), &ClockTimer::timeout, socket, [failWith, socket, limit] {
    // Settled before the abort, which can itself emit disconnected and would report a plain close
    // instead of the time-out.
    failWith(TimeoutError(
        QStringLiteral("Opening the connection timed out after %1 ms").arg(limit.count())));
    socket->abort();
  });
  if (prepare) prepare(socket);
  limit_->start(limit, true);
  socket->open(request);
}

WebSocketOpening::~WebSocketOpening() {
  abort();
}

void WebSocketOpening::abort() {
  limit_->stop();
  opened_->setError(
      std::make_exception_ptr(SocketError(QStringLiteral("The socket was disposed"))));
  if (socket_) socket_->abort();
}

// Turns the thrown failure into a value. Being static, it needs nothing from the opening while it
// waits.
QCoro::Task<WebSocketOpening::Result> WebSocketOpening::resultOf(
    std::shared_ptr<Settlement<void>> outcome) {
  Result result;
  try {
    co_await outcome->wait();
  } catch (...) {
    result.error = std::current_exception();
  }
  co_return result;
}

WebSocketChannel WebSocketOpening::take() {
  limit_->stop();
  // Removes just the connections whose receiver is the socket itself. Those that prepare made for
  // another receiver stay, so frames go on arriving without a gap.
  if (socket_) QObject::disconnect(socket_.get(), nullptr, socket_.get(), nullptr);
  return std::move(socket_);
}

QCoro::Task<bool> closeWebSocketChannel(Clock& clock, std::chrono::milliseconds limit,
                                        WebSocketChannel channel, QString reason) {
  // With no link to close there is no disconnected signal to wait for, so the answer is true at
  // once.
  if (!channel || channel->state() == QAbstractSocket::UnconnectedState) co_return true;
  QWebSocket* socket = channel.get();
  auto closed = std::make_shared<Settlement<bool>>();
  QObject::connect(socket, &QWebSocket::disconnected, socket, [closed] { closed->setValue(true); });
  std::unique_ptr<ClockTimer> timer = clock.createTimer();
  QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(),
                   [closed] { closed->setValue(false); });
  timer->start(limit, true);
  socket->close(QWebSocketProtocol::CloseCodeNormal, reason);
  // The coroutine keeps the channel and the timer until this settles. After a time-out, releasing
  // the channel aborts the socket.
  co_return co_await closed->wait();
}

}  // namespace tirva
