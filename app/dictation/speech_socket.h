#pragma once

#include "app/platform/base/async.h"
#include "app/recording/socket/resilient_web_socket.h"
#include "app/recording/socket/web_socket_channel.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkRequest;

namespace tirva {

class Clock;

// The socket of the current dictation: first its opening, then the open channel. The
// handlers it is given hear it until `close`; none of them runs afterwards.
class SpeechSocket : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kOpenLimit = ResilientWebSocket::kOpenLimit;
  static constexpr std::chrono::milliseconds kCloseLimit = ResilientWebSocket::kSinkCloseLimit;

  explicit SpeechSocket(Clock& clock);
  // Drops what it holds without the closing handshake.
  ~SpeechSocket() override;

  // Opens within kOpenLimit; `onText` hears every text from the open on, since an answer may
  // come with the upgrade. The outcome is for the caller to await (WebSocketOpening).
  std::shared_ptr<Settlement<void>> open(const QNetworkRequest& request,
                                         std::function<void(const QString&)> onText);
  // Keeps the socket once its opening succeeded.
  void adopt();
  // From now on the end of the stream and its errors are reported too.
  void subscribe(std::function<void()> onClosed, std::function<void()> onFailed);
  // Ends an opening at once.
  void abortOpening() { opening_.reset(); }
  // Ends the opening or closes the channel normally; the close is not awaited: it is bounded
  // and only its coroutine holds the socket.
  void close();

  bool exists() const { return channel_ != nullptr || opening_ != nullptr; }
  bool isOpen() const { return channel_ != nullptr; }
  bool isConnected() const;
  // False when the socket did not take the whole text.
  bool sendText(const QString& text);
  void sendAudio(const QByteArray& chunk);
  int closeCode() const;
  QString closeReason() const;
  QString errorString() const;

private:
  Clock& clock_;
  std::unique_ptr<WebSocketOpening> opening_;
  WebSocketChannel channel_;
};

}  // namespace tirva
