#pragma once

#include "app/config/dictation_hotkey_control.h"
#include "app/config/hotkey_config.h"
#include "app/dictation/dictated_text_paste.h"
#include "app/dictation/dictation_hotkey.h"
#include "app/dictation/recording_overlay.h"
#include "app/dictation/speech_diagnostics.h"
#include "app/dictation/speech_microphone.h"
#include "app/dictation/speech_phase.h"
#include "app/dictation/speech_socket.h"
#include "app/dictation/speech_state.h"
#include "app/platform/base/async.h"
#include "app/platform/base/json.h"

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
// A state machine over SpeechState: every event (the key's edges, the socket's answers, its
// end and errors, the microphone's callbacks, the timers, the continuations of the start and
// the stop) first asks the state, which carries the session it belongs to; the pieces it
// drives (hotkey, socket, microphone, overlay, paste) decide nothing. One session at a time: a
// start closes the socket of a dictation that still waits for its answer, so nothing late of
// an earlier dictation reaches a newer one. Every way out releases the microphone.
class SpeechToCursor : public QObject, public DictationHotkeyControl {
  Q_OBJECT
public:
  using PasteCallback = DictatedTextPaste::PasteCallback;

  static constexpr qint64 kToggleDebounceMs = DictationHotkey::kToggleDebounceMs;
  static constexpr std::chrono::milliseconds kProcessingLimit{20'000};
  static constexpr std::chrono::milliseconds kOpenLimit = SpeechSocket::kOpenLimit;
  static constexpr std::chrono::milliseconds kCloseLimit = SpeechSocket::kCloseLimit;
  static inline const QString kDefaultDeviceName = SpeechMicrophone::kDefaultDeviceName;
  static inline const QString kComponent = SpeechDiagnostics::kComponent;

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
  void setInAppPasteCallback(PasteCallback callback) { paste_.setInAppPaste(std::move(callback)); }
  bool hasInAppPasteCallback() const { return paste_.hasInAppPaste(); }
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
  const std::optional<HotkeyConfig>& hotkey() const { return hotkey_.key(); }
  SpeechToCursorTriggerMode triggerMode() const { return hotkey_.mode(); }
  int maxDurationSeconds() const { return maxDurationSeconds_; }
  const QString& deviceName() const { return microphone_.deviceName(); }
  const SpeechState& state() const { return state_; }
  SpeechPhase phase() const { return phase_; }
  bool isRecording() const { return capturesAudio(state_); }
  bool isBusy() const {
    return std::holds_alternative<speech_state::Starting>(state_) ||
           std::holds_alternative<speech_state::Stopping>(state_);
  }
  bool hasAudioHelper() const { return microphone_.hasHelper(); }
  bool hasChannel() const { return socket_.exists(); }
  bool isMonitoring() const { return hotkey_.isWatching(); }

private:
  using HelperPtr = SpeechMicrophone::HelperPtr;

  void watchHotkey();
  void onTogglePress();
  // Whether the start of `session` is still under way; after a release it is aborted here.
  bool startGoesOn(quint64 session);
  bool isStarting(quint64 session) const { return isIn<speech_state::Starting>(state_, session); }
  bool isCurrent(quint64 session) const { return sessionOf(state_) == session; }
  void closePendingAnswer();
  QString currentPatientId();
  QCoro::Task<> openSocket(quint64 session, QString token);
  QCoro::Task<> openMicrophone(quint64 session);
  AudioHelper::Callbacks microphoneCallbacks(quint64 session,
                                             std::shared_ptr<const AudioHelper*> owned);
  void sendMeasuredAudioConfig(const AudioHelper& helper);
  void sendStop();
  void onMessage(const QString& text, quint64 session);
  void onSuccess(const Json& message);
  void onServerError(const Json& message);
  void onSocketDone(quint64 session);
  void onSocketError(quint64 session);
  void onProcessingTimeout();
  // A start that cannot go on: the error shows, the session ends.
  void failStart();
  void abortInFlightStart();
  void cleanup(bool hideOverlay = true);

  void log(const QString& text) const { diagnostics_.log(text); }
  void trace(const QString& event, const std::optional<QString>& details = std::nullopt) {
    diagnostics_.trace(event, details);
  }

  SpeechToCursorServices services_;
  SpeechDiagnostics diagnostics_;
  DictationHotkey hotkey_;
  RecordingOverlay overlay_;
  SpeechSocket socket_;
  SpeechMicrophone microphone_;
  DictatedTextPaste paste_;
  std::unique_ptr<ClockTimer> maxDurationTimer_;
  std::unique_ptr<ClockTimer> processingTimer_;
  int maxDurationSeconds_ = 300;
  SpeechState state_;
  SpeechPhase phase_ = SpeechPhase::idle;
  bool disposed_ = false;
  // Every start, process-wide: the number of its session; log lines show it as "session=".
  static inline quint64 sessionCounter_ = 0;
};

}  // namespace tirva
