/*
 * Drives AudioHelper from start to disposal against a fake capture backend and a manual clock, so
 * that minutes of audio pass without waiting. The fixture builds the helper with callbacks that
 * write into its own members; a test starts it, hands chunks to the fake recorder, then reads
 * those members and the recorded diagnostic lines. Time moves when a test advances the clock, so
 * the order of advancing and delivering decides what the helper measures. Further tests cover the
 * rate and level functions, the device list, the start exception and the real Qt backend.
 */
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/audio/qt_audio_capture.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/audio/microphone_start_exception.h"
#include "app/recording/messages/audio_config.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// Keeps what the helper writes to the diagnostic file.
class RecordedDiagnostics final : public DiagnosticLog {
public:
  void write(const QString& message) override { lines.append(message); }
  bool contains(const QString& fragment) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.contains(fragment); });
  }
  QStringList lines;
};

// `bytes` of PCM16 whose every sample is `sample`.
QByteArray pcm(int bytes, qint16 sample) {
  // The buffer starts zeroed and the loop needs two bytes for each sample, so an odd size leaves
  // its last byte at 0: 3201 bytes hold 1600 samples and one stray byte.
  QByteArray data(bytes, '\0');
  for (int i = 0; i + 1 < bytes; i += 2) {
    qToLittleEndian<qint16>(sample, reinterpret_cast<uchar*>(data.data()) + i);
  }
  return data;
}

class AudioHelperTest : public ::testing::Test {
protected:
  // Members are built in declaration order, so the folder exists before the store is given a path
  // inside it.
  AudioHelperTest() : preferences(folder.filePath(QStringLiteral("preferences.ini"))) {}

  AudioHelper& makeHelper() {
    AudioHelper::Callbacks callbacks;
    callbacks.onData = [this](const QByteArray& chunk) {
      // Counted before the throw, so a chunk whose consumer fails still shows up in the total.
      ++dataChunks;
      if (throwFromData) throw std::runtime_error("consumer broke");
      Q_UNUSED(chunk);
    };
    callbacks.onAudioResumed = [this] { ++resumed; };
    callbacks.onSilentAudio = [this](double level) { silentLevels.push_back(level); };
    callbacks.onStartupSilence = [this](double level) { startupLevels.push_back(level); };
    callbacks.onFormatAnomaly = [this](const QString& text) { anomalies.append(text); };
    helper = std::make_unique<AudioHelper>(clock, capture, preferences, diagnostics, callbacks);
    return *helper;
  }
  // Builds a new helper on every call; a test that wants to restart the same one calls
  // startRecording() on helper instead.
  void start() { test::runTask(makeHelper().startRecording()); }
  // Delivers `count` chunks, one every `interval` of manual time.
  void deliver(int count, std::chrono::milliseconds interval, const QByteArray& chunk) {
    for (int i = 0; i < count; ++i) {
      // Time moves first, so the first chunk comes one interval after the start and n chunks span
      // n - 1 intervals: 8 chunks at 100 ms cover 700 ms from first to last.
      clock.advance(interval);
      capture.recorder()->deliver(chunk);
    }
  }

  test::TempFolder folder;
  test::LogCapture log;
  ManualClock clock;
  FakeAudioCaptureBackend capture;
  SettingsPreferencesStore preferences;
  RecordedDiagnostics diagnostics;
  std::unique_ptr<AudioHelper> helper;
  int dataChunks = 0;
  bool throwFromData = false;
  int resumed = 0;
  std::vector<double> silentLevels;
  std::vector<double> startupLevels;
  QStringList anomalies;
};

// One device behaviour: the size and spacing of its chunks, and the format the helper should hold
// afterwards. For example, 19200 bytes every 100 ms are 192000 B/s, which is 48000 Hz x 2 channels
// x 2 bytes.
struct RateCase {
  const char* name;
  int chunkBytes;
  std::chrono::milliseconds interval;
  int sampleRate;
  int channels;
  const char* anomaly;  // "" when none is expected
};

void PrintTo(const RateCase& c, std::ostream* out) {
  *out << c.name;
}

