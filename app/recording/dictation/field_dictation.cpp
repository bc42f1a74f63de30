/*
 * Takes one dictation for a single form field from request to answer: start() ends a running main
 * recording, opens a socket, sends the init message and switches on the microphone, and stop()
 * ends the audio and waits for the server's text. Text frames reach handleMessage(), which drops
 * those of another request and hands a corrected text to the form. Two guards handle overlap:
 * attempt_, compared after the awaits of a start, and the id in request_, compared before a socket
 * event may act on the dictation. Apart from destruction, the endings go through releaseAll(),
 * which raises attempt_ before letting go of microphone, socket and timer.
 */
#include "app/recording/dictation/field_dictation.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/audio/microphone_activation.h"
#include "app/recording/dictation/field_live_transcript_state.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/messages/audio_config.h"
#include "app/recording/messages/session_protocol.h"
#include "app/recording/services/background_disposal.h"
#include "app/recording/services/recording_session_services.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QWebSocket>

#include <algorithm>

namespace tirva {

namespace {

const QString kDictationTag = QStringLiteral("[FIELD_RECORDING] ");

void logField(const QString& text) {
  logInfo(kDictationTag + text);
}

// The states that start() resolves by ending the main recording. Connecting and processing are
// left out because start() has already refused them by the time it asks.
bool mainRecordingRuns(RecordingState state) {
  return state == RecordingState::recording || state == RecordingState::reconnecting ||
         state == RecordingState::waitingForTranscript;
}

// The address without the patient id, for log lines.
QString addressForLog(const QUrl& url) {
  // Path and query are cut off and a fixed text is put in their place, so the patient id in the
  // path cannot reach the log.
  return url.toString(QUrl::RemovePath | QUrl::RemoveQuery) +
         QStringLiteral("/correct-field/[redacted]");
}

// A member's text when it is a string; none otherwise (absent, null, another type).
std::optional<QString> stringMember(const Json& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

}  // namespace

FieldDictation::FieldDictation(const RecordingSessionServices& services, FieldDictationHost& host,
                               QObject* parent)
    : QObject(parent),
      services_(services),
      host_(host),
      processingTimer_(services_.clock.createTimer()) {
  connect(processingTimer_.get(), &ClockTimer::timeout, this, [this] { onProcessingTimeout(); });
}

// A QPointer to this object stays set until the QObject base is destroyed, so the raised attempt_
// is what stops a coroutine that resumes during the teardown. The channel is disconnected before
// its reset, so that a signal from the closing socket cannot run complete() on a half-destroyed
// object.
FieldDictation::~FieldDictation() {
  // The owner clears its state itself; here only the resources go.
  ++attempt_;
  opening_.reset();
  if (channel_) channel_->disconnect(this);
  channel_.reset();
  disposeInBackground(std::exchange(helper_, nullptr),
                      kDictationTag + QStringLiteral("Error stopping audio: "));
}

bool FieldDictation::isActive() const {
  return state().targetFieldName.has_value() || request_ || hasConnection() || helper_;
}

// False during the opening as well, since channel_ is filled only once the upgrade has succeeded,
// and false again as soon as the socket starts to close.
bool FieldDictation::channelOpen() const {
  return channel_ && channel_->state() == QAbstractSocket::ConnectedState;
}

qint64 FieldDictation::nextRequestMicros() {
  // Rising even when the clock stands still or steps back, so two dictations never share an id.
  const qint64 now = services_.clock.now().toMSecsSinceEpoch() * 1000;
  // With the clock at 5000 ms the first call gives 5000000; a second call in the same millisecond
  // compares 5000000 with 5000001 and returns 5000001.
  lastRequestMicros_ = std::max(now, lastRequestMicros_ + 1);
  return lastRequestMicros_;
}

// ---- start

QCoro::Task<> FieldDictation::start(QString field, QString currentText, QString patientId) {
  if (field.isEmpty() || patientId.isEmpty()) {
    logWarning(kDictationTag + QStringLiteral("Rejected: no field or no patient given"));
    co_return;
  }
  if (state().targetFieldName) {
    logWarning(kDictationTag + QStringLiteral("Rejected: field recording already active for ") +
               *state().targetFieldName);
    co_return;
  }
  // No dictation field is set here, so these states belong to the main session, which is neither
  // interrupted nor waited for.
  if (state().state == RecordingState::connecting || state().state == RecordingState::processing) {
    logWarning(kDictationTag + QStringLiteral("Rejected: already in state ") +
               recordingStateText(state().state));
    co_return;
  }
  QPointer<FieldDictation> self(this);
  // Each start takes its own number. Any ending, stop or later start raises attempt_, and this
  // coroutine then finds its copy outdated after its next await and leaves without touching the
  // state.
  const quint64 attempt = ++attempt_;
  std::exception_ptr failure;
  try {
    if (mainRecordingRuns(state().state)) {
      logField(QStringLiteral("Stopping main recording before field recording"));
      co_await host_.endMainRecording();
      // The order matters: self is tested first, because isCurrent() reads a member and the object
      // may have been destroyed during the await.
      if (!self || !isCurrent(attempt)) co_return;
      // The waits let other events in: whoever got here first owns the session.
      if (state().targetFieldName || state().state != RecordingState::idle) {
        logWarning(kDictationTag +
                   QStringLiteral("Rejected: the session changed while the main "
                                  "recording ended (state ") +
                   recordingStateText(state().state) + u')');
        co_return;
      }
    }
    services_.fieldLiveTranscript.clear();
    // Set before the first await of the connect, so a second start() arriving in the meantime sees
    // targetFieldName and is rejected. The success flag of the previous dictation is cleared here
    // too.
    host_.changeRecordingState({.state = RecordingState::connecting,
                                .targetFieldName = std::optional<QString>(field),
                                .fieldCurrentContent = std::optional<QString>(currentText),
                                .fieldPatientId = std::optional<QString>(patientId),
                                .fieldCorrectionSucceeded = false});
    const FieldRequest request = FieldRequest::make(nextRequestMicros(), patientId, field);
    co_await connectChannel(request, currentText, attempt);
    if (!self || !isCurrent(attempt)) co_return;
    co_await startAudio(attempt);
    if (!self || !isCurrent(attempt)) co_return;
    // An early acknowledgement may have set this state already. The check above keeps a dictation
    // that has meanwhile been stopped or moved to processing from being put back to recording.
    host_.changeRecordingState({.state = RecordingState::recording});
    logField(QStringLiteral("Started recording for field: ") + field);
    co_return;
  } catch (...) {
    // Only stored here, because C++ does not allow co_await inside a catch handler and the
    // clean-up below has to wait for the microphone.
    failure = std::current_exception();
  }
  // Overtaken by a reset or another end: that one released everything; nobody waits for news.
  if (!self || !isCurrent(attempt)) co_return;
  logWarning(kDictationTag + QStringLiteral("Error starting field recording: ") + describeError(failure));
  // Taken out before releaseAll(), which would otherwise dispose of it in the background. Here the
  // disposal is awaited, so the caller gets the exception only after the microphone's release has
  // finished or failed.
  HelperPtr helper = std::exchange(helper_, nullptr);
  releaseAll(QStringLiteral("Start failed"), {});
  clearDictationFields(true);
  if (helper) {
    try {
      co_await helper->dispose();
    } catch (...) {
    }
  }
  // The original failure is passed on; an error from the disposal is swallowed so that it cannot
  // replace it. No member is used after that await, so the object may be gone by now.
  std::rethrow_exception(failure);
}

QCoro::Task<> FieldDictation::connectChannel(FieldRequest request, QString currentText,
                                             quint64 attempt) {
  QPointer<FieldDictation> self(this);
  // The local copy lives in the coroutine frame, so the callable lasts through the await even if
  // the dictation is destroyed meanwhile.
  TokenProvider provider = services_.tokenProvider;
  const std::optional<QString> token = co_await provider();
  if (!self || !isCurrent(attempt)) co_return;
  if (!token || token->isEmpty()) throw AuthError({}, {}, kNoTokenText);

  const QUrl url = fieldDictationAddress(services_.webSocketBase(), request.patientId);
  logField(QStringLiteral("Connecting to: ") + addressForLog(url));
  // closeConnection() also resets request_, so the new request may be set only after this call.
  closeConnection(QStringLiteral("Replacing field correction connection"));
  request_ = request;
  QNetworkRequest upgrade(url);
  upgrade.setRawHeader(QByteArrayLiteral("Authorization"),
                       QByteArrayLiteral("Bearer ") + token->toUtf8());
  opening_ = std::make_unique<WebSocketOpening>(
      services_.clock, kOpenLimit, upgrade,
      [this, request](QWebSocket* socket) { listen(socket, request); });
  std::shared_ptr<Settlement<void>> opened = opening_->outcome();
  // The shared outcome is moved into the awaited call, so it stays alive if a reset drops opening_
  // during the wait. The failure comes back as a value and is looked at only after the attempt
  // check, which lets an overtaken start end quietly instead of throwing.
  const std::exception_ptr failure = (co_await WebSocketOpening::resultOf(std::move(opened))).error;
  if (!self || !isCurrent(attempt)) co_return;
  // Moved to a local so that opening_ is empty on both paths: a failure destroys the opening with
  // the throw, a success hands its socket over to channel_.
  std::unique_ptr<WebSocketOpening> opening = std::move(opening_);
  if (failure) {
    logWarning(kDictationTag + QStringLiteral("Failed to connect to WebSocket: ") + describeError(failure));
    throw FieldDictationError(fieldConnectFailureCode(failure));
  }
  channel_ = opening->take();
  // Error and close handlers are attached only now, because failures during the opening already
  // arrive through its outcome. There is no await between taking the socket and this call, so no
  // event loop turn is missed.
  subscribe(request);
  channel_->sendTextMessage(fieldInitMessage(request, currentText));
  logField(QStringLiteral("Sent init message for field: ") + request.field +
           QStringLiteral(" (session: ") + request.logText() + u')');
  Clock& clock = services_.clock;
  // Leaves 500 ms between the init message and the microphone start. If the socket closes in this
  // time, complete() raises attempt_ and start() gives up before asking for the microphone.
  co_await clock.sleep(kInitSettle);
}

// The request is captured by value, so each socket keeps the identity it was opened for, and
// handleMessage() can compare it with whatever request_ holds when a frame arrives.
void FieldDictation::listen(QWebSocket* socket, const FieldRequest& request) {
  // From the open on: frames may come with the upgrade answer.
  connect(socket, &QWebSocket::textMessageReceived, this,
          [this, request](const QString& text) { handleMessage(text, request); });
  connect(socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray& data) {
    logWarning(kDictationTag + QStringLiteral("Error handling message: a binary frame of %1 bytes is no "
                                     "text message")
                          .arg(data.size()));
  });
}

void FieldDictation::subscribe(const FieldRequest& request) {
  QWebSocket* socket = channel_.get();
  // An error is only reported. Clearing the state is left to the disconnected handler below.
  connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this, socket, request] {
            const QString error = socket->errorString();
            logWarning(kDictationTag + QStringLiteral("WebSocket error for session ") + request.logText() +
                       QStringLiteral(": ") + error);
            if (request_ && request_->id == request.id) {
              host_.reportError(QStringLiteral("Connection error: ") + error);
            } else {
              logField(QStringLiteral("Ignoring onError from stale session: ") + request.logText());
            }
          });
  // Sees closes that did not start here, since closeConnection() disconnects this object before
  // closing. A connection lost in the middle of a dictation therefore returns the state to idle
  // through complete().
  connect(socket, &QWebSocket::disconnected, this, [this, request] {
    logField(QStringLiteral("WebSocket closed for session: ") + request.logText());
    if (request_ && request_->id == request.id) {
      logField(QStringLiteral("onDone: Clearing field recording state"));
      complete();
    } else {
      logField(QStringLiteral("Ignoring onDone from stale session: ") + request.logText());
    }
  });
}

