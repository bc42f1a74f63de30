#include "tests/dictation/speech_to_cursor_fixture.h"

#include <string>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using devstack::SpeechToCursorScript;
using test::runTask;

// Where a dictation is driven before the event under test.
enum class Reached { starting, recording, stopping, awaitingAnswer };

template <typename Phase>
std::size_t stateIndex() {
  return SpeechState(Phase{}).index();
}

const QString kLateAnswer = QStringLiteral(R"({"status":"success","text":"Diktat eins"})");

class SpeechTransitionTest : public SpeechToCursorTest {
protected:
  // In hold mode; the microphone's start is held open for `starting`, its stop for `stopping`.
  void reach(Reached reached) {
    if (reached == Reached::starting) microphone.startGate = std::make_shared<Settlement<void>>();
    if (reached == Reached::stopping) microphone.stopGate = std::make_shared<Settlement<void>>();
    stc.onHotkeyDown();
    if (reached == Reached::starting) {
      // Subscribed to the socket: both opening frames went out.
      ASSERT_TRUE(runUntil([this] {
        return !endpoint.connections().empty() && endpoint.connections().front().texts.size() == 2;
      }));
      run(100ms);
      ASSERT_TRUE(std::holds_alternative<speech_state::Starting>(stc.state()));
      return;
    }
    ASSERT_TRUE(runUntil([this] { return recording(); }));
    if (reached == Reached::recording) return;
    stc.onHotkeyUp();
    run(100ms);
    ASSERT_EQ(stc.state().index(), reached == Reached::stopping
                                       ? stateIndex<speech_state::Stopping>()
                                       : stateIndex<speech_state::AwaitingAnswer>());
  }
  void openGates() {
    for (std::shared_ptr<Settlement<void>>* gate : {&microphone.startGate, &microphone.stopGate})
      if (*gate) std::exchange(*gate, nullptr)->setDone();
  }
  void finish() {
    if (stc.isRecording()) stc.onHotkeyUp();
    ASSERT_TRUE(runUntil([this] { return idle(); }));
    EXPECT_TRUE(runUntil([this] { return microphone.recordersAlive() == 0; }));
  }
};

struct CloseCase {
  const char* name;
  Reached reached;
  OverlayState shown;  // right after the close
};

void PrintTo(const CloseCase& row, std::ostream* out) {
  *out << row.name;
}

class SocketCloseTest : public SpeechTransitionTest,
                        public ::testing::WithParamInterface<CloseCase> {};

// Whatever the backend's close meets, the dictation ends (at the latest by the answer's time
// limit), lets the microphone go, and the next dictation works.
TEST_P(SocketCloseTest, TheBackendClosingEndsTheDictationAndTheNextOneWorks) {
  endpoint.scriptNextConnection(SpeechToCursorScript::silence());
  endpoint.scriptNextConnection(SpeechToCursorScript::transcript(QStringLiteral("Diktat neu")));
  reach(GetParam().reached);
  endpoint.close(1);
  run(100ms);
  EXPECT_EQ(stc.overlay().state(), GetParam().shown);
  openGates();
  finish();

  dictate();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  EXPECT_EQ(clipboard(), QStringLiteral("Diktat neu"));
  EXPECT_EQ(ctrlVs(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, SocketCloseTest,
    ::testing::Values(CloseCase{"starting", Reached::starting, OverlayState::error},
                      CloseCase{"recording", Reached::recording, OverlayState::error},
                      CloseCase{"stopping", Reached::stopping, OverlayState::processing},
                      CloseCase{"awaitingAnswer", Reached::awaitingAnswer,
                                OverlayState::processing}),
    [](const auto& info) { return std::string(info.param.name); });

struct PressCase {
  const char* name;
  SpeechToCursorTriggerMode mode;
  Reached reached;
  std::size_t stateAfter;  // right after the press
  int connections;         // right after the press
  bool firstAnswers;       // the first connection answers its stop with "Diktat eins"
  QString pasted;          // at the end
};

void PrintTo(const PressCase& row, std::ostream* out) {
  *out << row.name;
}

class KeyPressTest : public SpeechTransitionTest,
                     public ::testing::WithParamInterface<PressCase> {};

// A press while a dictation is under way: hold mode begins a new one once the key was let go,
// toggle mode leaves a stopping or answered dictation alone and gives up one still starting.
// An earlier dictation's stop never reaches the new one, and at most one text is pasted.
TEST_P(KeyPressTest, APressDuringADictationActsAsItsStateSays) {
  const PressCase& row = GetParam();
  endpoint.scriptNextConnection(
      row.firstAnswers ? SpeechToCursorScript::transcript(QStringLiteral("Diktat eins"))
                       : SpeechToCursorScript::silence());
  endpoint.scriptNextConnection(SpeechToCursorScript::transcript(QStringLiteral("Diktat neu")));
  reach(row.reached);
  if (row.mode == SpeechToCursorTriggerMode::pressToToggle) {
    runTask(stc.changeTriggerMode(row.mode));
    stc.onHotkeyUp();  // the key held to reach the state goes up first
  }
  stc.onHotkeyDown();
  EXPECT_TRUE(runUntil([&] { return stc.state().index() == row.stateAfter; }));
  run(100ms);
  EXPECT_EQ(stc.state().index(), row.stateAfter);
  EXPECT_EQ(endpoint.connections().size(), static_cast<std::size_t>(row.connections));

  if (row.reached == Reached::awaitingAnswer) endpoint.sendText(1, kLateAnswer);
  openGates();
  run(100ms);
  if (row.connections == 2) {
    // Neither the earlier dictation's stop, resuming now, nor its answer ends the new one.
    EXPECT_TRUE(stc.isRecording());
    EXPECT_FALSE(endpoint.connections().back().texts.contains(kStopped));
  }
  finish();
  EXPECT_EQ(clipboard(), row.pasted);
  EXPECT_EQ(ctrlVs(), row.pasted.isEmpty() ? 0 : 1);
  if (row.pasted.isEmpty()) {
    EXPECT_EQ(endpoint.connections().front().audioFrames, 0);
  }
}

const auto kHold = SpeechToCursorTriggerMode::holdToTalk;
const auto kToggle = SpeechToCursorTriggerMode::pressToToggle;

INSTANTIATE_TEST_SUITE_P(
    States, KeyPressTest,
    ::testing::Values(
        PressCase{"holdWhileStopping", kHold, Reached::stopping,
                  stateIndex<speech_state::Recording>(), 2, false, QStringLiteral("Diktat neu")},
        PressCase{"holdWhileAwaitingAnswer", kHold, Reached::awaitingAnswer,
                  stateIndex<speech_state::Recording>(), 2, false, QStringLiteral("Diktat neu")},
        PressCase{"toggleWhileStopping", kToggle, Reached::stopping,
                  stateIndex<speech_state::Stopping>(), 1, true, QStringLiteral("Diktat eins")},
        PressCase{"toggleWhileAwaitingAnswer", kToggle, Reached::awaitingAnswer,
                  stateIndex<speech_state::AwaitingAnswer>(), 1, false,
                  QStringLiteral("Diktat eins")},
        PressCase{"toggleWhileStarting", kToggle, Reached::starting,
                  stateIndex<speech_state::Starting>(), 1, true, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva
