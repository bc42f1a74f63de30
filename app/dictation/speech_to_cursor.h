#pragma once

#include "app/config/dictation_hotkey_control.h"
#include "app/config/hotkey_config.h"
#include "app/dictation/recording_overlay.h"
#include "app/patients/keyboard_service.h"
#include "app/platform/base/async.h"
#include "app/platform/base/json.h"
#include "app/recording/socket/resilient_web_socket.h"
#include "app/recording/socket/web_socket_channel.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioCaptureBackend;
class AudioHelper;
class AutomationService;
class Clock;
class ClockTimer;
class DiagnosticBreadcrumbLogger;
class DiagnosticLog;
class PreferencesStore;

// Where a dictation is; only reported (describeState), no decision reads it.
enum class SpeechPhase {
  idle,
  hotkeyDownObserved,
  hotkeyUpObserved,
  startRequested,
  authTokenAwait,
  patientIdRead,
  wsCreated,
  wsReadyAwait,
  wsReadyOk,
  wsReadyFailed,
  initSent,
  audioConfigSent,
  micLookupBegin,
  micLookupEnd,
  audioStartAwait,
  audioStartOk,
  audioStartFailed,
  recording,
  stopRequested,
  audioStopAwait,
  audioStopDone,
  recordingStoppedSent,
  processingTimerArmed,
  serverMessageReceived,
  insertTextBegin,
  insertTextEnd,
  cleanupBegin
};
// "SpeechPhase.wsReadyAwait".
QString speechPhaseText(SpeechPhase phase);

// What a dictation works with; everything outlives the service.
struct SpeechToCursorServices {
  Clock& clock;
  PreferencesStore& preferences;
  Desktop& desktop;
  AutomationService& automation;
  DiagnosticBreadcrumbLogger& breadcrumbs;
  TokenProvider tokenProvider;             // AuthService::getValidToken
  std::function<QString()> webSocketBase;  // AppConfig::baseWsUrl
  // The consultation's current patient ("" for none); may throw.
  std::function<QString()> patientId;
  AudioCaptureBackend& microphone;
  // Plays the sample consultation in place of the microphone while "use_test_audio" is set.
  AudioCaptureBackend& testAudio;
  DiagnosticLog& audioDiagnostics;
  // The consultation recording's diagnostic line (describeRecordingSnapshot), logged when a
  // dictation starts and stops; none logs nothing.
  std::function<QString()> recordingSnapshot = {};
};

// Dictation into whichever text field has the keyboard focus, in any application: the
// dictation hotkey (held, or pressed to start and again to stop) streams the microphone to
// "/speech-to-cursor/<patient>"; the answer's text goes onto the clipboard and is pasted by
// this application's own paste action or a synthetic Ctrl+V. The overlay shows each state;
// every step goes to the diagnostic log, which never carries the dictated text.
//
// One session at a time: a start closes the socket of a dictation that still waits for its
// answer, and every socket and microphone event is bound to the session that created it, so
// nothing late of an earlier dictation reaches a newer one. Every way out releases the
// microphone.
class SpeechToCursor : public QObject, public DictationHotkeyControl {
  Q_OBJECT
public:
  using PasteCallback = std::function<bool()>;