QCoro::Task<> FieldDictation::startAudio(quint64 attempt) {
  QPointer<FieldDictation> self(this);
  MicrophonePermissionFacility& permission = services_.permission;
  // Stays empty when the request throws. An empty optional differs from granted, so a failed
  // request ends in the same permission error as a refusal.
  std::optional<MicrophonePermission> answer;
  try {
    answer = co_await permission.request();
  } catch (...) {
    logWarning(kDictationTag + QStringLiteral("Microphone permission request failed: ") +
               describeError(std::current_exception()));
  }
  if (!self || !isCurrent(attempt)) co_return;
  if (answer != MicrophonePermission::granted) throw FieldDictationError(kPermissionRequiredText);

  const std::optional<AudioInputDevice> device =
      co_await savedMicrophone(services_.preferences, services_.capture);
  if (!self || !isCurrent(attempt)) co_return;
  HelperPtr helper = makeAudioHelper();
  // Stored before the activation, so that an ending during the await finds the helper and can
  // dispose of it, and so that its first chunks pass the ownership test in onData.
  helper_ = helper;
  // A named local: GCC 12 mishandles a lambda temporary inside co_await.
  std::function<bool()> stillWanted = [self, attempt] { return self && self->isCurrent(attempt); };
  co_await activateMicrophone(services_.clock, helper, device, std::move(stillWanted));
  if (!self || !isCurrent(attempt)) {
    // Whoever overtook the start released the helper it knew; this one may have started since.
    disposeInBackground(std::move(helper), kDictationTag + QStringLiteral("Error stopping audio: "));
    co_return;
  }
  logInfo(QStringLiteral("[RECORDING] Microphone recording started with device: ") +
          (device ? device->label : QStringLiteral("default")));
  // Sent only if the sample rate is known by now; a rate measured later can still go out through
  // onFormatAnomaly. helper_ is still this helper, because the code that takes it away also raises
  // attempt_.
  if (helper->sampleRate().value_or(0) > 0 && channelOpen())
    sendMeasuredAudioConfig(QStringLiteral("[WEBSOCKET] Sent negotiated audio config: "),
                            QStringLiteral("(from MF, legacy)"));
}

