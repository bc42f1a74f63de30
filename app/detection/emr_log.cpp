/*
 * Formats log lines and hands them to the automation library. The public methods all end in
 * write(), which asks for the library before each line and drops the line when that fails.
 * Information and warnings carry the result code 0, errors -1.
 */
#include "app/detection/emr_log.h"

#include "app/detection/automation_service.h"
#include "app/detection/emr_info.h"
#include "app/platform/base/clock.h"

namespace tirva {

EmrLog::EmrLog(AutomationService& automation, Clock& clock)
    : automation_(automation), clock_(clock) {}

void EmrLog::info(const QString& text) {
  write(timeStamp(), "INFO", "EMR", text, 0);
}

void EmrLog::warning(const QString& text) {
  write(timeStamp(), "WARNING", "EMR", text, 0);
}

void EmrLog::error(const QString& text, const std::optional<QString>& stackTrace) {
  // One time for both lines, so that a trace can be matched to its error.
  const QString time = timeStamp();
  write(time, "ERROR", "EMR", text, -1);
  if (stackTrace) write(time, "ERROR", "EMR_STACK", *stackTrace, -1);
}

void EmrLog::extractionResult(qint64 elapsedMs, const EMRInfo& info) {
  if (info.isValid) {
    // The this-> is needed because the parameter info hides the method.
    this->info(QStringLiteral("EMR extraction: SUCCESS, Insurance: %1 (%2ms)")
                   .arg(info.insuranceType)
                   .arg(elapsedMs));
    return;
  }
  const QString reason =
      info.errorMessage.isEmpty() ? QStringLiteral("Unknown error") : info.errorMessage;
  error(QStringLiteral("EMR extraction: FAILED - %1 (%2ms)").arg(reason).arg(elapsedMs));
}

QString EmrLog::timeStamp() const {
  return clock_.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void EmrLog::write(const QString& time, const char* level, const char* area, const QString& text,
                   int resultCode) {
  if (!automation_.initialize()) return;
  // The text is appended after arg(), so a percent sign in it is not taken for a place marker.
  automation_.logAction(
      QStringLiteral("[%1] [%2] [%3] ").arg(time, QLatin1String(level), QLatin1String(area)) + text,
      resultCode, 0);
}

}  // namespace tirva
