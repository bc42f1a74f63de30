// The recording subsystem as the state container composes it: production pieces over the
// hosted stand-in and the backend stand-in, the user's own categories reaching the form, and a
// disposal that completes the session and writes what the form still held.
#include "app/auth/auth_service.h"
#include "app/auth/local_data.h"
#include "app/documentation/category_configuration_service.h"
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/shell/navigator.h"
#include "app/shell/provider_container.h"
#include "app/shell/screen_services.h"
#include "devstack/backend/session_endpoint.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QHttpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

QString json(const Json& value) {
  return QString::fromUtf8(toJsonBytes(value));
}

// Drops the diagnostic lines the recording writes; the tests here look at the form, the stored row
// and the connection instead.
class DiscardingDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

// Builds the recording's surroundings from members that depend on one another in the order they
// are declared: the account needs the devstack and the clock, the endpoint needs the server, and
// the screen services need the container's language state. Destruction runs the other way round,
// so a member must stay below those it refers to.
class ProviderContainerRecordingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    // listen returns 0 when it could not open a port.
    ASSERT_NE(port, 0);
  }

  // Inserts a row through the signed-in client and returns the id the database gave it, as text.
  // storedSeconds goes into the column dauer, the recording time the patient already has.
  QString addPatient(qint64 storedSeconds) {
    const Json row =
        runTask(alice.client.from(QStringLiteral("patients"))
                    .insert(Json{{"patientnumber", "v1:c2FsdA:Y2lwaGVy"}, {"dauer", storedSeconds}})
                    .select(QStringLiteral("id"))
                    .single(5s));
    return QString::number(row.at("id").get<qint64>());
  }
  // Reads the rows through the devstack's control channel, not through the application's client,
  // so a check sees what was really stored. Without a match the result is JSON null, on which the
  // value and at calls of the tests would throw.
  Json storedRow(const QString& id) {
    for (const Json& row : devstack.control("GET", QStringLiteral("/rows?table=patients"))) {
      if (QString::number(row.at("id").get<qint64>()) == id) return row;
    }
    return nullptr;
  }
  // The braces fill RecordingPlatform by position, so the order must follow its fields. The
  // lambdas capture the fixture and ask for the token and the address when they are called.
  RecordingPlatform platform() {
    return {clock,
            alice.client,
            [this] { return auth.getValidToken(); },
            [this] { return QStringLiteral("ws://127.0.0.1:%1").arg(port); },
            capture,
            preferences,
            diagnostics,
            services,
            navigator,
            folder.path()};
  }
  // Lets the batching, the pacing and the session timer run on the manual clock until
  // `condition` holds. The clock moves 10 ms per real-time poll, so the hosted reads (real
  // requests) answer long before their limits on the manual clock; the real-time bound only
  // ends a hang.
  template <typename Condition>
  bool runUntil(Condition condition) {
    // The condition is tested before each step, so the clock stops moving as soon as it holds.
    return waitUntil(
        [&] {
          if (condition()) return true;
          clock.advance(10ms);
          return false;
        },
        60s);
  }

  test::LogCapture logs;
  test::TempFolder folder;
  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  test::HostedAccount alice{devstack, clock, QStringLiteral("alice@praxis.example")};
  LocalDataOwners localData;
  AuthService auth{alice.client, alice.store, localData};
  CategoryConfigurationService categories{alice.client};
  QHttpServer server;
  // Accepts any token that is not empty, so the session must bring one but its content does not
  // matter.
  devstack::SessionEndpoint endpoint{server, clock,
                                     [](const QString& token) { return !token.isEmpty(); }};
  // Port 0 lets the system choose a free port, and the address lambda in platform passes on the
  // one it returned.
  quint16 port = server.listen(QHostAddress::LocalHost, 0);
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("prefs.ini"))};
  Navigator navigator;
  FakeAudioCaptureBackend capture;
  DiscardingDiagnostics diagnostics;
  std::unique_ptr<ProviderContainer> container =
      std::make_unique<ProviderContainer>(preferences, &categories);
  ScreenServices services{navigator, container->languageState()};
};

