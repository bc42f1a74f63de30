/*
 * Covers the main record button from the session's state to what the doctor sees and can press.
 * Plain functions turn the state into a label, an icon, an enabled flag and the action of a press.
 * A separate object holds the button for a moment whenever that action changes, so that a quick
 * second press does not trigger the opposite one. Its tests move a manual clock by hand and need
 * no real waiting.
 */
#include "app/consultation/screen/record_button.h"
#include "app/consultation/screen/record_press_hold.h"
#include "app/platform/base/manual_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// Durations are in microseconds, so that a case can also carry a fraction of a second.
struct DurationCase {
  std::chrono::microseconds duration;
  const char* text;
};

class FormatDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(FormatDurationTest, WritesMinutesAndSecondsAndHoursFromOneHourOn) {
  EXPECT_EQ(formatDuration(GetParam().duration), QString::fromLatin1(GetParam().text));
}

// Hours are written without a leading zero, minutes and seconds with two digits. The last case
// adds 900 ms to 1:59:59 and stays there, so fractions are cut off and not rounded.
INSTANTIATE_TEST_SUITE_P(Durations, FormatDurationTest,
                         ::testing::Values(DurationCase{0us, "00:00"},
                                           DurationCase{59min + 59s, "59:59"},
                                           DurationCase{1h, "1:00:00"},
                                           DurationCase{10h + 5s, "10:00:05"},
                                           DurationCase{1h + 59min + 59s + 900ms, "1:59:59"}));

// The inputs that decide the button's look, followed by the look expected from them.
struct LookCase {
  RecordingState state;
  bool fieldDictation;
  bool isLoading;
  bool openedWithRawIdentifier;
  const char* labelKey;
  const char* icon;
  bool enabled;
};

class RecordButtonLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(RecordButtonLookTest, TellsTheSessionStateByLabelIconAndWhetherItCanBePressed) {
  const LookCase& c = GetParam();
  RecordingStateData session;
  session.state = c.state;
  // A target field is what marks a session as a dictation into a single field; without one it is a
  // recording of the whole consultation.
  if (c.fieldDictation) session.targetFieldName = QStringLiteral("history");
  const RecordButtonLook look = recordButtonLook(session, c.isLoading, c.openedWithRawIdentifier);
  EXPECT_EQ(look.labelKey, QString::fromLatin1(c.labelKey));
  EXPECT_EQ(look.icon, QString::fromLatin1(c.icon));
  EXPECT_EQ(look.enabled, c.enabled);
}

// The button can be pressed while recording and while reconnecting, because a stop must be
// possible in both. Connecting, waiting and processing disable it. In a field dictation it keeps
// the idle label and icon, but processing still disables it.
INSTANTIATE_TEST_SUITE_P(
    States, RecordButtonLookTest,
    ::testing::Values(
        LookCase{RecordingState::idle, false, false, false, "recording.title", "mic", true},
        LookCase{RecordingState::connecting, false, false, false, "recording.connecting",
                 "hourglass_empty", false},
        LookCase{RecordingState::recording, false, false, false, "recording.stop", "stop", true},
        LookCase{RecordingState::reconnecting, false, false, false, "recording.reconnecting",
                 "stop", true},
        LookCase{RecordingState::waitingForTranscript, false, false, false,
                 "recording.waitingForTranscript", "hourglass_bottom", false},
        LookCase{RecordingState::processing, false, false, false, "conversation.initializing",
                 "hourglass_bottom", false},
        // A per-field dictation leaves the main button offering a recording.
        LookCase{RecordingState::recording, true, false, false, "recording.title", "mic", true},
        LookCase{RecordingState::processing, true, false, false, "recording.title", "mic", false},
        // Loading an import is creating the patient; loading from the list is not.
        LookCase{RecordingState::idle, false, true, true, "conversation.initializing",
                 "hourglass_bottom", false},
        LookCase{RecordingState::idle, false, true, false, "recording.title", "mic", false}));

// Walks one session through the cases: idle at 0 s shows no time, idle at 1 s does, and recording
// shows it even at 0 s. A target field hides it again, since that time belongs to the field's
// dictation.
TEST(RecordButtonElapsedTest, ShowsTheTimeWhileRecordingAndOnceSomeWasRecorded) {
  RecordingStateData session;
  EXPECT_FALSE(recordButtonLook(session, false, false).showsElapsed);
  session.elapsed = 1s;
  EXPECT_TRUE(recordButtonLook(session, false, false).showsElapsed);
  session.elapsed = 0s;
  session.state = RecordingState::recording;
  EXPECT_TRUE(recordButtonLook(session, false, false).showsElapsed);
  session.targetFieldName = QStringLiteral("history");
  EXPECT_FALSE(recordButtonLook(session, false, false).showsElapsed);
}

// The action depends on the state alone. Connecting and processing also map to stop, although the
// button's look is disabled in both.
TEST(RecordPressTest, StartsWhileIdleAndStopsInEveryOtherState) {
  EXPECT_EQ(recordPressFor(RecordingState::idle), RecordPress::start);
  for (const RecordingState state :
       {RecordingState::connecting, RecordingState::recording, RecordingState::reconnecting,
        RecordingState::processing, RecordingState::waitingForTranscript})
    EXPECT_EQ(recordPressFor(state), RecordPress::stop) << recordingStateName(state).toStdString();
}

// Traces the hold with the clock: it starts on a change of action, is renewed by another change
// and ends after kHold.
TEST(RecordPressHoldTest, HoldsTheButtonForAMomentAfterWhatAPressDoesChanged) {
  ManualClock clock;
  RecordPressHold hold(clock, RecordPress::start);
  int changes = 0;
  QObject::connect(&hold, &RecordPressHold::changed, [&] { ++changes; });
  hold.follow(RecordPress::start);  // no change: no hold
  EXPECT_FALSE(hold.holding());
  EXPECT_EQ(changes, 0);

  hold.follow(RecordPress::stop);
  EXPECT_TRUE(hold.holding());
  // One millisecond short of the end, to pin the length of the hold exactly.
  clock.advance(RecordPressHold::kHold - 1ms);
  EXPECT_TRUE(hold.holding());
  // A change during the hold starts it afresh.
  hold.follow(RecordPress::start);
  // Almost two full holds have now passed since the first change. The button is still held only
  // because the second change restarted the time.
  clock.advance(RecordPressHold::kHold - 1ms);
  EXPECT_TRUE(hold.holding());
  clock.advance(1ms);
  EXPECT_FALSE(hold.holding());
  EXPECT_EQ(changes, 3);  // two holds began, one ended
}

TEST(RecordPressHoldTest, HoldsWhileAStopRunsAndForAMomentAfterItReturned) {
  ManualClock clock;
  RecordPressHold hold(clock, RecordPress::stop);
  {
    // The guard marks a running stop for as long as it lives; the braces around it decide when the
    // stop has returned.
    const RecordPressHold::Stop stopping(&hold);
    EXPECT_TRUE(hold.holding());
    hold.follow(RecordPress::start);  // the session ended while the stop still runs
    // Three times the normal hold passes. While the guard lives, no amount of time may release the
    // button.
    clock.advance(RecordPressHold::kHold * 3);
    EXPECT_TRUE(hold.holding());
  }
  // The hold is counted from the end of the guard and not from the change of action inside the
  // block, which by now lies more than three holds back.
  clock.advance(RecordPressHold::kHold - 1ms);
  EXPECT_TRUE(hold.holding());
  clock.advance(1ms);
  EXPECT_FALSE(hold.holding());
}

}  // namespace
}  // namespace tirva
