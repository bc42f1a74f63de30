/*
 * Starts devstack programs for tests and lets a later case reuse one that still runs. A run passes
 * from startDevstack() to the test, through keepDevstack() into a process-wide list and out again
 * through takeKeptDevstack(), its ownership moving along with the unique_ptr. Destroying a run
 * stops its program.
 */
#include "tests/support/devstack_runs.h"

#include "app/platform/base/json.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tirva::test {

namespace {

constexpr int kStartBoundMs = 20000;
constexpr int kStopBoundMs = 10000;

std::vector<std::unique_ptr<DevstackRun>>& keptRuns() {
  static std::vector<std::unique_ptr<DevstackRun>> runs;
  return runs;
}

// The programs must stop while the application object still exists.
void stopKeptRuns() {
  keptRuns().clear();
}

}  // namespace

DevstackRun::~DevstackRun() {
  stop();
}

void DevstackRun::stop() {
  if (!isRunning()) return;
  process.closeWriteChannel();
  // Ten seconds for an orderly exit, then a kill and up to ten more, so a stuck program can hold
  // the caller for about 20 seconds.
  if (!process.waitForFinished(kStopBoundMs)) {
    process.kill();
    process.waitForFinished(kStopBoundMs);
  }
}

std::unique_ptr<DevstackRun> startDevstack(const QStringList& arguments) {
  auto run = std::make_unique<DevstackRun>();
  run->arguments = arguments;
  QProcess& process = run->process;
  process.setProgram(QStringLiteral(TIRVA_DEVSTACK_PROGRAM));
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start();
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
    if (process.canReadLine()) loop.quit();
  });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  bound.start(kStartBoundMs);
  // The wait is skipped if a whole line is already there. Otherwise it ends on a line, on the
  // program's exit or after 20 seconds; whichever it was, only a JSON object counts as a start.
  if (!process.canReadLine()) loop.exec();
  const auto report = parseJson(process.readLine());
  if (!report || !report->is_object()) {
    ADD_FAILURE() << "devstack did not start: " << process.readAllStandardError().toStdString();
    return nullptr;
  }
  run->url = QUrl(report->value("hosted_url", QString()));
  run->anonKey = report->value("anon_key", QString());
  run->serviceRoleKey = report->value("service_role_key", QString());
  return run;
}

std::unique_ptr<DevstackRun> takeKeptDevstack(const QStringList& arguments) {
  auto& runs = keptRuns();
  const auto kept = std::find_if(runs.begin(), runs.end(), [&](const auto& run) {
    return run->arguments == arguments && run->isRunning();
  });
  if (kept == runs.end()) return nullptr;
  std::unique_ptr<DevstackRun> run = std::move(*kept);
  // The moved-from slot holds null, and the search above dereferences each entry, so the slot must
  // go at once.
  runs.erase(kept);
  return run;
}

void keepDevstack(std::unique_ptr<DevstackRun> run) {
  // TIRVA_TEST_FRESH_DEVSTACKS=1: a program per case, for telling an order dependence apart.
  if (!run || !run->isRunning() || qEnvironmentVariableIsSet("TIRVA_TEST_FRESH_DEVSTACKS")) return;
  // A static initializer runs once, so the routine is registered with the first kept run only.
  static const bool stopsWithTheApplication = [] {
    qAddPostRoutine(stopKeptRuns);
    return true;
  }();
  (void)stopsWithTheApplication;
  keptRuns().push_back(std::move(run));
}

}  // namespace tirva::test