// The callbacks are needed before the helper exists, so they share a slot that receives its
// address afterwards. The address is only compared, never followed, and holds no ownership, so the
// helper is not kept alive by its own callbacks. While the slot is still null, chunks are dropped.
FieldDictation::HelperPtr FieldDictation::makeAudioHelper() {
  QPointer<FieldDictation> self(this);
  AudioHelper::Callbacks callbacks;
  // Chunks of a helper that was let go (a stop, an end) are dropped.
  auto owned = std::make_shared<const AudioHelper*>(nullptr);
  callbacks.onData = [self, owned](const QByteArray& chunk) {
    if (self && self->helper_ && self->helper_.get() == *owned) self->sendAudio(chunk);
  };
  callbacks.onAudioResumed = [self] {
    if (self) self->host_.clearNoAudio();
  };
  callbacks.onSilentAudio = [self](double level) {
    if (self) self->host_.setNoAudio(level);
  };
  callbacks.onFormatAnomaly = [self, owned](const QString& anomaly) {
    if (!self || !self->helper_ || self->helper_.get() != *owned) return;
    logWarning(QStringLiteral("[RECORDING] Audio format anomaly: ") + anomaly);
    if (self->helper_->sampleRate() && self->channelOpen())
      self->sendMeasuredAudioConfig(QStringLiteral("[WEBSOCKET] Sent corrected audio config: "),
                                    QStringLiteral("(measured)"));
  };
  auto helper =
      std::make_shared<AudioHelper>(services_.clock, services_.capture, services_.preferences,
                                    services_.diagnostics, std::move(callbacks));
  *owned = helper.get();
  return helper;
}

