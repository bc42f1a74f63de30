/*
 * Checks the small state holders around a recording session: voice mode, session phase,
 * translation and ICD provenance. The tests drive a notifier through its setters and then compare
 * its whole state, the number of change signals and the captured log lines. Repeated calls with
 * equal values matter throughout, because they must neither signal nor log a second change. The
 * voice mode tests run on a manual clock, so the sweep guard fires only when a test advances time.
 */
#include "app/platform/base/manual_clock.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/recording/session_state/translation_state.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

const QString kGuardLine = QStringLiteral("[VOICE_MODE] Sweep guard timeout fired — forcing reset");

// Members are built in this order and destroyed in reverse, so the log capture and the clock exist
// for the whole life of the notifier that uses them.
class VoiceModeTest : public ::testing::Test {
protected:
  test::LogCapture logs;
  ManualClock clock;
  VoiceModeNotifier voiceMode{clock};
};

// Pins the guard to exactly 6 s: at 5999 ms the sweep still holds, and one more millisecond resets
// it.
TEST_F(VoiceModeTest, SweepFallsBackToIdleAfterTheGuard) {
  voiceMode.setMode(std::nullopt, VoiceMode::sweep);
  clock.advance(5999ms);
  EXPECT_EQ(voiceMode.state().mode, VoiceMode::sweep);
  clock.advance(1ms);
  EXPECT_EQ(voiceMode.state(), VoiceModeState{});
  EXPECT_TRUE(logs.contains(kGuardLine));
  EXPECT_TRUE(logs.contains(QStringLiteral("[VOICE_MODE] Reset: sweep → idle")));
}

