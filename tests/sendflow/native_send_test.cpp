#include "app/automation/automation_cache_service.h"
#include "app/automation/native_automation_service.h"
#include "app/automation/native_sequence_executor.h"
#include "app/config/automation_data_service.h"
#include "app/documentation/message_bar_state.h"
#include "tests/automation/simulated_practice_system.h"
#include "tests/sendflow/send_flow_fixture.h"
#include "tests/support/file_bytes.h"

namespace tirva::test {
namespace {

Json fieldTarget(const char* automationId) {
  return {{"friendlyName", automationId},
          {"type", "generic"},
          {"status", "valid"},
          {"nativeTarget", {{"automationId", automationId}, {"identificationMethod", 0}}}};
}
Json step(const char* type, const char* targetId, const Json& parameters = Json::object()) {
  return {{"type", type}, {"targetId", targetId}, {"parameters", parameters}};
}

// A consultation sent in the "native" mode: its recorded sequence runs through the UI
// automation library, as the application binds it, into the practice system's record window.
class NativeSendTest : public SendFlowFixture {
protected:
  static constexpr std::int64_t kWallStartMs = 1'741'082'400'000;

  void SetUp() override {
    SendFlowFixture::SetUp();
    sim.clock().useVirtualTime(kWallStartMs);
    practice.emplace(sim);
    ASSERT_EQ(library.initializeAutomation(), 0);
    sequence.runner = &executor;
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("native")));
    writeAutomationConfig(
        {{"targets",
          {{"anamnese", fieldTarget("anamnese")}, {"diagnose", fieldTarget("diagnose")}}}});
  }
  void TearDown() override {
    library.dispose();
    practice.reset();
    SendFlowFixture::TearDown();
  }

  // The send as the screen hands it over once the doctor confirmed, for the window it was
  // opened for; the clock runs on while the run waits on it.
  void send(ConversationPageState& page) {
    SendAction action = confirmedAction(page);
    action.windowHandle = static_cast<qint64>(practice->window());
    bool finished = false;
    const auto sending = [&]() -> QCoro::Task<> {
      co_await flow.executeSendAction(page, action);
      finished = true;
    };
    QCoro::Task<> running = sending();
    ASSERT_TRUE(runUntil([&] { return finished; }));
  }

  NativeAutomationService library{QStringLiteral(UIDRIVE_LIBRARY_FILE)};
  AutomationDataService data{clock, loader};
  std::function<QCoro::Task<EMRInfo>()> detectPracticeWindow = [this] {
    return detection.validator.extractEMRInfo(true);
  };
  AutomationCacheService cache{library, loader, detection.windows, detectPracticeWindow, clock};
  NativeSequenceExecutor executor{{library, data, detection.windows, detectPracticeWindow, clock},
                                  cache};
  std::optional<SimulatedPracticeSystem> practice;  // opened once the desktop was reset
};

TEST_F(NativeSendTest, TheDocumentationLandsInThePracticeSystemsFieldsAndTheSendCompletes) {
  seedCategories({"history", "icd"});
  Json codes = step("pasteToTargetSimple", "diagnose", {{"text", "{icd}"}});
  codes["preprocessingConfig"] = {{"type", "join_json_keys"}, {"delimiter", "; "}};
  for (const Json& action : {step("clickTarget", "anamnese"),
                             step("pasteToTargetSimple", "anamnese", {{"text", "{history}"}}),
                             step("clickTarget", "diagnose"), codes})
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
  writeAutomationConfig({{"targets", {{"anamnese", fieldTarget("txtGibtEsNicht")}}}});
  sequence.actions = {SequenceAction::fromJson(step("clickTarget", "anamnese"))};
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
  sequence.actions = {SequenceAction::fromJson(step("clickTarget", "anamnese"))};
  sequence.groups = GroupExecutionConfig{{}, {{7, QStringLiteral("{history}")}}, {}};
  ConversationPageState* page =
      openPatient(QStringLiteral("Schmidt, Eva"), {{"history", "Husten"}});

  send(*page);

  EXPECT_TRUE(readFile(automationLogPath())
                  .contains("] DEBUG [ConversationPage]: Automation ready: 1 groups configured\n"));
}

}  // namespace
}  // namespace tirva::test
