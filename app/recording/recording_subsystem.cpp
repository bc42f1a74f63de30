/*
 * Builds the recording objects, connects them by reference, and ends them in order at shutdown.
 * The constructor creates the state holders first, then the form over its row store, then the
 * session that uses them, and last the coordinator that passes work to the session, form and state
 * holders. Screenshot services are made on demand around the one shared capture worker. Shutdown
 * ends the session before it saves the form, with a time limit on the save.
 */
#include "app/recording/recording_subsystem.h"

#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/capture/window_capture_worker.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/dictation/field_live_transcript_state.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/hosted_patient_row_store.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/hosted_stored_duration_reader.h"
#include "app/recording/platform_microphone_permission.h"
#include "app/recording/screenshot_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/recording/session_state/translation_state.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"
#include "app/recording/toast_recording_notices.h"

namespace tirva {

// Members initialize in the order the header declares them, so rows_ and the state holders must
// stay declared above form_, which dereferences them here.
RecordingSubsystem::RecordingSubsystem(RecordingPlatform platform, const LanguageState* language,
                                       CategoryKeysSource categoryKeys)
    : clock_(platform.clock),
      client_(platform.client),
      apiBase_(std::move(platform.apiBase)),
      protection_(std::make_unique<FieldProtectionNotifier>()),
      icdProvenance_(std::make_unique<IcdProvenanceNotifier>()),
      voiceMode_(std::make_unique<VoiceModeNotifier>(platform.clock)),
      sessionPhase_(std::make_unique<SessionPhaseNotifier>()),
      translation_(std::make_unique<TranslationNotifier>()),
      fieldLiveTranscript_(std::make_unique<FieldLiveTranscriptState>()),
      rows_(std::make_unique<HostedPatientRowStore>(platform.client)),
      form_(std::make_unique<PatientFormService>(
          platform.clock, *rows_,
          PatientFormCompanions{*protection_, *icdProvenance_, *voiceMode_})),
      durations_(std::make_unique<HostedStoredDurationReader>(platform.client)),
      permission_(std::make_unique<PlatformMicrophonePermission>()),
      notices_(
          std::make_unique<ToastRecordingNotices>(platform.toasts, platform.navigation, language)) {
  // The callback below captures this reference instead of the subsystem. It stays valid for the
  // session's whole life because protection_ is declared earlier and so destroyed later.
  FieldProtectionNotifier& protection = *protection_;
  session_ = std::make_unique<RecordingStateNotifier>(RecordingSessionServices{
      platform.clock, std::move(platform.tokenProvider), std::move(platform.webSocketBase),
      platform.capture, platform.preferences, platform.diagnostics, *permission_, *durations_,
      *form_, protection, *voiceMode_, *sessionPhase_, *translation_, *fieldLiveTranscript_,
      std::move(platform.testAudioFolder), notices_.get(), std::move(platform.saveTemplateBinding),
      [&protection](const std::optional<TemplateBinding>& binding) {
        try {
          // Without a binding the empty set replaces the previous template's keys, so none of them
          // stay exempt.
          protection.setTemplateFields(binding ? binding->fieldKeys : QSet<QString>{});
        } catch (...) {
          // The error ends here, so a failed sync does not reach the session code that reported
          // the binding.
          logWarning(QStringLiteral("[TEMPLATE] exempt-key sync failed (non-fatal): ") +
                     describeError(std::current_exception()));
        }
      }});
  coordinator_ = std::make_unique<WebSocketCoordinator>(
      platform.clock, WebSocketCoordinator::Targets{*session_, *form_, *voiceMode_, *sessionPhase_,
                                                    *translation_, std::move(categoryKeys)});
  windowCapture_ =
      std::make_unique<WindowCaptureWorker>(platform.clock, createPlatformWindowCapture);
}

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares. Destruction runs in reverse declaration order: alive_ expires first, and
// session_ goes before the form and notifiers it refers to.
RecordingSubsystem::~RecordingSubsystem() = default;

// The HTTP base is read once, now, while the token is looked up at each call of the reader. A
// later change of base therefore reaches only services made afterwards.
std::unique_ptr<ScreenshotService> RecordingSubsystem::createScreenshotService() {
  HostedClient& client = client_;
  return std::make_unique<ScreenshotService>(
      clock_, *windowCapture_,
      [&client, alive = std::weak_ptr<const bool>(alive_)]() -> std::optional<QString> {
        // Must precede any use of client, whose reference may dangle once the subsystem is gone.
        if (alive.expired()) return std::nullopt;
        const std::optional<HostedSession>& session = client.auth().currentSession();
        if (!session) return std::nullopt;
        return session->accessToken;
      },
      apiBase_ ? apiBase_() : QString());
}

QCoro::Task<> RecordingSubsystem::dispose() {
  session_->dispose();
  Clock& clock = clock_;
  // QCoro tasks start eagerly, so saving begins here, after the session has ended.
  QCoro::Task<> flushing = form_->flush();
  try {
    // A save taking 4 s completes after 4 s; one still pending at 15 s is no longer waited for.
    co_await withTimeout(clock, kShutdownSaveLimit, std::move(flushing),
                         QStringLiteral("Saving the form at shutdown"));
  } catch (...) {
    logWarning(QStringLiteral("[CLEANUP] ") + describeError(std::current_exception()));
  }
}

}  // namespace tirva