// The clock goes on to 13 s, well past the guard's deadline at 6 s. The timer count of zero shows
// that the guard was cancelled, not left to fire without effect.
TEST_F(VoiceModeTest, AnotherModeCancelsTheGuard) {
  voiceMode.setMode(std::nullopt, VoiceMode::sweep);
  clock.advance(3s);
  voiceMode.setMode(QStringLiteral("history"), VoiceMode::editing);
  clock.advance(10s);
  EXPECT_EQ(voiceMode.state(), (VoiceModeState{VoiceMode::editing, QStringLiteral("history")}));
  EXPECT_TRUE(logs.contains(QStringLiteral("[VOICE_MODE] State change: sweep → editing(history)")));
  EXPECT_FALSE(logs.contains(kGuardLine));
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

// The second sweep at 4 s moves the deadline from 6 s to 10 s. At 8 s the mode still holds, and at
// 10 s it falls back. Since the second call leaves the state equal, the only two signals are the
// first sweep and the fallback.
TEST_F(VoiceModeTest, RepeatedSweepRestartsTheGuardWithoutAStateChange) {
  int changes = 0;
  QObject::connect(&voiceMode, &VoiceModeNotifier::stateChanged, [&] { ++changes; });
  voiceMode.setMode(std::nullopt, VoiceMode::sweep);
  clock.advance(4s);
  voiceMode.setMode(std::nullopt, VoiceMode::sweep);
  clock.advance(4s);
  EXPECT_EQ(voiceMode.state().mode, VoiceMode::sweep);
  EXPECT_EQ(changes, 1);
  clock.advance(2s);
  EXPECT_EQ(voiceMode.state().mode, VoiceMode::idle);
  EXPECT_EQ(changes, 2);
}

TEST(VoiceModeState, TextFormsAndNames) {
  const VoiceModeState state{VoiceMode::directed, QStringLiteral("findings")};
  EXPECT_EQ(state.toString(),
            QStringLiteral("VoiceModeState(mode: VoiceMode.directed, category: findings)"));
  EXPECT_EQ(VoiceModeState{}.toString(),
            QStringLiteral("VoiceModeState(mode: VoiceMode.idle, category: null)"));
  EXPECT_EQ(qHash(state), qHash(VoiceModeState{VoiceMode::directed, QStringLiteral("findings")}));
  EXPECT_EQ(voiceModeFromName(QStringLiteral("redoing")), VoiceMode::redoing);
  // An unknown name gives no mode at all instead of falling back to idle, so callers can tell the
  // two apart.
  EXPECT_EQ(voiceModeFromName(QStringLiteral("unknown")), std::nullopt);
}

// The three signals come from the first phase, the first dismissal and the step to 660 s. The
// second dismissal and the repeated 660 s call change nothing and stay silent.
TEST(SessionPhase, PhaseChangesKeepTheDismissFlagsUntilReset) {
  test::LogCapture logs;
  SessionPhaseNotifier phase;
  int changes = 0;
  QObject::connect(&phase, &SessionPhaseNotifier::stateChanged, [&] { ++changes; });
  phase.setPhase(600, SessionPhase::endingSoon, QStringLiteral("timer"));
  phase.dismissCoachCard();
  phase.dismissCoachCard();
  // Only the elapsed seconds differ here, yet this counts as a change and logs a line from
  // endingSoon to itself. The dismissed coach card must survive it.
  phase.setPhase(660, SessionPhase::endingSoon, QStringLiteral("timer"));
  phase.setPhase(660, SessionPhase::endingSoon, QStringLiteral("timer"));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(logs.lines().count(QStringLiteral("[SESSION_PHASE] Coach card dismissed by user")), 1);
  EXPECT_EQ(logs.lines().count(QStringLiteral(
                "[SESSION_PHASE] State change: endingSoon -> endingSoon source=timer")),
            1);
  EXPECT_TRUE(phase.state().coachCardDismissed);
  EXPECT_FALSE(phase.state().wrapUpToastDismissed);
  EXPECT_EQ(phase.state().toString(),
            QStringLiteral(
                "SessionPhaseState(phase: SessionPhase.endingSoon, source: timer, "
                "elapsedSeconds: 660, wrapUpToastDismissed: false, coachCardDismissed: true)"));

  phase.reset();
  EXPECT_EQ(phase.state(), SessionPhaseState{});
  EXPECT_TRUE(logs.contains(QStringLiteral("[SESSION_PHASE] Reset: endingSoon -> normal")));
}

// The four signals come from the session start, the two differing updates and the first switch to
// unavailable. The repeated update and the repeated switch add none.
TEST(Translation, UpdatesReplaceTextsAndKeepTheLanguageWhenNoneIsGiven) {
  test::LogCapture logs;
  TranslationNotifier translation;
  int changes = 0;
  QObject::connect(&translation, &TranslationNotifier::stateChanged, [&] { ++changes; });
  translation.startSession();
  translation.update(QStringLiteral("Guten Tag"), QStringLiteral("en"), QStringLiteral("Wie"));
  // An empty text is a real value and replaces "Guten Tag", whereas a missing language keeps "en".
  translation.update(QString(), std::nullopt, QStringLiteral("Wie geht"));
  translation.update(QString(), std::nullopt, QStringLiteral("Wie geht"));
  translation.setUnavailable(true);
  translation.setUnavailable(true);
  EXPECT_EQ(changes, 4);
  const TranslationState expected{true, QString(), QStringLiteral("Wie geht"), QStringLiteral("en"),
                                  true};
  EXPECT_EQ(translation.state(), expected);
  EXPECT_TRUE(logs.contains(QStringLiteral("[TRANSLATION] unavailable (provider switch)")));
  translation.reset();
  EXPECT_EQ(translation.state(), TranslationState{});
}

// An empty map and no map mean different things: the first is a valid frame without entries, the
// second a malformed frame. The notifier replaces its content for the first and ignores the
// second.
TEST(IcdProvenance, ParsesObjectsAndObjectTextsAndRejectsMalformedValues) {
  struct Case {
    const char* name;
    Json value;
    std::optional<IcdProvenanceMap> expected;
  };
  const IcdProvenance validator{.rule = QStringLiteral("r1")};
  // Keys and rules are trimmed, so " J06.9 " becomes "J06.9". A member with an empty key, an empty
  // rule or a value that is no object is skipped without rejecting its neighbours: of the four
  // members in the second row only I10 remains. A JSON string is parsed once more as an object.
  const std::vector<Case> cases = {
      {"rule only", Json::parse(R"({" J06.9 ": {"rule": " r1 "}})"),
       IcdProvenanceMap{{QStringLiteral("J06.9"), validator}}},
      {"source and skipped members",
       Json::parse(R"({"I10": {"rule": "ebm:03220", "source": "billing"}, "E11": {"rule": ""},
                      "Z00": "text", "": {"rule": "r"}})"),
       IcdProvenanceMap{
           {QStringLiteral("I10"), {QStringLiteral("billing"), QStringLiteral("ebm:03220")}}}},
      {"object as text", Json(R"({"J06.9": {"rule": "r1"}})"),
       IcdProvenanceMap{{QStringLiteral("J06.9"), validator}}},
      {"empty object", Json::object(), IcdProvenanceMap{}},
      {"text that is not JSON", Json("kein JSON"), std::nullopt},
      {"empty text", Json("  "), std::nullopt},
      {"array", Json::array(), std::nullopt},
      {"null", Json(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseIcdProvenance(c.value), c.expected);
  }
}

// One entry is applied, survives the malformed frame, and goes with the valid empty object.
TEST(IcdProvenance, NotifierIgnoresMalformedFramesAndReplacesOnValidOnes) {
  test::LogCapture logs;
  IcdProvenanceNotifier notifier;
  notifier.apply(Json::parse(R"({"J06.9": {"rule": "r1"}})"));
  notifier.apply(Json("kein JSON"));
  EXPECT_EQ(notifier.provenance().size(), 1);
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[ICD_PROVENANCE] ignored malformed icd_provenance frame")));
  notifier.apply(Json::object());
  EXPECT_TRUE(notifier.provenance().isEmpty());
  EXPECT_EQ(IcdProvenance{.rule = QStringLiteral("r")}.toString(),
            QStringLiteral("IcdProvenance(source: validator, rule: r)"));
}

}  // namespace
}  // namespace tirva
