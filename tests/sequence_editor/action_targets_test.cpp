/*
 * Loads action targets through a real configuration loader and data service reading from a
 * temporary folder, and compares the id and name pairs that come back. A test writes the setup
 * file, or leaves it out, before it runs the load to its end.
 */
#include "app/sequence_editor/action_targets.h"

#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/automation_config_file.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The stored setup in a temporary application-data folder.
class ActionTargetsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Reset before and after a test, so that a path resolved in one test does not carry over into
    // the next.
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
  }
  void TearDown() override { resetConfigPathForTesting(); }

  test::TempFolder folder;
  ManualClock clock;
  AutomationConfigLoader loader{clock};
  AutomationDataService data{clock, loader};
};

TEST_F(ActionTargetsTest, TheStoredTargetsAreOfferedInTheirOrder) {
  // field_2 stands before field_1 on purpose: a result sorted by id would fail here.
  test::writeAutomationConfig(Json::parse(R"({"targets": {
      "field_2": {"friendlyName": "Diagnosen", "type": "generic"},
      "field_1": {"friendlyName": "Befundfeld", "type": "generic"}}})"));
  EXPECT_EQ(test::runTask(loadActionTargets(data)),
            (QList<ActionTargetChoice>{{"field_2", "Diagnosen"}, {"field_1", "Befundfeld"}}));
}

TEST_F(ActionTargetsTest, ASetupThatCannotBeReadOffersNone) {
  EXPECT_TRUE(test::runTask(loadActionTargets(data)).isEmpty());  // no file yet
  // An array where the object of targets belongs parses as JSON but still gives an empty list.
  test::writeAutomationConfig(Json::parse(R"({"targets": []})"));
  EXPECT_TRUE(test::runTask(loadActionTargets(data)).isEmpty());
}

}  // namespace
}  // namespace tirva
