// The session's start with the microphone or the test audio, the socket and audio helper it
// opens, and the release of what a superseded start opened.
#include "app/recording/session/recording_state_notifier.h"

#include "app/platform/audio/audio_input_devices.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/audio/microphone_activation.h"
#include "app/recording/audio/microphone_start_exception.h"
#include "app/recording/audio/test_audio.h"
#include "app/recording/services/background_disposal.h"
#include "app/recording/session_state/translation_state.h"

#include <QPointer>

namespace tirva {

namespace {

// An error that carries only a message reads "Exception: <message>" in the user texts.
QString errorForm(const std::exception_ptr& error) {
  // Rethrowing lets the catch clauses choose the text by type: a microphone error shows its bare
  // message, another TirvaError gets the prefix, and anything else is left to describeError.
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

}  // namespace

// Takes the session from idle to connecting, then runs either the test audio or the microphone
// variant. A start in another state is ignored. The token ties this coroutine to its attempt:
// cleanup invalidates it, so after a suspension the code checks first that the notifier still
// exists and then that the token is live, before it touches members again.
QCoro::Task<> RecordingStateNotifier::start(QString patientId, StartOptions options) {
  logInfo(QStringLiteral("[RECORDING] State change: ") + recordingStateText(state_.state) +
          QStringLiteral(" → connecting"));
  if (patientId.isEmpty()) {
    logWarning(QStringLiteral("[RECORDING] Error: Patient ID is empty"));
    reportError(kMissingPatientText);
    co_return;
  }
  if (state_.state != RecordingState::idle) {
    logWarning(QStringLiteral("[RECORDING] Warning: Already in state ") +
               recordingStateText(state_.state) + QStringLiteral(", ignoring start request"));
    co_return;
  }
  // Taken before the first suspension, so that a stop arriving during the waits below can already
  // invalidate this attempt.
  const quint64 token = epochs_.beginStart();
  changeState({.state = RecordingState::connecting,
               .patientId = std::optional<QString>(patientId),
               .pendingAction = RecordingAction::none,
               .silentAudioDetected = false});
  resetVoiceAndPhase(QStringLiteral("recording start"));
  try {
    // A failing translation must not prevent the recording, so errors here are logged and the
    // start goes on.
    if (options.translate) {
      services_.translation.startSession();
    } else {
      services_.translation.reset();
    }
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] translation reset failed (non-fatal): ") +
               describeError(std::current_exception()));
  }

  // Becomes null when the notifier is destroyed while the coroutine is suspended; `this` may not
  // be used after that.
  QPointer<RecordingStateNotifier> self(this);
  bool useTestAudio = false;
  try {
    // A missing or unreadable preference counts as false and leads to the microphone.
    useTestAudio = (co_await services_.preferences.getBool(kUseTestAudioKey)).value_or(false);
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] Could not read the test-audio preference: ") +
               describeError(std::current_exception()));
  }
  // `self` has to be tested first, because `epochs_` is a member of the object that may be gone.
  if (!self || !epochs_.isLive(token)) co_return;
  if (useTestAudio) {
    logInfo(QStringLiteral("[RECORDING] 🎵 Test audio mode activated"));
    co_await startTestAudioSession(patientId, token);
  } else {
    co_await startMicrophoneSession(patientId, std::move(options), token);
  }
}