class DataRateTest : public AudioHelperTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DataRateTest, DetectsTheFormatTheDeviceReallyDelivers) {
  const RateCase& c = GetParam();
  start();
  // The expected messages show five chunks as the measuring window; eight go past it, so a second
  // report after the first would be noticed.
  deliver(8, c.interval, pcm(c.chunkBytes, 1000));
  EXPECT_EQ(helper->sampleRate(), c.sampleRate);
  EXPECT_EQ(helper->channels(), c.channels);
  if (*c.anomaly) {
    ASSERT_EQ(anomalies.size(), 1);
    EXPECT_TRUE(anomalies.front().contains(QString::fromUtf8(c.anomaly)))
        << anomalies.front().toStdString();
  } else {
    EXPECT_TRUE(anomalies.isEmpty()) << anomalies.join(u"; ").toStdString();
  }
}

// Mono44k: the four chunks after the first bring 4 x 8820 = 35280 bytes in 400 ms, which is 88200
// B/s, 2.76 times the expected 32000 and equal to 44100 Hz with 2-byte mono samples. Stereo
// forcing is exactly twice the expected rate and is read as two channels at 16000 Hz, not as one
// at a higher rate. At 60 ms the fifth chunk comes 240 ms after the first, and the format stays
// although 6400 bytes per 60 ms is over three times the expected rate.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataRateTest,
    ::testing::Values(
        RateCase{"Requested16kMono", 3200, 100ms, 16000, 1, ""},
        RateCase{"StereoForcing", 6400, 100ms, 16000, 2, "possible stereo forcing"},
        RateCase{"Mono44k", 8820, 100ms, 44100, 1,
                 "Data rate 88200 B/s is 2.8x expected 32000 B/s - possible sample rate mismatch "
                 "(44100Hz 1ch) (source=byte_rate, chunks=5, observed=88200 B/s, elapsed=400ms)"},
        RateCase{"Mono48k", 9600, 100ms, 48000, 1, "(48000Hz 1ch)"},
        RateCase{"Stereo48k", 19200, 100ms, 48000, 2, "(48000Hz 2ch)"},
        RateCase{"TooShortAWindowKeepsTheFormat", 6400, 60ms, 16000, 1, ""},
        RateCase{"TooShortAWindowStillReportsAnOddChunk", 3201, 60ms, 16000, 1,
                 "Chunk size 3201 not aligned to 2-byte PCM16 block"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioHelperTest, ACorrectedFormatGoesIntoTheMeasuredAudioConfig) {
  start();
  EXPECT_TRUE(diagnostics.contains(
      QStringLiteral("[AUDIO FORMAT] Negotiated format from MF: 16000Hz 1ch 16bit")));
  deliver(6, 100ms, pcm(8820, 1000));
  EXPECT_EQ(measuredAudioConfig(helper->sampleRate(), helper->channels(), helper->bitsPerSample()),
            QStringLiteral("{\"type\":\"audio_config\",\"sample_rate\":44100,\"channels\":1,"
                           "\"encoding\":\"pcm16\",\"bits_per_sample\":16,\"measured\":true}"));
  EXPECT_EQ(requestedAudioConfig(),
            QStringLiteral("{\"type\":\"audio_config\",\"sample_rate\":16000,\"channels\":1,"
                           "\"encoding\":\"pcm16\",\"bit_rate\":128000,\"measured\":false}"));
}

TEST_F(AudioHelperTest, WithoutANegotiatedFormatTheCheckFillsInTheRequestedOne) {
  capture.failFormatQuery = true;
  start();
  EXPECT_FALSE(helper->sampleRate().has_value());
  EXPECT_TRUE(log.contains(QStringLiteral("[AUDIO FORMAT] Failed to query negotiated format: ")));
  deliver(6, 100ms, pcm(3200, 1000));
  EXPECT_EQ(helper->sampleRate(), 16000);
  EXPECT_EQ(helper->channels(), 1);
  // Five chunks are counted but the bytes of the first are left out, as it only opens the window:
  // 4 x 3200 = 12800 bytes in 400 ms give 32000 B/s.
  EXPECT_TRUE(diagnostics.contains(QStringLiteral(
      "[AUDIO FORMAT] Verification passed: 5 chunks (post chunk-1), 12800 bytes, rate ~32000 B/s, "
      "elapsed 400ms")));
}

TEST(NearestStandardRateTest, PicksTheNearestAndTheHigherOnATie) {
  // 30050 lies 14050 from both 16000 and 44100, and 46050 lies 1950 from both 44100 and 48000, so
  // these two are the ties. 200000 still gets a rate, 96000, instead of a failure.
  const std::vector<std::pair<int, int>> cases = {{16000, 16000}, {30050, 44100}, {44100, 44100},
                                                  {46050, 48000}, {64000, 48000}, {200000, 96000}};
  for (const auto& [target, expected] : cases)
    EXPECT_EQ(nearestStandardRate(target), expected) << target;
}

// Full scale is 32768: a constant -32768 gives 1.0 and a constant 16384 gives 0.5. Input too short
// for one whole sample counts as level 0.
TEST(PcmLevelTest, IsTheRmsOverFullScale) {
  EXPECT_EQ(pcmLevel(QByteArray(1, '\x7f')), 0);
  EXPECT_EQ(pcmLevel(QByteArray()), 0);
  EXPECT_DOUBLE_EQ(pcmLevel(pcm(320, -32768)), 1.0);
  EXPECT_DOUBLE_EQ(pcmLevel(pcm(320, 16384)), 0.5);
  // The odd last byte is no sample.
  EXPECT_DOUBLE_EQ(pcmLevel(pcm(320, 16384) + QByteArray(1, '\x7f')), 0.5);
}

TEST_F(AudioHelperTest, SustainedSilenceWarnsAfter35SecondsAndReturningSoundResumes) {
  start();
  const QByteArray silence = pcm(3200, 0);
  deliver(350, 100ms, silence);  // silence started with the first chunk, 34.9 s ago
  EXPECT_TRUE(silentLevels.empty());
  // Chunk 351 arrives exactly 35.0 s after the first silent one, which is enough for the warning.
  deliver(1, 100ms, silence);
  ASSERT_EQ(silentLevels.size(), 1u);
  EXPECT_EQ(silentLevels.front(), 0);
  EXPECT_TRUE(diagnostics.contains(
      QStringLiteral("[AUDIO] Sustained silence warning triggered after 35s")));
  deliver(100, 100ms, silence);
  EXPECT_EQ(silentLevels.size(), 1u);
  EXPECT_EQ(resumed, 0);

  deliver(3, 100ms, pcm(3200, 2000));
  EXPECT_EQ(resumed, 1);
  EXPECT_TRUE(
      diagnostics.contains(QStringLiteral("[AUDIO] Audio resumed after a silence warning")));
  // The warning can be given again.
  deliver(352, 100ms, silence);
  EXPECT_EQ(silentLevels.size(), 2u);
}

TEST_F(AudioHelperTest, AMicrophoneThatStopsDeliveringCountsAsSilentFromItsLastChunk) {
  start();
  deliver(1, 100ms, pcm(3200, 2000));
  // The last tick so far falls 35.0 s after the start, when the chunk is 34.9 s old, so no warning
  // comes yet.
  clock.advance(35s);  // 35.1 s since the start, 35.0 s since the chunk; ticks are whole seconds
  EXPECT_TRUE(silentLevels.empty());
  // Reaches the tick at 36.0 s, where the chunk is 35.9 s old. No chunk arrives here, so the timer
  // alone has to raise the warning.
  clock.advance(900ms);
  ASSERT_EQ(silentLevels.size(), 1u);
  deliver(1, 100ms, pcm(3200, 2000));
  EXPECT_EQ(resumed, 1);
}

TEST_F(AudioHelperTest, ASilentStartIsReportedAfterTwoSeconds) {
  start();
  // Twenty chunks span 1900 ms from the first to the last; the next one completes the 2000 ms
  // window.
  deliver(20, 100ms, pcm(3200, 0));
  EXPECT_TRUE(startupLevels.empty());
  deliver(1, 100ms, pcm(3200, 0));
  ASSERT_EQ(startupLevels.size(), 1u);
  EXPECT_TRUE(diagnostics.contains(QStringLiteral(
      "[AUDIO] Amplitude: 0.000% (informational) - RMS over 2000ms, 21 chunks, at or below the "
      "digital-silence floor")));
  // Sound after a reported silent start counts as a resume too, long before the 35 s warning is
  // due.
  deliver(1, 100ms, pcm(3200, 2000));
  EXPECT_EQ(resumed, 1);
}

TEST_F(AudioHelperTest, AnAudibleStartIsOnlyInformational) {
  start();
  // The sample 3277 is 3277 / 32768 = 0.100006 of full scale, logged as 10.001%.
  deliver(21, 100ms, pcm(3200, 3277));
  EXPECT_TRUE(startupLevels.empty());
  EXPECT_TRUE(diagnostics.contains(
      QStringLiteral("[AUDIO] Amplitude: 10.001% (informational) - RMS over 2000ms, 21 chunks")));
}

TEST_F(AudioHelperTest, AConsumerThatThrowsDoesNotStopCapture) {
  start();
  throwFromData = true;
  deliver(5, 100ms, pcm(3200, 1000));
  EXPECT_EQ(dataChunks, 5);
  EXPECT_TRUE(helper->isCapturing());
  EXPECT_TRUE(capture.recorder()->recording());
}

TEST_F(AudioHelperTest, StartsWithTheAutoGainPreferenceOnTheChosenDevice) {
  test::runTask(preferences.setBool(AudioHelper::kAutoGainKey, true));
  test::runTask(makeHelper().startRecording(
      AudioInputDevice{QStringLiteral("usb-1"), QStringLiteral("USB-Mikrofon")}));
  ASSERT_EQ(capture.starts.size(), 1);
  EXPECT_TRUE(capture.starts.front().autoGain);
  EXPECT_EQ(capture.starts.front().deviceId, QStringLiteral("usb-1"));
  EXPECT_EQ(capture.starts.front().sampleRate, 16000);
  EXPECT_FALSE(capture.starts.front().echoCancel);
  EXPECT_TRUE(diagnostics.contains(
      QStringLiteral("[AUDIO] Starting recording with autoGain: true, device: USB-Mikrofon")));
}

TEST_F(AudioHelperTest, ARefusedPermissionStartsNothing) {
  capture.permission = false;
  // A try block instead of EXPECT_THROW, because the message is checked as well. FAIL() records
  // the failure and returns, so a start that succeeds skips the checks below.
  try {
    start();
    FAIL() << "start should fail";
  } catch (const AudioCaptureError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Microphone permission not granted"));
  }
  EXPECT_TRUE(capture.starts.isEmpty());
  EXPECT_EQ(clock.activeTimerCount(), 0);
  EXPECT_TRUE(diagnostics.contains(QStringLiteral(
      "[AUDIO] Stream start failed: microphone consent denied by Windows privacy settings")));
}

TEST_F(AudioHelperTest, AStreamThatDoesNotStartStopsTheHelperAndPassesTheErrorOn) {
  capture.failStart = true;
  EXPECT_THROW(start(), AudioCaptureError);
  EXPECT_FALSE(helper->isCapturing());
  EXPECT_EQ(clock.activeTimerCount(), 0);
  EXPECT_TRUE(diagnostics.contains(
      QStringLiteral("[AUDIO] Stream start failed: The audio input did not start")));
}

TEST_F(AudioHelperTest, NothingRunsAfterTheStreamEndsOrTheHelperIsDisposed) {
  start();
  deliver(3, 100ms, pcm(3200, 1000));
  capture.recorder()->endStream();
  EXPECT_FALSE(helper->isCapturing());
  EXPECT_EQ(clock.activeTimerCount(), 0);

  // The same helper can start again after a stream end, and a count of one shows that no earlier
  // timer runs beside the new one.
  test::runTask(helper->startRecording());
  EXPECT_TRUE(helper->isCapturing());
  EXPECT_EQ(clock.activeTimerCount(), 1);
  test::runTask(helper->dispose());
  EXPECT_FALSE(helper->isCapturing());
  EXPECT_EQ(clock.activeTimerCount(), 0);
  EXPECT_EQ(capture.recordersAlive(), 0);
  // Disposal is final: unlike after a stream end, a new start is refused.
  EXPECT_THROW(test::runTask(helper->startRecording()), AudioCaptureError);
}

TEST_F(AudioHelperTest, ListsDevicesWithTheSavedOneOrTheSystemDefault) {
  const AudioInputDevice usb{QStringLiteral("usb-1"), QStringLiteral("USB-Mikrofon")};
  capture.devices = {{QStringLiteral("builtin"), QStringLiteral("Eingebaut")}, usb};
  struct Case {
    std::optional<QString> saved;
    bool failList;
    std::optional<AudioInputDevice> selected;
    QString label;
    int devices;
  };
  // A saved device is chosen only if it is in the list. The case without a saved id has to come
  // first: the store lives across the loop and a missing value writes nothing, so later it would
  // still find the id of the case before.
  const std::vector<Case> cases = {
      {std::nullopt, false, std::nullopt, QStringLiteral("Systemstandard"), 2},
      {QStringLiteral("usb-1"), false, usb, QStringLiteral("USB-Mikrofon"), 2},
      {QStringLiteral("unplugged"), false, std::nullopt, QStringLiteral("Systemstandard"), 2},
      {QStringLiteral("usb-1"), true, std::nullopt, QStringLiteral("Systemstandard"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.value_or(QStringLiteral("none")).toStdString());
    if (c.saved) test::runTask(preferences.setString(AudioHelper::kSelectedMicKey, *c.saved));
    capture.failDeviceList = c.failList;
    const InputDeviceChoice choice =
        test::runTask(AudioHelper::listInputDevices(capture, preferences));
    EXPECT_EQ(choice.selected, c.selected);
    EXPECT_EQ(choice.label, c.label);
    EXPECT_EQ(choice.devices.size(), c.devices);
    // A recorder created for the listing must be gone again, also when the listing failed.
    EXPECT_EQ(capture.recordersAlive(), 0);
  }
  EXPECT_TRUE(log.contains(QStringLiteral("[SpeechToCursor] listInputDevices failed: ")));
}

TEST(MicrophoneStartExceptionTest, NamesItsCodeAndCause) {
  EXPECT_EQ(MicrophoneStartException(MicrophoneStartException::kPermissionDenied).toString(),
            QStringLiteral("MicrophoneStartException(MIC_PERMISSION_DENIED)"));
  const MicrophoneStartException withCause(MicrophoneStartException::kDeviceUnavailable,
                                           QStringLiteral("The audio input did not start"));
  EXPECT_EQ(withCause.toString(),
            QStringLiteral("MicrophoneStartException(MIC_DEVICE_UNAVAILABLE): "
                           "The audio input did not start"));
  EXPECT_EQ(withCause.code(), QStringLiteral("MIC_DEVICE_UNAVAILABLE"));
}

TEST(QtAudioCaptureTest, WithoutAnInputDeviceTheStartFailsCleanly) {
  QtAudioCaptureBackend backend;
  std::unique_ptr<AudioRecorder> recorder = backend.createRecorder();
  // Depends on the machine: with an audio input present the failing start cannot be provoked, so
  // the test is skipped instead of opening a real microphone.
  if (!test::runTask(recorder->listInputDevices()).isEmpty()) {
    GTEST_SKIP() << "this machine has an audio input";
  }
  EXPECT_THROW(test::runTask(recorder->start(AudioCaptureConfig{})), AudioCaptureError);
  EXPECT_FALSE(test::runTask(recorder->isRecording()));
  test::runTask(recorder->release());
}

}  // namespace
}  // namespace tirva
