#pragma once

#include "app/platform/base/errors.h"

#include <QString>
#include <QStringList>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

struct ProgramOutcome {
  int exitCode = 0;
  QString standardOutput;
  QString standardError;
};

// A program that could not be started, or did not end within its limit.
class ProgramStartError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// Starts a program with an argument list, never through a command shell, so no argument can
// change what runs; waits for its end and collects its exit code and output as text.
class ProgramRunner {
public:
  virtual ~ProgramRunner() = default;
  // Throws ProgramStartError.
  virtual QCoro::Task<ProgramOutcome> run(QString program, QStringList arguments) = 0;
};

// The operating system's processes; a program that has not ended after `limit` is killed.
class ProcessProgramRunner final : public ProgramRunner {
public:
  explicit ProcessProgramRunner(std::chrono::milliseconds limit = std::chrono::seconds(10))
      : limit_(limit) {}
  QCoro::Task<ProgramOutcome> run(QString program, QStringList arguments) override;

private:
  std::chrono::milliseconds limit_;
};

}  // namespace tirva
