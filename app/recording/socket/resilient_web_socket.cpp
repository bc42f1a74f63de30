/*
 * Carries audio to the backend over a WebSocket that may drop. send() writes a chunk directly or
 * queues it in buffer_, starting reconnect() when needed; that procedure closes the old channel,
 * counts down, fetches a token, opens a new channel and flushes the queue. Socket errors and
 * closes lead into it through onStreamError() and onStreamEnd(). The procedures are coroutines on
 * an object that can be disposed or deleted while they are suspended, so they check for that after
 * an await before they use members again. A reconnect that fails ends in fail(), while connect()
 * throws to its caller.
 */
#include "app/recording/socket/resilient_web_socket.h"

#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QWebSocket>

using namespace std::chrono_literals;

namespace tirva {

namespace {

constexpr qint64 kBufferLogGrowth = 102'400;
constexpr int kPolicyViolationCode = 1008;

// Beyond 80 % of the limit the buffer is logged on every notable growth.
bool nearBufferLimit(qint64 bytes) {
  // Whole-number form of the 80 % test: 838,861 bytes times 5 is 4,194,305, just above 1,048,576
  // times 4, which is 4,194,304; 838,860 bytes is still below.
  return bytes * 5 > ResilientWebSocket::kBufferLimitBytes * 4;
}

}  // namespace

ResilientWebSocket::ResilientWebSocket(Clock& clock, QUrl url, TokenProvider tokenProvider,
                                       Handlers handlers, QObject* parent)
    : QObject(parent),
      clock_(clock),
      url_(std::move(url)),
      tokenProvider_(std::move(tokenProvider)),
      handlers_(std::move(handlers)),
      wait_(clock) {}

ResilientWebSocket::~ResilientWebSocket() {
  if (!isDisposed_) {
    reportLostToLimit();
    reportUnsent();
  }
  // Running procedures resume here, see isDisposed_ and end without a report.
  isDisposed_ = true;
  isReconnecting_ = false;
  wait_.interrupt();
  opening_.reset();
  cancelSubscription();
  channel_.reset();
}

QCoro::Task<> ResilientWebSocket::connect() {
  if (isDisposed_) co_return;
  // The object may be deleted during an await, which turns this pointer null. It has to be tested
  // first, since reading isDisposed_ would already touch freed memory.
  QPointer<ResilientWebSocket> self(this);
  const std::optional<QString> token = co_await fetchToken();
  if (!self || isDisposed_) co_return;
  if (!token) throw AuthError({}, {}, QStringLiteral("No valid auth token"));
  const bool opened = co_await openConnection(*token);
  if (!self || isDisposed_) co_return;
  if (!opened) {
    logWarning(
        QStringLiteral("[RESILIENCE] Initial connection failed: Connection handshake failed"));
    throw SocketError(QStringLiteral("Connection handshake failed"));
  }
  setState(ConnectionState::connected);
  reconnectAttempt_ = 0;
  logInfo(QStringLiteral("[RESILIENCE] Connected successfully"));
}

QCoro::Task<std::optional<QString>> ResilientWebSocket::fetchToken() {
  // A copy, so the provider outlives this socket if the socket goes while it runs.
  TokenProvider provider = tokenProvider_;
  // A provider that throws counts the same as one without a token: connect() answers with
  // AuthError, and a reconnect ends at once with AUTH_EXPIRED instead of trying again.
  try {
    std::optional<QString> token = co_await provider();
    if (token && token->isEmpty()) token.reset();
    co_return token;
  } catch (...) {
    logWarning(QStringLiteral("[RESILIENCE] Token provider failed: ") +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<bool> ResilientWebSocket::openConnection(QString token) {
  QPointer<ResilientWebSocket> self(this);
  QNetworkRequest request(url_);
  request.setRawHeader(QByteArrayLiteral("Authorization"),
                       QByteArrayLiteral("Bearer ") + token.toUtf8());
  // Frames can follow the upgrade answer in the same read, before the open resumes us.
  opening_ = std::make_unique<WebSocketOpening>(
      clock_, kOpenLimit, request, [this](QWebSocket* socket) { forwardFrames(socket); });
  // Kept only for comparison, not for access: if opening_ was reset or replaced during the await,
  // this attempt must not take the channel.
  const WebSocketOpening* mine = opening_.get();
  std::shared_ptr<Settlement<void>> opened = opening_->outcome();
  const std::exception_ptr failure = (co_await WebSocketOpening::resultOf(std::move(opened))).error;
  // Disposed while opening: the channel never opens late and nothing is reported.
  if (!self || isDisposed_ || opening_.get() != mine) co_return false;
  // Moved to a local so that isOpening() turns false now. On failure the local's destructor aborts
  // the socket; on success take() has emptied it first.
  std::unique_ptr<WebSocketOpening> opening = std::move(opening_);
  if (failure) {
    // Qt names the refused upgrade in its error text; a plain network failure it does not.
    const QString error = describeError(failure);
    logWarning((error.contains(QStringLiteral("handshake"), Qt::CaseInsensitive)
                    ? QStringLiteral("[RESILIENCE] Connection handshake failed: ")
                    : QStringLiteral("[RESILIENCE] Connection error: ")) +
               error);
    co_return false;
  }
  channel_ = opening->take();
  subscribe();
  co_return true;
}

// Connected with this object as the receiver, so the frames keep coming after take() removes the
// opening's own listeners, and cancelSubscription() ends them together with the error and close
// handlers.
void ResilientWebSocket::forwardFrames(QWebSocket* socket) {
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
    if (!isDisposed_ && !retiring_ && handlers_.onMessage) handlers_.onMessage(SocketMessage(text));
  });
  QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                   [this](const QByteArray& data) {
                     if (!isDisposed_ && !retiring_ && handlers_.onMessage)
                       handlers_.onMessage(SocketMessage(data));
                   });
}

void ResilientWebSocket::subscribe() {
  QWebSocket* socket = channel_.get();
  QObject::connect(
      socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket] {
        logWarning(QStringLiteral("[RESILIENCE] Connection error: ") + socket->errorString());
        onStreamError();
      });
  QObject::connect(socket, &QWebSocket::disconnected, this, [this] { onStreamEnd(); });
}

