/*
 * Sets up a complete dictation without real devices, for the tests built on it. Key edges go
 * straight into stc, which connects to a local endpoint, records from a fake microphone and pastes
 * into a simulated desktop. Sockets need the real event loop while product timers follow the
 * manual clock, so run() and runUntil() advance both in turn. After each test the logs are
 * searched for dictated text.
 */
#pragma once

#include "app/dictation/speech_to_cursor.h"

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

#include <gtest/gtest.h>

#include <iostream>

namespace tirva {

class SilentDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

// These messages are compared as whole strings with what the endpoint received, so the order of
// the keys and the spacing count too.
inline const QString kInit =
    QStringLiteral(R"({"type":"init","field_name":"speech_to_cursor","current_text":""})");
inline const QString kAudioConfig = QStringLiteral(
    R"({"type":"audio_config","sample_rate":16000,"channels":1,"encoding":"pcm16","bit_rate":128000})");
inline const QString kMeasured = QStringLiteral(
    R"({"type":"audio_config","sample_rate":16000,"channels":1,"encoding":"pcm16","bits_per_sample":16,"measured":true})");
inline const QString kStopped = QStringLiteral(R"({"type":"recording_stopped"})");

// The dictation against the backend's stand-in on a loopback port, a simulated desktop with its
// UI automation, fake microphones and a manual clock. The key edges are driven directly.
class SpeechToCursorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Port 0 means that listening failed. A fatal failure here skips the test body, but TearDown
    // still runs.
    ASSERT_NE(port, 0);
    // The application that has the focus, where Ctrl+V goes.
    sim.addWindow({.title = u"Editor", .className = u"Edit", .processId = 7});
    test::runTask(stc.initialize());
  }
  void TearDown() override {
    // A test may have disposed of the dictation already, so this can be the second call. The
    // events are processed afterwards to let closing work finish before the members go.
    test::runTask(stc.dispose());
    QCoreApplication::processEvents();
    if (HasFailure()) std::cerr << logs.lines().join(u'\n').toStdString() << "\n";
    // The scripted transcripts contain the word Diktat, so finding it in a log line or in the
    // breadcrumbs means that dictated text got into them. A new test must use the word in its
    // texts for this check to notice anything.
    for (const QString& line : logs.lines())
      EXPECT_FALSE(line.contains(QStringLiteral("Diktat"))) << line.toStdString();
    EXPECT_FALSE(diagnosticText().contains(QStringLiteral("Diktat")));
  }

  static constexpr std::chrono::milliseconds kStep{10};

  // Time moves in whole steps of 10 ms, so a total that is no multiple is rounded up: 15 ms runs
  // as 20.
  void run(std::chrono::milliseconds total) {
    for (std::chrono::milliseconds done{0}; done < total; done += kStep) {
      clock.advance(kStep);
      QCoreApplication::processEvents();
    }
  }
  // Runs on until `condition` holds (a real-time bound, not a product delay).
  bool runUntil(const std::function<bool()>& condition) {
    // The limit of ten seconds is real time. Manual time grows by 10 ms a turn with no limit of
    // its own, so product timers can fire during a long wait.
    QElapsedTimer bound;
    bound.start();
    while (!condition()) {
      if (bound.elapsed() > 10'000) return false;
      clock.advance(kStep);
      QCoreApplication::processEvents();
    }
    return true;
  }
  bool recording() { return stc.overlay().state() == OverlayState::recording; }
  // Idle needs all three: no channel, no recording and no work in progress.
  bool idle() { return !stc.hasChannel() && !stc.isRecording() && !stc.isBusy(); }
  // Holds the key until the dictation records, speaks one chunk and lets go.
  void dictate(const QByteArray& chunk = QByteArray(640, '\x11')) {
    // The recorder is used only once the overlay shows recording. The default chunk of 640 bytes
    // is 320 samples of 16 bits, or 20 ms at 16000 Hz, and the 50 ms after it let it go out before
    // the key is released.
    stc.onHotkeyDown();
    ASSERT_TRUE(runUntil([this] { return recording(); }));
    microphone.recorder()->deliver(chunk);
    run(std::chrono::milliseconds(50));
    stc.onHotkeyUp();
  }
  QString diagnosticText() const {
    QFile file(diagnosticPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // An absent clipboard text reads as an empty one.
  QString clipboard() const {
    return QString::fromStdU16String(sim.clipboardText().value_or(std::u16string()));
  }
  int ctrlVs() const {
    int count = 0;
    // The comparison adds 1 for a match and 0 otherwise; the count covers the whole test, not just
    // the last paste.
    for (const desktop_sim::InputEvent& event : sim.input()) count += event.keys == u"ctrl+v";
    return count;
  }

  // The services stand before stc, which is built from them, so they are destroyed after it. The
  // log capture comes first and therefore also covers the construction and destruction of the
  // others.
  test::LogCapture logs;
  test::TempFolder folder;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  QHttpServer server;
  devstack::SpeechToCursorEndpoint endpoint{
      server, [](const QString& token) { return token == QLatin1String("good-token"); }};
  // Asking for port 0 lets the system pick a free one, so test runs side by side do not collide.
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
  // Token and patient are read by callbacks when the dictation asks for them, so a test sets them
  // before it presses the key.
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

}  // namespace tirva
