/*
 * Sends the dictation's reports two ways: prefixed lines to the log, and events with the current
 * trace session to the breadcrumb logger, which it refers to but does not own.
 */
#include "app/dictation/speech_diagnostics.h"

#include "app/dictation/diagnostic_breadcrumb_logger.h"
#include "app/platform/base/log.h"

namespace tirva {

QString speechFlag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

SpeechDiagnostics::SpeechDiagnostics(DiagnosticBreadcrumbLogger& breadcrumbs,
                                     std::function<QString()> recordingSnapshot)
    : breadcrumbs_(breadcrumbs), recordingSnapshot_(std::move(recordingSnapshot)) {}

void SpeechDiagnostics::log(const QString& text) const {
  logInfo(QStringLiteral("[SpeechToCursor] ") + text);
}

void SpeechDiagnostics::logRecordingSnapshot(const QString& moment) const {
  // Calling an empty std::function would throw, so without a provider nothing is logged for this
  // moment.
  if (recordingSnapshot_)
    log(QStringLiteral("Recording snapshot at ") + moment + QStringLiteral(": ") +
        recordingSnapshot_());
}

void SpeechDiagnostics::trace(const QString& event, const std::optional<QString>& details) const {
  breadcrumbs_.mark(kComponent, event, details, traceSession_);
}

}  // namespace tirva