void ResilientWebSocket::cancelSubscription() {
  if (channel_) channel_->disconnect(this);
}

QCoro::Task<> ResilientWebSocket::closeChannel() {
  // Must come before the move, which empties channel_. It also keeps the close we ask for here
  // from reaching onStreamEnd() as if the connection had dropped.
  cancelSubscription();
  // Only locals from here on: the socket may be gone when the close settles. Named first:
  // GCC 12 leaks the frame of a coroutine that awaits inside an if's condition.
  const bool closed = co_await closeWebSocketChannel(clock_, kSinkCloseLimit, std::move(channel_));
  if (!closed) logWarning(QStringLiteral("[RESILIENCE] Sink close timed out, forcing cleanup"));
}

void ResilientWebSocket::setState(ConnectionState state) {
  // Stamped before the equality test, because onStreamEnd() measures the connection's age from
  // here.
  if (state == ConnectionState::connected) connectedAtMs_ = clock_.elapsedMs();
  if (state == state_) return;
  state_ = state;
  if (handlers_.onStateChange && !retiring_) handlers_.onStateChange(state);
}

std::optional<QString> ResilientWebSocket::writeFrame(const QByteArray& chunk) {
  if (!channel_ || channel_->state() != QAbstractSocket::ConnectedState) {
    return QStringLiteral("the connection is closed");
  }
  const qint64 written = channel_->sendBinaryMessage(chunk);
  // A short write counts as a failure of the whole chunk, and the callers then keep the complete
  // chunk for another try.
  if (written != chunk.size()) {
    return QStringLiteral("%1 of %2 bytes written").arg(written).arg(chunk.size());
  }
  return std::nullopt;
}

bool ResilientWebSocket::send(const QByteArray& chunk) {
  if (isDisposed_) return false;
  if (isReconnecting_) {
    bufferChunk(chunk);
    return false;
  }
  if (!buffer_.empty()) {
    // A flush is under way: the oldest chunk goes in this one's stead and this one queues
    // behind the older audio, so the backend hears the audio in order and the backlog drains.
    const std::optional<QString> error = sendOldest();
    // Queued after the attempt above, which puts a failed chunk back at the head, so the order
    // holds either way. With A and B waiting, sending C writes A and leaves B, C; if A fails, A,
    // B, C remain.
    bufferChunk(chunk);
    if (error) {
      logWarning(QStringLiteral("[RESILIENCE] Send failed: ") + *error);
      reconnect();
    }
    return false;
  }
  if (channel_ && channel_->state() == QAbstractSocket::ConnectedState) {
    const std::optional<QString> error = writeFrame(chunk);
    if (!error) return true;
    logWarning(QStringLiteral("[RESILIENCE] Send failed: ") + *error);
  }
  // Buffered first, so the chunk is already in the queue when the reconnect begins. A send before
  // the first connection or after giving up gets here as well when the buffer is empty, and starts
  // a new round of attempts.
  bufferChunk(chunk);
  reconnect();
  return false;
}