void FieldDictation::sendAudio(const QByteArray& chunk) {
  // Audio is not queued: chunks that arrive before the acknowledgement or the end of start() has
  // set the recording state are lost, as are those after it has changed to processing.
  if (!channelOpen() || state().state != RecordingState::recording) return;
  // sendBinaryMessage() returns the number of bytes accepted. A shorter count is logged, and the
  // chunk is not sent again.
  if (channel_->sendBinaryMessage(chunk) != chunk.size())
    logWarning(QStringLiteral("[RECORDING] Error sending audio chunk: ") + channel_->errorString());
}

// Needs a helper in helper_ and an open channel; both callers check this first. The message
// receives the measured values as they are, while the log line shows 0 Hz and 1 channel for
// unknown ones.
void FieldDictation::sendMeasuredAudioConfig(const QString& logPrefix, const QString& source) {
  const std::optional<int> rate = helper_->sampleRate();
  const std::optional<int> channels = helper_->channels();
  channel_->sendTextMessage(measuredAudioConfig(rate, channels, helper_->bitsPerSample()));
  logInfo(logPrefix + QStringLiteral("%1Hz %2ch ").arg(rate.value_or(0)).arg(channels.value_or(1)) +
          source);
}

// ---- stop and the answers

QCoro::Task<> FieldDictation::stop() {
  // A stop while connecting, while already processing or without a dictation does nothing, so a
  // second stop neither repeats the message nor restarts the timer.
  if (!state().targetFieldName || state().state != RecordingState::recording) co_return;
  logField(QStringLiteral("Stopping field recording"));
  // A start still bringing up the microphone (an early acknowledgement) gives up.
  ++attempt_;
  // The microphone goes first, so that no audio follows the stop message.
  HelperPtr helper = std::exchange(helper_, nullptr);
  // If the channel is no longer open the message is skipped, yet the state still goes to
  // processing, and the timer started below ends the wait.
  if (channelOpen() && request_) channel_->sendTextMessage(fieldStopMessage(*request_));
  host_.changeRecordingState({.state = RecordingState::processing});
  processingTimer_->start(kProcessingLimit, true);
  if (!helper) co_return;
  // The time limit is already running, so a slow microphone release does not extend it. Nothing of
  // this object is used after the await, which is why no check for its destruction follows.
  try {
    co_await helper->dispose();
  } catch (...) {
    logWarning(kDictationTag + QStringLiteral("Error stopping audio: ") +
               describeError(std::current_exception()));
  }
}

