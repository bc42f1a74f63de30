/*
 * Checks, row by row, which hint the consultation screen shows. Each row gives the voice mode, the
 * session's phase with its two dismissals and the recording state, and names the one hint
 * expected. Taken together, the rows show an order: a voice command hides everything, then a
 * session that ends soon brings the toast whatever the recording does, and only in the normal
 * phase does a running or connecting recording bring the coach card.
 */
#include "app/consultation/screen/consultation_hints.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct HintCase {
  // Becomes the end of the test's name, so it has to be unique and made of letters and digits
  // only.
  const char* name;
  VoiceMode voiceMode;
  SessionPhase phase;
  // Each dismissal concerns its own hint: a dismissed coach card does not hold back the toast.
  bool coachDismissed;
  bool wrapUpDismissed;
  RecordingState recording;
  ConsultationHint hint;
};

class ConsultationHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(ConsultationHintTest, ShowsAtMostOneHintByVoiceModePhaseAndSession) {
  const HintCase& c = GetParam();
  SessionPhaseState phase;
  phase.phase = c.phase;
  phase.coachCardDismissed = c.coachDismissed;
  phase.wrapUpToastDismissed = c.wrapUpDismissed;
  EXPECT_EQ(chooseConsultationHint(c.voiceMode, phase, c.recording), c.hint);
}

// A dismissed toast does not fall back to the coach card: the row "wrapUpDismissed" records with
// the card not yet dismissed and still expects no hint.
INSTANTIATE_TEST_SUITE_P(
    Hints, ConsultationHintTest,
    ::testing::Values(HintCase{"coachWhileRecording", VoiceMode::idle, SessionPhase::normal, false,
                               false, RecordingState::recording, ConsultationHint::coachCard},
                      HintCase{"coachWhileConnecting", VoiceMode::idle, SessionPhase::normal, false,
                               false, RecordingState::connecting, ConsultationHint::coachCard},
                      HintCase{"noCoachWhenIdle", VoiceMode::idle, SessionPhase::normal, false,
                               false, RecordingState::idle, ConsultationHint::none},
                      HintCase{"coachDismissed", VoiceMode::idle, SessionPhase::normal, true, false,
                               RecordingState::recording, ConsultationHint::none},
                      // The end of the consultation brings the toast, even after the coach card was
                      // dismissed and after the recording stopped.
                      HintCase{"wrapUpAfterCoachDismissed", VoiceMode::idle,
                               SessionPhase::endingSoon, true, false, RecordingState::recording,
                               ConsultationHint::wrapUpToast},
                      HintCase{"wrapUpWhenIdle", VoiceMode::idle, SessionPhase::endingSoon, false,
                               false, RecordingState::idle, ConsultationHint::wrapUpToast},
                      HintCase{"wrapUpDismissed", VoiceMode::idle, SessionPhase::endingSoon, false,
                               true, RecordingState::recording, ConsultationHint::none},
                      // A voice command hides both.
                      HintCase{"voiceCommandHidesCoach", VoiceMode::editing, SessionPhase::normal,
                               false, false, RecordingState::recording, ConsultationHint::none},
                      HintCase{"voiceCommandHidesWrapUp", VoiceMode::sweep,
                               SessionPhase::endingSoon, false, false, RecordingState::recording,
                               ConsultationHint::none}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tirva
