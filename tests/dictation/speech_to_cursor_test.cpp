#include "app/dictation/speech_to_cursor.h"

#include "app/config/dictation_hotkey_control.h"
#include "app/config/hotkey_preferences.h"
#include "app/dictation/diagnostic_breadcrumb_logger.h"
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "devstack/backend/speech_to_cursor_endpoint.h"
#include "native/desktop_sim/desktop_sim.h"
#include "tests/support/simulated_automation_service.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

class SilentDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

const QString kInit =
    QStringLiteral(R"({"type":"init","field_name":"speech_to_cursor","current_text":""})");
const QString kAudioConfig = QStringLiteral(
    R"({"type":"audio_config","sample_rate":16000,"channels":1,"encoding":"pcm16","bit_rate":128000})");
const QString kMeasured = QStringLiteral(
    R"({"type":"audio_config","sample_rate":16000,"channels":1,"encoding":"pcm16","bits_per_sample":16,"measured":true})");
const QString kStopped = QStringLiteral(R"({"type":"recording_stopped"})");

// The dictation against the backend's stand-in on a loopback port, a simulated desktop with its
// UI automation, fake microphones and a manual clock. The key edges are driven directly.
class SpeechToCursorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(port, 0);
    // The application that has the focus, where Ctrl+V goes.
    sim.addWindow({.title = u"Editor", .className = u"Edit", .processId = 7});
    runTask(stc.initialize());
  }
  void TearDown() override {
    runTask(stc.dispose());
    QCoreApplication::processEvents();
    if (HasFailure()) std::cerr << logs.lines().join(u'\n').toStdString() << "\n";
    for (const QString& line : logs.lines())
      EXPECT_FALSE(line.contains(QStringLiteral("Diktat"))) << line.toStdString();
    EXPECT_FALSE(diagnosticText().contains(QStringLiteral("Diktat")));
  }

  void run(std::chrono::milliseconds total) {
    for (std::chrono::milliseconds done{0}; done < total; done += 10ms) {
      clock.advance(10ms);
      QCoreApplication::processEvents();
    }
  }
  // Runs on until `condition` holds (a real-time bound, not a product delay).
  bool runUntil(const std::function<bool()>& condition) {
    QElapsedTimer bound;
    bound.start();
    while (!condition()) {
      if (bound.elapsed() > 10'000) return false;
      clock.advance(10ms);
      QCoreApplication::processEvents();
    }
    return true;
  }
  bool recording() { return stc.overlay().state() == OverlayState::recording; }
  bool idle() { return !stc.hasChannel() && !stc.isRecording() && !stc.isBusy(); }
  // Holds the key until the dictation records, speaks one chunk and lets go.
  void dictate(const QByteArray& chunk = QByteArray(640, '\x11')) {
    stc.onHotkeyDown();
    ASSERT_TRUE(runUntil([this] { return recording(); }));
    microphone.recorder()->deliver(chunk);
    run(50ms);
    stc.onHotkeyUp();
  }
  QString diagnosticText() const {
    QFile file(diagnosticPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QString clipboard() const {
    return QString::fromStdU16String(sim.clipboardText().value_or(std::u16string()));
  }
  int ctrlVs() const {
    int count = 0;
    for (const desktop_sim::InputEvent& event : sim.input()) count += event.keys == u"ctrl+v";
    return count;
  }

  test::LogCapture logs;
  test::TempFolder folder;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  QHttpServer server;
  devstack::SpeechToCursorEndpoint endpoint{
      server, [](const QString& token) { return token == QLatin1String("good-token"); }};
  quint16 port = server.listen(QHostAddress::LocalHost, 0);
  desktop_sim::Desktop sim;
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  SimulatedAutomationService automation{
      sim, [this] { return folder.filePath(QStringLiteral("automation.log")); }};
  QString diagnosticPath = folder.filePath(QStringLiteral("speech_to_cursor_diagnostic.log"));
  DiagnosticBreadcrumbLogger breadcrumbs{clock, [this] { return diagnosticPath; }};
  FakeAudioCaptureBackend microphone;
  FakeAudioCaptureBackend testAudio;
  SilentDiagnostics diagnostics;
  std::optional<QString> token = QStringLiteral("good-token");
  QString patient;
  SpeechToCursor stc{SpeechToCursorServices{
      clock, preferences, desktop, automation, breadcrumbs,
      [this]() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> copy = token;  // co_return moves from a member
        co_return copy;
      },
      [this] { return QStringLiteral("ws://127.0.0.1:%1").arg(port); }, [this] { return patient; },
      microphone, testAudio, diagnostics, [this] { return snapshot; }}};
  QString snapshot = QStringLiteral("state=RecordingState.idle patientId=42");
};

TEST_F(SpeechToCursorTest, TheHotkeySettingsReachTheRunningDictationUntilItIsDisposed) {
  ASSERT_EQ(DictationHotkeyControl::active(), &stc);
  DictationHotkeyControl& control = *DictationHotkeyControl::active();
  control.stopMonitoring();
  EXPECT_FALSE(stc.isMonitoring());
  const HotkeyConfig f9{0x70042};
  runTask(control.updateHotkey(f9));
  EXPECT_TRUE(stc.isMonitoring());
  EXPECT_EQ(runTask(HotkeyPreferences::loadStcHotkey(preferences)), f9);
  runTask(control.updateTriggerMode(SpeechToCursorTriggerMode::pressToToggle));
  EXPECT_EQ(runTask(HotkeyPreferences::loadStcTriggerMode(preferences)),
            SpeechToCursorTriggerMode::pressToToggle);
  runTask(stc.dispose());
  EXPECT_EQ(DictationHotkeyControl::active(), nullptr);
}

TEST_F(SpeechToCursorTest, HoldToTalkStreamsTheExactTextsAndPastesTheTranscript) {
  patient = QStringLiteral("42");
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat eins.")));
  const QByteArray chunk(640, '\x11');
  dictate(chunk);
  ASSERT_TRUE(runUntil([this] { return idle(); }));

  ASSERT_EQ(endpoint.connections().size(), 1u);
  const devstack::SpeechToCursorConnection& connection = endpoint.connections().front();
  EXPECT_EQ(connection.patientId, QStringLiteral("42"));
  EXPECT_EQ(endpoint.lastToken(), QStringLiteral("good-token"));
  EXPECT_EQ(connection.texts, (QStringList{kInit, kAudioConfig, kMeasured, kStopped}));
  EXPECT_EQ(connection.audio, chunk);
  EXPECT_EQ(clipboard(), QStringLiteral("Diktat eins."));
  EXPECT_FALSE(sim.clipboardHtml().has_value());
  EXPECT_EQ(ctrlVs(), 1);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
  EXPECT_EQ(microphone.recordersAlive(), 0);  // released after the stop
}

// The consultation recording's state goes into the log when a dictation starts and stops.
TEST_F(SpeechToCursorTest, TheConsultationRecordingsStateIsLoggedAtStartAndStop) {
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat eins.")));
  dictate();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  EXPECT_TRUE(logs.contains("[SpeechToCursor] Recording snapshot at start: " + snapshot));
  EXPECT_TRUE(logs.contains("[SpeechToCursor] Recording snapshot at stop: " + snapshot));
}

TEST_F(SpeechToCursorTest, ATextBlockWithBoldPartsGoesOnTheClipboardAsHtmlToo) {
  auto script = devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat Befund"));
  script.snippetName = QStringLiteral("Befund");
  script.snippetMarkup = QStringLiteral("*Befund* <ok> & x");
  endpoint.scriptNextConnection(script);
  dictate();
  ASSERT_TRUE(runUntil([this] { return idle(); }));

  EXPECT_EQ(endpoint.connections().front().patientId, QStringLiteral("anonymous"));
  EXPECT_EQ(QString::fromStdString(sim.clipboardHtml().value_or("")),
            QStringLiteral("<span style=\"font-family:Arial; font-size:11pt\"><b>Befund</b> "
                           "&lt;ok&gt; &amp; x</span>"));
  EXPECT_EQ(stc.overlay().state(), OverlayState::snippetInserted);
  run(1500ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
}

TEST_F(SpeechToCursorTest, AReleaseWhileConnectingAbortsWithoutAudio) {
  stc.onHotkeyDown();
  ASSERT_EQ(stc.phase(), SpeechPhase::wsReadyAwait);
  stc.onHotkeyUp();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  run(100ms);

  for (const auto& connection : endpoint.connections()) {
    EXPECT_TRUE(connection.texts.isEmpty());
    EXPECT_EQ(connection.audioFrames, 0);
  }
  EXPECT_EQ(microphone.recordersCreated(), 0);
  EXPECT_FALSE(stc.overlay().isVisible());
  EXPECT_TRUE(diagnosticText().contains(QStringLiteral("[releasedDuringStart]")));
  EXPECT_TRUE(diagnosticText().contains(QStringLiteral("[abortInFlightStart]")));
}

struct DebounceCase {
  int gapMs;
  bool stops;
};

class ToggleDebounceTest : public SpeechToCursorTest,
                           public ::testing::WithParamInterface<DebounceCase> {};

TEST_P(ToggleDebounceTest, ASecondPressWithinTheDebounceIsTheSamePress) {
  runTask(stc.changeTriggerMode(SpeechToCursorTriggerMode::pressToToggle));
  const qint64 start = clock.elapsedMs();
  stc.onHotkeyDown();
  stc.onHotkeyUp();
  ASSERT_TRUE(runUntil([this] { return recording(); }));
  const qint64 rest = GetParam().gapMs - (clock.elapsedMs() - start);
  ASSERT_GT(rest, 0);
  clock.advance(std::chrono::milliseconds(rest));
  stc.onHotkeyDown();
  stc.onHotkeyUp();
  run(50ms);
  EXPECT_EQ(stc.isRecording(), !GetParam().stops);
  ASSERT_FALSE(endpoint.connections().empty());
  EXPECT_EQ(endpoint.connections().front().texts.contains(kStopped), GetParam().stops);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ToggleDebounceTest,
                         ::testing::Values(DebounceCase{2999, false}, DebounceCase{3000, true}));

TEST_F(SpeechToCursorTest, NoAnswerWithinTwentySecondsShowsTheErrorThenHides) {
  endpoint.scriptNextConnection(devstack::SpeechToCursorScript::silence());
  dictate();
  run(100ms);
  ASSERT_EQ(stc.overlay().state(), OverlayState::processing);
  run(19'800ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::processing);
  run(200ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::error);
  EXPECT_TRUE(idle());
  run(1500ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
  EXPECT_EQ(microphone.recordersAlive(), 0);

  const QRegularExpression line(QStringLiteral(
      R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\]\[\+\d+ms\]\[MARK\]\[SpeechToCursor\]\[0\]\[processingTimeout\] $)"));
  bool found = false;
  for (const QString& text : diagnosticText().split(u'\n')) found |= line.match(text).hasMatch();
  EXPECT_TRUE(found) << diagnosticText().toStdString();
}

TEST_F(SpeechToCursorTest, NoAudioShowsTheBannerForFourSeconds) {
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::failure(QStringLiteral("no_audio")));
  dictate();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  EXPECT_EQ(stc.overlay().state(), OverlayState::noSignal);
  EXPECT_EQ(stc.overlay().bannerText(), QStringLiteral("Kein Mikrofonsignal: Systemstandard"));
  EXPECT_TRUE(clipboard().isEmpty());
  run(3990ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::noSignal);
  run(20ms);
  EXPECT_EQ(stc.overlay().state(), OverlayState::hidden);
  EXPECT_EQ(microphone.recordersAlive(), 0);
}

TEST_F(SpeechToCursorTest, ALateAnswerOfAnEarlierDictationNeverPastes) {
  endpoint.scriptNextConnection(devstack::SpeechToCursorScript::silence());
  endpoint.scriptNextConnection(
      devstack::SpeechToCursorScript::transcript(QStringLiteral("Diktat neu")));
  dictate();
  run(100ms);
  ASSERT_EQ(stc.overlay().state(), OverlayState::processing);
  // A new dictation while the first waits: the first socket goes, its answer is not wanted.
  stc.onHotkeyDown();
  endpoint.sendText(1, QStringLiteral(R"({"status":"success","text":"Diktat alt"})"));
  ASSERT_TRUE(runUntil([this] { return recording(); }));
  run(100ms);
  EXPECT_TRUE(clipboard().isEmpty());
  EXPECT_FALSE(endpoint.connections().front().open);

  microphone.recorder()->deliver(QByteArray(320, '\x22'));
  run(50ms);
  stc.onHotkeyUp();
  ASSERT_TRUE(runUntil([this] { return idle(); }));
  EXPECT_EQ(clipboard(), QStringLiteral("Diktat neu"));
  EXPECT_EQ(ctrlVs(), 1);
  EXPECT_EQ(microphone.recordersAlive(), 0);
}

TEST_F(SpeechToCursorTest, WithoutATokenNoSocketOpensAndTheErrorShows) {
  token.reset();
  stc.onHotkeyDown();
  run(50ms);
  EXPECT_EQ(endpoint.upgradeRequestCount(), 0);
  EXPECT_EQ(stc.overlay().state(), OverlayState::error);
  EXPECT_FALSE(stc.isRecording());
  run(1500ms);
  EXPECT_FALSE(stc.overlay().isVisible());
}

TEST_F(SpeechToCursorTest, TheInAppPasteTakesTheTextAndNoCtrlVIsSent) {
  int pastes = 0;
  stc.setInAppPasteCallback([&pastes] { return ++pastes > 0; });
  stc.insertText(QStringLiteral("Diktat hier"), std::nullopt);
  EXPECT_EQ(pastes, 1);
  EXPECT_EQ(clipboard(), QStringLiteral("Diktat hier"));
  EXPECT_EQ(ctrlVs(), 0);

  stc.setInAppPasteCallback([]() -> bool { throw std::runtime_error("no field"); });
  stc.insertText(QStringLiteral("Diktat dort"), std::nullopt);
  EXPECT_EQ(ctrlVs(), 1);  // the failed in-app paste falls back to Ctrl+V
}

}  // namespace
}  // namespace tirva
