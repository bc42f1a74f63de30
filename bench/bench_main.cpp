// The main of every benchmark program: an application object for Qt, and no log output.
#include "app/platform/base/log.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace tirva;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  setLogHook([](LogLevel, const QString&) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
