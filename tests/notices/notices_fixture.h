/*
 * Gives tests a hosted account and local preferences together, with a temporary folder for the
 * preferences and helpers that reach the tables without going through the account.
 */
#pragma once

#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva::test {

// A signed-in account (aal2) over the devstack and this computer's preferences.
class NoticesFixture : public ::testing::Test {
protected:
  // A fatal failure in SetUp skips the test body, so no test runs against a devstack that did not
  // start.
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  Json seed(const QString& table, const Json& rows) {
    return devstack.control("POST", "/rows", Json{{"table", table}, {"rows", rows}});
  }
  Json rows(const QString& table) { return devstack.control("GET", "/rows?table=" + table); }

  LogCapture log;
  // Order matters: the account is built from the devstack and the clock, and the preferences from
  // the folder, so those must come first.
  HostedDevstack devstack;
  ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30))};
  HostedAccount alice{devstack, clock, QStringLiteral("alice@praxis.example")};
  TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
};

}  // namespace tirva::test
