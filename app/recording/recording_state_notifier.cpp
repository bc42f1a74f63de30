/*
 * Runs one consultation recording at a time: it opens a reconnecting socket, streams microphone or
 * test audio through it and passes the backend's messages to the callbacks. A session moves from
 * idle through connecting, recording (reconnecting during a drop) and waitingForTranscript back to
 * idle, and cleanup() is where its resources are released. Work resumes after suspensions and
 * timers, so continuations first check that they still count, by start token, session number,
 * patient generation or socket serial. The template binding outlives a session and is sent again
 * on each connection.
 */
#include "app/recording/recording_state_notifier.h"

#include "app/platform/audio_input_devices.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/platform/preferences_store.h"
#include "app/recording/audio_config.h"
#include "app/recording/audio_helper.h"
#include "app/recording/background_disposal.h"
#include "app/recording/field_protection_notifier.h"
#include "app/recording/microphone_activation.h"
#include "app/recording/microphone_start_exception.h"
#include "app/recording/patient_form_service.h"
#include "app/recording/session_phase_state.h"
#include "app/recording/test_audio.h"
#include "app/recording/translation_state.h"
#include "app/recording/voice_mode_state_notifier.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace tirva {

namespace {

// An error that carries only a message reads "Exception: <message>" in the user texts.
QString errorForm(const std::exception_ptr& error) {
  // The pointer must hold an exception, since rethrowing a null one is undefined. A microphone
  // error is caught ahead of TirvaError and keeps its bare message, while a TirvaError with the
  // message "x" reads "Exception: x".
  try {
    std::rethrow_exception(error);
  } catch (const MicrophoneStartException& e) {
    return e.message();
  } catch (const TirvaError& e) {
    return QStringLiteral("Exception: ") + e.message();
  } catch (...) {
    return describeError(error);
  }
}

// Reconnecting counts as streaming, so audio captured during a drop still goes to the socket,
// which buffers it, and a stop during a drop takes the same path as one while recording.
bool isStreaming(RecordingState state) {
  return state == RecordingState::recording || state == RecordingState::reconnecting;
}

}  // namespace

// The members below are built from services_, not from the moved-from parameter. Members are
// initialised in the order of their declaration, so services_ has to stay declared ahead of them.
RecordingStateNotifier::RecordingStateNotifier(RecordingSessionServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      testAudio_(std::make_unique<TestAudio>(services_.clock, services_.testAudioFolder)),
      ownershipReporter_(services_.protection),
      fieldDictation_(
          std::make_unique<FieldDictation>(services_, static_cast<FieldDictationHost&>(*this))),
      batchTimer_(services_.clock.createTimer()),
      finalTranscriptTimer_(services_.clock.createTimer()),
      tickTimer_(services_.clock.createTimer()) {
  ownershipReporter_.setSender(this);
  connect(batchTimer_.get(), &ClockTimer::timeout, this, [this] { processBatch(); });
  connect(finalTranscriptTimer_.get(), &ClockTimer::timeout, this,
          [this] { onFinalTranscriptTimeout(); });
}

RecordingStateNotifier::~RecordingStateNotifier() {
  dispose();
}

void RecordingStateNotifier::dispose() {
  if (disposed_) return;
  // Set before the clean-up because retireSocket() reads it: sockets are then disposed of at once
  // instead of being kept open to deliver what they still hold. It also makes the destructor's
  // call do nothing after an explicit dispose().
  disposed_ = true;
  logInfo(QStringLiteral("[CLEANUP] Disposing recording state provider"));
  // A forced stop that does not wait for the microphone (the clean-up releases it in the
  // background), so that a running session completes while the callbacks are still set.
  if (state_.state == RecordingState::connecting) {
    // A start that is still connecting ends without asking for completion, whereas forceClose()
    // asks for it whenever the state is not idle.
    cancelConnecting(generation_);
  } else {
    forceClose(generation_);
  }
  // Sockets of ended sessions that still deliver their audio end with the application.
  for (const std::weak_ptr<ResilientWebSocket>& retiring : std::exchange(retiringSockets_, {})) {
    disposeSocket(retiring.lock());
  }
  onServerMessage_ = nullptr;
  onComplete_ = nullptr;
  onError_ = nullptr;
}

void RecordingStateNotifier::setCallbacks(std::function<void(const QString&)> onServerMessage,
                                          std::function<void(const QString&)> onError,
                                          std::function<void()> onComplete) {
  // Each callback may be empty; the places that call one test it first. Passing new ones replaces
  // all three together.
  onServerMessage_ = std::move(onServerMessage);
  onError_ = std::move(onError);
  onComplete_ = std::move(onComplete);
}

void RecordingStateNotifier::setState(const RecordingStateData& next) {
  // Equal data emits nothing, so listeners wake only for a real change. state_ is replaced before
  // the signal, which lets them read the new values from it.
  if (next == state_) return;
  state_ = next;
  emit stateChanged();
}

void RecordingStateNotifier::logStateChange(RecordingState to, const QString& suffix) {
  // The old state is read from state_, so this has to be called before changeState(); afterwards
  // both sides of the arrow would show the new state.
  logInfo(QStringLiteral("[RECORDING] State change: ") + recordingStateText(state_.state) +
          QStringLiteral(" → ") + recordingStateName(to) + suffix);
}

// ---- start

QCoro::Task<> RecordingStateNotifier::start(QString patientId, StartOptions options) {
  logInfo(QStringLiteral("[RECORDING] State change: ") + recordingStateText(state_.state) +
          QStringLiteral(" → connecting"));
  if (patientId.isEmpty()) {
    logWarning(QStringLiteral("[RECORDING] Error: Patient ID is empty"));
    reportError(kMissingPatientText);
    co_return;
  }
  // Tested before startToken_ moves, so a second start during a running session is ignored without
  // making that session's token stale.
  if (state_.state != RecordingState::idle) {
    logWarning(QStringLiteral("[RECORDING] Warning: Already in state ") +
               recordingStateText(state_.state) + QStringLiteral(", ignoring start request"));
    co_return;
  }
  // The token identifies this start attempt and is tested after each suspension. sessionNumber_
  // tells two sessions of the same patient apart, which generation_ cannot do, because a start
  // leaves it unchanged.
  const quint64 token = ++startToken_;
  ++sessionNumber_;
  // Also takes back what an earlier session may have left: a pending send dialog and the no-audio
  // cue.
  changeState({.state = RecordingState::connecting,
               .patientId = std::optional<QString>(patientId),
               .pendingAction = RecordingAction::none,
               .silentAudioDetected = false});
  resetVoiceAndPhase(QStringLiteral("recording start"));
  // Translation is an extra to the recording, so a failure here is logged and the start goes on.
  try {
    if (options.translate) {
      services_.translation.startSession();
    } else {
      services_.translation.reset();
    }
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] translation reset failed (non-fatal): ") +
               describeError(std::current_exception()));
  }

  // This object may be destroyed while a co_await is suspended. After each one self has to be
  // tested before any member is touched, which is why !self stands ahead of !isLive(token) in the
  // checks.
  QPointer<RecordingStateNotifier> self(this);
  bool useTestAudio = false;
  try {
    // A preference that is absent or cannot be read leaves the microphone as the source.
    useTestAudio = (co_await services_.preferences.getBool(kUseTestAudioKey)).value_or(false);
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] Could not read the test-audio preference: ") +
               describeError(std::current_exception()));
  }
  if (!self || !isLive(token)) co_return;
  if (useTestAudio) {
    logInfo(QStringLiteral("[RECORDING] 🎵 Test audio mode activated"));
    co_await startTestAudioSession(patientId, token);
  } else {
    co_await startMicrophoneSession(patientId, std::move(options), token);
  }
}

