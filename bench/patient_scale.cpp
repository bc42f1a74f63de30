// The patient list and the hotkey's lookup as a practice grows: the patients of one user in the
// hosted stand-in, 20,000 and then 80,000 (or the numbers given as arguments), the home screen
// in the shell's window. At each size, for three fresh sign-ins it measures the home screen from
// opening to the first frame with the names of the first screenful (list usable) and to every
// name decrypted, with the secure-store reads of that sign-in; then the patient cache's lookup
// and the import's lookup of a stored patient with the list loaded, and the import's lookup that
// fetches and decrypts every patient (a stored patient with a cold cache, a new patient). Prints
// each run and the medians against the goals.
// Run: build-release/bench/patient_scale [patients...] (a GoogleTest program; it starts its own
// cluster)
#include "bench/bench_cluster.h"

#include "app/patients/existing_patient_lookup.h"

#include "tests/patients/home_screen_fixture.h"

#include <QElapsedTimer>

#include <algorithm>

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

[[maybe_unused]] const auto* const cluster =
    ::testing::AddGlobalTestEnvironment(new bench::BenchCluster);

constexpr int kRuns = 3;
constexpr int kFirstScreenful = 20;
constexpr int kSeedBatch = 1000;
constexpr int kCacheLookups = 1000;
constexpr double kUsableGoalMs = 1000;
constexpr double kListLoadedGoalMs = 5;
// The import's lookup with a cold cache: 60 ms up to 20,000 patients, 200 ms beyond.
double importGoalMs(int count) {
  return count <= 20000 ? 60 : 200;
}

// The sizes named on the command line (GoogleTest has taken its own options out), rising.
QList<int> patientCounts() {
  QList<int> counts;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    bool number = false;
    const int count = arguments.at(i).toInt(&number);
    if (number && count > 0) counts.append(count);
  }
  if (counts.isEmpty()) counts = {20000, 80000};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

QString identifier(int i) {
  return QStringLiteral("Patient%1, Vorname %2.%3.19%4")
      .arg(i)
      .arg(i % 28 + 1)
      .arg(i % 12 + 1)
      .arg(30 + i % 70);
}

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values.isEmpty() ? 0 : values[values.size() / 2];
}

