#pragma once

#include "app/crash/crash_reporter.h"
#include "app/crash/crash_reporting.h"
#include "app/platform/base/manual_clock.h"
#include "devstack/collector/crash_collector.h"

#include "tests/support/log_capture.h"

#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <memory>

namespace tirva::test {

inline const QString kCollectorKey = QStringLiteral("5f0c2a7e9b1d4c3a8e6f0b2d4a6c8e01");

// A frame inside Qt's own libraries.
inline CrashStackFrame runtimeLibraryFrame() {
  return {{},
          QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Network.so.6"),
          {},
          {},
          0x1234};
}

// A lone SocketError with `value` raised through `frames`.
inline CrashEvent socketErrorEvent(const QString& value, std::vector<CrashStackFrame> frames) {
  CrashEvent event;
  event.exceptions.push_back({QStringLiteral("SocketError"), value, std::move(frames)});
  return event;
}

// A collector on loopback and the application's own crash options pointed at it.
class CrashCollectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(collector.listen(), 0);
    setCrashReportUser(std::nullopt);
  }
  void TearDown() override { setCrashReportUser(std::nullopt); }

  CrashReportOptions appOptions(const std::optional<QString>& configFolder = std::nullopt) {
    CrashReportOptions options = configureCrashReporting(configFolder);
    options.dsn = collector.dsn();
    return options;
  }

  std::unique_ptr<CrashReporter> makeReporter(CrashReportOptions options,
                                              std::function<double()> random = {}) {
    return std::make_unique<CrashReporter>(clock, std::move(options), std::move(random));
  }

  LogCapture log;  // before any reporter, so the reporter wraps it
  ManualClock clock;
  devstack::CrashCollector collector{kCollectorKey};
};

}  // namespace tirva::test
