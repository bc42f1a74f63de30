#include "bench/screens/screen_bench_stage.h"

#include "app/patients/api_key_service.h"
#include "app/patients/credential_store.h"
#include "app/patients/patient_name_crypto.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/crypto.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <optional>

namespace tirva::bench {

namespace {

const QString kEmail = QStringLiteral("praxis@bench.example");

bool runClusterScript(const QString& command, const QString& folder) {
  QProcess script;
  script.start(QStringLiteral(TIRVA_PG_CLUSTER_SCRIPT), {command, folder});
  // A script that cannot be started or takes longer than 120 seconds fails here just like one that
  // crashes or exits with another code than 0.
  return script.waitForFinished(120'000) && script.exitStatus() == QProcess::NormalExit &&
         script.exitCode() == 0;
}

bool writeFile(const QString& path, const QByteArray& content) {
  // Opening a file does not create its folders, so they are made first.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(content) == content.size();
}

// A practice's own kind of identifiers, "Last, First d.m.yyyy", different for every row.
QString identifier(int index) {
  static const QStringList lastNames{QStringLiteral("Schmidt"), QStringLiteral("Müller"),
                                     QStringLiteral("Weber"), QStringLiteral("Schäfer"),
                                     QStringLiteral("Becker")};
  // Index 27 gives "Weber, Eva 28.4.1967": 27 % 5 = 2, 1 + 27, 1 + 27 % 12 = 4 and 40 + 27. Days
  // stop at 28, so every date exists in its month. The remainders come round together after 420
  // indices, the least common multiple of 5, 28, 12 and 60.
  return QStringLiteral("%1, Eva %2.%3.19%4")
      .arg(lastNames.at(index % lastNames.size()))
      .arg(1 + index % 28)
      .arg(1 + index % 12)
      .arg(40 + index % 60);
}

}  // namespace

bool isApplicationChild() {
  // Only the presence of the variable counts, not its value; childEnvironment sets it.
  return qEnvironmentVariableIsSet(kChildVariable);
}

namespace {

test::HostedDevstack::Options devstackOptions(const QString& clusterFile) {
  test::HostedDevstack::Options options;
  options.devRoutes = true;  // the second factor's current code
  options.clusterFile = clusterFile;
  return options;
}

}  // namespace

struct ScreenBenchStage::Parts {
  explicit Parts(const QString& clusterFile) : devstack(devstackOptions(clusterFile)) {}
  test::HostedDevstack devstack;
  QtClock clock;
  std::optional<test::HostedAccount> account;
  QString patientId;
  QString patientName;
};

ScreenBenchStage::ScreenBenchStage(int patientCount) {
  const QString cluster = runFolder_.filePath(QStringLiteral("cluster"));
  if (!runClusterScript(QStringLiteral("start"), cluster)) {
    failure_ = QStringLiteral("the PostgreSQL cluster did not start");
    return;
  }
  parts_ = std::make_unique<Parts>(cluster + QStringLiteral("/conninfo"));
  test::HostedDevstack& devstack = parts_->devstack;
  if (!devstack.isRunning()) {
    failure_ = QStringLiteral("the hosted stand-in did not start");
    return;
  }
  parts_->account.emplace(devstack, parts_->clock, kEmail);
  const QString userId = parts_->account->id;
  devstack.control("POST", "/rows",
                   Json{{"table", "users"},
                        {"on_conflict", "user_id"},
                        {"rows", Json::array({{{"user_id", userId},
                                               {"username", "Dr. Weber"},
                                               {"specialty", "hno_praxis"},
                                               {"api_key", "bench-api-key-1"}}})}});
  CredentialStore credentials(parts_->account->store);
  ApiKeyService apiKeys(parts_->account->client, credentials);
  PatientNameCrypto crypto(apiKeys);
  // The same for every patient, so it is computed once, outside the loop.
  const QString passwordHash = sha256Hex(test::kAccountPassword);
  Json rows = Json::array();
  for (int i = 0; i < patientCount; ++i) {
    const QString ciphertext = test::runTask(crypto.encrypt(identifier(i), passwordHash));
    rows.push_back({{"user_id", userId}, {"patientnumber", ciphertext}});
  }
  const Json stored =
      devstack.control("POST", "/rows", Json{{"table", "patients"}, {"rows", rows}});
  // The first stored row is read right below, so an empty array has to end here as well.
  if (!stored.is_array() || stored.empty()) {
    failure_ = QStringLiteral("the patients were not stored");
    return;
  }
  parts_->patientId = QString::number(stored.at(0).at("id").get<qint64>());
  // This is the stored ciphertext, not the readable identifier.
  parts_->patientName = stored.at(0).at("patientnumber").get<QString>();

  const QByteArray env = "SUPABASE_URL=" + devstack.url().toString().toUtf8() +
                         "\nSUPABASE_ANON_KEY=" + devstack.anonKey().toUtf8() + "\n";
  // Server mode "local" is what leads the application to the BenchBackend in its own process.
  const QByteArray preferences = "[General]\nserver_mode=local\nuse_test_audio=true\n";
  // The `config` folder must be the one childEnvironment passes on as XDG_CONFIG_HOME, or the
  // child would not find these preferences.
  if (!writeFile(runFolder_.filePath(QStringLiteral(".env")), env) ||
      !writeFile(runFolder_.filePath(QStringLiteral("config/Kovlen Sarl-s/Tirva/preferences.ini")),
                 preferences))
    failure_ = QStringLiteral("the run folder could not be written");
}

ScreenBenchStage::~ScreenBenchStage() {
  parts_.reset();
  runClusterScript(QStringLiteral("stop"), runFolder_.filePath(QStringLiteral("cluster")));
}

// Reads parts_, so it may be called only on a stage without a failure.
QProcessEnvironment ScreenBenchStage::childEnvironment(const QProcessEnvironment& extra) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString runtime = runFolder_.filePath(QStringLiteral("runtime"));
  QDir().mkpath(runtime);
  // A runtime directory has to be accessible to its owner alone (mode 0700).
  QFile::setPermissions(runtime,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  environment.insert(QStringLiteral("TIRVA_ENV_FILE"), runFolder_.filePath(QStringLiteral(".env")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                     runFolder_.filePath(QStringLiteral("config")));
  // Its own one-instance channel: an application running beside the bench keeps its own.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.insert(QStringLiteral("APPDATA"), runFolder_.filePath(QStringLiteral("appdata")));
  environment.insert(QStringLiteral("TMPDIR"), runFolder_.filePath(QStringLiteral("tmp")));
  // Programs expect TMPDIR to exist and do not create it.
  QDir().mkpath(runFolder_.filePath(QStringLiteral("tmp")));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QString::fromLatin1(kEmailVariable), kEmail);
  environment.insert(QString::fromLatin1(kPasswordVariable), test::kAccountPassword);
  environment.insert(QString::fromLatin1(kHostedUrlVariable), parts_->devstack.url().toString());
  environment.insert(QString::fromLatin1(kPatientIdVariable), parts_->patientId);
  environment.insert(QString::fromLatin1(kPatientNameVariable), parts_->patientName);
  // Inserted last, so a benchmark's own variable replaces one of the same name set above.
  environment.insert(extra);
  return environment;
}

int ScreenBenchStage::runApplicationChild(const QProcessEnvironment& extra) const {
  QProcess child;
  child.setProcessEnvironment(childEnvironment(extra));
  // What the child prints with printLine appears directly in the output of this process.
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  // TIRVA_SCREEN_BENCH_GDB=1 runs the application under the debugger, for a stack on a crash.
  if (qEnvironmentVariableIsSet("TIRVA_SCREEN_BENCH_GDB")) {
    // The debugger inherits the environment and passes it to the application. The exit code
    // answered below is then the debugger's own.
    child.start(QStringLiteral("gdb"),
                {QStringLiteral("-batch"), QStringLiteral("-ex"), QStringLiteral("run"),
                 QStringLiteral("-ex"), QStringLiteral("bt 25"), QStringLiteral("--args"),
                 QCoreApplication::applicationFilePath()});
  } else {
    // Started without arguments: the parsed options travel in `extra`.
    child.start(QCoreApplication::applicationFilePath(), {});
  }
  if (!child.waitForStarted(30'000)) return 2;
  child.waitForFinished(30 * 60 * 1000);
  // A crash leaves no usable exit code and is answered with 2, the status the child also gives
  // when it could not reach the measurement.
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 2;
}

}  // namespace tirva::bench
