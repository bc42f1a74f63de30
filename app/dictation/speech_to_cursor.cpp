// Longer than the other files of the application on purpose: one object and one phase, which
// the hotkey, the start, the session's socket, the answers, the insertion and the endings all
// move. The file keeps them in that order, a "----" section each, so that every move of the
// phase and every guard of a stale session reads in one place.
#include "app/dictation/speech_to_cursor.h"

#include "app/platform/base/errors.h"

#include "app/config/hotkey_preferences.h"
#include "app/detection/automation_service.h"
#include "app/dictation/diagnostic_breadcrumb_logger.h"
#include "app/dictation/dictated_text.h"
#include "app/dictation/speech_to_cursor_protocol.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/dictation/field_dictation_protocol.h"
#include "app/recording/messages/audio_config.h"
#include "app/recording/session/recording_state_notifier.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QWebSocket>

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[SpeechToCursor] ");

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString modeName(SpeechToCursorTriggerMode mode) {
  return mode == SpeechToCursorTriggerMode::pressToToggle ? QStringLiteral("pressToToggle")
                                                          : QStringLiteral("holdToTalk");
}

std::optional<QString> stringMember(const Json& message, const char* key) {
  const auto found = message.find(key);
  if (found == message.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

// Disposes `helper` after the disposal before it, so that the next start can wait for all.
std::shared_ptr<Settlement<void>> disposeAfter(std::shared_ptr<Settlement<void>> previous,
                                               std::shared_ptr<AudioHelper> helper) {
  auto done = std::make_shared<Settlement<void>>();
  settleFrom(
      [](std::shared_ptr<Settlement<void>> before,
         std::shared_ptr<AudioHelper> owned) -> QCoro::Task<> {
        if (before) co_await before->wait();
        try {
          co_await owned->dispose();
        } catch (...) {
          logWarning(kTag + QStringLiteral("Error disposing audio: ") +
                     describeError(std::current_exception()));
        }
      }(std::move(previous), std::move(helper)),
      done);
  return done;
}

}  // namespace

QString speechPhaseText(SpeechPhase phase) {
  static const char* const names[] = {"idle",
                                      "hotkeyDownObserved",
                                      "hotkeyUpObserved",
                                      "startRequested",
                                      "authTokenAwait",
                                      "patientIdRead",
                                      "wsCreated",
                                      "wsReadyAwait",
                                      "wsReadyOk",
                                      "wsReadyFailed",
                                      "initSent",
                                      "audioConfigSent",
                                      "micLookupBegin",
                                      "micLookupEnd",
                                      "audioStartAwait",
                                      "audioStartOk",
                                      "audioStartFailed",
                                      "recording",
                                      "stopRequested",
                                      "audioStopAwait",
                                      "audioStopDone",
                                      "recordingStoppedSent",
                                      "processingTimerArmed",
                                      "serverMessageReceived",
                                      "insertTextBegin",
                                      "insertTextEnd",
                                      "cleanupBegin"};
  return QStringLiteral("SpeechPhase.") + QLatin1String(names[static_cast<int>(phase)]);
}

SpeechToCursor::SpeechToCursor(SpeechToCursorServices services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      keyboard_(services_.desktop, services_.clock),
      overlay_(services_.desktop, services_.clock),
      maxDurationTimer_(services_.clock.createTimer()),
      processingTimer_(services_.clock.createTimer()) {
  connect(maxDurationTimer_.get(), &ClockTimer::timeout, this, [this] {
    log(QStringLiteral("Max duration reached (%1 s)").arg(maxDurationSeconds_));
    stopRecordingAndInsert(QStringLiteral("maxDurationTimer"));
  });
  connect(processingTimer_.get(), &ClockTimer::timeout, this, [this] { onProcessingTimeout(); });
}

SpeechToCursor::~SpeechToCursor() {
  if (DictationHotkeyControl::active() == this) DictationHotkeyControl::setActive(nullptr);
  ++serial_;
  opening_.reset();
  if (channel_) channel_->disconnect(this);
  channel_.reset();
  if (helper_) disposeAfter(nullptr, std::exchange(helper_, nullptr));
}

void SpeechToCursor::log(const QString& text) const {
  logInfo(kTag + text);
}

void SpeechToCursor::logRecordingSnapshot(const QString& moment) const {
  if (services_.recordingSnapshot)
    log(QStringLiteral("Recording snapshot at ") + moment + QStringLiteral(": ") +
        services_.recordingSnapshot());
}

void SpeechToCursor::trace(const QString& event, const std::optional<QString>& details) {
  services_.breadcrumbs.mark(kComponent, event, details, traceSession_);
}

QString SpeechToCursor::describeState() const {
  const auto set = [](bool value) {
    return value ? QStringLiteral("set") : QStringLiteral("null");
  };
  return QStringLiteral("_isKeyHeld=") + flag(isKeyHeld_) + QStringLiteral(" _isRecording=") +
         flag(isRecording_) + QStringLiteral(" _startAttemptInFlight=") +
         flag(startAttemptInFlight_) + QStringLiteral(" _stopAttemptInFlight=") +
         flag(stopAttemptInFlight_) + QStringLiteral(" _audioHelper=") + set(helper_ != nullptr) +
         QStringLiteral(" _wsChannel=") + set(hasChannel()) +
         QStringLiteral(" _pendingAudioCleanup=") + set(pendingAudioCleanup_ != nullptr) +
         QStringLiteral(" phase=") +
         speechPhaseText(phase_).mid(QStringLiteral("SpeechPhase.").size());
}

// ---- hotkey and trigger mode

QCoro::Task<> SpeechToCursor::initialize() {
  QPointer<SpeechToCursor> self(this);
  PreferencesStore& preferences = services_.preferences;
  const HotkeyConfig hotkey = co_await HotkeyPreferences::loadStcHotkey(preferences);
  const qint64 maxDuration = co_await HotkeyPreferences::loadStcMaxDuration(preferences);
  const SpeechToCursorTriggerMode mode =
      co_await HotkeyPreferences::loadStcTriggerMode(preferences);
  if (!self) co_return;
  hotkey_ = hotkey;
  maxDurationSeconds_ = static_cast<int>(maxDuration);
  triggerMode_ = mode;
  installHotkeyMonitor();
  if (!disposed_) DictationHotkeyControl::setActive(this);
  log(QStringLiteral("Initialized with hotkey: ") + hotkeyLabel(hotkey) +
      QStringLiteral(" triggerMode=") + modeName(mode));
}

void SpeechToCursor::installHotkeyMonitor() {
  if (!hotkey_) return;
  const std::optional<int> virtualKey = physicalKeyToVirtualKey(hotkey_->key);
  if (!virtualKey) {
    log(QStringLiteral("Unsupported key: ") + hotkeyLabel(HotkeyConfig{hotkey_->key}) +
        QStringLiteral(" (0x%1)").arg(hotkey_->key, 0, 16));
    return;
  }
  keyboard_.startMonitoring(
      *virtualKey, {hotkey_->control, hotkey_->alt, hotkey_->shift, hotkey_->meta},
      [this] { onHotkeyDown(); }, [this] { onHotkeyUp(); });
  log(QStringLiteral("Keyboard hook installed successfully"));
}

QCoro::Task<> SpeechToCursor::updateHotkey(HotkeyConfig hotkey) {
  QPointer<SpeechToCursor> self(this);
  log(QStringLiteral("updateHotkey: uninstalling old hook"));
  keyboard_.stopMonitoring();
  const bool saved = co_await HotkeyPreferences::saveStcHotkey(services_.preferences, hotkey);
  if (!self) co_return;
  hotkey_ = hotkey;
  log(QStringLiteral("updateHotkey: installing new hook for ") + hotkeyLabel(hotkey));
  installHotkeyMonitor();
  if (!saved) throw StorageError(QStringLiteral("Speichern fehlgeschlagen"));
  log(QStringLiteral("Hotkey updated to: ") + hotkeyLabel(hotkey));
}

void SpeechToCursor::stopMonitoring() {
  keyboard_.stopMonitoring();
}

QCoro::Task<> SpeechToCursor::changeTriggerMode(SpeechToCursorTriggerMode mode) {
  triggerMode_ = mode;
  lastToggleMs_.reset();
  // Named first: GCC 12 leaks the frame of a coroutine that awaits inside an if's condition.
  const bool saved = co_await HotkeyPreferences::saveStcTriggerMode(services_.preferences, mode);
  if (!saved) throw StorageError(QStringLiteral("Speichern fehlgeschlagen"));
}

void SpeechToCursor::onHotkeyDown() {
  traceSession_ = QString::number(presses_++);
  phase_ = SpeechPhase::hotkeyDownObserved;
  log(QStringLiteral("_onHotkeyDown: mode=") + modeName(triggerMode_) +
      QStringLiteral(" _isKeyHeld=") + flag(isKeyHeld_) + QStringLiteral(", _isRecording=") +
      flag(isRecording_) + QStringLiteral(", session=%1").arg(sessionCounter_));
  if (isKeyHeld_) return;
  if (triggerMode_ == SpeechToCursorTriggerMode::pressToToggle) {
    onToggleDown();
    return;
  }
  if (startAttemptInFlight_) {
    trace(QStringLiteral("startRequested_dropped"),
          QStringLiteral("previous start still in flight; ") + describeState());
    log(QStringLiteral("Drop hotkey DOWN: previous start still in flight"));
    return;
  }
  isKeyHeld_ = true;
  log(QStringLiteral("Key DOWN - starting recording"));
  startRecording();
}

void SpeechToCursor::onToggleDown() {
  isKeyHeld_ = true;
  const qint64 now = services_.clock.now().toMSecsSinceEpoch();
  if (lastToggleMs_ && now - *lastToggleMs_ <= kToggleDebounceMs) {
    const qint64 since = now - *lastToggleMs_;
    trace(QStringLiteral("toggle_debounced"), QStringLiteral("%1ms since last press").arg(since));
    log(QStringLiteral("Toggle press debounced (%1ms since last)").arg(since));
    return;
  }
  lastToggleMs_ = now;
  if (processingTimer_->isActive()) {
    trace(QStringLiteral("toggle_ignored_processing"), describeState());
    log(QStringLiteral("Toggle press ignored (processing)"));
  } else if (isRecording_) {
    log(QStringLiteral("Toggle press - stopping recording"));
    stopRecordingAndInsert(QStringLiteral("togglePress"));
  } else if (!startAttemptInFlight_ && !stopAttemptInFlight_) {
    log(QStringLiteral("Toggle press - starting recording"));
    startRecording();
  }
}

void SpeechToCursor::onHotkeyUp() {
  phase_ = SpeechPhase::hotkeyUpObserved;
  isKeyHeld_ = false;
  log(QStringLiteral("_onHotkeyUp: mode=") + modeName(triggerMode_) +
      QStringLiteral(" _isRecording=") + flag(isRecording_) +
      QStringLiteral(", session=%1").arg(sessionCounter_));
  if (triggerMode_ == SpeechToCursorTriggerMode::pressToToggle) return;
  if (startAttemptInFlight_) {
    releasedDuringStart_ = true;
    trace(QStringLiteral("releasedDuringStart"), describeState());
  } else if (isRecording_) {
    stopRecordingAndInsert(QStringLiteral("holdRelease"));
  }
}

// ---- start

bool SpeechToCursor::abortedByRelease() {
  if (!releasedDuringStart_) return false;
  abortInFlightStart();
  return true;
}

void SpeechToCursor::closePendingAnswer() {
  if (!hasChannel()) return;
  // The earlier dictation's answer would paste into this one's time: it is given up.
  log(QStringLiteral("Closing the previous dictation's socket before a new start"));
  const std::optional<QString> session = traceSession_;
  cleanup(false);
  traceSession_ = session;
}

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
  if (isRecording_) co_return;
  QPointer<SpeechToCursor> self(this);
  closePendingAnswer();
  const quint64 serial = ++serial_;
  ++sessionCounter_;
  startAttemptInFlight_ = true;
  releasedDuringStart_ = false;
  phase_ = SpeechPhase::startRequested;
  log(QStringLiteral("=== SESSION #%1 START ===").arg(sessionCounter_));
  logRecordingSnapshot(QStringLiteral("start"));
  log(QStringLiteral("_startRecording: _audioHelper already exists: ") + flag(helper_ != nullptr));
  isRecording_ = true;
  log(QStringLiteral("Recording started"));

  if (std::shared_ptr<Settlement<void>> pending = std::exchange(pendingAudioCleanup_, nullptr))
    co_await pending->wait();  // never fails: the disposal logs its own errors
  if (!self || !isCurrent(serial) || abortedByRelease()) co_return;

  overlay_.showConnecting();
  std::exception_ptr failure;
  try {
    phase_ = SpeechPhase::authTokenAwait;
    TokenProvider provider = services_.tokenProvider;
    const std::optional<QString> token = co_await provider();
    if (!self || !isCurrent(serial) || abortedByRelease()) co_return;
    if (!token || token->isEmpty()) {
      log(QStringLiteral("No auth token available"));
      overlay_.showError();
      isRecording_ = false;
      isKeyHeld_ = false;
      startAttemptInFlight_ = false;
      co_return;
    }

    const QString patient = currentPatientId();
    phase_ = SpeechPhase::patientIdRead;
    QNetworkRequest upgrade(speechToCursorAddress(services_.webSocketBase(), patient));
    upgrade.setRawHeader(QByteArrayLiteral("Authorization"),
                         QByteArrayLiteral("Bearer ") + token->toUtf8());
    phase_ = SpeechPhase::wsCreated;
    opening_ = std::make_unique<WebSocketOpening>(
        services_.clock, kOpenLimit, upgrade,
        [this, serial](QWebSocket* socket) { listen(socket, serial); });
    phase_ = SpeechPhase::wsReadyAwait;
    std::shared_ptr<Settlement<void>> opened = opening_->outcome();
    const std::exception_ptr openFailure =
        (co_await WebSocketOpening::resultOf(std::move(opened))).error;
    if (!self || !isCurrent(serial)) co_return;
    if (openFailure) {
      phase_ = SpeechPhase::wsReadyFailed;
      log(QStringLiteral("WebSocket connection failed: ") + describeError(openFailure));
      overlay_.showError();
      isKeyHeld_ = false;
      opening_.reset();
      startAttemptInFlight_ = false;
      cleanup(false);
      co_return;
    }
    channel_ = opening_->take();
    opening_.reset();
    phase_ = SpeechPhase::wsReadyOk;
    if (abortedByRelease()) co_return;

    subscribe(serial);
    phase_ = SpeechPhase::initSent;
    channel_->sendTextMessage(speechToCursorInitMessage());
    log(QStringLiteral("Sent init message"));
    phase_ = SpeechPhase::audioConfigSent;
    channel_->sendTextMessage(speechToCursorAudioConfig());
    log(QStringLiteral("Sent audio_config message"));

    co_await openMicrophone(serial);
    if (!self || !isCurrent(serial) || releasedDuringStart_) co_return;
    overlay_.showRecording();
    phase_ = SpeechPhase::recording;
    maxDurationTimer_->start(std::chrono::seconds(maxDurationSeconds_), true);
    startAttemptInFlight_ = false;
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !isCurrent(serial)) co_return;
  phase_ = SpeechPhase::audioStartFailed;
  log(QStringLiteral("Error starting recording: ") + describeError(failure));
  overlay_.showError();
  isKeyHeld_ = false;
  startAttemptInFlight_ = false;
  cleanup(false);
}

QCoro::Task<> SpeechToCursor::openMicrophone(quint64 serial) {
  QPointer<SpeechToCursor> self(this);
  PreferencesStore& preferences = services_.preferences;
  phase_ = SpeechPhase::micLookupBegin;
  const bool testAudio =
      (co_await preferences.getBool(RecordingStateNotifier::kUseTestAudioKey)).value_or(false);
  if (!self || !isCurrent(serial) || abortedByRelease()) co_return;
  AudioCaptureBackend& capture = testAudio ? services_.testAudio : services_.microphone;
  const InputDeviceChoice choice = co_await AudioHelper::listInputDevices(capture, preferences);
  if (!self || !isCurrent(serial)) co_return;
  deviceName_ = choice.label.isEmpty() ? kDefaultDeviceName : choice.label;
  phase_ = SpeechPhase::micLookupEnd;
  if (abortedByRelease()) co_return;
  HelperPtr helper = makeAudioHelper(serial, capture);
  helper_ = helper;

  phase_ = SpeechPhase::audioStartAwait;
  co_await helper->startRecording(choice.selected, deviceName_);
  if (!self || !isCurrent(serial)) co_return;
  phase_ = SpeechPhase::audioStartOk;
  if (abortedByRelease()) co_return;
  log(QStringLiteral("Recording with device: ") + deviceName_);

  const std::optional<int> rate = helper->sampleRate();
  if (rate.value_or(0) > 0 && channel_) {
    phase_ = SpeechPhase::audioConfigSent;
    channel_->sendTextMessage(
        measuredAudioConfig(rate, helper->channels(), helper->bitsPerSample()));
    log(QStringLiteral("Sent negotiated audio config: %1Hz %2ch (from MF)")
            .arg(*rate)
            .arg(helper->channels().value_or(1)));
  }
  abortedByRelease();
}

SpeechToCursor::HelperPtr SpeechToCursor::makeAudioHelper(quint64 serial,
                                                          AudioCaptureBackend& capture) {
  QPointer<SpeechToCursor> self(this);
  auto owned = std::make_shared<const AudioHelper*>(nullptr);
  // A callback acts only for the session and the helper it was made for.
  const auto mine = [self, serial, owned] {
    return self && self->isCurrent(serial) && self->isRecording_ && self->helper_ &&
           self->helper_.get() == *owned;
  };
  AudioHelper::Callbacks callbacks;
  callbacks.onData = [self, mine](const QByteArray& chunk) {
    if (!mine() || !self->channel_) return;
    self->channel_->sendBinaryMessage(chunk);
  };
  callbacks.onStartupSilence = [self, mine](double amplitude) {
    if (!mine()) return;
    self->trace(QStringLiteral("startupSilence"), QStringLiteral("device=") + self->deviceName_ +
                                                      QStringLiteral(" amplitude=") +
                                                      QString::number(amplitude, 'f', 5));
    self->overlay_.showRecordingSilent();
  };
  callbacks.onAudioResumed = [self, mine] {
    if (!mine() || self->overlay_.state() != OverlayState::recordingSilent) return;
    self->trace(QStringLiteral("audioResumed"), QStringLiteral("device=") + self->deviceName_);
    self->overlay_.showRecording();
  };
  auto helper = std::make_shared<AudioHelper>(services_.clock, capture, services_.preferences,
                                              services_.audioDiagnostics, std::move(callbacks));
  *owned = helper.get();
  return helper;
}

// ---- the socket of a session

void SpeechToCursor::listen(QWebSocket* socket, quint64 serial) {
  // From the open on: an answer may come with the upgrade.
  connect(socket, &QWebSocket::textMessageReceived, this,
          [this, serial](const QString& text) { onMessage(text, serial); });
}

void SpeechToCursor::subscribe(quint64 serial) {
  QWebSocket* socket = channel_.get();
  connect(socket, &QWebSocket::disconnected, this, [this, serial] { onSocketDone(serial); });
  connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this, serial] { onSocketError(serial); });
}

