#pragma once

#include "app/automation/native_automation_service.h"
#include "native/desktop_sim/desktop_sim.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva::test {

// The UI automation library as the application binds it, by full path, over the process's
// simulated desktop (the one the library drives) on virtual time.
class LibraryFixture : public ::testing::Test {
protected:
  static constexpr std::int64_t kWallStartMs = 1'767'261'600'000;

  void SetUp() override {
    desktop.reset();
    desktop.clock().useVirtualTime(kWallStartMs);
  }
  void TearDown() override {
    automation.dispose();
    desktop.reset();
  }

  desktop_sim::Desktop& desktop = desktop_sim::shared();
  LogCapture log;
  TempFolder folder;
  NativeAutomationService automation{QStringLiteral(UIDRIVE_LIBRARY_FILE)};
};

}  // namespace tirva::test
