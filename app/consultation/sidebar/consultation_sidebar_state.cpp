/*
 * Gathers what the sidebar displays from the screen's view state, the patient form and the
 * recording session, and computes it anew at each read. Changes in any of these sources or in the
 * language come out as one shared signal, upon which bindings read all properties again. The live
 * translation and the audio warnings are child objects built from the same services; the warnings'
 * dialog request is passed on. Transcript panels get a text state of their own, which lives as
 * long as the panel.
 */
#include "app/consultation/sidebar/consultation_sidebar_state.h"

#include "app/codes/transcript_text.h"
#include "app/consultation/screen/consultation_services.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/consultation/screen/usage_events_service.h"
#include "app/consultation/sidebar/audio_quality.h"
#include "app/consultation/sidebar/audio_warnings.h"
#include "app/consultation/sidebar/live_translation_state.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/clipboard_text.h"

#include <QQmlEngine>

namespace tirva {

// The two children are built from screen_, not from the moved parameter, so screen_ has to stay
// declared before them. The services and the notifiers in the screen are held by reference and
// must outlive this object; the children are deleted with it.
ConsultationSidebarState::ConsultationSidebarState(ConsultationServices& services, Screen screen,
                                                   QObject* parent)
    : QObject(parent),
      services_(services),
      screen_(std::move(screen)),
      translation_(new LiveTranslationState(
          {services.recording.translation(), services.recording.recording(), screen_.ui,
           services.language, services.usageEvents, screen_.patientId},
          this)),
      audioWarnings_(
          new AudioWarnings({services.recording.patientForm(), services.recording.recording(),
                             services.noAudioWarning, services.warningSounds, services.toasts,
                             services.language, screen_.actsOnSession},
                            this)) {
  connect(&screen_.ui, &ConversationUiNotifier::changed, this, &ConsultationSidebarState::changed);
  connect(&services_.recording.patientForm(), &PatientFormService::formChanged, this,
          &ConsultationSidebarState::changed);
  connect(&services_.recording.recording(), &RecordingStateNotifier::stateChanged, this,
          &ConsultationSidebarState::changed);
  connect(&services_.language, &LanguageState::languageChanged, this,
          &ConsultationSidebarState::changed);
  connect(audioWarnings_, &AudioWarnings::noAudioNoticeRequested, this,
          &ConsultationSidebarState::noAudioNoticeRequested);
}

// Defined here because the conversion to QObject needs the full type, which the header only
// declares.
QObject* ConsultationSidebarState::translationObject() {
  return translation_;
}

bool ConsultationSidebarState::collapsed() const {
  return screen_.ui.sidebarCollapsed();
}

double ConsultationSidebarState::panelWidth() const {
  return screen_.ui.panelWidth();
}

bool ConsultationSidebarState::isLoading() const {
  return screen_.ui.isLoading();
}

bool ConsultationSidebarState::awaitingSpeech() const {
  // Without a default label, the compiler can point out a state that is added later and not
  // handled here.
  switch (services_.recording.recording().state().state) {
    case RecordingState::recording:
    case RecordingState::connecting:
    case RecordingState::processing:
    case RecordingState::waitingForTranscript:
      return true;
    case RecordingState::idle:
    // A first connection counts as listening, a reconnection does not.
    case RecordingState::reconnecting:
      return false;
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

bool ConsultationSidebarState::useTestAudio() const {
  return screen_.ui.useTestAudio();
}

// Judged from the current transcript at each read, without memory: unlike the warning toast, the
// tag also appears for a loaded transcript and goes away when the count drops.
bool ConsultationSidebarState::showsAudioQualityTag() const {
  return exceedsUnclearThreshold(services_.recording.patientForm().form().transcript);
}

// Counts the markers whether or not the threshold is exceeded; showsAudioQualityTag() tells if the
// text is to be shown.
QString ConsultationSidebarState::audioQualityTagText() const {
  const int count = countUnclearMarkers(services_.recording.patientForm().form().transcript);
  return translateWithParams(AppStrings::of(&services_.language),
                             QStringLiteral("audioQuality.warningTag"),
                             {{QStringLiteral("count"), QString::number(count)}});
}

void ConsultationSidebarState::toggleSidebar() {
  screen_.ui.toggleSidebar();
}

QObject* ConsultationSidebarState::createTranscriptState(QObject* owner) {
  auto* state = new TranscriptTextState(owner);
  // States outright that the owner's deletion ends this object, so that the QML engine's garbage
  // collector does not take it while the panel still uses it.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  PatientFormService& form = services_.recording.patientForm();
  // The form is captured by reference and outlives the panel; the state is also the connection's
  // context, so the connection ends when the state is deleted.
  const auto follow = [state, &form] {
    state->setTranscripts(form.form().transcript, form.form().temporaryTranscript);
  };
  connect(&form, &PatientFormService::formChanged, state, follow);
  // The signal reports later changes only, so the current transcripts are filled in by hand.
  follow();
  return state;
}

void ConsultationSidebarState::copyTranscript() {
  const PatientFormService& form = services_.recording.patientForm();
  const QString text = composeTranscript(form.form().transcript, form.form().temporaryTranscript);
  if (!copyPlainText(text)) {
    // Logs the length alone, as the transcript is patient text.
    logWarning(
        QStringLiteral("[TRANSCRIPT] Copy to clipboard failed (%1 characters)").arg(text.size()));
    return;
  }
  // Sent only after a successful copy, and even if the screen is no longer shown; only the message
  // below depends on that.
  sendCopyFieldEvent(services_.usageEvents, QStringLiteral("transcript"),
                     static_cast<int>(text.size()), form.patientId());
  if (screen_.isShown())
    screen_.messages.show(kCopiedMessage, QStringLiteral("primary"),
                          std::chrono::milliseconds(kCopiedMessageMs));
}

}  // namespace tirva