void SpeechToCursor::onSocketDone(quint64 serial) {
  if (!isCurrent(serial) || !channel_) return;
  trace(QStringLiteral("ws_onDone"),
        QStringLiteral("closeCode=%1 closeReason=").arg(static_cast<int>(channel_->closeCode())) +
            channel_->closeReason() + QStringLiteral(" wasRecording=") + flag(isRecording_));
  log(QStringLiteral("WebSocket closed unexpectedly"));
  if (!isRecording_) return;
  overlay_.showError();
  isKeyHeld_ = false;
  cleanup(false);
}

void SpeechToCursor::onSocketError(quint64 serial) {
  if (!isCurrent(serial) || !channel_) return;
  const QString error = channel_->errorString();
  trace(QStringLiteral("ws_onError"),
        QStringLiteral("error=") + error +
            QStringLiteral(" closeCode=%1").arg(static_cast<int>(channel_->closeCode())));
  log(QStringLiteral("WebSocket error: ") + error);
  overlay_.showError();
  isKeyHeld_ = false;
  cleanup(false);
}

// ---- stop and the answers

QCoro::Task<> SpeechToCursor::stopRecordingAndInsert(QString caller) {
  QPointer<SpeechToCursor> self(this);
  const quint64 serial = serial_;
  stopAttemptInFlight_ = true;
  phase_ = SpeechPhase::stopRequested;
  log(QStringLiteral("_stopRecordingAndInsert called - _isRecording=") + flag(isRecording_) +
      QStringLiteral(", caller=") + caller);
  logRecordingSnapshot(QStringLiteral("stop"));
  if (isRecording_) {
    isRecording_ = false;
    log(QStringLiteral("Stopping recording..."));
    maxDurationTimer_->stop();
    overlay_.showProcessing();
    phase_ = SpeechPhase::audioStopAwait;
    if (HelperPtr helper = std::exchange(helper_, nullptr)) {
      try {
        co_await helper->stopRecording();
      } catch (...) {
        log(QStringLiteral("Error stopping audio: ") + describeError(std::current_exception()));
      }
      if (!self) {
        disposeAfter(nullptr, std::move(helper));
        co_return;
      }
      // The microphone is let go after every stop, not only at the clean-up.
      releaseHelper(std::move(helper));
    }
    phase_ = SpeechPhase::audioStopDone;
    // A clean-up or a new start while the capture stopped: that session owns socket and timer.
    if (isCurrent(serial)) {
      if (channel_) {
        phase_ = SpeechPhase::recordingStoppedSent;
        const QString stopMessage = speechToCursorStopMessage();
        if (channel_->state() == QAbstractSocket::ConnectedState &&
            channel_->sendTextMessage(stopMessage) == stopMessage.size()) {
          log(QStringLiteral("Sent recording_stopped signal to server"));
        } else {
          const QString error = channel_->errorString();
          trace(QStringLiteral("recordingStoppedSendError"), QStringLiteral("error=") + error);
          log(QStringLiteral("Error sending stop signal: ") + error);
        }
      }
      processingTimer_->stop();
      processingTimer_->start(kProcessingLimit, true);
      phase_ = SpeechPhase::processingTimerArmed;
    }
  }
  stopAttemptInFlight_ = false;
}

