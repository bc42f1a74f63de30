/*
 * Derives the floating hint from three notifiers of the recording subsystem. Nothing is cached: a
 * change in any of them emits changed(), and the getters work the hint out again from the current
 * states. Dismissals are passed to the session phase, whose flags the choice reads.
 */
#include "app/consultation/screen/consultation_hints.h"

#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"

namespace tirva {

ConsultationHint chooseConsultationHint(VoiceMode voiceMode, const SessionPhaseState& phase,
                                        RecordingState recording) {
  if (voiceMode != VoiceMode::idle) return ConsultationHint::none;
  // This phase is settled here in full: once its toast is dismissed the result is none, and the
  // coach card does not take its place even while a recording runs.
  if (phase.phase == SessionPhase::endingSoon)
    return phase.wrapUpToastDismissed ? ConsultationHint::none : ConsultationHint::wrapUpToast;
  if (recording == RecordingState::idle || phase.coachCardDismissed) return ConsultationHint::none;
  return ConsultationHint::coachCard;
}

ConsultationHints::ConsultationHints(RecordingSubsystem& recording, QObject* parent)
    : QObject(parent), recording_(recording) {
  // The three sources share one signal, so a listener rereads hint and sessionActive together,
  // whichever of them changed.
  connect(&recording.sessionPhase(), &SessionPhaseNotifier::stateChanged, this,
          &ConsultationHints::changed);
  connect(&recording.voiceMode(), &VoiceModeNotifier::stateChanged, this,
          &ConsultationHints::changed);
  connect(&recording.recording(), &RecordingStateNotifier::stateChanged, this,
          &ConsultationHints::changed);
}

ConsultationHint ConsultationHints::hint() const {
  return chooseConsultationHint(recording_.voiceMode().state().mode,
                                recording_.sessionPhase().state(),
                                recording_.recording().state().state);
}

QString ConsultationHints::hintName() const {
  switch (hint()) {
    case ConsultationHint::coachCard:
      return QStringLiteral("coachCard");
    case ConsultationHint::wrapUpToast:
      return QStringLiteral("wrapUpToast");
    case ConsultationHint::none:
      break;
  }
  // No hint is the empty string for the bound property.
  return {};
}

bool ConsultationHints::sessionActive() const {
  return recording_.recording().state().state != RecordingState::idle;
}

void ConsultationHints::dismissCoachCard() {
  // The flag is kept in the subsystem's session phase and not in this object, so it outlasts this
  // object.
  recording_.sessionPhase().dismissCoachCard();
}

void ConsultationHints::dismissWrapUpToast() {
  recording_.sessionPhase().dismissWrapUpToast();
}

}  // namespace tirva
