/*
 * Checks which log lines reach the process's standard error, depending on the build kind and an
 * environment variable. A helper points the error descriptor at a temporary file while a callback
 * runs, then restores it and returns what was written. The fixture sets the variable before a test
 * and afterwards removes the process-wide log handlers that the installation leaves behind.
 */
#include "app/platform/base/log.h"
#include "app/shell/app_logging.h"

#include "tests/support/temp_folder.h"

#include <QFile>

#include <cstdio>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tirva {
namespace {

// What reaches the process's standard error while `write` runs.
template <typename Write>
QByteArray standardErrorOf(Write write) {
  test::TempFolder folder;
  const QString path = folder.filePath("stderr.txt");
  // Text buffered earlier goes to the old target, so it can't show up in the capture.
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  FILE* capture = std::fopen(QFile::encodeName(path).constData(), "w");
  ::dup2(::fileno(capture), STDERR_FILENO);
  write();
  // Flushed before the descriptor is put back, or late lines would miss the file.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::fclose(capture);
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AppLoggingTest : public ::testing::Test {
protected:
  void SetUp() override { folder.bindVariable("TIRVA_CONSOLE_LOG", "switch"); }
  void TearDown() override {
    setLogHook({});
    qInstallMessageHandler(nullptr);
  }
  test::TempFolder folder;
};

TEST_F(AppLoggingTest, AReleaseBuildWritesNoLineToTheConsoleEvenWithTheSwitch) {
  installApplicationLogging(BuildKind::release);
  EXPECT_EQ(standardErrorOf([] {
              logError(QStringLiteral("Main: a line"));
              qWarning("a toolkit message");
            }),
            QByteArray());
}

TEST_F(AppLoggingTest, ADevelopmentBuildPrintsWithTheSwitchOnly) {
  installApplicationLogging(BuildKind::development);
  EXPECT_TRUE(
      standardErrorOf([] { logError(QStringLiteral("Main: a line")); }).contains("Main: a line"));

  // Installed anew without the variable, so the second half doesn't run on the first setup.
  qunsetenv("TIRVA_CONSOLE_LOG");
  installApplicationLogging(BuildKind::development);
  EXPECT_EQ(standardErrorOf([] { logError(QStringLiteral("Main: a line")); }), QByteArray());
}

}  // namespace
}  // namespace tirva
