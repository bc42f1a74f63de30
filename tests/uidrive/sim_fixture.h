#pragma once

#include "native/desktop_sim/desktop_sim.h"
#include "native/uidrive/log/action_log.h"
#include "native/uidrive/platform/sim_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace uidrive::test {

// 2024-12-05 09:04:03.007 UTC, the wall time of the virtual clock in tests.
constexpr std::int64_t kWallStartMs = 1'733'389'443'007;

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);

// The library's parts over their own simulated desktop on virtual time, with the action log
// open in a temporary folder.
class SimFixture : public ::testing::Test {
protected:
  SimFixture();
  ~SimFixture() override;

  std::filesystem::path logPath() const { return folder.path() / "automation_execution.log"; }
  void openLog() { log.open(logPath().u16string().c_str()); }
  std::string logText() const { return fileBytes(logPath()); }
  // The full stamp of the platform's local time now.
  std::string localStamp();
  // The error line the log holds for a failure now, with its line end.
  std::string errorLine(const char* function, int code, const char* details);

  desktop_sim::Desktop desktop;
  SimPlatform platform{desktop};
  ActionLog log{platform};
  TempFolder folder;
};

}  // namespace uidrive::test
