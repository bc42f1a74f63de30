/*
 * Ties the general reporter to this application. `configureCrashReporting` supplies the options,
 * with the scrubbing functions as hooks, while the free functions pass the user and route changes
 * to whichever reporter is active. The user id is also kept here, because `scrubEvent` reads it
 * from here when an event is sent.
 */
#include "app/crash/crash_reporting.h"

#include "app/crash/crash_scrubbing.h"

#include <QDir>
#include <QFileInfo>

namespace tirva {

namespace {

#ifdef Q_OS_WIN
constexpr bool kCrashHandlerIsSeparateProgram = true;
#else
constexpr bool kCrashHandlerIsSeparateProgram = false;
#endif

// Lives apart from the reporter, so an id set before one exists is not lost.
std::optional<QString>& keptUserId() {
  static std::optional<QString> userId;
  return userId;
}

}  // namespace

QString crashDatabaseFolder(const QString& configFolder) {
  return QDir(configFolder).filePath(QStringLiteral("sentry-native"));
}

CrashReportOptions configureCrashReporting(const std::optional<QString>& configFolder) {
  CrashReportOptions options;
  options.dsn = QStringLiteral(TIRVA_CRASH_REPORT_DSN);
  options.release = kCrashReportRelease;
  options.environment = QStringLiteral("production");
  options.sampleRate = 1.0;
  options.maxBreadcrumbs = 50;
  // Without this path `start` installs no native handler and sends no pending reports.
  if (configFolder) options.nativeDatabasePath = crashDatabaseFolder(*configFolder);
  options.beforeSend = [](CrashEvent event) { return scrubEvent(std::move(event)); };
  options.beforeBreadcrumb = [](CrashBreadcrumb breadcrumb) {
    return scrubBreadcrumb(std::move(breadcrumb));
  };
  return options;
}

std::optional<QString> crashReportUserId() {
  return keptUserId();
}

void setCrashReportUser(const std::optional<QString>& userId) {
  // An empty id counts as signed out and is stored as nothing.
  keptUserId() = userId && !userId->isEmpty() ? userId : std::nullopt;
  if (CrashReporter* reporter = CrashReporter::active()) reporter->setUser(keptUserId());
}

void recordNavigationBreadcrumb(const QString& from, const QString& to) {
  CrashReporter* reporter = CrashReporter::active();
  if (reporter == nullptr) return;
  // `scrubBreadcrumb`, the hook configured above, clears the data object, so under these options
  // the names travel in the message alone, as in "home -> settings".
  reporter->addBreadcrumb({QDateTime(), QStringLiteral("navigation"), QStringLiteral("navigation"),
                           QStringLiteral("info"), QStringLiteral("%1 -> %2").arg(from, to),
                           Json{{"from", from}, {"to", to}}});
}

bool hasCrashpadHandler(const QString& executableFolder) {
  return QFileInfo::exists(QDir(executableFolder).filePath(QStringLiteral("crashpad_handler.exe")));
}

QCoro::Task<> reportMissingCrashHandler(CrashReporter& reporter) {
  // The outcome is ignored: a failed send has already been logged by the reporter.
  co_await reporter.captureMessage(kMissingCrashHandlerMessage, QStringLiteral("warning"));
}

QCoro::Task<> checkNativeCrashHandler(CrashReporter& reporter, const QString& executableFolder) {
  // The constant comes first, so the disk is not consulted where the handler is part of the
  // process. `executableFolder` is a reference and is read only before the first suspension.
  if (kCrashHandlerIsSeparateProgram && !hasCrashpadHandler(executableFolder)) {
    co_await reportMissingCrashHandler(reporter);
  }
}

}  // namespace tirva