  static constexpr qint64 kToggleDebounceMs = 2999;  // a second press this close is the same
  static constexpr std::chrono::milliseconds kProcessingLimit{20'000};
  static constexpr std::chrono::milliseconds kOpenLimit = ResilientWebSocket::kOpenLimit;
  static constexpr std::chrono::milliseconds kCloseLimit = ResilientWebSocket::kSinkCloseLimit;
  static inline const QString kDefaultDeviceName = QStringLiteral("Systemstandard");
  static inline const QString kComponent = QStringLiteral("SpeechToCursor");

  explicit SpeechToCursor(SpeechToCursorServices services, QObject* parent = nullptr);
  ~SpeechToCursor() override;

  // Loads hotkey, trigger mode and maximum duration and starts the key monitor.
  QCoro::Task<> initialize();
  // The hotkey settings' controls; registered as the process's dictation control from
  // `initialize` until `dispose`. A failed save throws, the new key is watched all the same.
  void stopMonitoring() override;
  QCoro::Task<> updateHotkey(HotkeyConfig hotkey) override;
  QCoro::Task<> updateTriggerMode(SpeechToCursorTriggerMode mode) override {
    return changeTriggerMode(mode);
  }
  // The settings' change of the trigger mode: takes effect now and is saved.
  QCoro::Task<> changeTriggerMode(SpeechToCursorTriggerMode mode);
  QCoro::Task<> dispose();
  void setInAppPasteCallback(PasteCallback callback) { paste_ = std::move(callback); }
  bool hasInAppPasteCallback() const { return static_cast<bool>(paste_); }
  bool isDisposed() const { return disposed_; }

  // The key monitor's edges.
  void onHotkeyDown();
  void onHotkeyUp();
  QCoro::Task<> startRecording();
  QCoro::Task<> stopRecordingAndInsert(QString caller);
  // Clipboard (plain, with `html` also "HTML Format"), then the in-app paste or Ctrl+V.
  void insertText(const QString& text, const std::optional<QString>& html);

  QString describeState() const;
  const RecordingOverlay& overlay() const { return overlay_; }
  const std::optional<HotkeyConfig>& hotkey() const { return hotkey_; }
  SpeechToCursorTriggerMode triggerMode() const { return triggerMode_; }
  int maxDurationSeconds() const { return maxDurationSeconds_; }
  const QString& deviceName() const { return deviceName_; }
  SpeechPhase phase() const { return phase_; }
  bool isRecording() const { return isRecording_; }
  bool isBusy() const { return startAttemptInFlight_ || stopAttemptInFlight_; }
  bool hasAudioHelper() const { return helper_ != nullptr; }
  bool hasChannel() const { return channel_ != nullptr || opening_ != nullptr; }
  bool isMonitoring() const { return keyboard_.isMonitoring(); }

private:
  using HelperPtr = std::shared_ptr<AudioHelper>;

  void installHotkeyMonitor();
  void onToggleDown();
  // The release during a start: aborts and answers true.
  bool abortedByRelease();
  void abortInFlightStart();
  void closePendingAnswer();
  void cleanup(bool hideOverlay = true);
  void releaseChannel();
  void releaseHelper(HelperPtr helper);
  QString currentPatientId();
  QCoro::Task<> openMicrophone(quint64 serial);
  HelperPtr makeAudioHelper(quint64 serial, AudioCaptureBackend& capture);
  void listen(QWebSocket* socket, quint64 serial);
  void subscribe(quint64 serial);
  bool isCurrent(quint64 serial) const { return serial == serial_; }
  void onMessage(const QString& text, quint64 serial);
  void onSuccess(const Json& message);
  void onServerError(const Json& message);
  void onSocketDone(quint64 serial);
  void onSocketError(quint64 serial);
  void onProcessingTimeout();
  bool pasteInApp();

  void log(const QString& text) const;
  // The consultation recording's state at the dictation's `moment` ("start", "stop").
  void logRecordingSnapshot(const QString& moment) const;
  void trace(const QString& event, const std::optional<QString>& details = std::nullopt);

  SpeechToCursorServices services_;
  KeyboardService keyboard_;
  RecordingOverlay overlay_;
  std::unique_ptr<ClockTimer> maxDurationTimer_;
  std::unique_ptr<ClockTimer> processingTimer_;

  std::optional<HotkeyConfig> hotkey_;
  SpeechToCursorTriggerMode triggerMode_ = SpeechToCursorTriggerMode::holdToTalk;
  int maxDurationSeconds_ = 300;
  bool isKeyHeld_ = false;
  bool isRecording_ = false;
  bool startAttemptInFlight_ = false;
  bool stopAttemptInFlight_ = false;
  bool releasedDuringStart_ = false;
  std::unique_ptr<WebSocketOpening> opening_;
  WebSocketChannel channel_;
  HelperPtr helper_;
  std::shared_ptr<Settlement<void>> pendingAudioCleanup_;
  QString deviceName_ = kDefaultDeviceName;
  PasteCallback paste_;
  bool automationReady_ = false;
  int presses_ = 0;
  std::optional<QString> traceSession_;
  SpeechPhase phase_ = SpeechPhase::idle;
  std::optional<qint64> lastToggleMs_;
  // Grows whenever a session's resources go (clean-up, abort, a new socket): events and
  // continuations of an older value belong to a session that is over.
  quint64 serial_ = 0;
  bool disposed_ = false;
  // Every start, process-wide; log lines show it as "session=".
  static inline int sessionCounter_ = 0;
};

}  // namespace tirva
