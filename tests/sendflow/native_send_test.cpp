#include "app/documentation/message_bar_state.h"
#include "tests/sendflow/native_send_fixture.h"
#include "tests/support/file_bytes.h"

namespace tirva::test {
namespace {

// A consultation sent in the "native" mode: its recorded sequence runs through the UI
// automation library, as the application binds it, into the practice system's record window.
class NativeSendTest : public NativeSendFixture {
protected:
  void SetUp() override {
    NativeSendFixture::SetUp();
    startNativeAutomation();
  }
  void send(ConversationPageState& page) { sendNatively(page); }
};

TEST_F(NativeSendTest, TheDocumentationLandsInThePracticeSystemsFieldsAndTheSendCompletes) {
  seedCategories({"history", "icd"});
  Json codes = sequenceStep("pasteToTargetSimple", "diagnose", {{"text", "{icd}"}});
  codes["preprocessingConfig"] = {{"type", "join_json_keys"}, {"delimiter", "; "}};
  for (const Json& action :
       {sequenceStep("clickTarget", "anamnese"),
        sequenceStep("pasteToTargetSimple", "anamnese", {{"text", "{history}"}}),
        sequenceStep("clickTarget", "diagnose"), codes})
    sequence.actions.append(SequenceAction::fromJson(action));
  ConversationPageState* page =
      openPatient(QStringLiteral("Schmidt, Eva"),
                  {{"history", "Husten seit drei Tagen"},
                   {"icd", R"([{"code":"J06.9","description":"Akute Infektion"},)"
                           R"({"code":"R05","description":"Husten"}])"}});

  send(*page);

  EXPECT_EQ(practice->field(u"anamnese"), u"Husten seit drei Tagen");
  EXPECT_EQ(practice->field(u"diagnose"), u"J06.9; R05");
  EXPECT_TRUE(storedTime(storedPatient(patientId), "expiration_datetime").isValid());
  EXPECT_TRUE(onlyHome());
}

// A field the practice system no longer has fails the send: nothing counts as sent and the
// doctor sees why.
TEST_F(NativeSendTest, AMissingFieldKeepsTheConsultationOpenWithTheReason) {
  seedCategories({"history"});
  writeAutomationConfig({{"targets", {{"anamnese", practiceFieldTarget("txtGibtEsNicht")}}}});
  sequence.actions = {SequenceAction::fromJson(sequenceStep("clickTarget", "anamnese"))};
  ConversationPageState* page =
      openPatient(QStringLiteral("Schmidt, Eva"), {{"history", "Husten"}});

  send(*page);

  EXPECT_EQ(practice->field(u"anamnese"), u"");
  EXPECT_FALSE(storedTime(storedPatient(patientId), "expiration_datetime").isValid());
  EXPECT_FALSE(onlyHome());
  EXPECT_TRUE(page->messageBar().text().contains(QLatin1String("Automatisierung fehlgeschlagen")))
      << page->messageBar().text().toStdString();
}

// The group settings of the sequence are noted in the automation log before the run.
TEST_F(NativeSendTest, TheGroupSettingsOfTheSequenceAreNotedInTheAutomationLog) {
  seedCategories({"history"});
  sequence.actions = {SequenceAction::fromJson(sequenceStep("clickTarget", "anamnese"))};
  sequence.groups = GroupExecutionConfig{{}, {{7, QStringLiteral("{history}")}}, {}};
  ConversationPageState* page =
      openPatient(QStringLiteral("Schmidt, Eva"), {{"history", "Husten"}});

  send(*page);

  EXPECT_TRUE(readFile(automationLogPath())
                  .contains("] DEBUG [ConversationPage]: Automation ready: 1 groups configured\n"));
}

}  // namespace
}  // namespace tirva::test
