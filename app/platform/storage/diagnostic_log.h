#pragma once

#include "app/platform/base/clock.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The shared diagnostic file ("automation_execution.log") that the audio checks, the
// configuration store and the automation engine append to. Each line is the local time in
// ISO 8601 with milliseconds, " - ", the message.
class DiagnosticLog {
public:
  virtual ~DiagnosticLog() = default;
  // Starts the append without waiting; lines land in the order they were written.
  virtual void write(const QString& message) = 0;
};

// Appends to the file whose path `pathProvider` answers at each write (it may fail, for
// example when the platform names no application-support folder). A failed write is logged
// "Failed to write to log: " with the error and dropped.
class FileDiagnosticLog final : public DiagnosticLog {
public:
  using PathProvider = std::function<QCoro::Task<QString>()>;
  FileDiagnosticLog(Clock& clock, PathProvider pathProvider);
  ~FileDiagnosticLog() override;

  void write(const QString& message) override;

private:
  QCoro::Task<> drain();

  Clock& clock_;
  PathProvider pathProvider_;
  QStringList pending_;
  bool draining_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "2026-01-15T09:00:00.000 - message\n"
QString diagnosticLine(const QDateTime& time, const QString& message);

}  // namespace tirva