QCoro::Task<> RecordingStateNotifier::startMicrophoneSession(QString patientId,
                                                             StartOptions options, quint64 token) {
  // The order is permission, socket, device choice, microphone. Nothing is open yet when the
  // permission is refused, and no audio is captured before there is a connection to carry it.
  QPointer<RecordingStateNotifier> self(this);
  std::optional<MicrophonePermission> answer;
  try {
    answer = co_await services_.permission.request();
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] Microphone permission request failed: ") +
               describeError(std::current_exception()));
  }
  if (!self || !isLive(token)) co_return;
  // A request that threw leaves the answer empty, which is unequal to granted and so ends as a
  // plain denial. Permanently denied and restricted share one code, because neither is lifted by
  // asking again.
  if (answer != MicrophonePermission::granted) {
    // Idle comes ahead of the error report, so a handler that starts again at once is not turned
    // away as already running.
    changeState({.state = RecordingState::idle});
    const bool permanent = answer == MicrophonePermission::permanentlyDenied ||
                           answer == MicrophonePermission::restricted;
    microphoneError(permanent ? MicrophoneStartException::kPermissionPermanentlyDenied
                              : MicrophoneStartException::kPermissionDenied);
    co_return;
  }

  SocketPtr socket;
  HelperPtr helper;
  std::exception_ptr failure;
  try {
    const QUrl url =
        sessionAddress(services_.webSocketBase(), patientId,
                       {options.outputMode, options.outputModeRecommendation, options.translate});
    // The patient id is part of the path, so path and query are cut and a fixed tail is logged in
    // their place.
    logInfo(QStringLiteral("[WEBSOCKET] Connecting with resilience to: ") +
            url.toString(QUrl::RemovePath | QUrl::RemoveQuery) +
            QStringLiteral("/stream-ambient/[redacted]"));
    socket = makeSocket(url, QStringLiteral("[RECORDING]"));
    // The socket's connected report makes onSocketState() send frames through sessionSocket_,
    // which is why makeSocket() fills that member before connecting.
    co_await socket->connect();
    if (!self) co_return;
    // A stop, a patient switch or the disposal may have ended this attempt while it was
    // connecting. The attempt then releases only what it opened itself and leaves the state to
    // whoever ended it.
    if (!isLive(token)) {
      abandon(socket, helper);
      co_return;
    }
    logInfo(QStringLiteral("[WEBSOCKET] Connected successfully with resilience"));
    logInfo(QStringLiteral("[RECORDING] Starting microphone recording..."));
    std::optional<AudioInputDevice> device = options.device;
    // A device named by the caller wins and the saved one is not looked up. If neither exists, the
    // value stays empty and the log calls it "default".
    if (!device) {
      device = co_await savedMicrophone(services_.preferences, services_.capture);
      if (!self) co_return;
      if (!isLive(token)) {
        abandon(socket, helper);
        co_return;
      }
    }
    helper = makeAudioHelper();
    // Stored before the activation so that a clean-up during the wait finds the helper and can
    // dispose of it, and so that the format callback can read its measured values.
    audioHelper_ = helper;
    // A named local: GCC 12 mishandles a lambda temporary inside co_await.
    std::function<bool()> stillWanted = [self, token] { return self && self->isLive(token); };
    // The check passed along answers false once the notifier is gone or the start is superseded,
    // so the activation can tell that its result is no longer wanted.
    co_await activateMicrophone(services_.clock, helper, device, std::move(stillWanted));
    if (!self) co_return;
    if (!isLive(token)) {
      abandon(socket, helper);
      co_return;
    }
    logInfo(QStringLiteral("[RECORDING] Microphone recording started with device: ") +
            (device ? device->label : QStringLiteral("default")));
    // Still in connecting, where onData drops chunks, so the negotiated format is handed to the
    // socket ahead of the first audio. With an unknown or zero rate the requested format sent on
    // connecting stays the last word.
    if (helper->sampleRate().value_or(0) > 0)
      sendMeasuredAudioConfig(QStringLiteral("[WEBSOCKET] Sent negotiated audio config: "));
    logInfo(QStringLiteral("[RECORDING] State change: connecting → recording"));
    // This opens the gate in onData: from here on chunks reach the socket.
    changeState({.state = RecordingState::recording});
    // Not awaited: a QCoro task runs at once up to its first suspension and continues on its own,
    // so a slow read of the stored duration does not hold up the recording.
    startSessionTimer();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!isLive(token)) {
    // The start was cancelled meanwhile; its error is nobody's news.
    abandon(socket, helper);
    co_return;
  }
  logWarning(QStringLiteral("[RECORDING] Error during start: ") + describeError(failure));
  // A microphone error goes out as its code, so that the receiver can choose a text. Others become
  // a sentence: a TirvaError with the message "x" reads "Failed to start: Exception: x".
  try {
    std::rethrow_exception(failure);
  } catch (const MicrophoneStartException& e) {
    microphoneError(e.code());
  } catch (...) {
    reportError(QStringLiteral("Failed to start: ") + errorForm(failure));
  }
  changeState({.state = RecordingState::idle});
  // The socket and helper are released through the members that hold them. false means the failed
  // start brings no completion by itself; an end message still waiting in the batch can.
  cleanup(QStringLiteral("Error during start."), false);
}