void FieldDictation::onProcessingTimeout() {
  logField(QStringLiteral("Processing timeout reached after 10 seconds"));
  // Guards against a time-out that fires when the wait is already over. Otherwise the code is
  // reported while the field is still set, and complete() then clears it.
  if (state().state != RecordingState::processing || !state().targetFieldName) return;
  host_.reportError(field_recording_code::kTimeout);
  complete();
}

// A frame has to pass the checks on the request, its field and patient, and the state's patient
// before its kind is acted on. A rejected frame is logged and changes nothing, so the dictation
// keeps waiting.
void FieldDictation::handleMessage(const QString& text, FieldRequest request) {
  const std::optional<Json> parsed = parseJson(text.toUtf8());
  if (!parsed || !parsed->is_object()) {
    logWarning(kDictationTag + QStringLiteral("Error handling message: not a JSON object"));
    return;
  }
  const QString kind = fieldMessageKind(*parsed).value_or(QString());
  if (!request_ || request_->id != request.id) {
    logField(QStringLiteral("Ignoring stale message from inactive session: ") + request.logText());
    return;
  }
  if (request_->field != request.field || request_->patientId != request.patientId) {
    logField(QStringLiteral("Ignoring message with stale field/patient context: field=") +
             request_->field + QStringLiteral(", patient=[redacted]"));
    return;
  }
  // A message without a request_id, or with one that is not a string, is accepted, because the
  // socket it came from already ties it to the request. Only a differing id rejects it.
  const std::optional<QString> requestId = stringMember(*parsed, "request_id");
  if (requestId && *requestId != request.id) {
    logField(QStringLiteral("Ignoring message with mismatched request_id: [redacted] (expected ") +
             request.logText() + u')');
    return;
  }
  if (state().fieldPatientId && *state().fieldPatientId != request.patientId) {
    logField(QStringLiteral("Ignoring message for stale patient context"));
    return;
  }
  logField(QStringLiteral("Received message: ") + kind + QStringLiteral(" for field: ") +
           state().targetFieldName.value_or(QStringLiteral("-")) + QStringLiteral(" (session: ") +
           request.logText() + u')');
  // A kind not listed here, including the empty text for a message with neither status nor type,
  // has been logged above and has no other effect.
  if (kind == QLatin1String("success")) {
    onSuccess(*parsed, request);
  } else if (kind == QLatin1String("error")) {
    onServerError(*parsed);
  } else if (kind == QLatin1String("processing")) {
    onProcessing();
  } else if (kind == QLatin1String("live_transcript")) {
    if (const std::optional<QString> live = stringMember(*parsed, "transcript"))
      services_.fieldLiveTranscript.show(request.field, *live);
  } else if (kind == QLatin1String("init_acknowledged")) {
    logField(QStringLiteral("Init acknowledged for field: ") +
             state().targetFieldName.value_or(QStringLiteral("-")));
    // Only a connecting dictation moves on; a late acknowledgement changes nothing.
    if (state().state == RecordingState::connecting)
      host_.changeRecordingState({.state = RecordingState::recording});
  }
}

