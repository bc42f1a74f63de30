#pragma once

#include "app/platform/base/errors.h"
#include "app/recording/dictation/field_dictation_protocol.h"
#include "app/recording/session_state/recording_state.h"
#include "app/recording/socket/resilient_web_socket.h"
#include "app/recording/socket/web_socket_channel.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioHelper;
class ClockTimer;
struct RecordingSessionServices;

// A dictation that could not start; the message is the code or text the field card shows.
class FieldDictationError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// The recording session whose state the dictation shares.
class FieldDictationHost {
public:
  virtual ~FieldDictationHost() = default;
  virtual const RecordingStateData& recordingState() const = 0;
  virtual void changeRecordingState(RecordingStateData::Changes changes) = 0;
  // Stops a running consultation recording normally and completes once it has ended.
  virtual QCoro::Task<> endMainRecording() = 0;
  // The screen's error callback.
  virtual void reportError(const QString& text) = 0;
  virtual void setNoAudio(double level) = 0;
  virtual void clearNoAudio() = 0;
};

// Dictation into one documentation field: a socket of its own on "/correct-field/<patient>",
// the field's name and text, the microphone as PCM, and after the stop at most 10 s for the
// corrected text, which replaces the field and locks it. Every socket event belongs to the
// request id of its connect and is ignored once that is not the current one; every way out
// releases the microphone and the socket.
class FieldDictation : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kOpenLimit = ResilientWebSocket::kOpenLimit;
  static constexpr std::chrono::milliseconds kInitSettle{500};
  static constexpr std::chrono::milliseconds kProcessingLimit{10'000};
  static constexpr std::chrono::milliseconds kCloseLimit = ResilientWebSocket::kSinkCloseLimit;
  static inline const QString kNoTokenText = QStringLiteral("No authentication token available");
  static inline const QString kPermissionRequiredText =
      QStringLiteral("Microphone permission is required.");
  static inline const QString kDefaultCloseReason = QStringLiteral("Field recording complete");

  // `services` are the recording session's, which outlive the dictation.
  FieldDictation(const RecordingSessionServices& services, FieldDictationHost& host,
                 QObject* parent = nullptr);
  ~FieldDictation() override;

  // Starts a dictation of `field` (its text now: `currentText`) for `patientId`. A running
  // consultation recording is stopped first. Throws FieldDictationError (the connect codes,
  // the permission text), AuthError (no token) or MicrophoneStartException after cleaning up;
  // a start that a reset or another end overtook ends quietly.
  QCoro::Task<> start(QString field, QString currentText, QString patientId);
  // Sends the stop, releases the microphone and waits for the answer (kProcessingLimit).
  QCoro::Task<> stop();
  // Ends whatever the dictation holds, without a report; the state is idle afterwards.
  void forceReset();
  // For the session's own clean-up: releases socket, microphone and timer and clears the
  // dictation's fields; the state itself is the clean-up's. Does nothing when idle.
  void release(const QString& reason);

  // A dictation is set in the state or still holds a socket, an opening or the microphone.
  bool isActive() const;
  bool hasConnection() const { return channel_ != nullptr || opening_ != nullptr; }
  bool hasMicrophone() const { return helper_ != nullptr; }
  const std::optional<FieldRequest>& request() const { return request_; }

private:
  using HelperPtr = std::shared_ptr<AudioHelper>;

  bool isCurrent(quint64 attempt) const { return attempt == attempt_; }
  const RecordingStateData& state() const { return host_.recordingState(); }
  bool channelOpen() const;
  qint64 nextRequestMicros();

  QCoro::Task<> connectChannel(FieldRequest request, QString currentText, quint64 attempt);
  void listen(QWebSocket* socket, const FieldRequest& request);
  void subscribe(const FieldRequest& request);
  QCoro::Task<> startAudio(quint64 attempt);
  HelperPtr makeAudioHelper();
  void sendAudio(const QByteArray& chunk);
  void sendMeasuredAudioConfig(const QString& logPrefix, const QString& source);

  // By value: the listener that calls it may be cut loose while it runs.
  void handleMessage(const QString& text, FieldRequest request);
  void onSuccess(const Json& message, const FieldRequest& request);
  void onServerError(const Json& message);
  void onProcessing();
  void onProcessingTimeout();

  void complete();
  void releaseAll(const QString& reason, const QString& audioFailureLog);
  void closeConnection(const QString& reason);
  void clearDictationFields(bool idle);

  const RecordingSessionServices& services_;
  FieldDictationHost& host_;
  std::unique_ptr<WebSocketOpening> opening_;
  WebSocketChannel channel_;
  std::optional<FieldRequest> request_;
  HelperPtr helper_;
  std::unique_ptr<ClockTimer> processingTimer_;
  quint64 attempt_ = 0;  // grows with every end: a start or stop that was overtaken gives up
  qint64 lastRequestMicros_ = 0;
};

}  // namespace tirva
