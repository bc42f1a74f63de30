#pragma once

#include "app/platform/audio/audio_capture.h"
#include "app/platform/base/json.h"
#include "app/recording/audio/microphone_activation.h"
#include "app/recording/dictation/field_dictation.h"
#include "app/recording/field_protection/field_protection_ownership.h"
#include "app/recording/messages/session_protocol.h"
#include "app/recording/services/recording_session_services.h"
#include "app/recording/session/message_batch.h"
#include "app/recording/session/session_epochs.h"
#include "app/recording/session/session_listeners.h"
#include "app/recording/session/session_socket_slot.h"
#include "app/recording/session/session_stopwatch.h"
#include "app/recording/session/session_template_binding.h"
#include "app/recording/session_state/recording_state.h"
#include "app/recording/socket/resilient_web_socket.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioHelper;
class ClockTimer;
class TestAudio;

// The recording of one consultation: binds the session to a patient, opens the session socket,
// runs the microphone or the test audio, streams, times the session, stops and waits briefly
// for the final transcript, and releases everything in one clean-up. Also keeps the bound
// quick template so that every (re)connect replays it, and reports lock changes to the backend.
// Its second mode is the dictation into one field, which shares the state.
class RecordingStateNotifier : public QObject,
                               public FieldOwnershipSender,
                               private FieldDictationHost {
  Q_OBJECT
  Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
  Q_PROPERTY(qint64 elapsedSeconds READ elapsedSeconds NOTIFY stateChanged)
  Q_PROPERTY(bool silentAudioDetected READ silentAudioDetected NOTIFY stateChanged)

public:
  static constexpr std::chrono::milliseconds kMicrophoneRetryDelay = tirva::kMicrophoneRetryDelay;
  static constexpr std::chrono::milliseconds kFinalTranscriptWait{1500};
  static constexpr std::chrono::milliseconds kBatchDelay = MessageBatch::kBatchDelay;
  static constexpr std::chrono::milliseconds kBatchMaxWait = MessageBatch::kBatchMaxWait;
  static constexpr std::chrono::milliseconds kTick = SessionStopwatch::kTick;
  static inline const QString kUseTestAudioKey = QStringLiteral("use_test_audio");
  static inline const QString kSelectedTestAudioKey = QStringLiteral("selected_test_audio");
  static inline const QString kMissingPatientText =
      QStringLiteral("Aufnahme nicht möglich: Patienten-ID fehlt.");

  struct StartOptions {
    bool translate = false;
    std::optional<QString> outputMode;
    std::optional<QString> outputModeRecommendation;
    std::optional<AudioInputDevice> device;
  };

  explicit RecordingStateNotifier(RecordingSessionServices services, QObject* parent = nullptr);
  // Disposes the holder when that has not happened yet.
  ~RecordingStateNotifier() override;

  const RecordingStateData& state() const { return state_; }
  QString stateName() const { return recordingStateName(state_.state); }
  qint64 elapsedSeconds() const { return state_.elapsed.count() / 1000; }
  bool silentAudioDetected() const { return state_.silentAudioDetected; }
  // Grows with every start and every patient switch: texts of one session never count for
  // another.
  quint64 sessionNumber() const { return epochs_.session(); }
  const std::optional<TemplateBinding>& templateBinding() const { return templates_.current(); }
  // The session socket's state, for tests and diagnostics; none without a socket.
  bool hasSessionSocket() const { return sockets_.current() != nullptr; }
  bool hasAudioHelper() const { return audioHelper_ != nullptr; }
  // Audio the session socket holds while down or flushing; 0 without a socket.
  qint64 bufferedAudioBytes() const {
    return sockets_.current() ? sockets_.current()->bufferedBytes() : 0;
  }

  // Set by the consultation screen before every start.
  void setCallbacks(std::function<void(const QString&)> onServerMessage,
                    std::function<void(const QString&)> onError, std::function<void()> onComplete);

  QCoro::Task<> start(QString patientId, StartOptions options);
  QCoro::Task<> start(QString patientId) { return start(std::move(patientId), StartOptions{}); }
  // While a field is dictated, a stop ends the dictation: normally when it records, otherwise
  // (forced, or still connecting) at once.
  QCoro::Task<> stop(bool force = false);
  QCoro::Task<> stopRecordingAndShowSendDialog();
  void setPatientId(const QString& patientId);
  // Binds the session to no patient (a consultation screen that goes away).
  void clearPatientId();
  // Grows with every change of the bound patient: work started for one patient compares it
  // after its awaits and drops its result when another patient is bound meanwhile.
  quint64 patientGeneration() const { return epochs_.generation(); }
  void loadInitialElapsed(std::chrono::milliseconds duration);
  void clearState();
  void clearPendingAction();
  void setIdle();
  void cleanup(const QString& reason, bool complete, std::optional<quint64> generation = {});
  // Leaving the application: a forced stop (a running session completes first), after which
  // no callback runs any more. A second call does nothing.
  void dispose();

  // Dictation into one field (see FieldDictation): the failures of a start reach the caller.
  QCoro::Task<> startFieldRecording(QString field, QString currentText, QString patientId);
  QCoro::Task<> stopFieldRecording();
  void forceResetFieldRecording();
  const FieldDictation& fieldDictation() const { return *fieldDictation_; }

  // `fieldTexts`: field key -> text as the template apply service hands them over.
  bool bindTemplate(const QString& templateId, const QString& templateName, const Json& fieldTexts,
                    std::optional<QString> docMap, std::optional<WordDocumentRef> wordDocument);
  void restoreTemplateBinding(const QSet<QString>& fieldKeys, std::optional<QString> docMap,
                              const QString& templateId, const QString& templateName);
  bool sendTemplateApplied(const Json& fieldTexts);
  // Drops the binding (the field protection follows, the patient's letter template is
  // forgotten) and tells a live session "template_cleared"; true when that went out.
  bool sendTemplateCleared();
  bool sendTemplateFieldUpdated(const QString& field, const QString& text);
  bool sendOwnership(bool edited, const QString& key) override;

signals:
  void stateChanged();

private:
  using SocketPtr = SessionSocketSlot::SocketPtr;
  using HelperPtr = std::shared_ptr<AudioHelper>;

  void bindPatient(const std::optional<QString>& patientId);
  void setState(const RecordingStateData& next);
  void changeState(RecordingStateData::Changes changes) { setState(state_.copyWith(changes)); }
  void logStateChange(RecordingState to, const QString& suffix = {});
  static bool isStreaming(RecordingState state) {
    return state == RecordingState::recording || state == RecordingState::reconnecting;
  }

  QCoro::Task<> startMicrophoneSession(QString patientId, StartOptions options, quint64 token);
  QCoro::Task<> startTestAudioSession(QString patientId, quint64 token);
  SocketPtr makeSocket(const QUrl& url, const QString& tag);
  HelperPtr makeAudioHelper();
  void microphoneError(const QString& code);
  void reportError(const QString& text) override;

  const RecordingStateData& recordingState() const override { return state_; }
  void changeRecordingState(RecordingStateData::Changes changes) override { changeState(changes); }
  QCoro::Task<> endMainRecording() override;
  void abandon(const SocketPtr& socket, const HelperPtr& helper);
  static void disposeAudio(HelperPtr helper);

  void onSocketState(ConnectionState state, const QString& tag);
  void onSocketFailure(const QString& reason, const QString& tag);
  void onSocketMessage(const SocketMessage& message);
  void processBatch();
  void handOn(const QString& text);
  void endFromBatch(const QString& reason);
  void sendRequestedAudioConfig();
  void sendMeasuredAudioConfig(const QString& logPrefix);
  void sendLockedFields();
  void setNoAudio(double level) override;
  void clearNoAudio() override;
  void resetVoiceAndPhase(const QString& context);

  void cancelConnecting(quint64 generation);
  void forceClose(quint64 generation);

  QCoro::Task<> startSessionTimer();
  void onFinalTranscriptTimeout();

  RecordingSessionServices services_;
  std::unique_ptr<TestAudio> testAudio_;
  FieldOwnershipReporter ownershipReporter_;
  SessionTemplateBinding templates_;
  RecordingStateData state_;
  std::unique_ptr<FieldDictation> fieldDictation_;

  SessionSocketSlot sockets_;
  HelperPtr audioHelper_;
  MessageBatch batch_;
  std::unique_ptr<ClockTimer> finalTranscriptTimer_;
  SessionStopwatch stopwatch_;
  SessionEpochs epochs_;
  bool disposed_ = false;
  SessionListeners listeners_;
};

}  // namespace tirva