// Asks for the permission, connects the socket, picks the device, activates the microphone and
// only then reports `recording`. The socket comes first so that the audio has somewhere to go. A
// start that was superseded on the way releases just its own socket and helper through abandon,
// while a real failure of a live start is reported and goes through cleanup.
QCoro::Task<> RecordingStateNotifier::startMicrophoneSession(QString patientId,
                                                             StartOptions options, quint64 token) {
  QPointer<RecordingStateNotifier> self(this);
  // Stays empty when the request throws or gives no answer. Empty is neither granted nor
  // permanent, so it ends as a plain denial below.
  std::optional<MicrophonePermission> answer;
  try {
    answer = co_await services_.permission.request();
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] Microphone permission request failed: ") +
               describeError(std::current_exception()));
  }
  if (!self || !epochs_.isLive(token)) co_return;
  if (answer != MicrophonePermission::granted) {
    // Nothing has been opened yet, so going back to idle is enough and no cleanup is needed.
    changeState({.state = RecordingState::idle});
    // A restricted microphone is reported with the same code as a permanent denial.
    const bool permanent = answer == MicrophonePermission::permanentlyDenied ||
                           answer == MicrophonePermission::restricted;
    microphoneError(permanent ? MicrophoneStartException::kPermissionPermanentlyDenied
                              : MicrophoneStartException::kPermissionDenied);
    co_return;
  }

  // Declared outside the try block so that the code after it can still release what the failed or
  // cancelled attempt opened.
  SocketPtr socket;
  HelperPtr helper;
  // The error is kept and handled after the try block, where it is first decided whether this
  // start still counts.
  std::exception_ptr failure;
  try {
    const QUrl url =
        sessionAddress(services_.webSocketBase(), patientId,
                       {options.outputMode, options.outputModeRecommendation, options.translate});
    // Path and query are cut from the logged address because it is built with the patient id.
    logInfo(QStringLiteral("[WEBSOCKET] Connecting with resilience to: ") +
            url.toString(QUrl::RemovePath | QUrl::RemoveQuery) +
            QStringLiteral("/stream-ambient/[redacted]"));
    socket = makeSocket(url, QStringLiteral("[RECORDING]"));
    co_await socket->connect();
    // With the notifier gone there is nothing to call abandon on, so this check returns without
    // it; the next one handles a notifier that lives on but has moved past this start.
    if (!self) co_return;
    if (!epochs_.isLive(token)) {
      abandon(socket, helper);
      co_return;
    }
    logInfo(QStringLiteral("[WEBSOCKET] Connected successfully with resilience"));
    logInfo(QStringLiteral("[RECORDING] Starting microphone recording..."));
    // A device given in the options wins over the saved one. If neither exists, the activation
    // gets an empty value, logged as "default".
    std::optional<AudioInputDevice> device = options.device;
    if (!device) {
      device = co_await savedMicrophone(services_.preferences, services_.capture);
      if (!self) co_return;
      if (!epochs_.isLive(token)) {
        abandon(socket, helper);
        co_return;
      }
    }
    helper = makeAudioHelper();
    // Stored before the activation is awaited, so that a stop during the wait finds the helper in
    // cleanup and the anomaly callback can read its sample rate. The local copy keeps it alive
    // even if the member is emptied meanwhile.
    audioHelper_ = helper;
    // A named local: GCC 12 mishandles a lambda temporary inside co_await.
    std::function<bool()> stillWanted = [self, token] {
      return self && self->epochs_.isLive(token);
    };
    co_await activateMicrophone(services_.clock, helper, device, std::move(stillWanted));
    if (!self) co_return;
    if (!epochs_.isLive(token)) {
      abandon(socket, helper);
      co_return;
    }
    logInfo(QStringLiteral("[RECORDING] Microphone recording started with device: ") +
            (device ? device->label : QStringLiteral("default")));
    // The configuration is sent only when the helper knows a positive rate; an unknown rate counts
    // as 0 and sends nothing.
    if (helper->sampleRate().value_or(0) > 0)
      sendMeasuredAudioConfig(QStringLiteral("[WEBSOCKET] Sent negotiated audio config: "));
    logInfo(QStringLiteral("[RECORDING] State change: connecting → recording"));
    changeState({.state = RecordingState::recording});
    startSessionTimer();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!epochs_.isLive(token)) {
    // The start was cancelled meanwhile; its error is nobody's news.
    abandon(socket, helper);
    co_return;
  }
  logWarning(QStringLiteral("[RECORDING] Error during start: ") + describeError(failure));
  // A microphone error is passed on as its code, from which microphoneError chooses the text.
  // Others become a sentence: a TirvaError with the message "X" reads "Failed to start: Exception:
  // X".
  try {
    std::rethrow_exception(failure);
  } catch (const MicrophoneStartException& e) {
    microphoneError(e.code());
  } catch (...) {
    reportError(QStringLiteral("Failed to start: ") + errorForm(failure));
  }
  changeState({.state = RecordingState::idle});
  // `false` keeps the failed start from being reported as a completed session, unless a pending
  // text ends the session while cleanup drains the batch. No generation is given, so the state
  // update is not skipped.
  cleanup(QStringLiteral("Error during start."), false);
}

