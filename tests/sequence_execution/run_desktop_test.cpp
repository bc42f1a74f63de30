// A test run against the local run's practice system: the window its desktop script puts on the
// simulated desktop, whose field texts the script writes beside itself.
#include "app/platform/desktop/desktop_script.h"

#include "tests/sequence_execution/execution_fixture.h"

namespace tirva::test {
namespace {

// The practice window as the run script writes it: three fields, the caret in the first.
constexpr char kRunDesktop[] = R"({"windows": [{
    "title": "Mustermann, Erika 05.03.1980 - Praxis Dr. Demo - Patientenakte",
    "className": "PraxisMain", "process": "C:\\Programme\\Praxis\\praxis.exe",
    "fields": [{"automationId": "txtAnamnese", "name": "Anamnese", "cursor": true},
               {"automationId": "txtBefund", "name": "Befund"},
               {"automationId": "txtDiagnosen", "name": "Diagnosen"}]}]})";

Json recordedField(const char* automationId) {
  return {{"friendlyName", automationId},
          {"type", "generic"},
          {"status", "valid"},
          {"nativeTarget", {{"automationId", automationId}, {"identificationMethod", 0}}}};
}

class RunDesktopTest : public SequenceExecutionScreenTest {
protected:
  void SetUp() override {
    SequenceExecutionScreenTest::SetUp();
    desktop.closeWindow(practice->window());  // the run's window is the only practice system
    practice.reset();
    QFile file(scriptPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kRunDesktop);
  }
  Json shownFields() const {
    QFile file(scripts.filePath(QString::fromLatin1(kScriptedFieldsFileName)));
    return file.open(QIODevice::ReadOnly) ? parseJson(file.readAll()).value_or(Json()) : Json();
  }

  TempFolder scripts;
  QString scriptPath = scripts.filePath(QStringLiteral("desktop.json"));
};

// A paste that clicks nothing first goes where the caret rests, as in a real window; after a
// click on a field the next one goes there.
TEST_F(RunDesktopTest, ATestRunLandsTheSamplePatientInTheFieldsTheFileShows) {
  DesktopScript script(desktop, scriptPath);
  ASSERT_TRUE(script.apply());
  writeAutomationConfig(
      {{"emrWindow", {{"searchCriteria", "Praxis Dr. Demo"}, {"status", "valid"}}},
       {"targets",
        {{"anamnese", recordedField("txtAnamnese")}, {"befund", recordedField("txtBefund")}}},
       {"sequence", Json::array({pasteInto("anamnese", "{history}"), clickOn("befund"),
                                 pasteInto("befund", "{findings}")})}});
  SequenceExecutionScreenState& state = open();
  playToEnd();
  ASSERT_EQ(state.state(), ExecutionState::completed) << state.statusText().toStdString();

  script.showFieldTexts();
  const Json expected = {
      {"windows",
       Json::array(
           {{{"title", "Mustermann, Erika 05.03.1980 - Praxis Dr. Demo - Patientenakte"},
             {"fields",
              {{"txtAnamnese", QString::fromStdU16String(sample(&PatientFormData::history))},
               {"txtBefund", QString::fromStdU16String(sample(&PatientFormData::findings))},
               {"txtDiagnosen", ""}}}}})}};
  EXPECT_EQ(shownFields(), expected);
}

}  // namespace
}  // namespace tirva::test
