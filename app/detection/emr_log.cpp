#include "app/detection/emr_log.h"

#include "app/detection/automation_service.h"
#include "app/detection/emr_info.h"
#include "app/platform/clock.h"

namespace tirva {

EmrLog::EmrLog(AutomationService& automation, Clock& clock)
    : automation_(automation), clock_(clock) {}

void EmrLog::info(const QString& text) {
  write("INFO", text, 0);
}

void EmrLog::warning(const QString& text) {
  write("WARNING", text, 0);
}

void EmrLog::error(const QString& text) {
  write("ERROR", text, -1);
}

void EmrLog::extractionResult(qint64 elapsedMs, const EMRInfo& info) {
  if (info.isValid) {
    this->info(QStringLiteral("EMR extraction: SUCCESS, Insurance: %1 (%2ms)")
                   .arg(info.insuranceType)
                   .arg(elapsedMs));
    return;
  }
  const QString reason =
      info.errorMessage.isEmpty() ? QStringLiteral("Unknown error") : info.errorMessage;
  error(QStringLiteral("EMR extraction: FAILED - %1 (%2ms)").arg(reason).arg(elapsedMs));
}

void EmrLog::write(const char* level, const QString& text, int resultCode) {
  if (!automation_.initialize()) return;
  const QString time = clock_.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  automation_.logAction(QStringLiteral("[%1] [%2] [EMR] ").arg(time, QLatin1String(level)) + text,
                        resultCode, 0);
}

}  // namespace tirva
