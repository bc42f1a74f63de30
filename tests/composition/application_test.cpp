// What only the composition root wires: the hooks of the transfer hotkey and the consultation
// screen's page parts, checked in the application as the program composes it (a child process
// of this test, see application_cases.cpp), signed in through its own screens.
#include "bench/screens/screen_bench_stage.h"

#include "tests/composition/application_cases.h"

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

class ApplicationTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { stage = new bench::ScreenBenchStage(1); }
  static void TearDownTestSuite() {
    delete stage;
    stage = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(stage->failure().isEmpty()) << stage->failure().toStdString();
  }

  // The application with the case `name` in it; its exit status.
  static int runCase(const char* name) {
    QProcessEnvironment extra;
    extra.insert(QString::fromLatin1(kApplicationCaseVariable), QString::fromLatin1(name));
    return stage->runApplicationChild(extra);
  }

  static inline bench::ScreenBenchStage* stage = nullptr;
};

TEST_F(ApplicationTest, InModeWordComTheTransferHotkeyRunsTheLetterImport) {
  EXPECT_EQ(runCase("letter-import"), 0);
}

TEST_F(ApplicationTest, InModeGdtTheTransferHotkeyStartsTheShownPatientsRecording) {
  EXPECT_EQ(runCase("loaded-patient-recording"), 0);
}

TEST_F(ApplicationTest, EveryRouteOfTheTableOpensItsScreenWithoutAQmlWarning) {
  EXPECT_EQ(runCase("every-route"), 0);
}

TEST_F(ApplicationTest, TheConsultationsFeedbackButtonOpensTheFeedbackDialog) {
  EXPECT_EQ(runCase("feedback-dialog"), 0);
}

}  // namespace
}  // namespace tirva::test
