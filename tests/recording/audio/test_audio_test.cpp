/*
 * Plays PCM files through TestAudio on a manual clock and checks when the chunks come, how a
 * playback ends and what a missing file reports. A fixture test writes the asset into its own
 * folder, starts a playback whose callbacks store chunks, completions and errors, and then
 * advances the clock to release the paced chunks. stop() and isStreaming() are called on the
 * class, not on an object, so a playback must be over before the next test begins.
 */
#include "app/platform/base/manual_clock.h"
#include "app/recording/audio/test_audio.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <optional>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

class TestAudioTest : public ::testing::Test {
protected:
  // Stopping takes effect when the waiting playback next wakes, so the clock runs on while the
  // members it uses still exist.
  ~TestAudioTest() override {
    TestAudio::stop();
    clock.advance(1s);
  }

  void writeAsset(const QByteArray& data) {
    QFile file(folder.filePath(TestAudio::kFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }
  QByteArray bytes(int size, char fill) { return QByteArray(size, fill); }
  // Starts a playback that records its chunks with their times.
  void play(std::vector<std::pair<qint64, QByteArray>>& chunks, int& completions) {
    audio.streamPcmFile(
        [&](const QByteArray& chunk) { chunks.emplace_back(clock.elapsedMs(), chunk); },
        [&] { ++completions; }, [this](const QString& error) { errors.append(error); });
  }

  test::TempFolder folder;
  test::LogCapture log;
  ManualClock clock;
  TestAudio audio{clock, folder.path()};
  std::vector<std::pair<qint64, QByteArray>> chunks;
  int completions = 0;
  QStringList errors;
};

TEST_F(TestAudioTest, PlaysTheFileAs1024ByteChunks50MsApart) {
  struct Case {
    int fileBytes;
    std::vector<int> chunkSizes;
    int progressLines;
  };
  const std::vector<Case> cases = {
      {10'240, std::vector<int>(10, 1024), 10},
      {3 * 1024 - 100, {1024, 1024, 924}, 3},  // under ten chunks: progress after each
      {25 * 1024, std::vector<int>(25, 1024), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileBytes);
    chunks.clear();
    completions = 0;
    // The log keeps growing over the cases, so the earlier lines are subtracted.
    const int progressBefore =
        static_cast<int>(log.lines().filter(QStringLiteral("Progress")).size());
    const qint64 startMs = clock.elapsedMs();
    writeAsset(bytes(c.fileBytes, 'p'));
    play(chunks, completions);
    // The first chunk comes at once and the last after n - 1 intervals: ten chunks end at 450 ms,
    // and the 500 ms given here leave room for the completion.
    clock.advance(std::chrono::milliseconds(50 * c.chunkSizes.size()));
    ASSERT_EQ(chunks.size(), c.chunkSizes.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
      EXPECT_EQ(chunks[i].first - startMs, 50 * qint64(i));
      EXPECT_EQ(chunks[i].second.size(), c.chunkSizes[i]);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(TestAudio::isStreaming());
    EXPECT_EQ(log.lines().filter(QStringLiteral("Progress")).size() - progressBefore,
              c.progressLines);
  }
  EXPECT_TRUE(log.contains(QStringLiteral("[TestAudio] Progress: 100%")));
  EXPECT_TRUE(errors.isEmpty());
}

// A busy event loop delivers every tick late; the chunks still keep their places on the clock,
// so the lateness never adds up over the file.
TEST_F(TestAudioTest, LateTicksDoNotAccumulate) {
  writeAsset(bytes(100 * 1024, 'l'));
  for (const qint64 lateMs : {0, 13, 30}) {
    SCOPED_TRACE(lateMs);
    chunks.clear();
    completions = 0;
    // With 30 ms of lateness the last of 100 chunks is due at 99 x 50 + 30 = 4980 ms; if each wait
    // began at the late tick it would be 99 x 80 = 7920 ms.
    clock.setTimerLateness(std::chrono::milliseconds(lateMs));
    const qint64 startMs = clock.elapsedMs();
    play(chunks, completions);
    clock.advance(10s);
    ASSERT_EQ(chunks.size(), 100u);
    EXPECT_EQ(chunks.front().first, startMs);
    for (size_t i = 1; i < chunks.size(); ++i)
      ASSERT_EQ(chunks[i].first - startMs, 50 * qint64(i) + lateMs) << "chunk " << i + 1;
    EXPECT_EQ(completions, 1);
  }
}

// The shipped sample plays in (chunks - 1) x 50 ms, however late each tick comes.
TEST(TestAudioAssetTest, TheShippedSamplePlaysInItsPacedTime) {
  ManualClock clock;
  clock.setTimerLateness(15ms);
  TestAudio audio(clock, TestAudio::defaultAssetFolder());
  const qsizetype bytes = test::runTask(audio.loadFromAssets(TestAudio::kFileName)).size();
  // Rounds up, so a shorter last chunk counts: 2972 bytes give (2972 + 1023) / 1024 = 3.
  const qint64 chunks = (bytes + TestAudio::kChunkBytes - 1) / TestAudio::kChunkBytes;
  std::optional<qint64> completedAtMs;
  audio.streamPcmFile([](const QByteArray&) {}, [&] { completedAtMs = clock.elapsedMs(); },
                      [](const QString&) {});
  clock.advance(120s);
  ASSERT_TRUE(completedAtMs.has_value());
  EXPECT_EQ(*completedAtMs, (chunks - 1) * 50 + 15);
}

TEST_F(TestAudioTest, StoppingEndsAtTheNextChunkWithoutCompletion) {
  writeAsset(bytes(10 * 1024, 'a'));
  play(chunks, completions);
  // Chunks have come at 0, 50 and 100 ms; the stop that follows adds none.
  clock.advance(100ms);
  TestAudio::stop();
  clock.advance(1s);
  EXPECT_EQ(chunks.size(), 3u);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(log.contains(QStringLiteral("[TestAudio] Streaming cancelled")));
  EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(TestAudioTest, ASecondRequestWhilePlayingIsIgnored) {
  writeAsset(bytes(4 * 1024, 'a'));
  play(chunks, completions);
  std::vector<std::pair<qint64, QByteArray>> second;
  int secondCompletions = 0;
  play(second, secondCompletions);
  clock.advance(1s);
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(chunks.size(), 4u);
  EXPECT_TRUE(log.contains(QStringLiteral("[TestAudio] Already streaming, ignoring request")));
}

TEST_F(TestAudioTest, AQuickRestartStreamsTheNewPlayback) {
  writeAsset(bytes(4 * 1024, 'a'));
  play(chunks, completions);
  clock.advance(50ms);
  TestAudio::stop();
  // The first playback still waits for its next chunk when the new one starts.
  std::vector<std::pair<qint64, QByteArray>> second;
  int secondCompletions = 0;
  play(second, secondCompletions);
  clock.advance(1s);
  // Two chunks came before the stop, at 0 and 50 ms. The old playback must not take the new one's
  // running state for its own when it wakes.
  EXPECT_EQ(chunks.size(), 2u);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(second.size(), 4u);
  EXPECT_EQ(secondCompletions, 1);
  EXPECT_FALSE(TestAudio::isStreaming());
}

TEST_F(TestAudioTest, AMissingAssetReportsTheError) {
  // No asset was written and the clock stays still, so the error has to come during the call
  // itself.
  play(chunks, completions);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors.front().startsWith(
      QStringLiteral("Failed to stream test audio: Failed to load audio file test_audio.pcm: ")));
  EXPECT_FALSE(TestAudio::isStreaming());
  EXPECT_EQ(completions, 0);
}

TEST(TestAudioAssetTest, TheShippedSampleIsAboutHalfAMinuteOfPcm16) {
  ManualClock clock;
  TestAudio audio(clock, TestAudio::defaultAssetFolder());
  const QByteArray data = test::runTask(audio.loadFromAssets(TestAudio::kFileName));
  EXPECT_EQ(data.size() % 2, 0);
  // 16000 mono samples of 2 bytes make 32000 bytes a second.
  const double seconds = data.size() / 32000.0;
  EXPECT_GT(seconds, 20);
  EXPECT_LT(seconds, 45);
}

}  // namespace
}  // namespace tirva