void FieldDictation::onSuccess(const Json& message, const FieldRequest& request) {
  // An answer that is not applied leaves the time-out running, so the wait still ends.
  QString field = stringMember(message, "field_name").value_or(QString());
  // An answer that names no field is taken to mean the current one. One that names a different
  // field is ignored, so its text cannot land in the wrong place.
  if (field.isEmpty()) field = state().targetFieldName.value_or(request.field);
  if (field != request.field) {
    logField(QStringLiteral("Ignoring success for unexpected field: ") + field +
             QStringLiteral(" (expected ") + request.field + u')');
    return;
  }
  // Only a missing or non-string value counts as no correction. An empty string passes and is
  // written to the form as the field's new text.
  const std::optional<QString> corrected = stringMember(message, "corrected_text");
  if (!corrected) {
    logField(QStringLiteral("Success without corrected_text, ignoring"));
    return;
  }
  // The form may have moved to another patient during the wait, and this check keeps the text out
  // of that patient's record.
  if (services_.form.patientId() != request.patientId) {
    logField(QStringLiteral("Ignoring success: the form shows another patient"));
    return;
  }
  processingTimer_->stop();
  services_.form.updateField(field, *corrected, FieldUpdateSource::voiceCorrection);
  logField(QStringLiteral("Successfully updated field: ") + field);
  // Set before complete(), whose clean-up leaves this flag alone, so the success remains visible
  // in the idle state until the next start() resets it.
  host_.changeRecordingState({.fieldCorrectionSucceeded = true});
  complete();
}

void FieldDictation::onServerError(const Json& message) {
  processingTimer_->stop();
  // The first non-empty text wins: "error", then "message", then a fixed text, so the report is
  // not blank.
  QString error = stringMember(message, "error").value_or(QString());
  if (error.isEmpty()) error = stringMember(message, "message").value_or(QString());
  if (error.isEmpty()) error = QStringLiteral("Unknown error");
  logWarning(kDictationTag + QStringLiteral("Error from server: ") + error);
  host_.reportError(error);
  complete();
}

