/*
 * Collects log lines through a hook that captures this object, so the destructor puts the previous
 * hook back before the list goes.
 */
#include "tests/support/log_capture.h"

namespace tirva::test {

LogCapture::LogCapture()
    : previous_(setLogHook([this](LogLevel, const QString& line) { lines_.append(line); })) {}

LogCapture::~LogCapture() {
  setLogHook(std::move(previous_));
}

bool LogCapture::contains(const QString& fragment) const {
  for (const QString& line : lines_) {
    if (line.contains(fragment)) return true;
  }
  return false;
}

}  // namespace tirva::test
