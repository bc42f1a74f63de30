#pragma once

#include "app/recording/coordinator/web_socket_coordinator.h"
#include "app/recording/socket/resilient_web_socket.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioCaptureBackend;
class Clock;
class DiagnosticLog;
class FieldLiveTranscriptState;
class FieldProtectionNotifier;
class HostedClient;
class HostedPatientRowStore;
class HostedStoredDurationReader;
class IcdProvenanceNotifier;
class LanguageState;
class PatientFormService;
class PlatformMicrophonePermission;
class PreferencesStore;
class RecordingStateNotifier;
class ScreenNavigation;
class ScreenshotService;
class SessionPhaseNotifier;
class ToastRecordingNotices;
class ToastSink;
class TranslationNotifier;
class VoiceModeNotifier;
class WindowCaptureWorker;

// What the recording of consultations takes from the rest of the application; everything
// outlives the subsystem.
struct RecordingPlatform {
  Clock& clock;
  HostedClient& client;
  TokenProvider tokenProvider;             // AuthService::getValidToken
  std::function<QString()> webSocketBase;  // AppConfig::baseWsUrl
  AudioCaptureBackend& capture;
  PreferencesStore& preferences;
  DiagnosticLog& diagnostics;
  ToastSink& toasts;
  const ScreenNavigation& navigation;
  QString testAudioFolder;
  std::function<QString()> apiBase = {};  // AppConfig::baseApiUrl, for the screenshot upload
  // Remembers (or forgets, with none) the letter template of a patient; the composition fills it.
  std::function<void(const QString& patientId, const std::optional<QString>& templateId)>
      saveTemplateBinding = {};
};

// The recording of consultations as one unit of the state container: the session state
// holders, the patient form over the hosted "patients" table, the recording session with its
// production ports and the field dictation's live text, the coordinator of the backend's texts,
// and the window-capture worker behind the screenshot upload.
class RecordingSubsystem {
public:
  // How long leaving the application waits for the form's last writes.
  static constexpr std::chrono::milliseconds kShutdownSaveLimit{15'000};

  // `language` (the texts of the microphone warnings) and `categoryKeys` (the user's category
  // keys, none while not loaded) come from the state container.
  RecordingSubsystem(RecordingPlatform platform, const LanguageState* language,
                     CategoryKeysSource categoryKeys);
  ~RecordingSubsystem();

  FieldProtectionNotifier& fieldProtection() { return *protection_; }
  IcdProvenanceNotifier& icdProvenance() { return *icdProvenance_; }
  VoiceModeNotifier& voiceMode() { return *voiceMode_; }
  SessionPhaseNotifier& sessionPhase() { return *sessionPhase_; }
  TranslationNotifier& translation() { return *translation_; }
  PatientFormService& patientForm() { return *form_; }
  RecordingStateNotifier& recording() { return *session_; }
  WebSocketCoordinator& coordinator() { return *coordinator_; }
  FieldLiveTranscriptState& fieldLiveTranscript() { return *fieldLiveTranscript_; }
  // A screenshot service on the server mode's current HTTP base and the signed-in session's
  // token; the consultation screen makes one when it opens.
  std::unique_ptr<ScreenshotService> createScreenshotService();

  // Leaving the application: ends a running session (its completion first), then writes what
  // the form still holds. Completes when that ended, or after kShutdownSaveLimit. Never throws.
  QCoro::Task<> dispose();

private:
  Clock& clock_;
  HostedClient& client_;
  std::function<QString()> apiBase_;
  std::unique_ptr<FieldProtectionNotifier> protection_;
  std::unique_ptr<IcdProvenanceNotifier> icdProvenance_;
  std::unique_ptr<VoiceModeNotifier> voiceMode_;
  std::unique_ptr<SessionPhaseNotifier> sessionPhase_;
  std::unique_ptr<TranslationNotifier> translation_;
  std::unique_ptr<FieldLiveTranscriptState> fieldLiveTranscript_;
  std::unique_ptr<HostedPatientRowStore> rows_;
  std::unique_ptr<PatientFormService> form_;
  std::unique_ptr<HostedStoredDurationReader> durations_;
  std::unique_ptr<PlatformMicrophonePermission> permission_;
  std::unique_ptr<ToastRecordingNotices> notices_;
  std::unique_ptr<RecordingStateNotifier> session_;
  std::unique_ptr<WebSocketCoordinator> coordinator_;
  std::unique_ptr<WindowCaptureWorker> windowCapture_;
  // Expires with the subsystem: a screenshot still on its way then reads no session of a client
  // that may be gone too.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace tirva
