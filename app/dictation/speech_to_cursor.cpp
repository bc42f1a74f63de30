// The hotkey's edges, the start, the socket's and the microphone's events, the stop, the
// answers and the endings, each a transition that asks the state first; a "----" section each.
#include "app/dictation/speech_to_cursor.h"

#include "app/config/hotkey_preferences.h"
#include "app/dictation/dictated_text.h"
#include "app/dictation/speech_to_cursor_protocol.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/recording/dictation/field_dictation_protocol.h"
#include "app/recording/messages/audio_config.h"

#include <QNetworkRequest>
#include <QPointer>

namespace tirva {

using speech_state::AwaitingAnswer;
using speech_state::Idle;
using speech_state::Recording;
using speech_state::Starting;
using speech_state::Stopping;

namespace {

// Gives none both for a missing member and for one of another type: {"text": 5} counts as having
// no text, and callers supply their own fallback.
std::optional<QString> stringMember(const Json& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

}  // namespace

// The argument is moved into services_ first, so the other members are built from services_ and
// not from the parameter. Several of them are handed diagnostics_ or the services to work with, so
// those two must be constructed before them.
SpeechToCursor::SpeechToCursor(SpeechToCursorServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      diagnostics_(services_.breadcrumbs, services_.recordingSnapshot),
      hotkey_(services_.desktop, services_.clock, diagnostics_),
      overlay_(services_.desktop, services_.clock),
      socket_(services_.clock),
      microphone_(services_.clock, services_.preferences, services_.microphone, services_.testAudio,
                  services_.audioDiagnostics),
      paste_(services_.automation, diagnostics_),
      maxDurationTimer_(services_.clock.createTimer()),
      processingTimer_(services_.clock.createTimer()) {
  // The timeout goes through the same stop as a key release, so what was said up to the limit is
  // still sent for an answer.
  connect(maxDurationTimer_.get(), &ClockTimer::timeout, this, [this] {
    log(QStringLiteral("Max duration reached (%1 s)").arg(maxDurationSeconds_));
    stopRecordingAndInsert(QStringLiteral("maxDurationTimer"));
  });
  connect(processingTimer_.get(), &ClockTimer::timeout, this, [this] { onProcessingTimeout(); });
}

SpeechToCursor::~SpeechToCursor() {
  // Cleared only while it still points here, so an instance that has since become the active one
  // stays registered.
  if (DictationHotkeyControl::active() == this) DictationHotkeyControl::setActive(nullptr);
  state_ = Idle{};
}

// One line for the traces. While the answer is awaited both attempt flags read false; the socket
// shown as set tells that state from idle.
QString SpeechToCursor::describeState() const {
  const auto set = [](bool value) {
    return value ? QStringLiteral("set") : QStringLiteral("null");
  };
  return QStringLiteral("_isKeyHeld=") + speechFlag(hotkey_.isHeld()) +
         QStringLiteral(" _isRecording=") + speechFlag(isRecording()) +
         QStringLiteral(" _startAttemptInFlight=") +
         speechFlag(std::holds_alternative<Starting>(state_)) +
         QStringLiteral(" _stopAttemptInFlight=") +
         speechFlag(std::holds_alternative<Stopping>(state_)) + QStringLiteral(" _audioHelper=") +
         set(microphone_.hasHelper()) + QStringLiteral(" _wsChannel=") + set(socket_.exists()) +
         QStringLiteral(" _pendingAudioCleanup=") + set(microphone_.hasPendingRelease()) +
         QStringLiteral(" phase=") + speechPhaseName(phase_);
}

// ---- hotkey and trigger mode

QCoro::Task<> SpeechToCursor::initialize() {
  // The service can be destroyed while the coroutine waits. The QPointer then turns null, and it
  // is checked before a member is touched again.
  QPointer<SpeechToCursor> self(this);
  PreferencesStore& preferences = services_.preferences;
  const HotkeyConfig hotkey = co_await HotkeyPreferences::loadStcHotkey(preferences);
  const qint64 maxDuration = co_await HotkeyPreferences::loadStcMaxDuration(preferences);
  const SpeechToCursorTriggerMode mode =
      co_await HotkeyPreferences::loadStcTriggerMode(preferences);
  if (!self) co_return;
  hotkey_.setKey(hotkey);
  maxDurationSeconds_ = static_cast<int>(maxDuration);
  hotkey_.setMode(mode);
  watchHotkey();
  // dispose may have run while the settings were loading, and a disposed service must not become
  // the active one again.
  if (!disposed_) DictationHotkeyControl::setActive(this);
  log(QStringLiteral("Initialized with hotkey: ") + hotkeyLabel(hotkey) +
      QStringLiteral(" triggerMode=") + triggerModeName(mode));
}

void SpeechToCursor::watchHotkey() {
  hotkey_.watch([this] { onHotkeyDown(); }, [this] { onHotkeyUp(); });
}

QCoro::Task<> SpeechToCursor::updateHotkey(HotkeyConfig hotkey) {
  QPointer<SpeechToCursor> self(this);
  log(QStringLiteral("updateHotkey: uninstalling old hook"));
  // The old key stops before the save is awaited, so a press during the save does not start a
  // dictation with it.
  hotkey_.stopWatching();
  const bool saved = co_await HotkeyPreferences::saveStcHotkey(services_.preferences, hotkey);
  if (!self) co_return;
  hotkey_.setKey(hotkey);
  log(QStringLiteral("updateHotkey: installing new hook for ") + hotkeyLabel(hotkey));
  watchHotkey();
  // Thrown only after the new key is being watched: a failed save is reported to the caller, yet
  // the key works for as long as this service runs.
  if (!saved) throw StorageError(QStringLiteral("Speichern fehlgeschlagen"));
  log(QStringLiteral("Hotkey updated to: ") + hotkeyLabel(hotkey));
}

void SpeechToCursor::stopMonitoring() {
  hotkey_.stopWatching();
}

QCoro::Task<> SpeechToCursor::changeTriggerMode(SpeechToCursorTriggerMode mode) {
  // The mode applies at once, whatever the save brings. After the await no member is used, so no
  // check for a destroyed service is needed.
  hotkey_.setMode(mode);
  // Named first: GCC 12 leaks the frame of a coroutine that awaits inside an if's condition.
  const bool saved = co_await HotkeyPreferences::saveStcTriggerMode(services_.preferences, mode);
  if (!saved) throw StorageError(QStringLiteral("Speichern fehlgeschlagen"));
}

void SpeechToCursor::onHotkeyDown() {
  diagnostics_.notePress();
  phase_ = SpeechPhase::hotkeyDownObserved;
  log(QStringLiteral("_onHotkeyDown: mode=") + triggerModeName(hotkey_.mode()) +
      QStringLiteral(" _isKeyHeld=") + speechFlag(hotkey_.isHeld()) +
      QStringLiteral(", _isRecording=") + speechFlag(isRecording()) +
      QStringLiteral(", session=%1").arg(sessionCounter_));
  // A further down edge before the release must not start or stop anything. The flag is cleared by
  // the release or by an ending that lets the key go.
  if (hotkey_.isHeld()) return;
  if (hotkey_.toggles()) {
    onTogglePress();
    return;
  }
  // Reached in hold mode when the key was released and pressed again before the first start
  // noticed it was given up. That start still has to end itself, so this press is dropped and does
  // not count as held.
  if (std::holds_alternative<Starting>(state_)) {
    trace(QStringLiteral("startRequested_dropped"),
          QStringLiteral("previous start still in flight; ") + describeState());
    log(QStringLiteral("Drop hotkey DOWN: previous start still in flight"));
    return;
  }
  // While stopping or awaiting the answer a new dictation begins; the earlier one is given up.
  hotkey_.hold();
  log(QStringLiteral("Key DOWN - starting recording"));
  startRecording();
}

void SpeechToCursor::onTogglePress() {
  // Set before the debounce, so a debounced press also counts as held until its release.
  hotkey_.hold();
  // Measured from the last accepted press. With one accepted at 10000 ms, a press at 12000 is 2000
  // ms later and dropped; one at 13500 is 3500 ms later and accepted, because the dropped press
  // did not move the reference.
  if (const std::optional<qint64> since =
          hotkey_.debounce(services_.clock.now().toMSecsSinceEpoch())) {
    trace(QStringLiteral("toggle_debounced"), QStringLiteral("%1ms since last press").arg(*since));
    log(QStringLiteral("Toggle press debounced (%1ms since last)").arg(*since));
    return;
  }
  // The running answer is left to arrive. While the capture is still stopping, none of these
  // branches applies and the press has no effect beyond being noted.
  if (std::holds_alternative<AwaitingAnswer>(state_)) {
    trace(QStringLiteral("toggle_ignored_processing"), describeState());
    log(QStringLiteral("Toggle press ignored (processing)"));
  } else if (std::holds_alternative<Recording>(state_)) {
    log(QStringLiteral("Toggle press - stopping recording"));
    stopRecordingAndInsert(QStringLiteral("togglePress"));
  } else if (Starting* starting = std::get_if<Starting>(&state_)) {
    // Nothing was recorded yet, so nothing is to be answered: the start ends as after a
    // release in hold mode.
    log(QStringLiteral("Toggle press - stopping recording"));
    // Only a mark: the start coroutine sees it at its next startGoesOn and closes what it has
    // opened so far.
    starting->givenUp = true;
  } else if (std::holds_alternative<Idle>(state_)) {
    log(QStringLiteral("Toggle press - starting recording"));
    startRecording();
  }
}

void SpeechToCursor::onHotkeyUp() {
  phase_ = SpeechPhase::hotkeyUpObserved;
  // Done before the mode is asked, because toggle mode also needs the release before it takes the
  // next press.
  hotkey_.letGo();
  log(QStringLiteral("_onHotkeyUp: mode=") + triggerModeName(hotkey_.mode()) +
      QStringLiteral(" _isRecording=") + speechFlag(isRecording()) +
      QStringLiteral(", session=%1").arg(sessionCounter_));
  if (hotkey_.toggles()) return;
  // With no recording yet there is nothing to stop, so the start is marked instead. A release
  // after the maximum duration has already stopped the recording changes nothing.
  if (Starting* starting = std::get_if<Starting>(&state_)) {
    starting->givenUp = true;
    trace(QStringLiteral("releasedDuringStart"), describeState());
  } else if (std::holds_alternative<Recording>(state_)) {
    stopRecordingAndInsert(QStringLiteral("holdRelease"));
  }
}

// ---- start

bool SpeechToCursor::startGoesOn(quint64 session) {
  // Asked between the steps of a start. If the state has moved on to something else, it returns
  // false and touches nothing, since socket and microphone may belong to a newer session. If this
  // start was given up, it ends the start here, so the caller just returns.
  const Starting* starting = std::get_if<Starting>(&state_);
  if (!starting || starting->session != session) return false;
  if (!starting->givenUp) return true;
  abortInFlightStart();
  return false;
}

void SpeechToCursor::closePendingAnswer() {
  if (!socket_.exists()) return;
  // The earlier dictation's answer would paste into this one's time: it is given up.
  log(QStringLiteral("Closing the previous dictation's socket before a new start"));
  // The trace session already names the new key press, and the clean-up would erase it; it is kept
  // and put back.
  const std::optional<QString> traceSession = diagnostics_.traceSession();
  cleanup(false);
  diagnostics_.setTraceSession(traceSession);
}

// A missing provider, an exception and an empty id all lead to "anonymous", so a dictation can
// start without a patient.
QString SpeechToCursor::currentPatientId() {
  QString patient;
  try {
    if (services_.patientId) patient = services_.patientId();
  } catch (...) {
    log(QStringLiteral("Could not get patient ID: ") + describeError(std::current_exception()));
  }
  return patient.isEmpty() ? QStringLiteral("anonymous") : patient;
}

QCoro::Task<> SpeechToCursor::startRecording() {
  if (isRecording()) co_return;
  QPointer<SpeechToCursor> self(this);
  // Must come before the new state is set, since its clean-up puts the state back to idle.
  closePendingAnswer();
  // A new number puts the events and continuations of earlier sessions out of date; they compare
  // their own number before acting.
  const quint64 session = ++sessionCounter_;
  state_ = Starting{session};
  phase_ = SpeechPhase::startRequested;
  log(QStringLiteral("=== SESSION #%1 START ===").arg(session));
  diagnostics_.logRecordingSnapshot(QStringLiteral("start"));
  log(QStringLiteral("_startRecording: _audioHelper already exists: ") +
      speechFlag(microphone_.hasHelper()));
  log(QStringLiteral("Recording started"));

  // Waits until the helpers of earlier dictations are disposed of, so the microphone is free for
  // this one.
  if (std::shared_ptr<Settlement<void>> pending = microphone_.takePendingRelease())
    co_await pending->wait();  // never fails: the disposal logs its own errors
  if (!self || !startGoesOn(session)) co_return;

  overlay_.showConnecting();
  std::exception_ptr failure;
  try {
    phase_ = SpeechPhase::authTokenAwait;
    // A copy in the coroutine frame keeps the callable alive during the await, even if the service
    // is destroyed meanwhile.
    TokenProvider provider = services_.tokenProvider;
    const std::optional<QString> token = co_await provider();
    if (!self || !startGoesOn(session)) co_return;
    // Neither socket nor microphone exists yet, so the state goes straight back to idle without
    // the full clean-up.
    if (!token || token->isEmpty()) {
      log(QStringLiteral("No auth token available"));
      overlay_.showError();
      hotkey_.letGo();
      state_ = Idle{};
      co_return;
    }
    co_await openSocket(session, *token);
    // openSocket handles a failed connection itself and returns normally. The state is idle by
    // then, so this check ends the start.
    if (!self || !startGoesOn(session)) co_return;
    co_await openMicrophone(session);
    if (!self || !startGoesOn(session)) co_return;
    overlay_.showRecording();
    phase_ = SpeechPhase::recording;
    // From here to the new state nothing is awaited, so a key release is handled either before, as
    // a given-up start, or after, as a normal stop.
    maxDurationTimer_->start(std::chrono::seconds(maxDurationSeconds_), true);
    state_ = Recording{session};
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // An error of a start that is no longer current is dropped, so it cannot end a newer session or
  // show an error over it.
  if (!self || !isStarting(session)) co_return;
  // Set for an exception from any step above, a throwing token provider included, not just for the
  // audio start.
  phase_ = SpeechPhase::audioStartFailed;
  log(QStringLiteral("Error starting recording: ") + describeError(failure));
  failStart();
}

QCoro::Task<> SpeechToCursor::openSocket(quint64 session, QString token) {
  QPointer<SpeechToCursor> self(this);
  const QString patient = currentPatientId();
  phase_ = SpeechPhase::patientIdRead;
  QNetworkRequest upgrade(speechToCursorAddress(services_.webSocketBase(), patient));
  upgrade.setRawHeader(QByteArrayLiteral("Authorization"),
                       QByteArrayLiteral("Bearer ") + token.toUtf8());
  phase_ = SpeechPhase::wsCreated;
  std::shared_ptr<Settlement<void>> opened =
      socket_.open(upgrade, [this, session](const QString& text) { onMessage(text, session); });
  phase_ = SpeechPhase::wsReadyAwait;
  // The outcome comes back as a value rather than an exception, so a failed connection is handled
  // here and not in startRecording's catch.
  const std::exception_ptr openFailure =
      (co_await WebSocketOpening::resultOf(std::move(opened))).error;
  if (!self || !isStarting(session)) co_return;
  if (openFailure) {
    phase_ = SpeechPhase::wsReadyFailed;
    log(QStringLiteral("WebSocket connection failed: ") + describeError(openFailure));
    socket_.abortOpening();
    failStart();
    co_return;
  }
  socket_.adopt();
  phase_ = SpeechPhase::wsReadyOk;
  // Asked only after the socket was adopted, so a given-up start closes an open channel in the
  // normal way instead of dropping an opening.
  if (!startGoesOn(session)) co_return;

  // Needs the adopted channel, and comes before the first message so that an error from then on is
  // heard.
  socket_.subscribe([this, session] { onSocketDone(session); },
                    [this, session] { onSocketError(session); });
  phase_ = SpeechPhase::initSent;
  socket_.sendText(speechToCursorInitMessage());
  log(QStringLiteral("Sent init message"));
  phase_ = SpeechPhase::audioConfigSent;
  // Sent before the microphone is chosen. Once the capture runs, sendMeasuredAudioConfig follows
  // with the values the device really delivers.
  socket_.sendText(speechToCursorAudioConfig());
  log(QStringLiteral("Sent audio_config message"));
}

QCoro::Task<> SpeechToCursor::openMicrophone(quint64 session) {
  QPointer<SpeechToCursor> self(this);
  phase_ = SpeechPhase::micLookupBegin;
  // A preference that was never set counts as false, which selects the microphone.
  const bool testAudio = (co_await microphone_.usesTestAudio()).value_or(false);
  if (!self || !startGoesOn(session)) co_return;
  AudioCaptureBackend& capture = microphone_.capture(testAudio);
  const InputDeviceChoice choice = co_await microphone_.listDevices(capture);
  if (!self || !isStarting(session)) co_return;
  microphone_.choose(choice);
  phase_ = SpeechPhase::micLookupEnd;
  if (!startGoesOn(session)) co_return;
  // The callbacks are needed to create the helper, but they must know which helper they belong to.
  // They share this cell, which is filled right after creation; while it is null, holds returns
  // false and their events are ignored.
  auto owned = std::make_shared<const AudioHelper*>(nullptr);
  HelperPtr helper = microphone_.create(capture, microphoneCallbacks(session, owned));
  *owned = helper.get();

  phase_ = SpeechPhase::audioStartAwait;
  // The local pointer keeps the helper alive through the await, even if an ending releases the
  // held one meanwhile.
  co_await helper->startRecording(choice.selected, microphone_.deviceName());
  if (!self || !isStarting(session)) co_return;
  phase_ = SpeechPhase::audioStartOk;
  if (!startGoesOn(session)) co_return;
  log(QStringLiteral("Recording with device: ") + microphone_.deviceName());
  sendMeasuredAudioConfig(*helper);
}

void SpeechToCursor::sendMeasuredAudioConfig(const AudioHelper& helper) {
  const std::optional<int> rate = helper.sampleRate();
  // An unknown rate counts as 0 and nothing is sent, so the configuration from openSocket stays in
  // force.
  if (rate.value_or(0) <= 0 || !socket_.isOpen()) return;
  phase_ = SpeechPhase::audioConfigSent;
  socket_.sendText(measuredAudioConfig(rate, helper.channels(), helper.bitsPerSample()));
  log(QStringLiteral("Sent negotiated audio config: %1Hz %2ch (from MF)")
          .arg(*rate)
          .arg(helper.channels().value_or(1)));
}

// ---- the microphone's events

AudioHelper::Callbacks SpeechToCursor::microphoneCallbacks(
    quint64 session, std::shared_ptr<const AudioHelper*> owned) {
  QPointer<SpeechToCursor> self(this);
  // A callback acts only while its session captures and for the helper it was made for.
  const auto mine = [self, session, owned] {
    return self && self->isCurrent(session) && self->isRecording() &&
           self->microphone_.holds(*owned);
  };
  AudioHelper::Callbacks callbacks;
  callbacks.onData = [self, mine](const QByteArray& chunk) {
    if (!mine() || !self->socket_.isOpen()) return;
    self->socket_.sendAudio(chunk);
  };
  callbacks.onStartupSilence = [self, mine](double amplitude) {
    if (!mine()) return;
    self->trace(QStringLiteral("startupSilence"), QStringLiteral("device=") + self->deviceName() +
                                                      QStringLiteral(" amplitude=") +
                                                      QString::number(amplitude, 'f', 5));
    self->overlay_.showRecordingSilent();
  };
  callbacks.onAudioResumed = [self, mine] {
    // Only the silence display is replaced. Without this test, returning sound could paint
    // "recording" over another state.
    if (!mine() || self->overlay_.state() != OverlayState::recordingSilent) return;
    self->trace(QStringLiteral("audioResumed"), QStringLiteral("device=") + self->deviceName());
    self->overlay_.showRecording();
  };
  return callbacks;
}

// ---- the socket's events

void SpeechToCursor::onSocketDone(quint64 session) {
  // The open check also protects the lines below, which read the close code and reason from the
  // channel.
  if (!isCurrent(session) || !socket_.isOpen()) return;
  trace(QStringLiteral("ws_onDone"),
        QStringLiteral("closeCode=%1 closeReason=").arg(socket_.closeCode()) +
            socket_.closeReason() + QStringLiteral(" wasRecording=") + speechFlag(isRecording()));
  log(QStringLiteral("WebSocket closed unexpectedly"));
  // After the stop the answer's time limit ends the session.
  if (!isRecording()) return;
  overlay_.showError();
  hotkey_.letGo();
  cleanup(false);
}

void SpeechToCursor::onSocketError(quint64 session) {
  if (!isCurrent(session) || !socket_.isOpen()) return;
  // Read before the clean-up lets the channel go. Unlike a plain close, an error also ends a
  // session that is waiting for its answer.
  const QString error = socket_.errorString();
  trace(QStringLiteral("ws_onError"), QStringLiteral("error=") + error +
                                          QStringLiteral(" closeCode=%1").arg(socket_.closeCode()));
  log(QStringLiteral("WebSocket error: ") + error);
  overlay_.showError();
  hotkey_.letGo();
  cleanup(false);
}

void SpeechToCursor::onMessage(const QString& text, quint64 session) {
  if (!isCurrent(session)) {
    log(QStringLiteral("Ignoring a message of an earlier dictation"));
    return;
  }
  // An unreadable message is logged and the session goes on; the answer may still come, and after
  // the stop the time limit ends the wait. A kind not listed here is logged and otherwise ignored.
  try {
    const std::optional<Json> parsed = parseJson(text.toUtf8());
    if (!parsed || !parsed->is_object()) throw TirvaError(QStringLiteral("not a JSON object"));
    const QString kind = fieldMessageKind(*parsed).value_or(QString());
    phase_ = SpeechPhase::serverMessageReceived;
    log(QStringLiteral("Received message: ") + kind);
    if (kind == QLatin1String("success")) {
      onSuccess(*parsed);
    } else if (kind == QLatin1String("error")) {
      onServerError(*parsed);
    } else if (kind == QLatin1String("processing")) {
      log(QStringLiteral("Server processing..."));
    } else if (kind == QLatin1String("init_acknowledged")) {
      log(QStringLiteral("Init acknowledged by server"));
    }
  } catch (...) {
    log(QStringLiteral("Error parsing message: ") + describeError(std::current_exception()));
  }
}

// ---- stop and the answers

QCoro::Task<> SpeechToCursor::stopRecordingAndInsert(QString caller) {
  QPointer<SpeechToCursor> self(this);
  phase_ = SpeechPhase::stopRequested;
  log(QStringLiteral("_stopRecordingAndInsert called - _isRecording=") + speechFlag(isRecording()) +
      QStringLiteral(", caller=") + caller);
  diagnostics_.logRecordingSnapshot(QStringLiteral("stop"));
  const Recording* recording = std::get_if<Recording>(&state_);
  if (!recording) co_return;
  // Copied out because the next assignment replaces the variant's content, and the pointer must
  // not be used after it.
  const quint64 session = recording->session;
  // Changed before the first await, so a second stop, such as a key release just after the maximum
  // duration, finds no recording and returns.
  state_ = Stopping{session};
  log(QStringLiteral("Stopping recording..."));
  maxDurationTimer_->stop();
  overlay_.showProcessing();
  phase_ = SpeechPhase::audioStopAwait;
  // Taking the helper out means holds no longer matches it, so its callbacks stop acting. An error
  // while stopping is logged and the stop is still sent, so the audio already delivered can be
  // answered.
  if (HelperPtr helper = microphone_.take()) {
    try {
      co_await helper->stopRecording();
    } catch (...) {
      log(QStringLiteral("Error stopping audio: ") + describeError(std::current_exception()));
    }
    if (!self) {
      // The service is gone, so the static dispose is used, which needs none of its members.
      SpeechMicrophone::dispose(std::move(helper));
      co_return;
    }
    // The microphone is let go after every stop, not only at the clean-up.
    microphone_.release(std::move(helper));
  }
  // A clean-up or a new start while the capture stopped: that session owns socket and timer.
  if (!isIn<Stopping>(state_, session)) co_return;
  phase_ = SpeechPhase::audioStopDone;
  sendStop();
  processingTimer_->stop();
  // Without an answer or an error from the server, this timer is what ends the session.
  processingTimer_->start(kProcessingLimit, true);
  phase_ = SpeechPhase::processingTimerArmed;
  state_ = AwaitingAnswer{session};
}

void SpeechToCursor::sendStop() {
  if (!socket_.isOpen()) return;
  phase_ = SpeechPhase::recordingStoppedSent;
  // A failed send is logged and not retried; the caller starts the time limit either way.
  if (socket_.isConnected() && socket_.sendText(speechToCursorStopMessage())) {
    log(QStringLiteral("Sent recording_stopped signal to server"));
    return;
  }
  const QString error = socket_.errorString();
  trace(QStringLiteral("recordingStoppedSendError"), QStringLiteral("error=") + error);
  log(QStringLiteral("Error sending stop signal: ") + error);
}

void SpeechToCursor::onSuccess(const Json& message) {
  processingTimer_->stop();
  const QString text = stringMember(message, "text").value_or(QString());
  // Only the length is logged, which keeps the dictated text out of the log.
  log(QStringLiteral("Received transcript (%1 characters)").arg(text.size()));
  const auto snippet = message.find("snippet");
  const bool hasSnippet = snippet != message.end() && snippet->is_object();
  std::optional<QString> html;
  if (hasSnippet) {
    const std::optional<QString> markup = stringMember(*snippet, "markup");
    // Rich text is passed on only when the markup contains bold; otherwise the paste gets the
    // plain text alone.
    if (markup && containsBoldMarkup(*markup)) html = toClipboardHtml(*markup);
  }
  if (!text.isEmpty()) insertText(text, html);
  // A text with a snippet object keeps its notice on screen, so the clean-up must not hide the
  // overlay; the notice goes by its own timer. A plain text, or an answer without text, hides the
  // overlay at once.
  if (!text.isEmpty() && hasSnippet) {
    // A text block's name is the user's own wording, not dictated text.
    log(QStringLiteral("Textbaustein inserted: ") +
        stringMember(*snippet, "name").value_or(QString()));
    overlay_.showSnippetInserted();
    cleanup(false);
  } else {
    cleanup(true);
  }
}

void SpeechToCursor::onServerError(const Json& message) {
  processingTimer_->stop();
  // The log takes the first non-empty of "message", "error" and a fixed text: {"error":
  // "no_audio"} logs "no_audio". The overlay decides on its own from the raw message.
  QString shown = stringMember(message, "message").value_or(QString());
  if (shown.isEmpty()) shown = stringMember(message, "error").value_or(QString());
  if (shown.isEmpty()) shown = QStringLiteral("Unknown error");
  log(QStringLiteral("Server error: ") + shown);
  showServerErrorOnOverlay(overlay_, message, deviceName());
  cleanup(false);
}

void SpeechToCursor::onProcessingTimeout() {
  trace(QStringLiteral("processingTimeout"));
  log(QStringLiteral("Processing timeout reached after 20 seconds"));
  overlay_.showError();
  cleanup(false);
}

void SpeechToCursor::insertText(const QString& text, const std::optional<QString>& html) {
  phase_ = SpeechPhase::insertTextBegin;
  // When paste reports false, the phase stays at insertTextBegin until the clean-up.
  if (paste_.paste(text, html)) phase_ = SpeechPhase::insertTextEnd;
}

// ---- endings

void SpeechToCursor::failStart() {
  // The error is shown first and the clean-up leaves it up. Letting the key go matters because a
  // press is ignored while the key counts as held.
  overlay_.showError();
  hotkey_.letGo();
  cleanup(false);
}

void SpeechToCursor::abortInFlightStart() {
  // Traced first, while the state and the trace session still describe the start being ended.
  trace(QStringLiteral("abortInFlightStart"), describeState());
  maxDurationTimer_->stop();
  processingTimer_->stop();
  // Covers both stages: it ends an opening still under way or closes a channel already open.
  socket_.close();
  microphone_.releaseHeld();
  hotkey_.letGo();
  state_ = Idle{};
  phase_ = SpeechPhase::idle;
  diagnostics_.endTraceSession();
  // Giving up is the user's own doing, so the overlay disappears without an error.
  overlay_.hide();
}

// The common ending, which can run in any state because each step copes with nothing being there.
// It does not touch the held flag: callers that end a session while the key may be down let it go
// themselves. With hideOverlay false an error or notice stays visible until its timer.
void SpeechToCursor::cleanup(bool hideOverlay) {
  phase_ = SpeechPhase::cleanupBegin;
  log(QStringLiteral("_cleanup called - _isRecording=") + speechFlag(isRecording()) +
      QStringLiteral(", _audioHelper=") + speechFlag(microphone_.hasHelper()) +
      QStringLiteral(", _wsChannel=") + speechFlag(socket_.exists()) +
      QStringLiteral(", session=%1").arg(sessionCounter_));
  if (hideOverlay) overlay_.hide();
  maxDurationTimer_->stop();
  processingTimer_->stop();
  // The close code is read from the channel, so this part runs only when one is open. An opening
  // still under way is ended by abortOpening below.
  if (socket_.isOpen()) {
    trace(QStringLiteral("ws_sink_close"),
          QStringLiteral("before sink.close closeCode=%1").arg(socket_.closeCode()));
    socket_.close();
    trace(QStringLiteral("ws_sink_close"), QStringLiteral("after sink.close"));
  }
  socket_.abortOpening();
  // Queues the disposal instead of waiting for it; the next start awaits it before using the
  // microphone.
  microphone_.releaseHeld();
  state_ = Idle{};
  // Comes after the traces above, which still carry the session.
  diagnostics_.endTraceSession();
  phase_ = SpeechPhase::idle;
}

QCoro::Task<> SpeechToCursor::dispose() {
  log(QStringLiteral("Disposing service..."));
  // Set first, so an initialize still waiting for its settings does not register this service
  // again.
  disposed_ = true;
  if (DictationHotkeyControl::active() == this) DictationHotkeyControl::setActive(nullptr);
  // Puts the state to idle, so a start still waiting on something finds itself out of date and
  // returns.
  cleanup(true);
  overlay_.dispose();
  hotkey_.dispose();
  paste_.setInAppPaste(nullptr);
  co_return;
}

}  // namespace tirva
