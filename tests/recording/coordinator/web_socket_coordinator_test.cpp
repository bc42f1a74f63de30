// The coordinator's queue: pacing, the idle judgement at arrival, de-duplication and dispatch.
#include "tests/recording/session_fixture.h"

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

QString jsonText(const Json& value) {
  return QString::fromUtf8(toJsonBytes(value));
}

class WebSocketCoordinatorTest : public SessionFixture {};

TEST_F(WebSocketCoordinatorTest, HandlesTextsAtLeast50MsApart) {
  startRecording();
  coordinator.enqueue(jsonText({{"transcript", "eins"}}));
  EXPECT_EQ(form.form().transcript, QStringLiteral("eins"));
  coordinator.enqueue(jsonText({{"transcript", "zwei"}}));
  // The first text is handled at once; the second waits out the rest of the 50 ms, so 49 ms are
  // one too few.
  clock.advance(49ms);
  EXPECT_EQ(form.form().transcript, QStringLiteral("eins"));
  clock.advance(1ms);
  EXPECT_EQ(form.form().transcript, QStringLiteral("zwei"));
}

// No recording was started, so the text is refused as it arrives and not queued for later.
TEST_F(WebSocketCoordinatorTest, TextsArrivingWhileIdleAreDropped) {
  coordinator.enqueue(jsonText({{"transcript", "zu spät"}}));
  EXPECT_TRUE(form.form().transcript.isEmpty());
  EXPECT_TRUE(logs.contains(QStringLiteral("recording state is idle")));
}

TEST_F(WebSocketCoordinatorTest, TextsHandedOnBeforeIdleAreStillApplied) {
  startRecording();
  coordinator.enqueue(jsonText({{"transcript", "eins"}}));
  // Still queued when the stop makes the session idle. Idleness is judged when a text arrives, so
  // this one keeps its place and is applied when its turn comes.
  coordinator.enqueue(jsonText({{"transcript", "zwei"}}));
  runTask(session.stop(true));
  ASSERT_EQ(session.state().state, RecordingState::idle);
  clock.advance(100ms);
  EXPECT_EQ(form.form().transcript, QStringLiteral("zwei"));
}

TEST_F(WebSocketCoordinatorTest, ExemptTypesAreNeverDuplicates) {
  startRecording();
  const QString sweep = jsonText({{"type", "voice_mode"}, {"mode", "directed"}});
  coordinator.enqueue(sweep);
  // The reset makes the second, identical text visible: the mode is directed again only if that
  // text was handled too.
  voiceMode.reset();
  coordinator.enqueue(sweep);
  clock.advance(100ms);
  EXPECT_EQ(voiceMode.state().mode, VoiceMode::directed);
  EXPECT_FALSE(logs.contains(QStringLiteral("Skipping duplicate")));
}

TEST_F(WebSocketCoordinatorTest, RememberedTextsAreBounded) {
  startRecording();
  // The loop includes the limit itself, so kHashLimit + 1 different texts go in and the last one
  // triggers the pruning down to kHashKeep. handleMessage() is called directly, which spares the
  // 50 ms queue.
  for (int i = 0; i <= WebSocketCoordinator::kHashLimit; ++i)
    coordinator.handleMessage(jsonText({{"temporarytranscript", i}}));
  EXPECT_EQ(coordinator.rememberedHashCount(), WebSocketCoordinator::kHashKeep);
  EXPECT_TRUE(logs.contains(QStringLiteral("[WEBSOCKET] Pruned message hash cache")));
}

TEST_F(WebSocketCoordinatorTest, CategoryMessagesForUnknownCategoriesAreDropped) {
  startRecording();
  categoryKeys = QStringList{QStringLiteral("history")};
  // The whole message is dropped, the transcript that came with it included.
  coordinator.handleMessage(
      jsonText({{"category", "findings"}, {"findings", "F"}, {"transcript", "T"}}));
  EXPECT_TRUE(form.form().findings.isEmpty());
  EXPECT_TRUE(form.form().transcript.isEmpty());
  EXPECT_TRUE(logs.contains(QStringLiteral("Category not found in database: findings")));
  // Without a key list no category is ruled out.
  categoryKeys.reset();
  coordinator.handleMessage(jsonText({{"category", "findings"}, {"findings", "F2"}}));
  EXPECT_EQ(form.form().findings, QStringLiteral("F2"));
}

TEST_F(WebSocketCoordinatorTest, DispatchesStateHolderMessages) {
  startRecording();
  coordinator.handleMessage(
      jsonText({{"type", "session_phase"}, {"phase", "ending_soon"}, {"elapsed_seconds", "300"}}));
  EXPECT_TRUE(sessionPhase.endingSoon());
  // The seconds were sent as a string and still arrive as a number.
  EXPECT_EQ(sessionPhase.state().elapsedSeconds, 300);
  coordinator.handleMessage(
      jsonText({{"type", "voice_mode"}, {"mode", "editing"}, {"patient_id", "someone-else"}}));
  // The message names another patient, so the mode stays as it was.
  EXPECT_EQ(voiceMode.state().mode, VoiceMode::idle);
  coordinator.handleMessage(jsonText({{"type", "translation_state"}, {"state", "unavailable"}}));
  EXPECT_TRUE(translation.unavailable());
  coordinator.handleMessage(jsonText({{"type", "transcription"}, {"content", "Neu"}}));
  EXPECT_EQ(form.form().transcript, QStringLiteral("Neu"));
  // Ends the session on the backend's own signal, with no stop call from this side.
  coordinator.handleMessage(jsonText({{"type", "recording_complete"}}));
  EXPECT_EQ(session.state().state, RecordingState::idle);
  EXPECT_EQ(completions, 1);
}

TEST_F(WebSocketCoordinatorTest, HandleErrorShowsTheText) {
  coordinator.handleError(QStringLiteral("Verbindung verloren"));
  EXPECT_EQ(form.errorMessage(), QStringLiteral("Verbindung verloren"));
}

}  // namespace
}  // namespace tirva::test
