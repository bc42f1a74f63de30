#pragma once

#include "app/crash/crash_reporter.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

inline const QString kCrashReportRelease = QStringLiteral("scribe_app@1.4.0+25");
inline const QString kMissingCrashHandlerMessage = QStringLiteral(
    "Native crash handler missing: crashpad_handler.exe was not found next to the executable. "
    "Native crashes are NOT being captured on this installation.");

// The folder "sentry-native" in the configuration folder.
QString crashDatabaseFolder(const QString& configFolder);

// The application's crash-reporting options: the build's DSN, release, "production", every
// event sampled, 50 breadcrumbs, the native database beside the configuration file (left unset
// without a configuration folder) and the scrubbing hooks.
CrashReportOptions configureCrashReporting(const std::optional<QString>& configFolder);

// The id of the signed-in user as last reported, or nothing; only a non-empty id is kept.
std::optional<QString> crashReportUserId();
// Keeps the id and gives it to the active reporter's scope; called at start-up and on every
// change of the sign-in state (nothing after sign-out).
void setCrashReportUser(const std::optional<QString>& userId);

// A navigation breadcrumb on the active reporter; the navigator calls it for every route
// change. Route names carry no patient data.
void recordNavigationBreadcrumb(const QString& from, const QString& to);

// Whether "crashpad_handler.exe" lies in `executableFolder`.
bool hasCrashpadHandler(const QString& executableFolder);
// Sends the one warning about the missing native crash handler; failures are ignored.
QCoro::Task<> reportMissingCrashHandler(CrashReporter& reporter);
// Run once after start-up. Only a build whose native crashes go to a separate handler program
// (Windows) can miss it; elsewhere the handler lives in the process and nothing is sent.
QCoro::Task<> checkNativeCrashHandler(CrashReporter& reporter, const QString& executableFolder);

}  // namespace tirva