// Needs a non-empty buffer. The byte count is lowered and restored together with the queue, so
// bufferedBytes_ stays the sum of the queued chunk sizes.
std::optional<QString> ResilientWebSocket::sendOldest() {
  QByteArray chunk = std::move(buffer_.front());
  buffer_.pop_front();
  bufferedBytes_ -= chunk.size();
  std::optional<QString> error = writeFrame(chunk);
  if (error) {
    bufferedBytes_ += chunk.size();
    buffer_.push_front(std::move(chunk));
  }
  return error;
}

bool ResilientWebSocket::sendText(const QString& text) {
  if (isDisposed_ || !channel_ || channel_->state() != QAbstractSocket::ConnectedState) {
    return false;
  }
  if (channel_->sendTextMessage(text) < 0) {
    logWarning(QStringLiteral("[RESILIENCE] SendText failed: ") + channel_->errorString());
    return false;
  }
  return true;
}

void ResilientWebSocket::bufferChunk(QByteArray chunk) {
  int dropped = 0;
  // Makes room by dropping from the old end. With 1,048,000 bytes held in chunks of 1,000, another
  // 1,000 would make 1,049,000, so one chunk goes and the total is 1,048,000 again. A single chunk
  // larger than the limit is still kept, alone in the queue.
  while (bufferedBytes_ + chunk.size() > kBufferLimitBytes && !buffer_.empty()) {
    lostToLimitBytes_ += buffer_.front().size();
    bufferedBytes_ -= buffer_.front().size();
    buffer_.pop_front();
    ++dropped;
  }
  lostToLimitChunks_ += dropped;
  if (dropped > 0) {
    logWarning(
        QStringLiteral("[RESILIENCE] Buffer overflow: dropped %1 oldest chunks").arg(dropped));
  }
  bufferedBytes_ += chunk.size();
  buffer_.push_back(std::move(chunk));
  const qsizetype count = static_cast<qsizetype>(buffer_.size());
  // Logs the first chunk of a backlog, then every hundredth count, and near the limit each further
  // 102,400 bytes since the last logged size. The first chunk also renews that reference size
  // after an earlier, larger backlog.
  if (count == 1 || count % 100 == 0 ||
      (nearBufferLimit(bufferedBytes_) &&
       bufferedBytes_ - lastLoggedBufferBytes_ >= kBufferLogGrowth)) {
    logInfo(
        QStringLiteral("[RESILIENCE] Buffer: %1 bytes, %2 chunks").arg(bufferedBytes_).arg(count));
    lastLoggedBufferBytes_ = bufferedBytes_;
  }
}

// Tells a suspended reconnect whether it may go on. The number matters when one round has ended
// and another has begun: isReconnecting_ is true again then, but for the newer round.
bool ResilientWebSocket::isCurrent(quint64 procedure) const {
  return isReconnecting_ && procedure_ == procedure && !isDisposed_;
}

