// The server message coordinator: texts per second parsed, de-duplicated and applied to the
// form with the user's categories (pacing off), and the cost of one 10,000-character
// transcript update.
// Run: build/bench/coordinator_bench
#include "bench/goal_label.h"

#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/log.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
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

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

using namespace tirva;

namespace {

// Where the coordinator stands (168,000 on a quiet eight-core machine), less the noise of a
// shared one.
constexpr double kThroughputGoalPerSecond = 150'000;

// Drops each line, so that writing diagnostics adds nothing to the measured time.
class NoDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

// Answers at once with a granted permission, without asking the system or waiting.
class Granting final : public MicrophonePermissionFacility {
public:
  QCoro::Task<std::optional<MicrophonePermission>> request() override {
    co_return MicrophonePermission::granted;
  }
};

// Answers that no duration is stored, whatever it is asked for.
class NoDurations final : public StoredDurationReader {
public:
  QCoro::Task<std::optional<qint64>> storedSeconds(QString) override { co_return std::nullopt; }
};

// The coordinator accepts all of these, but categoryMessage sends only the first ten; the last two
// are never the key of a message here.
const QStringList kCategories{"history",    "findings",    "procedures",    "recommendation",
                              "diagnosis",  "therapy",     "icd",           "ebmleistung",
                              "hno_befund", "audiometrie", "op_indikation", "opIndikation"};

// One consultation screen's worth of state holders, bound to one patient.
struct Screen {
  // The benchmarks pass their messages straight to the coordinator and ask the session only for
  // its number. The local address and the callback that yields nothing are there because the
  // session's services need them.
  Screen()
      : store(clock),
        voiceMode(clock),
        preferences(folder.filePath("prefs.ini")),
        form(clock, store, {protection, icdProvenance, voiceMode}),
        session(RecordingSessionServices{
            clock, []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
            [] { return QStringLiteral("ws://127.0.0.1:1"); }, capture, preferences, diagnostics,
            permission, durations, form, protection, voiceMode, sessionPhase, translation,
            fieldLiveTranscript, folder.path()}),
        coordinator(clock,
                    {session, form, voiceMode, sessionPhase, translation,
                     [] { return std::optional<QStringList>(kCategories); }},
                    std::chrono::milliseconds{0}) {
    // The row exists before the form and the session are pointed at it, and all three must use the
    // same id.
    store.addRow("p1");
    form.setPatientId("p1");
    session.setPatientId("p1");
  }

  // The order of these members matters, since they are constructed as declared, whatever the order
  // in the initializer list. The form is given the clock, the store and three notifiers; the
  // session is given the form and most of the others; the coordinator comes last and is given the
  // session and the form. Destruction runs in reverse, so each of these goes before what it was
  // given. A new member belongs above those that take it.
  QTemporaryDir folder;
  ManualClock clock;
  test::FakePatientRowStore store;
  FieldProtectionNotifier protection;
  IcdProvenanceNotifier icdProvenance;
  VoiceModeNotifier voiceMode;
  SessionPhaseNotifier sessionPhase;
  TranslationNotifier translation;
  FieldLiveTranscriptState fieldLiveTranscript;
  FakeAudioCaptureBackend capture;
  SettingsPreferencesStore preferences;
  NoDiagnostics diagnostics;
  Granting permission;
  NoDurations durations;
  PatientFormService form;
  RecordingStateNotifier session;
  WebSocketCoordinator coordinator;
};

// Builds a message that names its category and carries the text under that same key. For n = 23
// the index is 3, so the key is "recommendation" and the text speaks of number 23. Because n is
// part of the text, a category that comes round again ten messages later has a new value.
QString categoryMessage(qint64 n) {
  const QString key = kCategories[static_cast<int>(n % 10)];
  Json message = Json::object();
  message["category"] = key;
  message[key.toStdString()] = QStringLiteral("Befund Nummer %1, unauffällig.").arg(n);
  return QString::fromUtf8(toJsonBytes(message));
}

// The screen is made once, before the clock starts, so its cost is not counted and the form keeps
// its state from one message to the next. Building each message happens inside the loop and does
// count, in the rate as in the time per iteration.
void BM_CoordinatorThroughput(benchmark::State& state) {
  Screen screen;
  qint64 n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Every text is new, so each one is parsed, de-duplicated and applied.
    screen.coordinator.handleMessage(categoryMessage(++n), true, screen.session.sessionNumber());
  }
  // Measured by hand because the label needs the rate as a number: 300,000 messages in 2 seconds
  // give 150,000 a second, just the goal.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  state.SetItemsProcessed(state.iterations());
  bench::labelWithGoal(state, QStringLiteral("messages a second"),
                       static_cast<double>(state.iterations()) / took.count(),
                       kThroughputGoalPerSecond, false, QStringLiteral("/s"));
}
BENCHMARK(BM_CoordinatorThroughput)->Unit(benchmark::kMicrosecond);

// Sends the same long transcript again and again with a short changing part, as one update after
// another on a single screen. The time per iteration includes building the message and turning it
// into text.
void BM_LongTranscriptUpdate(benchmark::State& state) {
  Screen screen;
  const QString words = QStringLiteral("Patient berichtet über Schmerzen. ");
  QString transcript;
  while (transcript.size() < 10'000) transcript += words;
  // The phrase has 34 characters, so the loop stops after 295 copies at 10,030 and this cuts the
  // text to exactly 10,000.
  transcript.truncate(10'000);
  qint64 n = 0;
  for (auto _ : state) {
    Json message = Json::object();
    message["transcript"] = transcript;
    // The counter makes each message differ from the one before, although the transcript stays the
    // same; without it every message after the first would be an exact repeat.
    message["temporarytranscript"] = QString::number(++n);
    screen.coordinator.handleMessage(QString::fromUtf8(toJsonBytes(message)), true,
                                     screen.session.sessionNumber());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LongTranscriptUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