QCoro::Task<> RecordingStateNotifier::startTestAudioSession(QString patientId, quint64 token) {
  // Differs from the microphone path in that it asks for no permission and creates no audio
  // helper: the chunks come from a file, and their end stops the session.
  QPointer<RecordingStateNotifier> self(this);
  logInfo(QStringLiteral("[RECORDING] Starting test audio recording for patient: [redacted]"));
  std::exception_ptr failure;
  try {
    std::optional<QString> sample;
    try {
      sample = co_await services_.preferences.getString(kSelectedTestAudioKey);
    } catch (...) {
      logWarning(QStringLiteral("[RECORDING] Could not read the test-audio sample: ") +
                 describeError(std::current_exception()));
    }
    if (!self) co_return;
    if (!isLive(token)) co_return;
    // Another sample named in the preference is only logged; the file that plays is the same
    // either way.
    if (sample && *sample != TestAudio::kFileName) {
      logInfo(QStringLiteral("[RECORDING] Release mode: falling back to test_audio.pcm "
                             "(requested: ") +
              *sample + u')');
    }
    logInfo(QStringLiteral("[RECORDING] Using test audio file: ") + TestAudio::kFileName);
    const QUrl url = testAudioSessionAddress(services_.webSocketBase(), patientId);
    logInfo(QStringLiteral("[WEBSOCKET] Connecting with resilience to: ") +
            url.toString(QUrl::RemovePath) + QStringLiteral("/stream-ambient/[redacted]"));
    SocketPtr socket = makeSocket(url, QStringLiteral("[TEST_AUDIO]"));
    co_await socket->connect();
    if (!self) co_return;
    if (!isLive(token)) {
      abandon(socket, nullptr);
      co_return;
    }
    logInfo(
        QStringLiteral("[WEBSOCKET] Connected successfully with resilience for test audio "
                       "mode"));
    logInfo(QStringLiteral("[RECORDING] Starting test audio streaming..."));
    changeState({.state = RecordingState::recording});
    startSessionTimer();
    // The stream callbacks compare this serial with the current socket's, so playback left over
    // from an ended session can neither feed, stop nor fail a later one.
    const quint64 serial = sessionSocketSerial_;
    testAudio_->streamPcmFile(
        [this, self, serial](const QByteArray& chunk) {
          if (self && isCurrentSocket(serial) && isStreaming(state_.state))
            sessionSocket_->send(chunk);
        },
        [this, self, serial] {
          if (!self || !isCurrentSocket(serial)) return;
          logInfo(QStringLiteral("[RECORDING] Test audio playback completed"));
          // The end of the file acts like a normal stop: the backend gets recording_stopped and
          // the session waits for the final transcript.
          stop();
        },
        [this, self, serial](const QString& error) {
          if (!self || !isCurrentSocket(serial)) return;
          logWarning(QStringLiteral("[RECORDING] Test audio error: ") + error);
          reportError(QStringLiteral("Test audio playback failed: ") + error);
          cleanup(QStringLiteral("Test audio error."), false);
        });
    logInfo(QStringLiteral("[RECORDING] Test audio recording started successfully"));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!isLive(token)) co_return;
  logWarning(QStringLiteral("[RECORDING] Failed to start test audio recording: ") +
             describeError(failure));
  logWarning(QStringLiteral("[RECORDING] Test audio failed: ") + describeError(failure));
  changeState({.state = RecordingState::idle});
  reportError(QStringLiteral("Test audio playback failed: ") + errorForm(failure));
  // The socket opened for the attempt goes with it.
  cleanup(QStringLiteral("Test audio failed."), false);
}

RecordingStateNotifier::SocketPtr RecordingStateNotifier::makeSocket(const QUrl& url,
                                                                     const QString& tag) {
  // The handlers name their socket: a socket of an earlier session never acts for this one.
  const quint64 serial = ++socketSerial_;
  QPointer<RecordingStateNotifier> self(this);
  ResilientWebSocket::Handlers handlers{[self, serial](const SocketMessage& message) {
                                          if (self && self->isCurrentSocket(serial))
                                            self->onSocketMessage(message);
                                        },
                                        [self, serial, tag](ConnectionState state) {
                                          if (self && self->isCurrentSocket(serial))
                                            self->onSocketState(state, tag);
                                        },
                                        [self, serial, tag](const QString& reason) {
                                          if (self && self->isCurrentSocket(serial))
                                            self->onSocketFailure(reason, tag);
                                        }};
  auto socket = std::make_shared<ResilientWebSocket>(services_.clock, url, services_.tokenProvider,
                                                     std::move(handlers));
  // Pointer and serial have to change together: frames are sent through the one, and reports are
  // accepted or dropped by the other.
  sessionSocket_ = socket;
  sessionSocketSerial_ = serial;
  return socket;
}

RecordingStateNotifier::HelperPtr RecordingStateNotifier::makeAudioHelper() {
  QPointer<RecordingStateNotifier> self(this);
  AudioHelper::Callbacks callbacks;
  // Audio goes out only while streaming; anything arriving in another state is dropped.
  callbacks.onData = [self](const QByteArray& chunk) {
    // The socket is looked up for each chunk instead of being captured, so a helper that still
    // delivers after a clean-up finds none and its audio is dropped.
    if (self && self->sessionSocket_ && isStreaming(self->state_.state))
      self->sessionSocket_->send(chunk);
  };
  callbacks.onAudioResumed = [self] {
    if (self) self->clearNoAudio();
  };
  callbacks.onSilentAudio = [self](double level) {
    if (self) self->setNoAudio(level);
  };
  callbacks.onFormatAnomaly = [self](const QString& anomaly) {
    if (!self) return;
    logWarning(QStringLiteral("[RECORDING] Audio format anomaly: ") + anomaly);
    // The correction goes out as a further audio_config frame marked as measured. Without a known
    // rate there is nothing to correct with, and the anomaly is only logged.
    if (self->audioHelper_ && self->audioHelper_->sampleRate() && self->sessionSocket_)
      self->sendMeasuredAudioConfig(QStringLiteral("[WEBSOCKET] Sent corrected audio config: "));
  };
  return std::make_shared<AudioHelper>(services_.clock, services_.capture, services_.preferences,
                                       services_.diagnostics, std::move(callbacks));
}

void RecordingStateNotifier::microphoneError(const QString& code) {
  logWarning(QStringLiteral("[RECORDING] Microphone error: ") + code);
  // The callback gets the bare code and translates it itself. Without one, a notice is shown under
  // a translation key, where a code other than the two tested below reads as a plain denial.
  if (onError_) {
    onError_(code);
    return;
  }
  const QString textKey = code == MicrophoneStartException::kPermissionPermanentlyDenied
                              ? QStringLiteral("error.recording.micPermanentlyDenied")
                          : code == MicrophoneStartException::kDeviceUnavailable
                              ? QStringLiteral("error.recording.micUnavailable")
                              : QStringLiteral("error.recording.micDenied");
  if (!services_.notices ||
      !services_.notices->showWarning(QStringLiteral("microphone.header"), textKey)) {
    logWarning(
        QStringLiteral("[RECORDING] No callback and no navigator context; microphone "
                       "error not shown to user"));
  }
}

void RecordingStateNotifier::reportError(const QString& text) {
  // Without a callback the text is dropped; unlike microphoneError() there is no notice to fall
  // back on.
  if (onError_) onError_(text);
}

