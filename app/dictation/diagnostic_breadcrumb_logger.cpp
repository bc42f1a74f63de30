/*
 * Appends time-stamped marks to a file whose path is resolved on first need. mark() formats the
 * line, lets warmUp() settle the path and then writes; an empty path_ is the sign that nothing is
 * to be written. The file is opened anew for each mark and closed when the local QFile goes out of
 * scope.
 */
#include "app/dictation/diagnostic_breadcrumb_logger.h"

#include "app/crash/crash_reporter.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QDateTime>
#include <QFile>

namespace tirva {

DiagnosticBreadcrumbLogger::DiagnosticBreadcrumbLogger(const Clock& clock, PathResolver resolvePath)
    : clock_(clock), resolvePath_(std::move(resolvePath)), startedMs_(clock.elapsedMs()) {}

void DiagnosticBreadcrumbLogger::warmUp() {
  if (resolved_) return;
  // Set before the attempt, so a resolver that throws is not asked again and path_ stays empty.
  resolved_ = true;
  try {
    path_ = resolvePath_();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logError(QStringLiteral("DiagnosticBreadcrumbLogger: no folder for the diagnostic log, "
                            "it stays off: ") +
             describeError(error));
    if (CrashReporter* reporter = CrashReporter::active()) reporter->captureException(error);
  }
}

QString DiagnosticBreadcrumbLogger::formatLine(const QString& component,
                                               const std::optional<QString>& session,
                                               const QString& event,
                                               const std::optional<QString>& details) const {
  // The clock's times carry milliseconds only, so the microsecond digits never show.
  const QString time =
      clock_.now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  // With a start at 1200 ms and a clock now at 1500 ms the second piece reads "[+300ms]". The
  // texts share one arg() call, so a "%6" inside an event is not taken for a placeholder.
  return QStringLiteral("[%1][+%2ms][MARK][%3][%4][%5] %6")
      .arg(time)
      .arg(clock_.elapsedMs() - startedMs_)
      .arg(component, session.value_or(QStringLiteral("-")), event, details.value_or(QString()));
}

void DiagnosticBreadcrumbLogger::mark(const QString& component, const QString& event,
                                      const std::optional<QString>& details,
                                      const std::optional<QString>& session) {
  // Formatted before warmUp(), so the line carries the time of the call and not that after a slow
  // first resolution.
  const QString line = formatLine(component, session, event, details);
  warmUp();
  if (path_.isEmpty()) return;
  QFile file(path_);
  // Append creates a missing file but not a missing folder. Without the Text flag the line feed is
  // written as it is on Windows too.
  if (!file.open(QIODevice::Append)) return;
  file.write(line.toUtf8() + '\n');
  file.flush();
}

}  // namespace tirva