void FieldDictation::onProcessing() {
  ++attempt_;  // a start still under way gives up: the speaking part is over
  host_.changeRecordingState({.state = RecordingState::processing});
  // The backend ended the speaking part itself: nothing more is sent, and its answer gets the
  // same time limit as after a stop.
  if (HelperPtr helper = std::exchange(helper_, nullptr))
    disposeInBackground(std::move(helper), kDictationTag + QStringLiteral("Error stopping audio: "));
  // A timer started by stop() is left running: if this message comes 3 s after the stop, 7 s
  // remain rather than a fresh 10.
  if (!processingTimer_->isActive()) processingTimer_->start(kProcessingLimit, true);
}

// ---- endings

void FieldDictation::complete() {
  logField(QStringLiteral("Handling field recording completion"));
  // Releasing comes before clearing, so by the time the state reads idle and a new start() is
  // admitted, the old microphone and socket are detached.
  releaseAll(kDefaultCloseReason, kDictationTag + QStringLiteral("Error stopping audio: "));
  clearDictationFields(true);
  logField(QStringLiteral("Field recording state cleared"));
}

void FieldDictation::forceReset() {
  logField(QStringLiteral("Force resetting field recording state"));
  releaseAll(QStringLiteral("Force reset"),
             kDictationTag + QStringLiteral("Error stopping audio during reset: "));
  clearDictationFields(true);
  logField(QStringLiteral("Field recording state force reset complete"));
}

void FieldDictation::release(const QString& reason) {
  // Lets the session's clean-up call this at any time: without a dictation, the host's state is
  // not touched.
  if (!isActive()) return;
  if (request_ || hasConnection()) logInfo(QStringLiteral("[CLEANUP] Closing WebSocket channel"));
  releaseAll(reason, QStringLiteral("[CLEANUP] Error stopping audio: "));
  // False leaves the recording state to the caller and clears only the three dictation fields.
  clearDictationFields(false);
}

void FieldDictation::releaseAll(const QString& reason, const QString& audioFailureLog) {
  // Raised first, so a suspended start finds itself outdated however the steps below turn out. The
  // calls are safe to repeat, as each step accepts that its resource is already gone.
  ++attempt_;
  if (HelperPtr helper = std::exchange(helper_, nullptr)) {
    logField(QStringLiteral("Stopping audio helper"));
    disposeInBackground(std::move(helper), audioFailureLog);
  }
  closeConnection(reason);
  processingTimer_->stop();
  services_.fieldLiveTranscript.clear();
}

void FieldDictation::closeConnection(const QString& reason) {
  opening_.reset();
  if (channel_) {
    // Without this, the close begun below would come back through the disconnected handler and run
    // complete() a second time.
    channel_->disconnect(this);
    // The lambda captures nothing: clock, channel and reason are parameters, which are kept in the
    // coroutine frame, whereas captures would vanish with the temporary lambda. The close can
    // therefore finish after the dictation is destroyed. Moving channel_ out makes hasConnection()
    // false at once.
    [](Clock& clock, WebSocketChannel channel, QString why) -> QCoro::Task<> {
      if (!co_await closeWebSocketChannel(clock, kCloseLimit, std::move(channel), why))
        logWarning(kDictationTag + QStringLiteral("Error closing WebSocket: no answer within %1 ms")
                              .arg(kCloseLimit.count()));
    }(services_.clock, std::move(channel_), reason);
  }
  // From here on, a late event of the old socket fails the id comparison.
  request_.reset();
}

void FieldDictation::clearDictationFields(bool idle) {
  // An empty optional given explicitly asks for the field to be cleared, unlike a member left out,
  // as in the state-only changes elsewhere, which leaves the field as it is.
  RecordingStateData::Changes changes{.targetFieldName = std::optional<QString>(),
                                      .fieldCurrentContent = std::optional<QString>(),
                                      .fieldPatientId = std::optional<QString>()};
  if (idle) changes.state = RecordingState::idle;
  host_.changeRecordingState(changes);
}

}  // namespace tirva