void RecordingStateNotifier::abandon(const SocketPtr& socket, const HelperPtr& helper) {
  logInfo(QStringLiteral("[RECORDING] Start superseded, releasing what it opened"));
  // The members are cleared only while they still point at this attempt's objects, because a newer
  // start may already have stored its own there.
  if (socket && sessionSocket_ == socket) sessionSocket_.reset();
  if (helper && audioHelper_ == helper) audioHelper_.reset();
  disposeSocket(socket);
  disposeAudio(helper);
}

void RecordingStateNotifier::disposeSocket(SocketPtr socket) {
  disposeInBackground(std::move(socket),
                      QStringLiteral("[CLEANUP] Error disposing resilience service: "));
}

void RecordingStateNotifier::retireSocket(SocketPtr socket) {
  if (disposed_) {
    disposeSocket(std::move(socket));
    return;
  }
  // What the socket still holds (the audio of a stop during a drop, or of a flush) goes out
  // before it closes. The backend gets the format once more on each connection this takes;
  // the rest of the session's replay belongs to a session that has ended.
  std::erase_if(retiringSockets_, [](const std::weak_ptr<ResilientWebSocket>& retiring) {
    return retiring.expired();
  });
  // Has to come before the move below, which empties the pointer. The list holds weak pointers, so
  // it does not keep a socket alive once its delivery has ended.
  retiringSockets_.push_back(socket);
  endInBackground(
      std::move(socket),
      [](ResilientWebSocket& owned) { return owned.retire({requestedAudioConfig()}); },
      QStringLiteral("[CLEANUP] Error disposing resilience service: "));
}

void RecordingStateNotifier::disposeAudio(HelperPtr helper) {
  disposeInBackground(std::move(helper), QStringLiteral("[CLEANUP] Error stopping audio: "));
}

// ---- socket reports

void RecordingStateNotifier::onSocketState(ConnectionState state, const QString& tag) {
  if (state == ConnectionState::reconnecting) {
    // After a stop the session only waits for its end: the final-transcript wait goes on, and
    // a reconnect within it may still carry the buffered stop and bring the final transcript.
    if (state_.state != RecordingState::recording) {
      logInfo(tag + QStringLiteral(" Connection lost in state ") +
              recordingStateText(state_.state) + QStringLiteral(", reconnecting"));
      return;
    }
    logInfo(tag + QStringLiteral(" State change: ") + recordingStateText(state_.state) +
            QStringLiteral(" → reconnecting"));
    // Only a running recording changes over. The microphone keeps going, and chunks continue to be
    // passed to the socket until it is connected again.
    changeState({.state = RecordingState::reconnecting});
    return;
  }
  if (state != ConnectionState::connected) return;
  // Runs before the socket flushes its buffer, so the backend knows the format, the template
  // and the doctor's fields before any buffered audio.
  sendRequestedAudioConfig();
  // Template and locked fields are sent again on each connection, the first included, so the
  // session does not depend on what the backend remembers from before a drop.
  replayTemplate();
  sendLockedFields();
  // On the first connection the state is still connecting and the start itself moves it on. After
  // a stop it is waitingForTranscript and has to stay so, or the microphone gate would count as
  // open again.
  if (state_.state == RecordingState::reconnecting) {
    logInfo(tag + QStringLiteral(" State change: reconnecting → recording"));
    changeState({.state = RecordingState::recording});
  }
}

void RecordingStateNotifier::onSocketFailure(const QString& reason, const QString& tag) {
  const QString socketTag =
      tag == QLatin1String("[TEST_AUDIO]") ? tag : QStringLiteral("[WEBSOCKET]");
  if (reason == QLatin1String("AUTH_EXPIRED")) {
    logWarning(socketTag + QStringLiteral(" Reconnection failed: authentication expired"));
    reportError(QStringLiteral("AUTH_EXPIRED"));
  } else if (reason == QLatin1String("POLICY_VIOLATION")) {
    logWarning(socketTag + QStringLiteral(" Session rejected by server (policy violation)"));
    reportError(QStringLiteral("SESSION_REJECTED"));
  } else {
    logWarning(socketTag + QStringLiteral(" Reconnection failed after ") + reason +
               QStringLiteral(" seconds"));
    // In this branch the reason is the number of seconds: "30" becomes "CONNECTION_LOST:30", the
    // form that sessionErrorText() takes apart.
    reportError(QStringLiteral("CONNECTION_LOST:") + reason);
  }
  // The error is reported first and completion follows, so a handler knows of the lost connection
  // by the time the session completes.
  cleanup(QStringLiteral("Reconnection failed"), true);
}

void RecordingStateNotifier::onSocketMessage(const SocketMessage& message) {
  if (const QByteArray* bytes = std::get_if<QByteArray>(&message)) {
    logWarning(QStringLiteral("[WEBSOCKET] Received unexpected binary message: %1 bytes")
                   .arg(bytes->size()));
    return;
  }
  const QString& text = std::get<QString>(message);
  if (text.trimmed().isEmpty()) {
    logInfo(QStringLiteral("[WEBSOCKET] Skipping empty message"));
    return;
  }
  pendingMessages_.append(text);
  batchTimer_->start(kBatchDelay, true);
  const std::optional<Json> parsed = parseJson(text.toUtf8());
  const std::optional<QString> status = parsed ? messageStatus(*parsed) : std::nullopt;
  // These statuses do not wait for the batch delay. The whole list is processed, so texts that
  // arrived earlier still go first. A recording_complete is not among them and waits for the
  // timer.
  if (status == session_status::kTranscriptionComplete || status == session_status::kError ||
      status == session_status::kStopAcknowledged) {
    batchTimer_->stop();
    processBatch();
  }
}

