#pragma once

#include "app/platform/base/async.h"
#include "app/platform/base/clock.h"
#include "app/recording/socket/connection_state.h"
#include "app/recording/socket/interruptible_wait.h"
#include "app/recording/socket/web_socket_channel.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

class QWebSocket;

namespace tirva {

// One frame from the backend: text or bytes.
using SocketMessage = std::variant<QString, QByteArray>;
// Yields the current access token, or nothing when the session has none.
using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

// The session's WebSocket to the backend. It hides short drops from its owner: while down it
// keeps the newest audio in a bounded buffer, reconnects up to three times with growing waits,
// sends the buffer once back, and otherwise gives up with one short reason ("AUTH_EXPIRED",
// "POLICY_VIOLATION" or the whole seconds the reconnect took).
class ResilientWebSocket : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 kBufferLimitBytes = 1'048'576;
  static constexpr int kMaxReconnectAttempts = 3;
  static constexpr std::chrono::milliseconds kFlushPacing{100};
  static constexpr std::chrono::milliseconds kOpenLimit{10'000};
  static constexpr std::chrono::milliseconds kSinkCloseLimit{2'000};
  static constexpr std::chrono::milliseconds kRapidCloseWindow{5'000};
  static constexpr int kRapidClosesToGiveUp = 5;

  struct Handlers {
    std::function<void(const SocketMessage&)> onMessage;
    std::function<void(ConnectionState)> onStateChange;
    std::function<void(const QString& reason)> onFailure;
  };

  ResilientWebSocket(Clock& clock, QUrl url, TokenProvider tokenProvider, Handlers handlers,
                     QObject* parent = nullptr);
  ~ResilientWebSocket() override;

  // Opens the first connection. Throws AuthError("No valid auth token") or
  // SocketError("Connection handshake failed"); a failure here starts no reconnect.
  QCoro::Task<> connect();
  // Sends one binary frame, or buffers it while down; true only when it went out at once.
  // While buffered audio is being flushed, a new chunk queues behind it: frames always leave
  // in the order they were given.
  bool send(const QByteArray& chunk);
  // Sends one text frame; never buffered, never starts a reconnect.
  bool sendText(const QString& text);
  // Ends the socket for good: nothing is sent, forwarded or reported afterwards.
  QCoro::Task<> dispose();
  // Ends the socket for an owner that has finished with it, once what it still holds went
  // out: a running reconnect and flush carry on and send `greeting` first on every connection
  // they open; nothing reaches the owner any more. Disposes at once when nothing is buffered
  // or nothing can carry it any more (the socket gave up).
  QCoro::Task<> retire(QStringList greeting);

  ConnectionState connectionState() const { return state_; }
  // A connection is being opened: its upgrade request is out and has no answer yet.
  bool isOpening() const { return opening_ != nullptr; }
  qint64 bufferedBytes() const { return bufferedBytes_; }
  int bufferedChunkCount() const { return static_cast<int>(buffer_.size()); }

private:
  QCoro::Task<std::optional<QString>> fetchToken();
  QCoro::Task<bool> openConnection(QString token);
  void forwardFrames(QWebSocket* socket);
  void subscribe();
  void cancelSubscription();
  QCoro::Task<> closeChannel();
  void setState(ConnectionState state);
  // Writes one binary frame; answers the error text when it could not.
  std::optional<QString> writeFrame(const QByteArray& chunk);
  // Writes the buffer's oldest chunk; on an error the chunk stays at the head.
  std::optional<QString> sendOldest();
  void bufferChunk(QByteArray chunk);
  QCoro::Task<> reconnect();
  QCoro::Task<> flushBuffer();
  void onStreamError();
  void onStreamEnd();
  void giveUp();
  void fail(const QString& reason);
  void endRetirement();
  // Logs the audio the buffer limit dropped since the last report, and what goes unsent.
  void reportLostToLimit();
  void reportUnsent();
  bool isCurrent(quint64 procedure) const;

  Clock& clock_;
  const QUrl url_;
  const TokenProvider tokenProvider_;
  const Handlers handlers_;
  InterruptibleWait wait_;

  ConnectionState state_ = ConnectionState::disconnected;
  WebSocketChannel channel_;
  std::unique_ptr<WebSocketOpening> opening_;
  std::deque<QByteArray> buffer_;
  qint64 bufferedBytes_ = 0;
  qint64 lastLoggedBufferBytes_ = 0;
  bool isReconnecting_ = false;
  quint64 procedure_ = 0;
  int reconnectAttempt_ = 0;
  qint64 reconnectStartedAtMs_ = 0;
  std::optional<qint64> connectedAtMs_;
  int rapidCloseCount_ = 0;
  bool isDisposed_ = false;
  qint64 lostToLimitBytes_ = 0;
  int lostToLimitChunks_ = 0;
  bool retiring_ = false;
  QStringList greeting_;
  std::shared_ptr<Settlement<void>> delivered_;  // a retiring socket has done what it could
};

}  // namespace tirva