// Follows the microphone variant with the same liveness checks, but streams a file instead: it
// asks for no permission and creates no audio helper, so only the socket needs releasing when the
// start is superseded.
QCoro::Task<> RecordingStateNotifier::startTestAudioSession(QString patientId, quint64 token) {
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
    if (!epochs_.isLive(token)) co_return;
    // A stored choice of another sample is only logged; the file played is TestAudio::kFileName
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
    if (!epochs_.isLive(token)) {
      abandon(socket, nullptr);
      co_return;
    }
    logInfo(
        QStringLiteral("[WEBSOCKET] Connected successfully with resilience for test audio "
                       "mode"));
    logInfo(QStringLiteral("[RECORDING] Starting test audio streaming..."));
    changeState({.state = RecordingState::recording});
    startSessionTimer();
    // The playback callbacks run long after this coroutine has returned, so they compare this
    // serial instead of the start token. Once another socket is current, they do nothing.
    const quint64 serial = sockets_.currentSerial();
    testAudio_->streamPcmFile(
        [this, self, serial](const QByteArray& chunk) {
          // `self` is tested before the members because the captured `this` may dangle once the
          // notifier is destroyed.
          if (self && sockets_.isCurrent(serial) && isStreaming(state_.state))
            sockets_.current()->send(chunk);
        },
        [this, self, serial] {
          if (!self || !sockets_.isCurrent(serial)) return;
          logInfo(QStringLiteral("[RECORDING] Test audio playback completed"));
          // The end of the file acts like a user's stop: recording_stopped is sent and the session
          // waits for the final transcript.
          stop();
        },
        [this, self, serial](const QString& error) {
          if (!self || !sockets_.isCurrent(serial)) return;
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
  if (!epochs_.isLive(token)) co_return;
  logWarning(QStringLiteral("[RECORDING] Failed to start test audio recording: ") +
             describeError(failure));
  logWarning(QStringLiteral("[RECORDING] Test audio failed: ") + describeError(failure));
  changeState({.state = RecordingState::idle});
  reportError(QStringLiteral("Test audio playback failed: ") + errorForm(failure));
  // The socket opened for the attempt goes with it.
  cleanup(QStringLiteral("Test audio failed."), false);
}

// Opens a socket through the slot, which passes the new serial to the function that builds the
// handlers. Each handler can therefore check its own socket before it forwards anything. `tag`
// goes along with state changes and failures, not with messages.
RecordingStateNotifier::SocketPtr RecordingStateNotifier::makeSocket(const QUrl& url,
                                                                     const QString& tag) {
  QPointer<RecordingStateNotifier> self(this);
  return sockets_.open(url, [self, tag](quint64 serial) {
    // The handlers name their socket: a socket of an earlier session never acts for this one.
    const auto mine = [self, serial] { return self && self->sockets_.isCurrent(serial); };
    return ResilientWebSocket::Handlers{[self, mine](const SocketMessage& message) {
                                          if (mine()) self->onSocketMessage(message);
                                        },
                                        [self, mine, tag](ConnectionState state) {
                                          if (mine()) self->onSocketState(state, tag);
                                        },
                                        [self, mine, tag](const QString& reason) {
                                          if (mine()) self->onSocketFailure(reason, tag);
                                        }};
  });
}

// Builds the helper with callbacks that hold the notifier weakly. The helper may outlive it, since
// disposeAudio keeps the helper alive in the background until its disposal has settled.
RecordingStateNotifier::HelperPtr RecordingStateNotifier::makeAudioHelper() {
  QPointer<RecordingStateNotifier> self(this);
  AudioHelper::Callbacks callbacks;
  // Audio goes out only while streaming; anything arriving in another state is dropped.
  callbacks.onData = [self](const QByteArray& chunk) {
    if (self && self->sockets_.current() && isStreaming(self->state_.state))
      self->sockets_.current()->send(chunk);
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
    // The corrected configuration needs a stored helper with a known rate and a current socket;
    // without them the anomaly is only logged.
    if (self->audioHelper_ && self->audioHelper_->sampleRate() && self->sockets_.current())
      self->sendMeasuredAudioConfig(QStringLiteral("[WEBSOCKET] Sent corrected audio config: "));
  };
  return std::make_shared<AudioHelper>(services_.clock, services_.capture, services_.preferences,
                                       services_.diagnostics, std::move(callbacks));
}

// Offers the code to the listeners first and falls back to a warning toast only when reportError
// returns false. Codes other than the two tested below get the text for a denied microphone.
void RecordingStateNotifier::microphoneError(const QString& code) {
  logWarning(QStringLiteral("[RECORDING] Microphone error: ") + code);
  if (listeners_.reportError(code)) return;
  const QString textKey = code == MicrophoneStartException::kPermissionPermanentlyDenied
                              ? QStringLiteral("error.recording.micPermanentlyDenied")
                          : code == MicrophoneStartException::kDeviceUnavailable
                              ? QStringLiteral("error.recording.micUnavailable")
                              : QStringLiteral("error.recording.micDenied");
  // The sink is optional, and showWarning answers false when no screen is on show; in both cases
  // the log is all that remains.
  if (!services_.notices ||
      !services_.notices->showWarning(QStringLiteral("microphone.header"), textKey)) {
    logWarning(
        QStringLiteral("[RECORDING] No callback and no navigator context; microphone "
                       "error not shown to user"));
  }
}

void RecordingStateNotifier::reportError(const QString& text) {
  listeners_.reportError(text);
}

// Releases the resources of one superseded start by identity, because a newer start may already
// have stored its own in the members.
void RecordingStateNotifier::abandon(const SocketPtr& socket, const HelperPtr& helper) {
  logInfo(QStringLiteral("[RECORDING] Start superseded, releasing what it opened"));
  sockets_.forget(socket);
  // The member is emptied only if it still holds this helper, so that a newer session keeps its
  // microphone.
  if (helper && audioHelper_ == helper) audioHelper_.reset();
  SessionSocketSlot::dispose(socket);
  disposeAudio(helper);
}

// Returns before the helper has finished closing. An empty pointer is accepted and does nothing,
// which lets callers pass whatever they hold.
void RecordingStateNotifier::disposeAudio(HelperPtr helper) {
  disposeInBackground(std::move(helper), QStringLiteral("[CLEANUP] Error stopping audio: "));
}

}  // namespace tirva