void RecordingStateNotifier::processBatch() {
  // The list is emptied before anything is handled, because an end message leads into cleanup(),
  // which processes whatever is still pending. Otherwise the same texts would be handed on twice.
  const QStringList batch = std::exchange(pendingMessages_, {});
  for (const QString& text : batch) {
    if (text.trimmed().isEmpty()) {
      logInfo(QStringLiteral("[WEBSOCKET] Skipping empty message in batch"));
      continue;
    }
    const std::optional<Json> parsed = parseJson(text.toUtf8());
    if (!parsed || !parsed->is_object()) {
      // Keeps a flood out of the log: in a batch of six or more, texts that cannot be parsed are
      // skipped silently.
      if (batch.size() <= 5)
        logWarning(QStringLiteral("[WEBSOCKET] Error parsing server message: not a JSON object"));
      continue;
    }
    const std::optional<QString> status = messageStatus(*parsed);
    if (status == session_status::kTranscriptionComplete ||
        status == session_status::kRecordingComplete) {
      const bool final = status == session_status::kTranscriptionComplete;
      logInfo(final ? QStringLiteral("[WEBSOCKET] Received final transcript completion signal")
                    : QStringLiteral("[WEBSOCKET] Received recording_complete signal"));
      if (final) logStateChange(RecordingState::idle);
      changeState({.state = RecordingState::idle});
      finalTranscriptTimer_->stop();
      // The end message is handed on before the clean-up, so the receiver has the last text when
      // completion runs. Whatever follows it in the batch is dropped: of a,
      // transcription_complete, b only the first two are handed on.
      handOn(text);
      endFromBatch(final ? QStringLiteral("Final transcript received")
                         : QStringLiteral("Recording complete received"));
      return;
    }
    if (status == session_status::kNoAudioWarning) {
      // These notices only switch the cue and are not handed on. A warning that repeats while the
      // cue is already showing changes nothing.
      if (memberText(*parsed, "state") == QLatin1String("resolved")) {
        clearNoAudio();
      } else if (memberText(*parsed, "state") == QLatin1String("warning") &&
                 !state_.silentAudioDetected) {
        logInfo(QStringLiteral("[RECORDING] Backend reports no speech - showing no-audio cue"));
        changeState({.silentAudioDetected = true});
      }
      continue;
    }
    // The acknowledgement ends nothing: the wait for the final transcript and its timer go on.
    if (status == session_status::kStopAcknowledged) {
      logInfo(QStringLiteral("[WEBSOCKET] Backend acknowledged recording stop"));
      continue;
    }
    if (status == session_status::kError) {
      logWarning(QStringLiteral("[WEBSOCKET] Received error from server"));
      // A server error reaches the error callback, not the message callback, with a general text
      // when it brings none. It ends the session with completion, and the rest of the batch is
      // dropped.
      const QString message = memberText(*parsed, "message");
      reportError(message.isEmpty() ? QStringLiteral("Transcription service error") : message);
      finalTranscriptTimer_->stop();
      endFromBatch(QStringLiteral("Server error received"));
      return;
    }
    handOn(text);
  }
}

void RecordingStateNotifier::endFromBatch(const QString& reason) {
  // Inside a clean-up the running one finishes the job, with completion, once.
  if (cleaningUp_) {
    // cleanup() reads this flag once processBatch() has returned and then completes even if its
    // caller did not ask for it.
    batchEndedSession_ = true;
    return;
  }
  cleanup(reason, true);
}

void RecordingStateNotifier::handOn(const QString& text) {
  if (onServerMessage_) onServerMessage_(text);
}

// ---- client frames

void RecordingStateNotifier::sendRequestedAudioConfig() {
  if (!sessionSocket_) {
    logWarning(
        QStringLiteral("[WEBSOCKET] Cannot send audio config - resilience service not available"));
    return;
  }
  if (sessionSocket_->sendText(requestedAudioConfig())) {
    logInfo(QStringLiteral("[WEBSOCKET] Sent audio configuration as TEXT: 16kHz, mono, PCM16"));
  } else {
    logWarning(QStringLiteral("[WEBSOCKET] Error sending audio config via resilience: not sent"));
  }
}

void RecordingStateNotifier::sendMeasuredAudioConfig(const QString& logPrefix) {
  if (!sessionSocket_ || !audioHelper_) return;
  const std::optional<int> rate = audioHelper_->sampleRate();
  const std::optional<int> channels = audioHelper_->channels();
  sessionSocket_->sendText(measuredAudioConfig(rate, channels, audioHelper_->bitsPerSample()));
  // The prefix decides only how the log line ends; the frame is the same for a negotiated and a
  // corrected format.
  const bool negotiated = logPrefix.contains(QStringLiteral("negotiated"));
  logInfo(logPrefix + QStringLiteral("%1Hz %2ch ").arg(rate.value_or(0)).arg(channels.value_or(1)) +
          (negotiated ? QStringLiteral("(from MF)") : QStringLiteral("(measured)")));
}

void RecordingStateNotifier::replayTemplate() {
  if (!templateBinding_) return;
  const std::optional<QString>& sessionPatient = state_.patientId;
  // Only two known, different patients block the replay. It keeps one patient's texts out of
  // another's session.
  if (templateBinding_->patientId && sessionPatient &&
      *templateBinding_->patientId != *sessionPatient) {
    logInfo(QStringLiteral("[TEMPLATE] replay skipped - template belongs to another patient"));
    return;
  }
  // A template chosen before a patient was known takes on the patient of the session that first
  // sends it.
  if (!templateBinding_->patientId)
    templateBinding_ = templateBinding_->withPatientId(sessionPatient);
  // The texts come from the form as it is now, not from the time of binding, so a reconnect does
  // not send the backend back to older contents.
  const Json columns = services_.form.form().toDatabaseMap();
  const Json custom = columns.value("custom_fields", Json::object());
  Json texts = Json::object();
  QStringList keys(templateBinding_->fieldKeys.begin(), templateBinding_->fieldKeys.end());
  // The key set has no fixed order; sorting makes repeated replays build their texts in the same
  // sequence.
  keys.sort();
  for (const QString& key : keys) {
    const std::string name = key.toStdString();
    // A key is looked up among the form's columns first and then among the custom fields; a key
    // found in neither gets "". The container "custom_fields" is kept out, since it would pass for
    // a column and go out as one block of JSON.
    if (name != "custom_fields" && columns.contains(name)) {
      texts[name] = memberText(columns, name.c_str());
    } else {
      texts[name] = custom.is_object() ? memberText(custom, name.c_str()) : QString();
    }
  }
  sendTemplateApplied(texts);
}

void RecordingStateNotifier::sendLockedFields() {
  QStringList locked(services_.protection.state().lockedFields.begin(),
                     services_.protection.state().lockedFields.end());
  // Each lock is sent as an edit, in a repeatable order. sendOwnership() holds them back while the
  // form shows another patient than the session.
  locked.sort();
  for (const QString& key : locked) sendOwnership(true, key);
}

bool RecordingStateNotifier::sendTemplateApplied(const Json& fieldTexts) {
  if (!templateBinding_) return false;
  // A template may be bound while no session runs. The result is then false, but the binding stays
  // and is replayed when a session connects.
  if (!sessionSocket_) {
    logInfo(QStringLiteral("[TEMPLATE] template_applied not sent - no session socket"));
    return false;
  }
  const bool sent = sessionSocket_->sendText(templateAppliedMessage(
      templateBinding_->templateId, templateBinding_->templateName, fieldTexts));
  logInfo(QStringLiteral("[TEMPLATE] template_applied \"[redacted]\" (%1 categories) sent=%2")
              .arg(fieldTexts.size())
              .arg(sent ? QStringLiteral("true") : QStringLiteral("false")));
  return sent;
}