double msSince(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

class PatientScaleBench : public test::HomeScreenFixture {
protected:
  struct Load {
    double usableMs = 0;
    double allNamesMs = 0;
    int hashReads = 0;
    int apiKeyReads = 0;
  };

  // Patients `from` to `count - 1`, one hour apart, newest first: 20,000 are a little over two
  // years of a busy practice.
  void seedPatients(int from, int count) {
    CredentialStore credentials{account.store};
    ApiKeyService apiKeys{account.client, credentials};
    PatientNameCrypto crypto{apiKeys};
    const QString hash = sha256Hex(test::kAccountPassword);
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    Json rows = Json::array();
    for (int i = from; i < count; ++i) {
      rows.push_back({{"user_id", account.id},
                      {"patientnumber", runTask(crypto.encrypt(identifier(i), hash))},
                      {"created_at", newest.addSecs(-3600LL * i).toString(Qt::ISODateWithMs)}});
      if (static_cast<int>(rows.size()) == kSeedBatch || i == count - 1) {
        devstack.control("POST", "/rows", Json{{"table", "patients"}, {"rows", rows}});
        rows = Json::array();
      }
    }
  }

  bool firstScreenfulNamed() {
    PatientListModel* model = state() ? state()->patients() : nullptr;
    if (!model || state()->loading() || model->count() != patientCount_) return false;
    for (int i = 0; i < std::min(kFirstScreenful, model->count()); ++i) {
      if (model->row(i)->nameState == PatientListModel::NameState::pending) return false;
    }
    return true;
  }

  // Waits for the next frame the window swaps.
  bool nextFrame() {
    bool swapped = false;
    const QMetaObject::Connection watch =
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->update();
    const bool shown = waitUntil([&] { return swapped; });
    QObject::disconnect(watch);
    return shown;
  }

  // The home screen of a fresh sign-in: nothing of an earlier one kept (memo, cache, hash).
  Load load() {
    localData.clearAll();
    const int hashBefore = account.store.reads(AuthService::kUserPasswordKey);
    const int apiKeyBefore = account.store.reads(AuthService::kUserApiKeyKey);
    QPointer<PatientListScreenState> previous = state();
    QElapsedTimer timer;
    timer.start();
    if (!window) {
      show();
    } else {
      navigator.replaceAll(QStringLiteral("/home"));
    }
    Load figures;
    EXPECT_TRUE(waitUntil([&] { return state() && state() != previous && firstScreenfulNamed(); },
                          std::chrono::seconds(60)));
    EXPECT_TRUE(nextFrame());
    figures.usableMs = msSince(timer);
    EXPECT_TRUE(waitUntil([&] { return namesSettled(); }, std::chrono::seconds(60)));
    figures.allNamesMs = msSince(timer);
    figures.hashReads = account.store.reads(AuthService::kUserPasswordKey) - hashBefore;
    figures.apiKeyReads = account.store.reads(AuthService::kUserApiKeyKey) - apiKeyBefore;
    return figures;
  }

  double cacheLookupUs() {
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    for (int i = 0; i < kCacheLookups; ++i) {
      if (patients.cache().lookup(identifier(i * 7 % patientCount_))) ++found;
    }
    EXPECT_EQ(found, kCacheLookups);
    return msSince(timer) * 1000 / kCacheLookups;
  }

  // The import's query alone: every patient's id and ciphertext, without decrypting.
  double fetchMs() {
    HostedQuery query = account.client.from(QStringLiteral("patients"))
                            .select(QStringLiteral("id, patientnumber"))
                            .eq(QStringLiteral("user_id"), Json(account.id));
    QElapsedTimer timer;
    timer.start();
    const Json rows = runTask(query.execute(ExistingPatientLookup::kQueryLimit));
    const double ms = msSince(timer);
    EXPECT_EQ(static_cast<int>(rows.size()), patientCount_);
    return ms;
  }

  // The import's lookup as the hotkey runs it; `cold` empties the patient cache first.
  double importLookupMs(const QString& wanted, bool stored, bool cold) {
    if (cold) patients.cache().clear();
    ExistingPatientLookup lookup(account.client, patients.identity());
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> found = runTask(lookup.findExistingPatient(wanted));
    const double ms = msSince(timer);
    EXPECT_EQ(found.has_value(), stored);
    return ms;
  }

  void measureAt(int count);

  int patientCount_ = 0;
};

// The figures with `count` patients stored, more than at the size before.
void PatientScaleBench::measureAt(int count) {
  QElapsedTimer seeding;
  seeding.start();
  seedPatients(patientCount_, count);
  patientCount_ = count;
  bench::print(QStringLiteral("patient_scale: %1 patients (seeded in %2 s)")
                   .arg(count)
                   .arg(msSince(seeding) / 1000, 0, 'f', 1));

  QList<double> usable, allNames, storedCold, newPatient, fetches;
  for (int run = 1; run <= kRuns; ++run) {
    const Load figures = load();
    usable.append(figures.usableMs);
    allNames.append(figures.allNamesMs);
    bench::print(QStringLiteral("  sign-in %1: list usable %2 ms, every name %3 ms, secure-store "
                                "reads: password hash %4, API key %5")
                     .arg(run)
                     .arg(figures.usableMs, 0, 'f', 1)
                     .arg(figures.allNamesMs, 0, 'f', 1)
                     .arg(figures.hashReads)
                     .arg(figures.apiKeyReads));
    EXPECT_EQ(figures.hashReads, 1);
    EXPECT_EQ(figures.apiKeyReads, 1);
  }
  const double lookupUs = cacheLookupUs();
  // The list's names are in the cache: a stored patient is found there.
  QList<double> listLoaded;
  for (int run = 1; run <= kRuns; ++run)
    listLoaded.append(importLookupMs(identifier(count / 3 + run), true, false));
  for (int run = 1; run <= kRuns; ++run) {
    fetches.append(fetchMs());
    storedCold.append(importLookupMs(identifier(count / 2), true, true));
    newPatient.append(importLookupMs(QStringLiteral("Neu, Patientin 1.1.2001"), false, false));
    bench::print(QStringLiteral("  import %1: stored patient, cold cache %2 ms; new patient %3 ms; "
                                "the query alone %4 ms")
                     .arg(run)
                     .arg(storedCold.last(), 0, 'f', 1)
                     .arg(newPatient.last(), 0, 'f', 1)
                     .arg(fetches.last(), 0, 'f', 1));
  }

  const auto verdict = [](double value, double goal) {
    return value <= goal ? QStringLiteral("ok") : QStringLiteral("MISSED");
  };
  bench::print(QStringLiteral("list usable (median): %1 ms (goal <= %2 ms) %3")
                   .arg(median(usable), 0, 'f', 1)
                   .arg(kUsableGoalMs)
                   .arg(verdict(median(usable), kUsableGoalMs)));
  bench::print(
      QStringLiteral("every name decrypted (median): %1 ms").arg(median(allNames), 0, 'f', 1));
  bench::print(QStringLiteral("patient cache lookup: %1 us").arg(lookupUs, 0, 'f', 2));
  bench::print(QStringLiteral("import lookup, stored patient with the list loaded (median): %1 ms "
                              "(goal <= %2 ms) %3")
                   .arg(median(listLoaded), 0, 'f', 2)
                   .arg(kListLoadedGoalMs)
                   .arg(verdict(median(listLoaded), kListLoadedGoalMs)));
  const double importGoal = importGoalMs(count);
  bench::print(QStringLiteral("import lookup, stored patient with a cold cache (median): %1 ms "
                              "(goal <= %2 ms) %3")
                   .arg(median(storedCold), 0, 'f', 1)
                   .arg(importGoal)
                   .arg(verdict(median(storedCold), importGoal)));
  bench::print(QStringLiteral("import lookup, new patient (median): %1 ms (goal <= %2 ms) %3")
                   .arg(median(newPatient), 0, 'f', 1)
                   .arg(importGoal)
                   .arg(verdict(median(newPatient), importGoal)));
}

TEST_F(PatientScaleBench, HomeScreenAndImportLookup) {
  seedUser("Dr. Weber");
  for (int count : patientCounts()) measureAt(count);
}

}  // namespace
}  // namespace tirva