QCoro::Task<> ResilientWebSocket::reconnect() {
  if (isReconnecting_ || isDisposed_) co_return;
  QPointer<ResilientWebSocket> self(this);
  // Set before the first await, so a send, an error or a close arriving meanwhile does not start a
  // second procedure beside this one.
  isReconnecting_ = true;
  // A procedure that ended while a later one took over must not act for it.
  const quint64 procedure = ++procedure_;
  reconnectAttempt_ = 0;
  reconnectStartedAtMs_ = clock_.elapsedMs();
  setState(ConnectionState::reconnecting);
  co_await closeChannel();
  if (!self) co_return;

  while (reconnectAttempt_ < kMaxReconnectAttempts && isCurrent(procedure)) {
    const int attempt = ++reconnectAttempt_;
    // Doubles with the attempt: 2, 4 and 8 seconds, so three attempts wait 14 seconds in total,
    // besides the time spent on tokens and opening.
    const int waitSeconds = 1 << attempt;
    logInfo(QStringLiteral("[RESILIENCE] Reconnect attempt %1/%2 in %3s")
                .arg(attempt)
                .arg(kMaxReconnectAttempts)
                .arg(waitSeconds));
    // Checked before every second and once after the last; dispose cuts a running second short.
    for (int step = 0; step < waitSeconds; ++step) {
      if (!isCurrent(procedure)) {
        logInfo(QStringLiteral("[RESILIENCE] Reconnection cancelled during countdown"));
        co_return;
      }
      co_await wait_.wait(1s);
      if (!self) co_return;
    }
    if (!isCurrent(procedure)) {
      logInfo(QStringLiteral("[RESILIENCE] Reconnection cancelled"));
      co_return;
    }
    const std::optional<QString> token = co_await fetchToken();
    if (!self || !isCurrent(procedure)) co_return;
    if (!token) {
      logWarning(QStringLiteral("[RESILIENCE] Token refresh returned null - auth expired"));
      // Cleared before the handlers run, so a send made from one of them is not merely queued for
      // a round that has ended.
      isReconnecting_ = false;
      setState(ConnectionState::disconnected);
      fail(QStringLiteral("AUTH_EXPIRED"));
      co_return;
    }
    const bool opened = co_await openConnection(*token);
    if (!self || !isCurrent(procedure)) co_return;
    // The failure is already logged by openConnection(); the next attempt waits twice as long and
    // asks for a token again.
    if (!opened) continue;
    // Cleared before the state change and the flush: from here send() helps to drain the queue
    // rather than just adding to it, and a new drop can start its own reconnect.
    isReconnecting_ = false;
    setState(ConnectionState::connected);  // the owner now repeats its configuration
    for (const QString& text : greeting_) sendText(text);  // ... or, once it finished, this
    logInfo(QStringLiteral("[RESILIENCE] Reconnected successfully"));
    reportLostToLimit();
    try {
      co_await flushBuffer();
      if (!self) co_return;
      logInfo(
          QStringLiteral("[RESILIENCE] Buffer flushed: %1 chunks remaining").arg(buffer_.size()));
      if (retiring_ && buffer_.empty()) endRetirement();
      co_return;
    } catch (...) {
      if (!self) co_return;
      logWarning(QStringLiteral("[RESILIENCE] Attempt %1 failed: ").arg(attempt) +
                 describeError(std::current_exception()));
    }
  }
  // A later reconnect may have started while this one was flushing; the state and the failure
  // report then belong to that one.
  if (isDisposed_ || procedure_ != procedure) co_return;
  isReconnecting_ = false;
  setState(ConnectionState::disconnected);
  // Whole seconds, rounded down: 14,900 ms is reported as "14".
  const qint64 seconds = (clock_.elapsedMs() - reconnectStartedAtMs_) / 1000;
  logWarning(QStringLiteral("[RESILIENCE] Reconnection failed after %1 attempts")
                 .arg(kMaxReconnectAttempts));
  fail(QString::number(seconds));
}

QCoro::Task<> ResilientWebSocket::flushBuffer() {
  QPointer<ResilientWebSocket> self(this);
  // Tested anew after each pause, since send() can take from and add to the queue meanwhile. Such
  // a send leaves the count unchanged, so ten waiting chunks still drain in about 0.9 seconds,
  // with a pause after each but the last.
  while (!buffer_.empty() && !isDisposed_) {
    if (const std::optional<QString> error = sendOldest()) {
      logWarning(QStringLiteral("[RESILIENCE] Flush failed, re-buffered chunk: ") + *error);
      throw SocketError(*error);
    }
    if (buffer_.empty()) break;
    const bool elapsed = co_await wait_.wait(kFlushPacing);
    // The pause is cut short by dispose() or by the countdown of a newer reconnect, which uses the
    // same wait_. That reconnect flushes what is left.
    if (!self || !elapsed) co_return;
  }
}

void ResilientWebSocket::onStreamError() {
  if (!isDisposed_ && !isReconnecting_) reconnect();
}

