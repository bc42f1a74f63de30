#pragma once

// The PostgreSQL cluster behind the hosted stand-in, for the benches that run as GoogleTest
// programs over the test fixtures: started where the fixtures look for it (the test run's
// cluster folder of this build), stopped at the end. Not while ctest runs in the same build.
#include "app/platform/base/log.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>

namespace tirva::bench {

class BenchCluster final : public ::testing::Environment {
public:
  void SetUp() override {
    // The figures, not the log, are the output; the application's log lines cost nothing here.
    setLogHook([](LogLevel, const QString&) {});
    ASSERT_TRUE(run(QStringLiteral("start"))) << "the PostgreSQL cluster did not start";
  }
  void TearDown() override { run(QStringLiteral("stop")); }

private:
  static bool run(const QString& command) {
    QProcess script;
    script.start(QStringLiteral(TIRVA_PG_CLUSTER_SCRIPT),
                 {command, QStringLiteral(TIRVA_BENCH_CLUSTER_DIR)});
    return script.waitForFinished(120'000) && script.exitCode() == 0;
  }
};

inline void print(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace tirva::bench
