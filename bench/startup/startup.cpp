// How soon the application shows its sign-in screen and what it holds there, beside a bare Qt
// Quick Controls window of the same Qt (startup_window) started the same way on the same
// display: each a child process on an Xvfb server of the bench's own, the two alternating,
// every run a fresh start. From the frames each child swaps (startup_probe, compiled into the
// bench's own copy of the application, startup_app, only): the first frame, the first frame
// with a text input showing (for the application its sign-in fields, no session being stored),
// and the resident memory once it has stayed there.
//
// Run: build-release/bench/startup [--runs 3]
//
// It starts a PostgreSQL cluster and the hosted stand-in the application's ".env" names.
#include "bench/screens/screen_bench_stage.h"
#include "bench/startup/startup_probe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace tirva;
using namespace tirva::bench;

namespace {

constexpr double kInputShownGoal = 1.2;  // times the bare window's first frame
constexpr double kFirstFrameGoal = 1.1;
constexpr double kMemoryGoalMb = 25;
constexpr int kChildBoundMs = 60'000;

void printLine(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// One start, in milliseconds since the child was started and bytes.
struct Start {
  double firstFrameMs = -1;
  double inputShownMs = -1;
  double residentBytes = 0;
  double heapBytes = 0;
  double mappedBytes = 0;
};

std::optional<Start> startOnce(const QString& program, const QProcessEnvironment& environment) {
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setStandardErrorFile(QProcess::nullDevice());
  const qint64 started = monotonicNanoseconds();
  child.start(program, {});
  if (!child.waitForFinished(kChildBoundMs)) {
    child.kill();
    child.waitForFinished(5'000);
    return std::nullopt;
  }
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return std::nullopt;
  Start start;
  const auto sinceStart = [started](const QByteArray& nanoseconds) {
    return static_cast<double>(nanoseconds.toLongLong() - started) / 1e6;
  };
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 3 || fields[0] != kProbePrefix) continue;
    if (fields[1] == "first-frame") start.firstFrameMs = sinceStart(fields[2]);
    if (fields[1] == "input-shown") start.inputShownMs = sinceStart(fields[2]);
    if (fields[1] == "memory" && fields.size() == 5) {
      start.residentBytes = fields[2].toDouble();
      start.heapBytes = fields[3].toDouble();
      start.mappedBytes = fields[4].toDouble();
    }
  }
  if (start.firstFrameMs < 0 || start.inputShownMs < 0 || start.residentBytes <= 0)
    return std::nullopt;
  return start;
}

// The display both children draw on: an X server of its own in memory (Xvfb), so that both go
// through a display connection and OpenGL as on a desktop; the offscreen platform where there
// is no Xvfb.
class VirtualDisplay {
public:
  VirtualDisplay() {
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    if (!server_.waitForStarted(5'000)) return;
    while (number_.isEmpty() && server_.waitForReadyRead(10'000))
      number_ = QString::fromLatin1(server_.readAllStandardOutput()).trimmed();
  }
  ~VirtualDisplay() {
    server_.terminate();
    if (!server_.waitForFinished(5'000)) server_.kill();
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  QProcessEnvironment variables() const {
    QProcessEnvironment variables;
    if (number_.isEmpty()) return variables;
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    variables.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number_);
    return variables;
  }
  QString description() const {
    return number_.isEmpty() ? QStringLiteral("the offscreen platform (no Xvfb)")
                             : QStringLiteral("Xvfb :%1").arg(number_);
  }

private:
  QProcess server_;
  QString number_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

// The median of one figure over the starts, with every start's figure.
struct Figure {
  double median = 0;
  QString runs;
};

Figure figureOf(const std::vector<Start>& starts, double Start::*field, double scale, int digits) {
  std::vector<double> values;
  QStringList runs;
  for (const Start& start : starts) {
    values.push_back(start.*field / scale);
    runs << QString::number(start.*field / scale, 'f', digits);
  }
  return {median(values), runs.join(QStringLiteral(" / "))};
}

QString describe(const QString& name, const QString& inputName, const std::vector<Start>& starts) {
  constexpr double kMiB = 1024.0 * 1024.0;
  const Figure first = figureOf(starts, &Start::firstFrameMs, 1, 0);
  const Figure input = figureOf(starts, &Start::inputShownMs, 1, 0);
  const Figure resident = figureOf(starts, &Start::residentBytes, 1e6, 1);
  const Figure heap = figureOf(starts, &Start::heapBytes, kMiB, 1);
  const Figure mapped = figureOf(starts, &Start::mappedBytes, kMiB, 1);
  return QStringLiteral(
             "%1 first frame %2 ms (%3), %4 %5 ms (%6), resident %7 MB (%8), heap "
             "%9 MiB, large blocks %10 MiB")
      .arg(name, -12)
      .arg(first.median, 0, 'f', 0)
      .arg(first.runs, inputName)
      .arg(input.median, 0, 'f', 0)
      .arg(input.runs)
      .arg(resident.median, 0, 'f', 1)
      .arg(resident.runs)
      .arg(heap.median, 0, 'f', 1)
      .arg(mapped.median, 0, 'f', 1);
}

bool printGoal(const QString& figure, double value, double goal, const QString& unit) {
  const bool met = value <= goal;
  printLine(QStringLiteral("%1: %2%3 (goal <= %4%3): %5")
                .arg(figure)
                .arg(value, 0, 'f', 2)
                .arg(unit)
                .arg(goal, 0, 'f', 2)
                .arg(met ? QStringLiteral("met") : QStringLiteral("MISSED")));
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption runsOption(QStringLiteral("runs"),
                                      QStringLiteral("Starts of each, alternating."),
                                      QStringLiteral("count"), QStringLiteral("3"));
  parser.addOption(runsOption);
  parser.addHelpOption();
  parser.process(app);
  const int runs = std::max(1, parser.value(runsOption).toInt());

  const ScreenBenchStage stage(1);
  if (!stage.failure().isEmpty()) {
    printLine(QStringLiteral("startup: ") + stage.failure());
    return 2;
  }
  VirtualDisplay display;
  const QProcessEnvironment environment = stage.childEnvironment(display.variables());
  const QString bareWindow =
      QCoreApplication::applicationDirPath() + QStringLiteral("/startup_window");
  const QString application =
      QCoreApplication::applicationDirPath() + QStringLiteral("/startup_app");
  std::vector<Start> bare;
  std::vector<Start> tirva;
  for (int run = 0; run < runs; ++run) {
    for (const auto& [program, starts] :
         {std::pair{bareWindow, &bare}, std::pair{application, &tirva}}) {
      const std::optional<Start> start = startOnce(program, environment);
      if (!start) {
        printLine(QStringLiteral("startup: %1 did not show a text input and settle").arg(program));
        return 2;
      }
      starts->push_back(*start);
    }
  }
  printLine(QStringLiteral("start-up, %1 starts each alternating, on %2: median (runs)")
                .arg(runs)
                .arg(display.description()));
  printLine(describe(QStringLiteral("bare window"), QStringLiteral("its field"), bare));
  printLine(describe(QStringLiteral("application"), QStringLiteral("sign-in fields"), tirva));
  const double bareFrame = figureOf(bare, &Start::firstFrameMs, 1, 0).median;
  const double loginShown = figureOf(tirva, &Start::inputShownMs, 1, 0).median;
  const double appFrame = figureOf(tirva, &Start::firstFrameMs, 1, 0).median;
  const double memoryAbove = figureOf(tirva, &Start::residentBytes, 1e6, 1).median -
                             figureOf(bare, &Start::residentBytes, 1e6, 1).median;
  bool met = printGoal(QStringLiteral("sign-in fields shown / the bare window's first frame"),
                       loginShown / bareFrame, kInputShownGoal, QStringLiteral("x"));
  met = printGoal(QStringLiteral("first frame / the bare window's"), appFrame / bareFrame,
                  kFirstFrameGoal, QStringLiteral("x")) &&
        met;
  met = printGoal(QStringLiteral("resident at the sign-in screen above the bare window"),
                  memoryAbove, kMemoryGoalMb, QStringLiteral(" MB")) &&
        met;
  return met ? 0 : 1;
}
