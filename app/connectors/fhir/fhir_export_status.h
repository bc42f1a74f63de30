#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace tirva {

class Clock;

// The outcome of the last FHIR send, for the practice system's settings section.
struct FhirExportStatus {
  bool success = false;
  QString message;                   // empty on success
  std::optional<int> resourceCount;  // none on failure
  QDateTime time;
};

// One per process; keeps the last recorded status for the life of the process.
class FhirExportStatusNotifier : public QObject {
  Q_OBJECT
public:
  explicit FhirExportStatusNotifier(Clock& clock) : clock_(clock) {}

  const std::optional<FhirExportStatus>& status() const { return status_; }
  void recordSuccess(int resourceCount);
  void recordFailure(const QString& message);

signals:
  void statusChanged();

private:
  Clock& clock_;
  std::optional<FhirExportStatus> status_;
};

}  // namespace tirva
