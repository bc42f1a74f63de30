#pragma once

#include "app/platform/base/async.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"

#include <QAbstractSocket>
#include <QNetworkRequest>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace tirva {

// A socket may go while one of its own signals is being delivered: it is cut loose, aborted
// and deleted on a later turn of the event loop.
struct DeleteWebSocketLater {
  void operator()(QWebSocket* socket) const;
};
using WebSocketChannel = std::unique_ptr<QWebSocket, DeleteWebSocketLater>;

// An opening that failed on the network or in the upgrade: the socket's error and its text
// (Qt names a refused upgrade's HTTP status in the text).
class WebSocketOpenError : public SocketError {
public:
  WebSocketOpenError(QAbstractSocket::SocketError error, QString message)
      : SocketError(std::move(message)), error_(error) {}
  QAbstractSocket::SocketError socketError() const { return error_; }

private:
  QAbstractSocket::SocketError error_;
};

// Opens one WebSocket within a time limit on the Clock (QWebSocket's own time-out runs on real
// time and does not abort). `prepare` runs on the new socket before it opens, so that frames
// arriving together with the upgrade answer are not missed. Destroying the opening, or
// `abort`, ends a pending open at once.
class WebSocketOpening {
public:
  WebSocketOpening(Clock& clock, std::chrono::milliseconds limit, const QNetworkRequest& request,
                   const std::function<void(QWebSocket*)>& prepare);
  ~WebSocketOpening();

  // The outcome: done once connected; WebSocketOpenError, TimeoutError, or SocketError when
  // aborted. Waiters hold the settlement, not the opening, so the opening may go meanwhile.
  std::shared_ptr<Settlement<void>> outcome() const { return opened_; }
  // Waits for an outcome: `error` is null once connected, else the failure.
  struct Result {
    std::exception_ptr error;
  };
  static QCoro::Task<Result> resultOf(std::shared_ptr<Settlement<void>> outcome);
  // The open socket, once the outcome is done; the opening's own listeners are removed.
  WebSocketChannel take();
  void abort();

private:
  WebSocketChannel socket_;
  std::shared_ptr<Settlement<void>> opened_;
  std::unique_ptr<ClockTimer> limit_;
};

// Closes the channel with a normal close (code 1000 and `reason`) and keeps the socket until
// the peer has answered or `limit` passed. Answers false on the time-out. Only the coroutine
// holds the channel, so nobody needs to wait for it.
QCoro::Task<bool> closeWebSocketChannel(Clock& clock, std::chrono::milliseconds limit,
                                        WebSocketChannel channel, QString reason = {});

}  // namespace tirva
