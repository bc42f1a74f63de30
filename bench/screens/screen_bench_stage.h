#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tirva::bench {

// What the screen benchmarks set up before the application starts, in a process of their own:
// a PostgreSQL cluster and the hosted project's stand-in on it, a signed-up account with a
// verified second factor, its profile row with the API key, `patientCount` patients with
// encrypted names, and a run folder with the ".env" asset and the application's settings
// (server mode "local", the sample consultation instead of the microphone). The application
// then runs as a child process of the same program (`runApplicationChild`), signs in through its
// own screens and is measured from inside; everything stops when the stage goes.
class ScreenBenchStage {
public:
  explicit ScreenBenchStage(int patientCount);
  ~ScreenBenchStage();
  ScreenBenchStage(const ScreenBenchStage&) = delete;
  ScreenBenchStage& operator=(const ScreenBenchStage&) = delete;

  // Empty when everything came up; otherwise what did not.
  QString failure() const { return failure_; }

  // The environment of an application child: the system's, the stage's and `extra`.
  QProcessEnvironment childEnvironment(const QProcessEnvironment& extra) const;

  // Runs this program again as the application with the stage's environment (and `extra`),
  // its output passed through; answers its exit status.
  int runApplicationChild(const QProcessEnvironment& extra) const;

private:
  struct Parts;
  QTemporaryDir runFolder_;
  std::unique_ptr<Parts> parts_;
  QString failure_;
};

// The variables that tell a child it is the application and what it signs in with.
inline constexpr char kChildVariable[] = "TIRVA_SCREEN_BENCH_CHILD";
inline constexpr char kEmailVariable[] = "TIRVA_SCREEN_BENCH_EMAIL";
inline constexpr char kPasswordVariable[] = "TIRVA_SCREEN_BENCH_PASSWORD";
inline constexpr char kHostedUrlVariable[] = "TIRVA_SCREEN_BENCH_HOSTED_URL";
inline constexpr char kPatientIdVariable[] = "TIRVA_SCREEN_BENCH_PATIENT_ID";
inline constexpr char kPatientNameVariable[] = "TIRVA_SCREEN_BENCH_PATIENT_NAME";

bool isApplicationChild();

}  // namespace tirva::bench
