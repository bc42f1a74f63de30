// The GDT import against a busy practice: 200 patient files and one 30 MB file dropped into the
// import folder at once, with the home screen of a user with 2,000 and then 20,000 stored
// patients (TIRVA_BENCH_PATIENTS for the larger number) in the shell's window. The import runs as
// the application composes it (watcher, rescan, settle, the folder's calls on its worker) with
// the import's own lookup of every patient (each file a new patient, so each fetches and
// decrypts every stored one); opening the consultation is left out (page_open measures a page's
// opening). A timer of the UI thread that fires every millisecond finds its stalls: the longest,
// how many passed 16 ms (by the thread's own processor time, which the goal counts, and by the
// wall clock); and the UI thread's processor time per import (its thread clock over the import,
// less what the same waiting costs it without an import), which must not grow with the number of
// stored patients. The bench sees the folder empty from a thread of its own, so that
// its own listing is no work of the UI thread. Prints each run and fails when a goal is missed.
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

#include <atomic>
#include <thread>

#include <time.h>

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
// The processor time per import may differ by this much between the two runs (noise of a shared
// machine) and still count as not growing with the patients.
constexpr double kBusyGrowthAllowedMs = 1;

// The calling thread's processor time.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Whether a folder has no files, as a thread of its own sees it every 50 ms.
class EmptyFolderWatch {
public:
  explicit EmptyFolderWatch(QString path)
      : thread_([this, path = std::move(path)] {
          while (!stop_) {
            if (QDir(path).entryList(QDir::Files).isEmpty()) empty_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~EmptyFolderWatch() {
    stop_ = true;
    thread_.join();
  }
  bool empty() const { return empty_; }

private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> empty_{false};
  std::thread thread_;
};

int largerPatientCount() {
  const int asked = qEnvironmentVariableIntValue("TIRVA_BENCH_PATIENTS");
  return asked > kFewerPatients ? asked : 20000;
}

// The UI thread's stalls while it runs: a precise timer of 1 ms, whose late ticks are the time
// the thread spent on something else. A late tick is counted twice: by the wall clock, which also
// counts the time the system gave the thread's processor to another program (on a shared,
// loaded machine that is most of it), and by the thread's own processor time in between, which
// is the time the program kept its UI thread busy.
class StallProbe {
public:
  StallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    since_.start();
    lastCpu_ = threadCpuMs();
    timer_.start(1);
  }
  double longestMs() const { return longest_ / 1e6; }
  double longestBusyMs() const { return longestBusy_; }
  int over(double ms) const {
    return static_cast<int>(std::count_if(stalls_.begin(), stalls_.end(),
                                          [ms](qint64 stall) { return stall > ms * 1e6; }));
  }
  int busyOver(double ms) const {
    return static_cast<int>(std::count_if(busyStalls_.begin(), busyStalls_.end(),
                                          [ms](double busy) { return busy > ms; }));
  }

private:
  void tick() {
    const qint64 now = since_.nsecsElapsed();
    const double cpu = threadCpuMs();
    const qint64 stall = now - last_ - 1'000'000;
    const double busy = cpu - lastCpu_;
    last_ = now;
    lastCpu_ = cpu;
    longestBusy_ = std::max(longestBusy_, busy);
    if (busy > 4) busyStalls_.append(busy);
    if (stall <= 0) return;
    longest_ = std::max(longest_, stall);
    if (stall > 4'000'000) stalls_.append(stall);
  }

  QTimer timer_;
  QElapsedTimer since_;
  qint64 last_ = 0;
  double lastCpu_ = 0;
  qint64 longest_ = 0;
  double longestBusy_ = 0;
  QList<qint64> stalls_;
  QList<double> busyStalls_;
};

struct ImportRun {
  int patients = 0;
  double longestMs = 0;
  int over16 = 0;
  double longestBusyMs = 0;
  int busyOver16 = 0;
  double cpuPerImportMs = 0;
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
    // What the probe and the waiting cost the UI thread without an import, per second.
    double idleCpuPerMs = 0;
    {
      StallProbe probe;
      QElapsedTimer idle;
      idle.start();
      const double before = threadCpuMs();
      waitUntil([&] { return idle.elapsed() >= 3000; });
      idleCpuPerMs = (threadCpuMs() - before) / idle.elapsed();
    }
    dropFiles(round);
    QElapsedTimer wall;
    wall.start();
    ImportRun run;
    run.patients = storedCount;
    {
      EmptyFolderWatch folderEmpty(importFolder());
      StallProbe probe;
      const double before = threadCpuMs();
      EXPECT_TRUE(waitUntil([&] { return folderEmpty.empty(); }, std::chrono::minutes(15)));
      const double cpu = threadCpuMs() - before - idleCpuPerMs * wall.elapsed();
      run.longestMs = probe.longestMs();
      run.over16 = probe.over(kStallGoalMs);
      run.longestBusyMs = probe.longestBusyMs();
      run.busyOver16 = probe.busyOver(kStallGoalMs);
      run.cpuPerImportMs = std::max(0.0, cpu) / (kFiles + 1);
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
                                "%2 ms busy (%3 over 16 ms), %4 ms by the wall clock (%5 over "
                                "16 ms), UI-thread processor time per import %6 ms, %7 files and "
                                "the large one in %8 s")
                     .arg(run.patients)
                     .arg(run.longestBusyMs, 0, 'f', 1)
                     .arg(run.busyOver16)
                     .arg(run.longestMs, 0, 'f', 1)
                     .arg(run.over16)
                     .arg(run.cpuPerImportMs, 0, 'f', 2)
                     .arg(kFiles)
                     .arg(run.seconds, 0, 'f', 1));
  }
  const ImportRun& fewer = runs.first();
  const ImportRun& more = runs.last();
  // The goal is the program's: the UI thread kept busy; the wall clock also counts the system's
  // other programs and is printed beside it.
  const bool stallMet = more.longestBusyMs <= kStallGoalMs;
  const bool flatMet = more.cpuPerImportMs <= fewer.cpuPerImportMs + kBusyGrowthAllowedMs;
  bench::print(QStringLiteral("longest busy stall at %1 patients: %2 ms (goal <= %3 ms) %4; by "
                              "the wall clock %5 ms")
                   .arg(more.patients)
                   .arg(more.longestBusyMs, 0, 'f', 1)
                   .arg(kStallGoalMs)
                   .arg(stallMet ? QStringLiteral("ok") : QStringLiteral("MISSED"))
                   .arg(more.longestMs, 0, 'f', 1));
  bench::print(QStringLiteral("UI-thread processor time per import: %1 ms at %2 patients, %3 ms "
                              "at %4 (goal: not growing) %5")
                   .arg(fewer.cpuPerImportMs, 0, 'f', 2)
                   .arg(fewer.patients)
                   .arg(more.cpuPerImportMs, 0, 'f', 2)
                   .arg(more.patients)
                   .arg(flatMet ? QStringLiteral("ok") : QStringLiteral("GROWS")));
  EXPECT_TRUE(stallMet);
  EXPECT_TRUE(flatMet);
}

}  // namespace
}  // namespace tirva