bool RecordingStateNotifier::sendTemplateCleared() {
  // The binding goes first, whatever happens to the frame, so a later connection has no template
  // to replay. The sync call below then passes on an empty binding, and the saved one is cleared
  // for a known patient.
  templateBinding_.reset();
  if (services_.syncTemplateExemptKeys) services_.syncTemplateExemptKeys(templateBinding_);
  if (state_.patientId && !state_.patientId->isEmpty() && services_.saveTemplateBinding)
    services_.saveTemplateBinding(*state_.patientId, std::nullopt);
  if (!sessionSocket_) {
    logInfo(QStringLiteral("[TEMPLATE] template_cleared not sent - no session socket"));
    return false;
  }
  try {
    const bool sent = sessionSocket_->sendText(templateClearedMessage());
    logInfo(QStringLiteral("[TEMPLATE] template_cleared sent=") +
            (sent ? QStringLiteral("true") : QStringLiteral("false")));
    return sent;
  } catch (...) {
    logWarning(QStringLiteral("[TEMPLATE] Error sending template_cleared: ") +
               describeError(std::current_exception()));
    return false;
  }
}

bool RecordingStateNotifier::sendTemplateFieldUpdated(const QString& field, const QString& text) {
  // Edits are reported only for fields the bound template names; for the others the answer is
  // false and nothing is sent.
  if (!templateBinding_ || !templateBinding_->fieldKeys.contains(field)) return false;
  if (!sessionSocket_) {
    logInfo(QStringLiteral("[TEMPLATE] template_field_updated not sent - no session socket"));
    return false;
  }
  const bool sent = sessionSocket_->sendText(templateFieldUpdatedMessage(field, text));
  logInfo(QStringLiteral("[TEMPLATE] template_field_updated field=%1 (%2 chars) sent=%3")
              .arg(field)
              .arg(text.size())
              .arg(sent ? QStringLiteral("true") : QStringLiteral("false")));
  return sent;
}

bool RecordingStateNotifier::sendOwnership(bool edited, const QString& key) {
  // The lock has to belong to the session's patient. With patient B's form open while A's session
  // runs, nothing is sent, so A's fields stay unaffected.
  const QString formPatient = services_.form.patientId();
  if (!sessionSocket_ || !state_.patientId || formPatient.isEmpty() ||
      formPatient != *state_.patientId)
    return false;
  const bool sent = sessionSocket_->sendText(fieldOwnershipMessage(edited, key));
  logInfo(QStringLiteral("[FIELD_PROTECTION] %1 field=%2 sent=%3")
              .arg(edited ? QStringLiteral("field_edited") : QStringLiteral("field_unlocked"), key,
                   sent ? QStringLiteral("true") : QStringLiteral("false")));
  return sent;
}

bool RecordingStateNotifier::bindTemplate(const QString& templateId, const QString& templateName,
                                          const Json& fieldTexts, std::optional<QString> docMap,
                                          std::optional<WordDocumentRef> wordDocument) {
  TemplateBinding binding;
  binding.templateId = templateId;
  binding.templateName = templateName;
  // Texts that are no object leave the binding without field keys, and the frame then carries an
  // empty object.
  if (fieldTexts.is_object()) {
    for (const auto& [key, value] : fieldTexts.items())
      binding.fieldKeys.insert(QString::fromStdString(key));
  }
  binding.patientId = state_.patientId;
  // Copied, not moved, because the save below still tests docMap.
  binding.docMap = docMap;
  binding.wordDocument = std::move(wordDocument);
  templateBinding_ = binding;
  if (services_.syncTemplateExemptKeys) services_.syncTemplateExemptKeys(templateBinding_);
  // The choice is saved only for a template that comes with a docMap and only once a patient is
  // known.
  if (docMap && state_.patientId && !state_.patientId->isEmpty() && services_.saveTemplateBinding)
    services_.saveTemplateBinding(*state_.patientId, templateId);
  return sendTemplateApplied(fieldTexts);
}

void RecordingStateNotifier::restoreTemplateBinding(const QSet<QString>& fieldKeys,
                                                    std::optional<QString> docMap,
                                                    const QString& templateId,
                                                    const QString& templateName) {
  // A binding already held for this patient wins over the restored one, so reloading a form does
  // not replace a fresher choice.
  if (templateBinding_ && templateBinding_->patientId == state_.patientId) return;
  if (fieldKeys.isEmpty() && !docMap) return;
  // Nothing is sent here; replayTemplate() passes the restored binding on at the next connection.
  // The Word document is not restored and stays empty.
  templateBinding_ = TemplateBinding{templateId,       templateName,      fieldKeys,
                                     state_.patientId, std::move(docMap), std::nullopt};
  if (services_.syncTemplateExemptKeys) services_.syncTemplateExemptKeys(templateBinding_);
  logInfo(QStringLiteral("[TEMPLATE] Restored persisted template binding"));
}

// ---- no-audio state, voice mode and phase

void RecordingStateNotifier::setNoAudio(double level) {
  logInfo(QStringLiteral("[RECORDING] Silent audio detected callback triggered, amplitude: ") +
          QString::number(level));
  // The local level check and the backend's notice share this flag, so either of them can take
  // back a cue the other has set.
  changeState({.silentAudioDetected = true});
}

void RecordingStateNotifier::clearNoAudio() {
  if (!state_.silentAudioDetected) return;
  logInfo(QStringLiteral("[RECORDING] Audio resumed - clearing no-audio state"));
  changeState({.silentAudioDetected = false});
}

void RecordingStateNotifier::resetVoiceAndPhase(const QString& context) {
  // Each reset has its own guard: a failure in the first must neither skip the second nor break
  // off the start or clean-up that called this.
  try {
    services_.voiceMode.reset();
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] voice_mode reset failed during ") + context +
               QStringLiteral(" (non-fatal): ") + describeError(std::current_exception()));
  }
  try {
    services_.sessionPhase.reset();
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] session_phase reset failed during ") + context +
               QStringLiteral(" (non-fatal): ") + describeError(std::current_exception()));
  }
}

// ---- stop and clean-up

