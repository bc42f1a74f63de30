#pragma once

#include "bench/screens/app_under_bench.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace tirva::bench {

// One screen benchmark: its stage, its options and what it measures in the application.
struct ScreenBench {
  QString name;
  int patients = 0;
  QList<QCommandLineOption> options;
  // The options as variables of the application's process (it parses no command line).
  std::function<QProcessEnvironment(const QCommandLineParser&)> variables;
  std::function<QCoro::Task<int>(AppUnderBench&)> measure;
};

// The main of a screen benchmark: in the parent process the stage and the child; in the child
// the application, measured.
int runScreenBench(int argc, char* argv[], const ScreenBench& bench);

}  // namespace tirva::bench
