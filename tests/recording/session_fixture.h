/*
 * Puts together one consultation screen for tests: session, form and coordinator, with fakes for
 * microphone, permission, stored durations and patient rows. Audio goes from speak through the
 * session to the backend; replies come back through the session's message callback into the
 * coordinator, which updates the form and the notifiers. Completion counts up and saves the form,
 * and errors are collected. A test calls startRecording before speak, then run to move the manual
 * clock. The members depend on each other, so their order of declaration matters.
 */
#pragma once

#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/test_audio.h"
#include "app/recording/coordinator/web_socket_coordinator.h"
#include "app/recording/dictation/field_live_transcript_state.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/recording/session_state/translation_state.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"
#include "tests/recording/fake_patient_row_store.h"
#include "tests/recording/session_backend.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva::test {

// A backend message as the stand-in sends it.
inline QString json(const Json& value) {
  return QString::fromUtf8(toJsonBytes(value));
}

// Answers each request with the current value of answer, so a test changes the outcome by setting
// it before the start.
class GrantingPermission final : public MicrophonePermissionFacility {
public:
  QCoro::Task<std::optional<MicrophonePermission>> request() override {
    std::optional<MicrophonePermission> answer = this->answer;
    co_return answer;
  }
  std::optional<MicrophonePermission> answer = MicrophonePermission::granted;
};

// Returns the same stored duration for every patient and notes who was asked for, in order. Left
// unset, seconds stands for no stored duration.
class FixedDurations final : public StoredDurationReader {
public:
  QCoro::Task<std::optional<qint64>> storedSeconds(QString patientId) override {
    reads.append(patientId);
    std::optional<qint64> seconds = this->seconds;
    co_return seconds;
  }
  std::optional<qint64> seconds;
  QStringList reads;
};

class DiscardingDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

// The recording session, the form and the coordinator of one consultation screen, against the
// backend stand-in on loopback and a manual clock. The screen's callbacks are wired as the
// consultation screen wires them.
class SessionFixture : public ::testing::Test {
protected:
  static inline const QString kPatient = QStringLiteral("patient-4711");
  static inline const QString kOtherPatient = QStringLiteral("patient-0815");

  SessionFixture() {
    store.addRow(kPatient);
    store.addRow(kOtherPatient);
    form.setPatientId(kPatient);
    session.setPatientId(kPatient);
    // Messages go to the coordinator, errors into the list, and completion is counted before the
    // form is saved. The lambdas use members declared after session, so the callbacks must not run
    // once those are gone.
    session.setCallbacks([this](const QString& text) { coordinator.enqueue(text); },
                         [this](const QString& error) { errors.append(error); },
                         [this] {
                           ++completions;
                           form.save();
                         });
  }
  // Members are destroyed in reverse order, so completions, errors and coordinator would go before
  // session. Disposing here lets its callbacks run on live objects.
  ~SessionFixture() override {
    session.dispose();  // its completion runs while the counters still live
    TestAudio::stop();
    QCoreApplication::processEvents();
  }

  // Starts and lets the connection and the microphone come up.
  void startRecording(RecordingStateNotifier::StartOptions options = {}) {
    session.start(kPatient, std::move(options));
    // An error also ends the waiting, so a failed start is reported at once with its texts instead
    // of after the full time limit. A failed ASSERT leaves only this helper; the test itself goes
    // on.
    ASSERT_TRUE(backend.settle([this] {
      return session.state().state == RecordingState::recording || !errors.isEmpty();
    }));
    ASSERT_EQ(session.state().state, RecordingState::recording) << errors.join(u'|').toStdString();
  }
  // Feeds one chunk of audio and lets the network and the manual clock move.
  void speak(int chunks = 1) {
    // Needs a running recorder, so call startRecording first. Only the event loop turns here;
    // timers on the manual clock wait for run.
    for (int i = 0; i < chunks; ++i) capture.recorder()->deliver(QByteArray(3200, '\x11'));
    backend.pumpNetwork();
  }
  // Advances the manual clock in small steps so that batching and pacing run.
  void run(std::chrono::milliseconds total) {
    // Each step also pumps the network for about 10 ms of real time, so run(1s) makes 100 steps
    // and takes about a second.
    backend.advance(total, std::chrono::milliseconds{10});
  }
  QStringList textFramesOf(int connection) const {
    QStringList texts;
    for (const devstack::ReceivedFrame& frame : backend.endpoint.frames()) {
      // Keeps the order in which the frames arrived and leaves out binary ones, which carry audio
      // and the stop message. Connections count from 1.
      if (frame.connection == connection && !frame.binary)
        texts.append(QString::fromUtf8(frame.data));
    }
    return texts;
  }

  // What the fixture's session works with; a test may build a second session from it.
  RecordingSessionServices sessionServices() {
    // The values are matched by position, so their order has to follow the struct's fields. The
    // lambdas capture the fixture, which must outlive any session built from this.
    return RecordingSessionServices{
        clock,
        [this]() -> QCoro::Task<std::optional<QString>> {
          // Reads the list at each request, so a test can change the token between connections.
          // The list must hold at least one entry.
          std::optional<QString> token = tokens.front();
          co_return token;
        },
        [this] { return backend.webSocketBase(); },
        capture,
        preferences,
        diagnostics,
        permission,
        durations,
        form,
        protection,
        voiceMode,
        sessionPhase,
        translation,
        fieldLiveTranscript,
        folder.path(),
        nullptr,
        {},
        [this](const std::optional<TemplateBinding>& binding) {
          // Passes the bound template's field keys on to the protection; without a binding an
          // empty set clears them.
          protection.setTemplateFields(binding ? binding->fieldKeys : QSet<QString>{});
        }};
  }

  // Declared first and so destroyed last, which keeps log lines from the other members' teardown
  // captured.
  LogCapture logs;
  TempFolder folder;
  SessionBackend backend;
  ManualClock& clock = backend.clock;
  FakeAudioCaptureBackend capture;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("prefs.ini"))};
  DiscardingDiagnostics diagnostics;
  GrantingPermission permission;
  FixedDurations durations;
  FakePatientRowStore store{clock};
  FieldProtectionNotifier protection;
  IcdProvenanceNotifier icdProvenance;
  VoiceModeNotifier voiceMode{clock};
  SessionPhaseNotifier sessionPhase;
  TranslationNotifier translation;
  FieldLiveTranscriptState fieldLiveTranscript;
  PatientFormService form{clock, store, {protection, icdProvenance, voiceMode}};
  std::vector<std::optional<QString>> tokens{kValidToken};
  // Initialised by sessionServices(), which refers to the members above, so it has to stay below
  // all of them.
  RecordingStateNotifier session{sessionServices()};
  // The coordinator gets this through a lambda, so a value set during a test is seen at the next
  // call.
  std::optional<QStringList> categoryKeys;
  WebSocketCoordinator coordinator{
      clock,
      {session, form, voiceMode, sessionPhase, translation, [this] { return categoryKeys; }}};
  QStringList errors;
  int completions = 0;
};

}  // namespace tirva::test