QCoro::Task<> RecordingStateNotifier::stop(bool force) {
  // Taken before the first suspension, so that after the microphone has closed a patient switch in
  // between can be recognised.
  const quint64 generation = generation_;
  logInfo(QStringLiteral("[RECORDING] Stop requested. Force: %1, Current state: ")
              .arg(force ? QStringLiteral("true") : QStringLiteral("false")) +
          recordingStateText(state_.state));
  // While a field dictation is the target, the stop belongs to it. It ends normally only when
  // recording and unforced; a forced stop or one during connecting resets it, and in other states
  // an unforced stop does nothing.
  if (state_.targetFieldName) {
    if (!force && state_.state == RecordingState::recording) {
      co_await fieldDictation_->stop();
    } else if (force || state_.state == RecordingState::connecting) {
      fieldDictation_->forceReset();
    }
    co_return;
  }
  if (state_.state == RecordingState::connecting) {
    cancelConnecting(generation);
    co_return;
  }
  QPointer<RecordingStateNotifier> self(this);
  if (isStreaming(state_.state)) {
    const RecordingState from = state_.state;
    const quint64 session = sessionNumber_;
    // Taken out of the member before waiting, so a clean-up that runs meanwhile does not dispose
    // of the same helper a second time.
    if (HelperPtr helper = std::exchange(audioHelper_, nullptr)) {
      // The state stays streaming during this wait, so chunks delivered while the microphone
      // closes still pass the check in onData and go out ahead of recording_stopped.
      co_await helper->dispose();
      if (!self) co_return;
      // A completion, a patient switch or another stop may have ended this session meanwhile.
      if (!isStreaming(state_.state) || session != sessionNumber_ || generation != generation_) {
        logInfo(QStringLiteral("[RECORDING] Stop superseded: the session already ended"));
        co_return;
      }
    }
    logInfo(QStringLiteral("[RECORDING] Microphone recording stopped"));
    TestAudio::stop();
    logInfo(QStringLiteral("[RECORDING] Test audio streaming stopped"));
    if (!force) {
      if (sessionSocket_) {
        // While the socket reconnects the message waits in its buffer.
        sessionSocket_->send(recordingStoppedMessage());
        logInfo(QStringLiteral("[WEBSOCKET] Sent recording_stopped via resilience service"));
      }
      logInfo(QStringLiteral("[RECORDING] State change: ") + recordingStateText(from) +
              QStringLiteral(" → waitingForTranscript"));
      changeState({.state = RecordingState::waitingForTranscript});
      // The timeout hands this to cleanup(), which leaves the state alone if another patient has
      // been bound since.
      stopGeneration_ = generation;
      finalTranscriptTimer_->start(kFinalTranscriptWait, true);
      logInfo(QStringLiteral("[RECORDING] Waiting for final transcript..."));
      // The socket stays open. The session now ends with an end message, a server error, a failed
      // reconnect or the timer, whichever comes first.
      co_return;
    }
  }
  // An unforced stop while idle or already waiting for the transcript falls through here without
  // any effect.
  if (force) forceClose(generation);
}

QCoro::Task<> RecordingStateNotifier::endMainRecording() {
  QPointer<RecordingStateNotifier> self(this);
  // stop() returns as soon as the wait for the transcript begins, so the loop below is what holds
  // the caller until the session is over. Any change of state_ wakes it, and it then tests again.
  // When idle or connecting it returns at once.
  if (isStreaming(state_.state)) co_await stop(false);
  // The final transcript still belongs to the consultation; its wait is bounded by
  // kFinalTranscriptWait.
  while (self && state_.state == RecordingState::waitingForTranscript)
    co_await qCoro(this, &RecordingStateNotifier::stateChanged);
}

QCoro::Task<> RecordingStateNotifier::startFieldRecording(QString field, QString currentText,
                                                          QString patientId) {
  co_await fieldDictation_->start(std::move(field), std::move(currentText), std::move(patientId));
}

QCoro::Task<> RecordingStateNotifier::stopFieldRecording() {
  co_await fieldDictation_->stop();
}

void RecordingStateNotifier::forceResetFieldRecording() {
  fieldDictation_->forceReset();
}

void RecordingStateNotifier::cancelConnecting(quint64 generation) {
  logInfo(QStringLiteral("[RECORDING] Cancelling connection attempt"));
  cleanup(QStringLiteral("Connection cancelled by user"), false, generation);
  // cleanup() leaves the state alone on a generation mismatch; this makes sure that connecting
  // does not outlast the cancellation.
  if (state_.state != RecordingState::idle) changeState({.state = RecordingState::idle});
}

void RecordingStateNotifier::forceClose(quint64 generation) {
  logInfo(QStringLiteral("[RECORDING] Force closing, cleaning up resources"));
  finalTranscriptTimer_->stop();
  if (!pendingMessages_.isEmpty()) {
    logInfo(QStringLiteral("[RECORDING] Dropping %1 pending messages on force-close")
                .arg(pendingMessages_.size()));
    // Has to happen before cleanup(), which would otherwise process these texts and hand them on.
    // A forced stop gives them up.
    pendingMessages_.clear();
  }
  batchTimer_->stop();
  // Completion is asked for only if a session was under way. A forced stop while idle just
  // releases what may be left.
  cleanup(QStringLiteral("Forced stop"), state_.state != RecordingState::idle, generation);
}

void RecordingStateNotifier::onFinalTranscriptTimeout() {
  logInfo(QStringLiteral("[RECORDING] Final transcript timeout reached"));
  // The session may have ended or a new one begun by the time the timer fires. If it is still
  // waiting, it completes without the final transcript.
  if (state_.state == RecordingState::waitingForTranscript)
    cleanup(QStringLiteral("Final transcript timeout"), true, stopGeneration_);
}

QCoro::Task<> RecordingStateNotifier::stopRecordingAndShowSendDialog() {
  logInfo(QStringLiteral("[RECORDING] stopRecordingAndShowSendDialog invoked. Current state: ") +
          recordingStateText(state_.state));
  QPointer<RecordingStateNotifier> self(this);
  const quint64 generation = generation_;
  try {
    // Only a recording with a live connection gets the normal stop and its wait for the
    // transcript. While connecting, reconnecting or already waiting, the stop is forced, so the
    // dialog does not hang on the network.
    if (state_.state == RecordingState::recording) {
      co_await stop(false);
    } else if (state_.state != RecordingState::idle) {
      co_await stop(true);
    }
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] Error stopping before showing send dialog: ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  // The send dialog belongs to the patient that was stopped, not to one opened meanwhile.
  if (generation != generation_) {
    logInfo(QStringLiteral("[RECORDING] Send dialog skipped: the patient changed during the stop"));
    co_return;
  }
  // Also reached when the stop threw, and possibly with the final transcript still pending,
  // because stop(false) returns once that wait begins.
  changeState({.pendingAction = RecordingAction::shouldShowSendDialog});
}