void ResilientWebSocket::onStreamEnd() {
  // No optional here: GCC 12 at -O3 takes its comparison below for a read of an unset value.
  const bool hasCode = channel_ != nullptr;
  const int code = hasCode ? static_cast<int>(channel_->closeCode()) : 0;
  logInfo(QStringLiteral("[RESILIENCE] Connection closed (code: %1)")
              .arg(hasCode ? QString::number(code) : QStringLiteral("null")));
  // A reconnect in progress already deals with the loss, so a close that follows an error is not
  // handled twice.
  if (isDisposed_ || isReconnecting_) return;
  if (retiring_ && buffer_.empty()) {
    endRetirement();
    return;
  }
  if (hasCode && code == kPolicyViolationCode) {
    logWarning(QStringLiteral("[RESILIENCE] Server rejected session (1008) - not retrying"));
    giveUp();
    return;
  }
  const bool rapid =
      connectedAtMs_ && clock_.elapsedMs() - *connectedAtMs_ < kRapidCloseWindow.count();
  // Counts closes within 5 seconds of connecting. Four in a row each lead to a reconnect, the
  // fifth gives up; a connection that lasted 5 seconds or more sets the count back to 0.
  // Reconnecting must not reset it, because these cycles do connect each time.
  rapidCloseCount_ = rapid ? rapidCloseCount_ + 1 : 0;
  if (rapidCloseCount_ < kRapidClosesToGiveUp) {
    reconnect();
    return;
  }
  logWarning(QStringLiteral("[RESILIENCE] %1 consecutive rapid connect->close cycles - giving up")
                 .arg(rapidCloseCount_));
  giveUp();
}

void ResilientWebSocket::giveUp() {
  isReconnecting_ = false;
  setState(ConnectionState::disconnected);
  fail(QStringLiteral("POLICY_VIOLATION"));
}

void ResilientWebSocket::fail(const QString& reason) {
  // The owner has finished with a retiring socket, so the failure is not passed on; it only wakes
  // retire(), which then disposes and logs what stayed unsent.
  if (retiring_) {
    endRetirement();
    return;
  }
  if (handlers_.onFailure) handlers_.onFailure(reason);
}

void ResilientWebSocket::endRetirement() {
  if (delivered_) delivered_->setDone();
}

void ResilientWebSocket::reportLostToLimit() {
  if (lostToLimitChunks_ == 0) return;
  logWarning(
      QStringLiteral("[RESILIENCE] Lost to the buffer limit while down: %1 bytes in %2 chunks")
          .arg(lostToLimitBytes_)
          .arg(lostToLimitChunks_));
  lostToLimitBytes_ = 0;
  lostToLimitChunks_ = 0;
}

void ResilientWebSocket::reportUnsent() {
  if (buffer_.empty()) return;
  logWarning(QStringLiteral("[RESILIENCE] Disposed with unsent data: %1 bytes in %2 chunks")
                 .arg(bufferedBytes_)
                 .arg(buffer_.size()));
}

QCoro::Task<> ResilientWebSocket::dispose() {
  if (isDisposed_) co_return;
  // Set before anything below can resume a suspended procedure, so that it finds the socket
  // disposed and stops.
  isDisposed_ = true;
  isReconnecting_ = false;
  reportLostToLimit();
  reportUnsent();
  buffer_.clear();
  bufferedBytes_ = 0;
  // Wakes a waiting retire(); its own call to dispose() then returns at once.
  endRetirement();
  wait_.interrupt();
  opening_.reset();
  // Can take up to kSinkCloseLimit. No member may be used after it, as the object may be gone.
  co_await closeChannel();
  logInfo(QStringLiteral("[RESILIENCE] Disposed"));
}

QCoro::Task<> ResilientWebSocket::retire(QStringList greeting) {
  if (isDisposed_) co_return;
  const bool linkOpen = channel_ && channel_->state() == QAbstractSocket::ConnectedState;
  // Waits only while something can still carry the buffer: a running reconnect, or an open link
  // whose flush is under way. Otherwise the wait would have nothing to end it.
  if (!buffer_.empty() && (isReconnecting_ || linkOpen)) {
    QPointer<ResilientWebSocket> self(this);
    retiring_ = true;
    greeting_ = std::move(greeting);
    delivered_ = std::make_shared<Settlement<void>>();
    logInfo(QStringLiteral("[RESILIENCE] Delivering %1 buffered chunks before closing")
                .arg(buffer_.size()));
    const std::shared_ptr<Settlement<void>> delivered = delivered_;
    co_await delivered->wait();
    if (!self) co_return;
  }
  co_await dispose();
}

}  // namespace tirva
