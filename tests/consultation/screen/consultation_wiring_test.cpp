// What the running application asks of the consultation screens beyond their own controls: the
// picture of the practice-system window once a patient was created from it, and the hotkey's
// recording start for the patient a screen shows.
#include "devstack/backend/screenshot_endpoint.h"

#include "tests/consultation/consultation_fixture.h"

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;
using ScriptedConsultation = devstack::ScriptedConsultation;

const QString kWiringMeier = QStringLiteral("Meier, Anna 01.02.1970");

class ConsultationWiringTest : public test::ConsultationFixture {
protected:
  // Made as the shell makes it: through the screen factory the run composes.
  ConversationPageState* openThroughWiring(const QVariantMap& arguments) {
    navigator.push(QStringLiteral("/conversation"), arguments);
    auto* page =
        static_cast<ConversationPageState*>(consultation.screenStates().first().create(arguments));
    pages.emplace_back(page);
    return page;
  }
  ConversationPageState* openListPatient(const QString& identifier, QString& id) {
    const QString ciphertext = encrypted(identifier);
    id = seedPatient({{"patientnumber", ciphertext}});
    ConversationPageState* page =
        openThroughWiring({{"patientId", id}, {"patientName", ciphertext}, {"fromHotkey", false}});
    EXPECT_TRUE(waitSettled(page));
    return page;
  }

  devstack::ScreenshotEndpoint screenshots{backend,
                                           [](const QString& token) { return !token.isEmpty(); }};
};

TEST_F(ConsultationWiringTest, APatientCreatedFromThePracticeWindowSendsOnePictureOfIt) {
  ConversationPageState* page = open({{"patientId", ""},
                                      {"patientName", ""},
                                      {"initialRawPatientIdentifier", kSchmidt},
                                      {"emrWindowHandle", 4711},
                                      {"fromHotkey", true}});
  ASSERT_TRUE(waitSettled(page));
  ASSERT_FALSE(page->patientId().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !screenshots.uploads().empty(); }));

  ASSERT_EQ(screenshots.uploads().size(), 1u);
  const devstack::ReceivedUpload& upload = screenshots.uploads().front();
  EXPECT_TRUE(upload.accepted);
  EXPECT_EQ(upload.part("patient_id")->data, page->patientId().toUtf8());
  EXPECT_FALSE(upload.part("file")->data.isEmpty());
}

TEST_F(ConsultationWiringTest, APatientOpenedFromTheListSendsNoPicture) {
  QString id;
  openListPatient(kSchmidt, id);
  run(std::chrono::seconds(2));
  EXPECT_TRUE(screenshots.uploads().empty());
}

// The hotkey in the mode "gdt": the screen on top records as its record button would, so the
// scripted consultation fills that patient's form.
TEST_F(ConsultationWiringTest, TheLoadedPatientsScreenRecordsAndItsFormFills) {
  navigator.push(QStringLiteral("/home"));
  QString id;
  openListPatient(kSchmidt, id);
  QCoro::Task<> starting = consultation.startRecordingOnShownScreen(id);
  ASSERT_TRUE(runUntil([&] {
    return recording.patientForm().fieldValue(QStringLiteral("therapy")) ==
           ScriptedConsultation::kTherapy;
  }));
  EXPECT_EQ(recording.recording().state().patientId, id);
  EXPECT_EQ(recording.recording().state().state, RecordingState::recording);
}

TEST_F(ConsultationWiringTest, NoRecordingStartsForAPatientNoScreenShowsOnTop) {
  navigator.push(QStringLiteral("/home"));
  QString covered;
  openListPatient(kSchmidt, covered);
  QString shown;
  openListPatient(kWiringMeier, shown);

  runTask(consultation.startRecordingOnShownScreen(covered));
  runTask(consultation.startRecordingOnShownScreen(QStringLiteral("999")));
  run(std::chrono::seconds(1));
  EXPECT_EQ(recording.recording().state().state, RecordingState::idle);
  EXPECT_EQ(endpoint.openConnectionCount(), 0);
  EXPECT_TRUE(logs.contains("[RECORDING] No consultation screen on top shows patient " + covered));
}

}  // namespace
}  // namespace tirva
