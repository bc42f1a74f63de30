#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace tirva::test {

// One devstack program and what it reported once it listened.
struct DevstackRun {
  ~DevstackRun();

  bool isRunning() const { return process.state() == QProcess::Running; }
  // Closes its standard input, which stops it cleanly (it drops its database on the way out).
  void stop();

  QStringList arguments;
  QProcess process;
  QUrl url;
  QString anonKey;
  QString serviceRoleKey;
};

// Starts the program with `arguments` and waits for its report; none when it does not start
// (the test has failed then).
std::unique_ptr<DevstackRun> startDevstack(const QStringList& arguments);
// A running program of `arguments` that an earlier case of this process was done with, as that
// case left it; none when there is none.
std::unique_ptr<DevstackRun> takeKeptDevstack(const QStringList& arguments);
// Keeps a running `run` for a later case; a stopped one is let go. The kept ones stop when the
// application object goes.
void keepDevstack(std::unique_ptr<DevstackRun> run);

}  // namespace tirva::test