void RecordingStateNotifier::cleanup(const QString& reason, bool complete,
                                     std::optional<quint64> generation) {
  logInfo(QStringLiteral("[CLEANUP] Starting cleanup: ") + reason);
  // Comes first, so that a start still suspended finds itself superseded and does not carry on
  // with the resources released below.
  invalidateStart();
  if (!pendingMessages_.isEmpty()) {
    batchTimer_->stop();
    // With the flag set, an end message in this last batch is only noted and does not call
    // cleanup() again. A call with complete = false and a waiting transcription_complete therefore
    // still completes, and does so once.
    cleaningUp_ = true;
    batchEndedSession_ = false;
    processBatch();
    cleaningUp_ = false;
    complete = complete || std::exchange(batchEndedSession_, false);
  }
  // Emptied before the socket is retired, so that nothing called from here on sends through it.
  if (SocketPtr socket = std::exchange(sessionSocket_, nullptr)) {
    logInfo(QStringLiteral("[CLEANUP] Disposing resilience service"));
    retireSocket(std::move(socket));
  }
  fieldDictation_->release(reason);
  finalTranscriptTimer_->stop();
  batchTimer_->stop();
  // Has to be read before the stopwatch is cleared. 120 stored seconds and a run of 45 give 165;
  // without a running stopwatch the result is the base alone.
  const std::chrono::milliseconds finalElapsed = baseElapsed_ + stopwatchElapsed();
  stopwatchStartedAtMs_.reset();
  tickTimer_->stop();
  disposeAudio(std::exchange(audioHelper_, nullptr));
  TestAudio::stop();
  logInfo(QStringLiteral("[CLEANUP] Test audio streaming stopped"));
  // The resources are released in any case, but state, voice mode and completion belong to the
  // patient now bound, so a clean-up begun for an earlier one ends here. A call without a
  // generation passes this test.
  if (generation && *generation != generation_) {
    logInfo(QStringLiteral("[CLEANUP] Generation mismatch (%1 vs %2), skipping state update")
                .arg(*generation)
                .arg(generation_));
    return;
  }
  logStateChange(RecordingState::idle);
  changeState({.state = RecordingState::idle, .elapsed = finalElapsed});
  resetVoiceAndPhase(QStringLiteral("cleanup"));
  // Runs after the state has changed, so the callback finds the notifier idle with the final
  // duration. On a patient switch the previous patient is still bound at this point.
  if (complete && onComplete_) onComplete_();
  logInfo(QStringLiteral("[CLEANUP] Cleanup complete"));
}

void RecordingStateNotifier::setIdle() {
  // An idle notifier returns early, so completion is not reported again for a session that has
  // already ended.
  if (state_.state == RecordingState::idle) return;
  logStateChange(RecordingState::idle, QStringLiteral(" (via setIdle)"));
  cleanup(QStringLiteral("setIdle"), true);
}

void RecordingStateNotifier::setPatientId(const QString& patientId) {
  bindPatient(patientId);
}

void RecordingStateNotifier::clearPatientId() {
  bindPatient(std::nullopt);
}

void RecordingStateNotifier::bindPatient(const std::optional<QString>& patientId) {
  // Binding the same patient again must not end a running session or set its time back to zero.
  if (state_.patientId == patientId) {
    changeState({.patientId = patientId});
    return;
  }
  // A dictation belongs to its patient: it ends without a report.
  if (fieldDictation_->isActive()) fieldDictation_->forceReset();
  // A session of the previous patient ends here, with completion first so that its form is
  // saved to its own row; a start still connecting is cancelled.
  if (state_.state == RecordingState::connecting) {
    cleanup(QStringLiteral("Connection cancelled by patient switch"), false);
  } else if (state_.state != RecordingState::idle) {
    finalTranscriptTimer_->stop();
    cleanup(QStringLiteral("Patient switch"), true);
  }
  invalidateStart();
  // Comes after the completion above, which still finds the old binding. A binding without a
  // patient survives the switch; clearing the patient drops any that names one, since a known id
  // is unequal to none.
  if (templateBinding_ && templateBinding_->patientId &&
      *templateBinding_->patientId != patientId) {
    templateBinding_.reset();
    if (services_.syncTemplateExemptKeys) services_.syncTemplateExemptKeys(templateBinding_);
  }
  // Raised only after the clean-up, which still had to update the old session. From here on stops,
  // timer ticks and duration reads that began for the previous patient recognise that they are
  // outdated.
  ++generation_;
  ++sessionNumber_;
  tickTimer_->stop();
  stopwatchStartedAtMs_.reset();
  baseElapsed_ = std::chrono::milliseconds{0};
  batchTimer_->stop();
  // Texts left from the previous patient are dropped, since handing them on now would put them
  // into the new patient's form.
  pendingMessages_.clear();
  resetVoiceAndPhase(QStringLiteral("patient switch"));
  changeState({.patientId = patientId, .elapsed = std::chrono::milliseconds{0}});
}

void RecordingStateNotifier::loadInitialElapsed(std::chrono::milliseconds duration) {
  // Ignored during a session, whose ticks set the time themselves from the stored seconds that
  // startSessionTimer() reads.
  if (state_.state == RecordingState::idle) changeState({.elapsed = duration});
}

void RecordingStateNotifier::clearState() {
  // Ends a field dictation and puts the state back to its defaults. The main session's socket,
  // microphone and timers are not touched here; ending those is the work of stop() and cleanup().
  fieldDictation_->release(QStringLiteral("clearState"));
  resetVoiceAndPhase(QStringLiteral("clearState"));
  setState(RecordingStateData{});
}

void RecordingStateNotifier::clearPendingAction() {
  // The request for the send dialog stays in the state until it is taken back here or by the next
  // start.
  changeState({.pendingAction = RecordingAction::none});
}

// ---- session timer

std::chrono::milliseconds RecordingStateNotifier::stopwatchElapsed() const {
  if (!stopwatchStartedAtMs_) return std::chrono::milliseconds{0};
  return std::chrono::milliseconds{services_.clock.elapsedMs() - *stopwatchStartedAtMs_};
}

QCoro::Task<> RecordingStateNotifier::startSessionTimer() {
  // Both numbers are needed after the read: the generation reveals another patient, the session
  // number a new recording of the same one.
  const quint64 generation = generation_;
  const quint64 session = sessionNumber_;
  const QString patientId = state_.patientId.value_or(QString());
  QPointer<RecordingStateNotifier> self(this);
  StoredDurationReader& durations = services_.durations;
  qint64 seconds = 0;
  try {
    // No stored duration counts as 0. A failed read is logged and counts as 0 too, so the
    // recording still gets a running time.
    seconds = (co_await durations.storedSeconds(patientId)).value_or(0);
  } catch (...) {
    if (!self || generation != generation_) co_return;
    logWarning(QStringLiteral("[TIMER] Could not fetch dauer: ") +
               describeError(std::current_exception()));
  }
  // The read belongs to one patient and one session; a later one owns the timer.
  if (!self || generation != generation_ || session != sessionNumber_ || !isStreaming(state_.state))
    co_return;
  baseElapsed_ = std::chrono::seconds{seconds};
  stopwatchStartedAtMs_ = services_.clock.elapsedMs();
  // Each session gets a new timer, and replacing the old one also drops its connection. The lambda
  // may keep the raw pointer, because it runs only on that timer's own signal.
  tickTimer_ = services_.clock.createTimer();
  ClockTimer* timer = tickTimer_.get();
  connect(timer, &ClockTimer::timeout, this, [this, timer, generation] {
    // A tick that comes after a patient switch stops its timer instead of writing the old
    // patient's time into the new state.
    if (generation != generation_) {
      timer->stop();
      return;
    }
    // With 120 stored seconds and 5 on the stopwatch the state shows 125.
    changeState({.elapsed = stopwatchElapsed() + baseElapsed_});
  });
  tickTimer_->start(kTick, false);
}

}  // namespace tirva
