/*
 * One executable in two roles: started by hand it parses the options, builds the stage and
 * launches itself again, and that second process runs the measurement.
 */
#include "bench/screens/screen_bench_main.h"

#include "bench/screens/screen_bench_stage.h"

#include <QCoreApplication>

namespace tirva::bench {

int runScreenBench(int argc, char* argv[], const ScreenBench& bench) {
  // Decided before the QCoreApplication below, as a process may hold only one.
  if (isApplicationChild()) return runApplicationUnderBench(argc, argv, bench.measure);
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions(bench.options);
  parser.addHelpOption();
  parser.process(app);
  ScreenBenchStage stage(bench.patients);
  if (!stage.failure().isEmpty()) {
    printLine(bench.name + QStringLiteral(": ") + stage.failure());
    return 2;
  }
  return stage.runApplicationChild(bench.variables(parser));
}

}  // namespace tirva::bench