TEST_F(ProviderContainerRecordingTest, ASessionFillsTheUsersOwnCategoriesAndDisposalSavesTheForm) {
  // The user's categories as the maintainers keep them; the application only reads them.
  devstack.control("POST", QStringLiteral("/rows"),
                   Json{{"table", "user_report_categories"},
                        {"rows", Json::array({{{"user_id", alice.id},
                                               {"category_key", "history"},
                                               {"display_name", "Anamnese"},
                                               {"display_order", 2}},
                                              {{"user_id", alice.id},
                                               {"category_key", "sozialanamnese"},
                                               {"display_name", "Sozialanamnese"},
                                               {"display_order", 1}}})}});
  runTask(categories.loadCategories(true));
  const QString patient = addPatient(42);
  devstack::ConnectionScript script;
  script.onFirstAudio = {json({{"category", "sozialanamnese"}, {"sozialanamnese", "Raucher"}})};
  // The script applies to the next connection, so it must be in place before the session starts
  // and connects.
  endpoint.scriptNextConnection(script);

  container->composeRecording(platform());
  RecordingSubsystem& recording = container->recording();
  PatientFormService& form = recording.patientForm();
  RecordingStateNotifier& session = recording.recording();
  int completions = 0;
  form.setPatientId(patient);
  session.setPatientId(patient);
  // Joins the two halves: text from the session goes to the coordinator, which fills the form, and
  // the completion saves the form. The callbacks refer to locals of this test, which dispose below
  // must still find alive.
  session.setCallbacks([&](const QString& text) { recording.coordinator().enqueue(text); }, {},
                       [&] {
                         ++completions;
                         form.save();
                       });
  session.start(patient);
  ASSERT_TRUE(waitUntil([&] { return session.state().state == RecordingState::recording; }));
  capture.recorder()->deliver(QByteArray(3200, '\x11'));
  ASSERT_TRUE(waitUntil([&] { return endpoint.frames().size() > 2; }));
  const qint64 recordingFrom = clock.elapsedMs();
  // The stored 42 s plus about one second of manual time reach 43 s. If the stored time were
  // ignored, the clock would have to run for 43 s, beyond the limit of 30 s checked below.
  EXPECT_TRUE(runUntil([&] {
    return form.fieldValue(QStringLiteral("sozialanamnese")) == QStringLiteral("Raucher") &&
           session.state().elapsed >= 43s;
  })) << "field: "
      << form.fieldValue(QStringLiteral("sozialanamnese")).size()
      << " characters, elapsed: " << session.state().elapsed.count() << " ms";
  // The stored 42 s count, not only the time the clock ran since the start.
  EXPECT_LT(clock.elapsedMs() - recordingFrom, 30'000);

  // Typed directly before the disposal, so this text reaches the row through the save in the
  // completion callback.
  form.updateField(QStringLiteral("history"), QStringLiteral("Husten seit gestern"),
                   FieldUpdateSource::doctorTyping);
  container->dispose();  // leaving the application before the auto-save
  EXPECT_EQ(completions, 1);
  // Read without waiting: dispose must have finished the write by the time it returns. history has
  // a column of its own, while the user's own category is kept inside custom_fields.
  const Json row = storedRow(patient);
  EXPECT_EQ(row.value("history", ""), "Husten seit gestern");
  EXPECT_EQ(row["custom_fields"].value("sozialanamnese", ""), "Raucher");
  // The endpoint may notice the closing later than dispose returns, so this check waits.
  EXPECT_TRUE(waitUntil([&] { return endpoint.openConnectionCount() == 0; }));
  EXPECT_THROW(container->recording(), ContainerNotInitializedError);
}

TEST_F(ProviderContainerRecordingTest, ALetterTemplateBoundToTheSessionIsKeptOnThePatientsRow) {
  const QString patient = addPatient(0);
  container->composeRecording(platform());
  RecordingStateNotifier& session = container->recording().recording();
  session.setPatientId(patient);
  const Json texts{{"history", "Seit [[Dauer]]"}};
  session.bindTemplate(QStringLiteral("letter-1"), QStringLiteral("Brief"), texts,
                       QStringLiteral(R"({"doc_map_version":1})"), std::nullopt);
  // The row is written in the background, hence the polling. Until the id arrives, a missing key
  // gives the null default, which does not equal "letter-1".
  ASSERT_TRUE(waitUntil(
      [&] { return storedRow(patient).value("word_template_id", Json()) == "letter-1"; }));
  session.sendTemplateCleared();
  // Clearing keeps the row and sets the column to null; at would throw if the column were gone.
  ASSERT_TRUE(waitUntil([&] { return storedRow(patient).at("word_template_id").is_null(); }));
  container->dispose();
}

// Takes the description through two states: no global container at all, then a container without a
// composed recording, where the failure is put into the text instead of being thrown. The
// container is global, so the test disposes of it at the end and later tests start without one.
TEST(RecordingSnapshotOfTheContainerTest, NamesWhatItCouldRead) {
  EXPECT_EQ(describeRecordingSnapshot(), QStringLiteral("container=uninitialized"));
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath("prefs.ini"));
  GlobalProviderContainer::initialize(std::make_unique<ProviderContainer>(preferences));
  EXPECT_TRUE(describeRecordingSnapshot().startsWith(
      QStringLiteral("snapshot_error=GlobalProviderContainer not initialized")));
  GlobalProviderContainer::disposeProviderContainer();
}

}  // namespace
}  // namespace tirva
