// The GDT import against a busy practice: 200 patient files and one 30 MB file dropped into the
// import folder at once, with the home screen of a user with 2,000 and then 20,000 stored
// patients (TIRVA_BENCH_PATIENTS for the larger number) in the shell's window. The import runs as
// the application composes it (watcher, rescan, settle, the folder's calls on its worker) with
// the import's own lookup of every patient (each file a new patient, so each fetches and
// decrypts every stored one); opening the consultation is left out (page_open measures a page's
// opening). A timer of the UI thread that fires every millisecond finds its stalls: the longest,
// how many passed 16 ms, and the UI thread's busy time per import, which must not grow with the
// number of stored patients. Prints each run and fails when a goal is missed.
// Run: build-release/bench/gdt_import_stall (a GoogleTest program; it starts its own cluster)
#include "bench/bench_cluster.h"

#include "app/config/file_transfer_configuration.h"
#include "app/patients/existing_patient_lookup.h"
#include "app/platform/base/clock.h"
#include "app/transfer/gdt_field.h"
#include "app/transfer/gdt_file_watcher_service.h"
#include "app/transfer/worker_gdt_import_folder.h"

#include "tests/patients/home_screen_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

[[maybe_unused]] const auto* const cluster =
    ::testing::AddGlobalTestEnvironment(new bench::BenchCluster);

constexpr int kFewerPatients = 2000;
constexpr int kFiles = 200;
constexpr qint64 kLargeFileBytes = 30LL * 1024 * 1024;
constexpr int kSeedBatch = 1000;
constexpr double kStallGoalMs = 16;
// The busy time per import may differ by this much between the two runs (noise of a shared
// machine) and still count as not growing with the patients.
constexpr double kBusyGrowthAllowedMs = 2;

int largerPatientCount() {
  const int asked = qEnvironmentVariableIntValue("TIRVA_BENCH_PATIENTS");
  return asked > kFewerPatients ? asked : 20000;
}

// The UI thread's stalls while it runs: a precise timer of 1 ms, whose late ticks are the time
// the thread spent on something else.
class StallProbe {
public:
  StallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    since_.start();
    last_ = 0;
    timer_.start(1);
  }
  double longestMs() const { return longest_ / 1e6; }
  double busyMs() const { return busy_ / 1e6; }
  int over(double ms) const {
    return static_cast<int>(std::count_if(stalls_.begin(), stalls_.end(),
                                          [ms](qint64 stall) { return stall > ms * 1e6; }));
  }

private:
  void tick() {
    const qint64 now = since_.nsecsElapsed();
    const qint64 stall = now - last_ - 1'000'000;
    last_ = now;
    if (stall <= 0) return;
    busy_ += stall;
    longest_ = std::max(longest_, stall);
    if (stall > 4'000'000) stalls_.append(stall);
  }

  QTimer timer_;
  QElapsedTimer since_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
  qint64 busy_ = 0;
  QList<qint64> stalls_;
};

struct ImportRun {
  int patients = 0;
  double longestMs = 0;
  int over16 = 0;
  double busyPerImportMs = 0;
  double seconds = 0;
};

class GdtImportStallBench : public test::HomeScreenFixture {
protected:
  void seedPatients(int from, int to) {
    CredentialStore credentials{account.store};
    ApiKeyService apiKeys{account.client, credentials};
    PatientNameCrypto crypto{apiKeys};
    const QString hash = sha256Hex(test::kAccountPassword);
    Json rows = Json::array();
    for (int i = from; i < to; ++i) {
      const QString identifier =
          QStringLiteral("Patient%1 | Vorname | 01.01.1970 | %2").arg(i).arg(100000 + i);
      rows.push_back(
          {{"user_id", account.id}, {"patientnumber", runTask(crypto.encrypt(identifier, hash))}});
      if (static_cast<int>(rows.size()) == kSeedBatch || i == to - 1) {
        devstack.control("POST", "/rows", Json{{"table", "patients"}, {"rows", rows}});
        rows = Json::array();
      }
    }
  }

