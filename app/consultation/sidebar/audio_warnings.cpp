/*
 * Watches the patient form and the recording state and turns certain changes into a sound, a toast
 * or a dialog request. The class keeps the last form and the last silence flag, so a handler can
 * compare old with new and react to the change, not to the condition. Both handlers store the new
 * value before they ask whether the screen acts on the session. The unclear-marker check stays off
 * until recordingStarting() arms it.
 */
#include "app/consultation/sidebar/audio_warnings.h"

#include "app/consultation/sidebar/audio_quality.h"
#include "app/consultation/sidebar/no_audio_warning.h"
#include "app/consultation/sidebar/warning_sounds.h"
#include "app/core/app_strings.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/toast_sink.h"

#include <QTimer>

#include <utility>

namespace tirva {

// The starting form and silence flag are read through services_, since the parameter has been
// moved from by then. This relies on services_ being declared before both fields.
AudioWarnings::AudioWarnings(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      previousForm_(services_.form.formValue()),
      previousSilent_(services_.recording.state().silentAudioDetected) {
  connect(&services_.form, &PatientFormService::formChanged, this, &AudioWarnings::onFormChanged);
  connect(&services_.recording, &RecordingStateNotifier::stateChanged, this,
          &AudioWarnings::onRecordingChanged);
}

void AudioWarnings::recordingStarting() {
  audioQualityWarningShown_ = false;
  lastUnclearMarkerCount_ = 0;
}

void AudioWarnings::onFormChanged() {
  std::shared_ptr<const PatientFormData> next = services_.form.formValue();
  // The local pointer keeps the old form alive for the comparison below. Storing the new one
  // before the gate means a save error that arrives while the screen is inactive is not reported
  // later.
  const std::shared_ptr<const PatientFormData> previous = std::exchange(previousForm_, next);
  if (!services_.actsOnSession()) return;
  if (!audioQualityWarningShown_) checkUnclearMarkers(*next);
  showSaveError(previous.get(), *next);
}

// Runs while the warning is armed. Changes skipped by the gate are not counted, so a rise during
// that time is noticed at the next form change once the screen acts again.
void AudioWarnings::checkUnclearMarkers(const PatientFormData& next) {
  const int count = countUnclearMarkers(next.transcript);
  if (count > kUnclearMarkerThreshold && lastUnclearMarkerCount_ <= kUnclearMarkerThreshold) {
    logInfo(QStringLiteral("[AUDIO_QUALITY] Quality threshold exceeded: %1 markers").arg(count));
    // Disarms the check until the next recordingStarting(), even if the count falls and rises
    // again.
    audioQualityWarningShown_ = true;
    logInfo(QStringLiteral("[AUDIO_QUALITY] Showing UNKLAR warning: %1 markers").arg(count));
    services_.sounds.beep();
    showToast(
        QStringLiteral("warning"), QStringLiteral("audioQuality.warningTitle"),
        AppStrings::of(&services_.language).tr(QStringLiteral("audioQuality.warningDescription")));
  }
  lastUnclearMarkerCount_ = count;
}

void AudioWarnings::showSaveError(const PatientFormData* previous, const PatientFormData& next) {
  const QString& message = next.errorMessage;
  // The form's other errors (a missing patient, a failed start) stay shown where they are.
  if (!message.startsWith(PatientFormService::kSaveErrorPrefix)) return;
  // Other form changes carry the same message along, and without this check each would raise the
  // toast again.
  if (previous && previous->errorMessage == message) return;
  showToast(QStringLiteral("error"), QStringLiteral("error.autoSave"), shortenSaveError(message));
  // After this change has reached every listener; only the error that was shown goes.
  QTimer::singleShot(0, this, [this, message] {
    // The lambda holds its own copy of the message, because the form it came from may be gone by
    // then.
    if (services_.form.errorMessage() == message) services_.form.clearErrorMessage();
  });
}

void AudioWarnings::onRecordingChanged() {
  const bool silent = services_.recording.state().silentAudioDetected;
  // Silence that begins while the screen is inactive is used up here: it must end and begin again
  // before a notice comes.
  const bool wasSilent = std::exchange(previousSilent_, silent);
  if (!silent || wasSilent || !services_.actsOnSession()) return;
  if (!services_.noAudioWarning.enabled()) {
    logInfo(QStringLiteral("[AUDIO_QUALITY] No-audio cue suppressed (disabled on this device)"));
    return;
  }
  logInfo(QStringLiteral("[AUDIO_QUALITY] Showing no-audio notice"));
  services_.sounds.playCue();
  emit noAudioNoticeRequested();
}

// The title is a translation key and is looked up here, while the text must arrive ready to show.
void AudioWarnings::showToast(const QString& kind, const QString& title, const QString& text) {
  services_.toasts.showToast(kind, AppStrings::of(&services_.language).tr(title), text,
                             kToastDurationMs);
}

}  // namespace tirva
