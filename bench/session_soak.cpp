// The session soak at length: one long consultation through at least 100 network faults,
// then consultations in a row for the memory check, then a few with faults dense enough that
// the session gives up. Every captured byte is compared with what the backend stand-in
// received; the run prints each consultation, the resident set and the seed, and fails when a
// promise broke or the resident set grew by more than 5 MiB from the first consultation of
// the row to the last.
// Run: build/bench/session_soak [--seed N] [--minutes 30 (0: none)] [--consultations 20]
//      [--consultation-seconds 90] [--dense 3]
// It starts a PostgreSQL cluster of its own for the hosted stand-in and stops it at the end.
#include "tests/recording/soak/session_soak.h"
#include "app/platform/base/log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>

#include <cstdio>

using namespace std::chrono_literals;
using namespace tirva::test;

namespace {

constexpr qint64 kAllowedGrowthBytes = 5 * 1024 * 1024;
constexpr int kLongRunFaults = 100;

void print(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

bool runCluster(const QString& command) {
  QProcess script;
  script.start(QStringLiteral(TIRVA_PG_CLUSTER_SCRIPT),
               {command, QStringLiteral(TIRVA_SOAK_CLUSTER_DIR)});
  return script.waitForFinished(120'000) && script.exitCode() == 0;
}

// Prints the report and answers whether it kept its promises.
bool kept(SessionSoak& soak, const ConsultationReport& report) {
  print(report.summary());
  const QStringList broken = report.violations();
  for (const QString& line : broken) print(QStringLiteral("  BROKEN: ") + line);
  if (!broken.isEmpty()) {
    for (const QString& line : soak.recentLog()) print(QStringLiteral("  | ") + line);
  }
  return broken.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the faults."),
                                      QStringLiteral("n"));
  const QCommandLineOption minutesOption(QStringLiteral("minutes"),
                                         QStringLiteral("Audio of the long consultation."),
                                         QStringLiteral("minutes"), QStringLiteral("30"));
  const QCommandLineOption rowOption(QStringLiteral("consultations"),
                                     QStringLiteral("Consultations in a row."),
                                     QStringLiteral("count"), QStringLiteral("20"));
  const QCommandLineOption lengthOption(QStringLiteral("consultation-seconds"),
                                        QStringLiteral("Audio of each consultation in the row."),
                                        QStringLiteral("seconds"), QStringLiteral("90"));
  const QCommandLineOption denseOption(QStringLiteral("dense"),
                                       QStringLiteral("Consultations with dense faults."),
                                       QStringLiteral("count"), QStringLiteral("3"));
  parser.addOptions({seedOption, minutesOption, rowOption, lengthOption, denseOption});
  parser.addHelpOption();
  parser.process(app);
  const quint64 seed = parser.isSet(seedOption)
                           ? parser.value(seedOption).toULongLong()
                           : static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
  tirva::setLogHook([](tirva::LogLevel, const QString&) {});

  if (!runCluster(QStringLiteral("start"))) {
    print(QStringLiteral("session_soak: the PostgreSQL cluster did not start"));
    return 2;
  }
  bool allKept = true;
  {
    SessionSoak soak(
        {.seed = seed, .clusterFile = QStringLiteral(TIRVA_SOAK_CLUSTER_DIR "/conninfo")});
    if (!soak.isReady()) {
      print(QStringLiteral("session_soak: the stand-ins did not come up"));
      runCluster(QStringLiteral("stop"));
      return 2;
    }
    print(QStringLiteral("seed %1").arg(seed));
    const qint64 residentBefore = residentSetBytes();

    qint64 residentAfterLong = residentBefore;
    if (const int minutes = parser.value(minutesOption).toInt(); minutes > 0) {
      const ConsultationReport longRun =
          soak.runConsultation({.audio = std::chrono::minutes(minutes),
                                .minimumFaults = kLongRunFaults,
                                .pace = FaultPlan::Pace::spaced});
      allKept = kept(soak, longRun) && allKept;
      if (longRun.faults.total() < kLongRunFaults) {
        print(QStringLiteral("  BROKEN: fewer than %1 faults").arg(kLongRunFaults));
        allKept = false;
      }
      residentAfterLong = longRun.residentBytesAfter;
    }

    const int row = parser.value(rowOption).toInt();
    const auto length = std::chrono::seconds(parser.value(lengthOption).toInt());
    qint64 residentAfterFirst = 0;
    qint64 residentAfterLast = 0;
    for (int i = 0; i < row; ++i) {
      // Every third stop meets a link cut a moment before it.
      ConsultationPlan plan{.audio = length, .pace = FaultPlan::Pace::spaced};
      if (i % 3 == 2) plan.cutBeforeStop = std::chrono::milliseconds(500 + 700 * (i % 5));
      const ConsultationReport report = soak.runConsultation(plan);
      allKept = kept(soak, report) && allKept;
      if (i == 0) residentAfterFirst = report.residentBytesAfter;
      residentAfterLast = report.residentBytesAfter;
    }
    const qint64 growth = residentAfterLast - residentAfterFirst;
    print(QStringLiteral("resident set: %1 KiB before, %2 KiB after the long consultation, "
                         "%3 KiB after the first of %4 in a row, %5 KiB after the last "
                         "(growth %6 KiB; goal <= 5,120 KiB)")
              .arg(residentBefore / 1024)
              .arg(residentAfterLong / 1024)
              .arg(residentAfterFirst / 1024)
              .arg(row)
              .arg(residentAfterLast / 1024)
              .arg(growth / 1024));
    if (growth > kAllowedGrowthBytes) {
      print(QStringLiteral("  BROKEN: the resident set grew by more than 5 MiB"));
      allKept = false;
    }

    for (int i = 0; i < parser.value(denseOption).toInt(); ++i) {
      const ConsultationReport report =
          soak.runConsultation({.audio = 10min, .pace = FaultPlan::Pace::dense});
      allKept = kept(soak, report) && allKept;
      if (!report.gaveUp()) {
        print(QStringLiteral("  BROKEN: dense faults did not make the session give up"));
        allKept = false;
      }
    }
    print(QStringLiteral("token refreshes: %1").arg(soak.tokenRefreshes()));
  }
  runCluster(QStringLiteral("stop"));
  print(allKept ? QStringLiteral("every consultation kept its promises")
                : QStringLiteral("some consultations broke a promise"));
  return allKept ? 0 : 1;
}