  // The files of `kFiles` new patients and the large file, all at once.
  void dropFiles(int round) {
    QDir().mkpath(importFolder());
    for (int i = 0; i < kFiles; ++i) {
      const QString number = QString::number(round * 1000 + i);
      const GDTRecord record{{{"8000", "6301"},
                              {"3000", number},
                              {"3101", QStringLiteral("Neu%1").arg(number)},
                              {"3102", QStringLiteral("Müller")},
                              {"3103", "01011980"}}};
      write(QStringLiteral("GDT%1_%2.gdt").arg(round).arg(i),
            formatGdtRecord(record, true).toUtf8());
    }
    QFile large(QDir(importFolder()).filePath(QStringLiteral("GDT%1_large.gdt").arg(round)));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(kLargeFileBytes));
  }
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(importFolder()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString importFolder() const { return folder.filePath(QStringLiteral("gdt-import")); }

  ImportRun importAll(int storedCount, int round) {
    ExistingPatientLookup lookup(account.client, patients.identity());
    int looked = 0;
    GDTFileWatcherService service(GdtImportServices{
        realClock, preferences, importFiles,
        [&]() -> GdtImportPatient {
          return [&](QString identity, std::optional<QString>) -> QCoro::Task<PatientImportResult> {
            const std::optional<QString> id = co_await lookup.findExistingPatient(identity);
            ++looked;
            co_return PatientImportResult::succeeded(id.value_or(QStringLiteral("new")));
          };
        },
        [](const QString&) {},
        [](const QString& key, const QMap<QString, QString>&) { return key; }});
    runTask(service.initialize());
    dropFiles(round);
    QElapsedTimer wall;
    wall.start();
    ImportRun run;
    run.patients = storedCount;
    {
      StallProbe probe;
      EXPECT_TRUE(waitUntil([&] { return QDir(importFolder()).entryList(QDir::Files).isEmpty(); },
                            std::chrono::minutes(15)));
      run.longestMs = probe.longestMs();
      run.over16 = probe.over(kStallGoalMs);
      run.busyPerImportMs = probe.busyMs() / (kFiles + 1);
    }
    run.seconds = wall.elapsed() / 1000.0;
    EXPECT_EQ(looked, kFiles);
    runTask(service.dispose());
    return run;
  }

  QtClock realClock;
  WorkerGdtImportFolder importFiles{realClock};
};

TEST_F(GdtImportStallBench, TwoHundredFilesAndALargeOneAtOnce) {
  seedUser("Dr. Weber");
  FileTransferConfiguration config;
  config.importFolder = importFolder();
  config.archiveFolder = folder.filePath(QStringLiteral("gdt-archive"));
  runTask(FileTransferConfiguration::save(preferences, config));
  runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("gdt")));
  showLoaded();

  QList<ImportRun> runs;
  int stored = 0;
  for (const int count : {kFewerPatients, largerPatientCount()}) {
    seedPatients(stored, count);
    stored = count;
    runs.append(importAll(count, static_cast<int>(runs.size()) + 1));
    const ImportRun& run = runs.last();
    bench::print(QStringLiteral("gdt_import_stall: %1 stored patients: longest UI-thread stall "
                                "%2 ms, stalls over 16 ms: %3, UI-thread busy per import %4 ms, "
                                "%5 files and the large one in %6 s")
                     .arg(run.patients)
                     .arg(run.longestMs, 0, 'f', 1)
                     .arg(run.over16)
                     .arg(run.busyPerImportMs, 0, 'f', 2)
                     .arg(kFiles)
                     .arg(run.seconds, 0, 'f', 1));
  }
  const ImportRun& fewer = runs.first();
  const ImportRun& more = runs.last();
  const bool stallMet = more.longestMs <= kStallGoalMs;
  const bool flatMet = more.busyPerImportMs <= fewer.busyPerImportMs + kBusyGrowthAllowedMs;
  bench::print(QStringLiteral("longest stall at %1 patients: %2 ms (goal <= %3 ms) %4")
                   .arg(more.patients)
                   .arg(more.longestMs, 0, 'f', 1)
                   .arg(kStallGoalMs)
                   .arg(stallMet ? QStringLiteral("ok") : QStringLiteral("OVER GOAL")));
  bench::print(QStringLiteral("UI-thread busy per import: %1 ms at %2 patients, %3 ms at %4 "
                              "(goal: not growing) %5")
                   .arg(fewer.busyPerImportMs, 0, 'f', 2)
                   .arg(fewer.patients)
                   .arg(more.busyPerImportMs, 0, 'f', 2)
                   .arg(more.patients)
                   .arg(flatMet ? QStringLiteral("ok") : QStringLiteral("GROWS")));
  EXPECT_TRUE(stallMet);
  EXPECT_TRUE(flatMet);
}

}  // namespace
}  // namespace tirva
