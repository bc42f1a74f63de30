#include "app/recording/recording_subsystem.h"

#include "app/platform/async.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/recording/field_protection_notifier.h"
#include "app/recording/hosted_patient_row_store.h"
#include "app/recording/hosted_stored_duration_reader.h"
#include "app/recording/icd_provenance.h"
#include "app/recording/patient_form_service.h"
#include "app/recording/platform_microphone_permission.h"
#include "app/recording/recording_state_notifier.h"
#include "app/recording/session_phase_state.h"
#include "app/recording/toast_recording_notices.h"
#include "app/recording/translation_state.h"
#include "app/recording/voice_mode_state_notifier.h"

namespace tirva {

RecordingSubsystem::RecordingSubsystem(RecordingPlatform platform, const LanguageState* language,
                                       CategoryKeysSource categoryKeys)
    : clock_(platform.clock),
      protection_(std::make_unique<FieldProtectionNotifier>()),
      icdProvenance_(std::make_unique<IcdProvenanceNotifier>()),
      voiceMode_(std::make_unique<VoiceModeNotifier>(platform.clock)),
      sessionPhase_(std::make_unique<SessionPhaseNotifier>()),
      translation_(std::make_unique<TranslationNotifier>()),
      rows_(std::make_unique<HostedPatientRowStore>(platform.client)),
      form_(std::make_unique<PatientFormService>(
          platform.clock, *rows_,
          PatientFormCompanions{*protection_, *icdProvenance_, *voiceMode_})),
      durations_(std::make_unique<HostedStoredDurationReader>(platform.client)),
      permission_(std::make_unique<PlatformMicrophonePermission>()),
      notices_(
          std::make_unique<ToastRecordingNotices>(platform.toasts, platform.navigation, language)) {
  FieldProtectionNotifier& protection = *protection_;
  session_ = std::make_unique<RecordingStateNotifier>(RecordingSessionServices{
      platform.clock, std::move(platform.tokenProvider), std::move(platform.webSocketBase),
      platform.capture, platform.preferences, platform.diagnostics, *permission_, *durations_,
      *form_, protection, *voiceMode_, *sessionPhase_, *translation_,
      std::move(platform.testAudioFolder), notices_.get(), std::move(platform.saveTemplateBinding),
      [&protection](const std::optional<TemplateBinding>& binding) {
        try {
          protection.setTemplateFields(binding ? binding->fieldKeys : QSet<QString>{});
        } catch (...) {
          logWarning(QStringLiteral("[TEMPLATE] exempt-key sync failed (non-fatal): ") +
                     describeError(std::current_exception()));
        }
      }});
  coordinator_ = std::make_unique<WebSocketCoordinator>(
      platform.clock, WebSocketCoordinator::Targets{*session_, *form_, *voiceMode_, *sessionPhase_,
                                                    *translation_, std::move(categoryKeys)});
}

RecordingSubsystem::~RecordingSubsystem() = default;

QCoro::Task<> RecordingSubsystem::dispose() {
  session_->dispose();
  Clock& clock = clock_;
  QCoro::Task<> flushing = form_->flush();
  try {
    co_await withTimeout(clock, kShutdownSaveLimit, std::move(flushing),
                         QStringLiteral("Saving the form at shutdown"));
  } catch (...) {
    logWarning(QStringLiteral("[CLEANUP] ") + describeError(std::current_exception()));
  }
}

}  // namespace tirva