void SpeechToCursor::onMessage(const QString& text, quint64 serial) {
  if (!isCurrent(serial)) {
    log(QStringLiteral("Ignoring a message of an earlier dictation"));
    return;
  }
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

void SpeechToCursor::onSuccess(const Json& message) {
  processingTimer_->stop();
  const QString text = stringMember(message, "text").value_or(QString());
  log(QStringLiteral("Received transcript (%1 characters)").arg(text.size()));
  const auto snippet = message.find("snippet");
  const bool hasSnippet = snippet != message.end() && snippet->is_object();
  std::optional<QString> html;
  if (hasSnippet) {
    const std::optional<QString> markup = stringMember(*snippet, "markup");
    if (markup && containsBoldMarkup(*markup)) html = toClipboardHtml(*markup);
  }
  if (!text.isEmpty()) insertText(text, html);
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
  QString shown = stringMember(message, "message").value_or(QString());
  if (shown.isEmpty()) shown = stringMember(message, "error").value_or(QString());
  if (shown.isEmpty()) shown = QStringLiteral("Unknown error");
  log(QStringLiteral("Server error: ") + shown);
  showServerErrorOnOverlay(overlay_, message, deviceName_);
  cleanup(false);
}

void SpeechToCursor::onProcessingTimeout() {
  trace(QStringLiteral("processingTimeout"));
  log(QStringLiteral("Processing timeout reached after 20 seconds"));
  overlay_.showError();
  cleanup(false);
}

// ---- insertion

void SpeechToCursor::insertText(const QString& text, const std::optional<QString>& html) {
  phase_ = SpeechPhase::insertTextBegin;
  log(QStringLiteral("Inserting text via clipboard paste..."));
  AutomationService& automation = services_.automation;
  if (!automationReady_) {
    trace(QStringLiteral("automation_initialize"),
          QStringLiteral("before AutomationService.initialize"));
    automationReady_ = automation.initialize();
    trace(QStringLiteral("automation_initialize"),
          QStringLiteral("after AutomationService.initialize result=") + flag(automationReady_));
    if (!automationReady_) {
      log(QStringLiteral("Failed to initialize AutomationService"));
      return;
    }
  }
  trace(QStringLiteral("setClipboardText"),
        QStringLiteral("before setClipboardText html=") + flag(html.has_value()));
  const int clipboard =
      html ? automation.setClipboardTextAndHtml(text, *html) : automation.setClipboardText(text);
  trace(QStringLiteral("setClipboardText"),
        QStringLiteral("after setClipboardText result=%1").arg(clipboard));
  if (clipboard != 0) {
    log(QStringLiteral("setClipboardText returned error: %1").arg(clipboard));
    return;
  }
  if (paste_ && pasteInApp()) {
    phase_ = SpeechPhase::insertTextEnd;
    log(QStringLiteral("Text pasted by the application's own paste action"));
    return;
  }
  trace(QStringLiteral("sendCtrlV"), QStringLiteral("before sendCtrlV"));
  const int pasted = automation.sendCtrlV();
  trace(QStringLiteral("sendCtrlV"), QStringLiteral("after sendCtrlV result=%1").arg(pasted));
  if (pasted == 0) {
    phase_ = SpeechPhase::insertTextEnd;
    log(QStringLiteral("Text pasted successfully"));
  } else {
    log(QStringLiteral("sendCtrlV returned error: %1").arg(pasted));
  }
}

bool SpeechToCursor::pasteInApp() {
  const QString event = QStringLiteral("inAppPasteCallback");
  trace(event, QStringLiteral("before in-app paste"));
  try {
    const bool pasted = paste_();
    trace(event, QStringLiteral("after in-app paste result=") + flag(pasted));
    return pasted;
  } catch (...) {
    const QString error = describeError(std::current_exception());
    trace(event, QStringLiteral("exception=") + error);
    log(QStringLiteral("In-app paste failed, sending Ctrl+V: ") + error);
    return false;
  }
}

// ---- endings

void SpeechToCursor::abortInFlightStart() {
  trace(QStringLiteral("abortInFlightStart"), describeState());
  maxDurationTimer_->stop();
  processingTimer_->stop();
  ++serial_;
  releaseChannel();
  releaseHelper(std::exchange(helper_, nullptr));
  isRecording_ = false;
  isKeyHeld_ = false;
  startAttemptInFlight_ = false;
  stopAttemptInFlight_ = false;
  releasedDuringStart_ = false;
  phase_ = SpeechPhase::idle;
  traceSession_.reset();
  overlay_.hide();
}

void SpeechToCursor::cleanup(bool hideOverlay) {
  phase_ = SpeechPhase::cleanupBegin;
  log(QStringLiteral("_cleanup called - _isRecording=") + flag(isRecording_) +
      QStringLiteral(", _audioHelper=") + flag(helper_ != nullptr) +
      QStringLiteral(", _wsChannel=") + flag(hasChannel()) +
      QStringLiteral(", session=%1").arg(sessionCounter_));
  if (hideOverlay) overlay_.hide();
  maxDurationTimer_->stop();
  processingTimer_->stop();
  ++serial_;
  if (channel_) {
    trace(QStringLiteral("ws_sink_close"), QStringLiteral("before sink.close closeCode=%1")
                                               .arg(static_cast<int>(channel_->closeCode())));
    releaseChannel();
    trace(QStringLiteral("ws_sink_close"), QStringLiteral("after sink.close"));
  }
  opening_.reset();
  releaseHelper(std::exchange(helper_, nullptr));
  isRecording_ = false;
  traceSession_.reset();
  phase_ = SpeechPhase::idle;
}

void SpeechToCursor::releaseChannel() {
  opening_.reset();
  if (!channel_) return;
  channel_->disconnect(this);
  // Not awaited: the close is bounded and only this coroutine holds the socket.
  closeWebSocketChannel(services_.clock, kCloseLimit, std::move(channel_),
                        QStringLiteral("Speech to cursor complete"));
}

void SpeechToCursor::releaseHelper(HelperPtr helper) {
  if (!helper) return;
  pendingAudioCleanup_ = disposeAfter(std::exchange(pendingAudioCleanup_, nullptr), helper);
}

QCoro::Task<> SpeechToCursor::dispose() {
  log(QStringLiteral("Disposing service..."));
  disposed_ = true;
  if (DictationHotkeyControl::active() == this) DictationHotkeyControl::setActive(nullptr);
  cleanup(true);
  overlay_.dispose();
  keyboard_.dispose();
  paste_ = nullptr;
  co_return;
}

}  // namespace tirva
