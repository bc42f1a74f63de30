/*
 * Carries one dictation's WebSocket through two stages. open starts an opening, adopt moves its
 * socket into the channel once it succeeded, and subscribe then connects the handlers for its end
 * and its errors. The sending and close-reporting methods use the channel without a check, so
 * callers ask isOpen first.
 */
#include "app/dictation/speech_socket.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace tirva {

SpeechSocket::SpeechSocket(Clock& clock) : clock_(clock) {}

SpeechSocket::~SpeechSocket() {
  opening_.reset();
  // The handlers go before the socket does, so nothing it emits while being destroyed reaches
  // them.
  if (channel_) channel_->disconnect(this);
  channel_.reset();
}

std::shared_ptr<Settlement<void>> SpeechSocket::open(const QNetworkRequest& request,
                                                     std::function<void(const QString&)> onText) {
  opening_ = std::make_unique<WebSocketOpening>(
      clock_, kOpenLimit, request, [this, onText = std::move(onText)](QWebSocket* socket) {
        // This object is the connection's context, so the later disconnect(this) removes the text
        // handler together with the others.
        connect(socket, &QWebSocket::textMessageReceived, this, onText);
      });
  return opening_->outcome();
}

void SpeechSocket::adopt() {
  channel_ = opening_->take();
  opening_.reset();
}

void SpeechSocket::subscribe(std::function<void()> onClosed, std::function<void()> onFailed) {
  QWebSocket* socket = channel_.get();
  connect(socket, &QWebSocket::disconnected, this, std::move(onClosed));
  connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          std::move(onFailed));
}

void SpeechSocket::close() {
  opening_.reset();
  if (!channel_) return;
  // Disconnected first, so a close asked for here is not reported to the dictation as an
  // unexpected end.
  channel_->disconnect(this);
  closeWebSocketChannel(clock_, kCloseLimit, std::move(channel_),
                        QStringLiteral("Speech to cursor complete"));
}

bool SpeechSocket::isConnected() const {
  return channel_ && channel_->state() == QAbstractSocket::ConnectedState;
}

bool SpeechSocket::sendText(const QString& text) {
  return channel_->sendTextMessage(text) == text.size();
}

void SpeechSocket::sendAudio(const QByteArray& chunk) {
  channel_->sendBinaryMessage(chunk);
}

int SpeechSocket::closeCode() const {
  return static_cast<int>(channel_->closeCode());
}

QString SpeechSocket::closeReason() const {
  return channel_->closeReason();
}

QString SpeechSocket::errorString() const {
  return channel_->errorString();
}

}  // namespace tirva
