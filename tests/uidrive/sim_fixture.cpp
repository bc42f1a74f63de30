/*
 * Gives tests a desktop on virtual time and a private folder for the action log. Expected stamps
 * and error lines are read from the same clock as the logged ones, so they agree only if no
 * virtual time passes between the logging and the comparison.
 */
#include "tests/uidrive/sim_fixture.h"

#include "native/uidrive/log/log_lines.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace uidrive::test {

TempFolder::TempFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "uidrive-XXXXXX").string();
  if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
  path_ = folder;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

SimFixture::SimFixture() {
  desktop.clock().useVirtualTime(kWallStartMs);
}

// The folder is the last member and so is destroyed first; closing the log here releases its file
// before the folder is removed.
SimFixture::~SimFixture() {
  log.close();
}

std::string SimFixture::localStamp() {
  const std::u16string stamp = fullStamp(platform.localTime());
  return std::string(stamp.begin(), stamp.end());
}

std::string SimFixture::errorLine(const char* function, int code, const char* details) {
  return localStamp() + " ERROR " + function + " Code:" + std::to_string(code) +
         " Details:" + details + "\r\n";
}

}  // namespace uidrive::test
