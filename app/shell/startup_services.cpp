#include "app/shell/startup_services.h"

#include "app/crash/crash_reporter.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/shell/provider_container.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>

namespace tirva {

DiagnosticBreadcrumbLogger::DiagnosticBreadcrumbLogger(const Clock& clock, PathResolver resolvePath)
    : clock_(clock), resolvePath_(std::move(resolvePath)) {}

void DiagnosticBreadcrumbLogger::warmUp() {
  if (resolved_) return;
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

void DiagnosticBreadcrumbLogger::mark(const QString& area, const QString& event,
                                      const QString& message) {
  warmUp();
  if (path_.isEmpty()) return;
  QFile file(path_);
  if (!file.open(QIODevice::Append | QIODevice::Text)) return;
  file.write(QStringLiteral("%1 [%2] %3: %4\n")
                 .arg(clock_.now().toString(Qt::ISODateWithMs), area, event, message)
                 .toUtf8());
}

QCoro::Task<> SpeechToCursor::initialize() {
  logInfo(
      QStringLiteral("[SpeechToCursor] Initialized with hotkey: Strg+F7 triggerMode=holdToTalk"));
  co_return;
}

QCoro::Task<> SpeechToCursor::dispose() {
  logInfo(QStringLiteral("[SpeechToCursor] Disposing service..."));
  paste_ = nullptr;
  disposed_ = true;
  co_return;
}

bool pasteIntoFocusedField() {
  QObject* focused = QGuiApplication::focusObject();
  if (!focused || focused->metaObject()->indexOfMethod("paste()") < 0) return false;
  return QMetaObject::invokeMethod(focused, "paste");
}

void disposeAppServices(AppServices& services) {
  // Started in order and not waited for; none of them suspends before it has let go.
  if (services.hotkey && !services.hotkey->isDisposed()) services.hotkey->dispose();
  if (services.speechToCursor && !services.speechToCursor->isDisposed())
    services.speechToCursor->dispose();
  if (services.disposeGdtImport) std::exchange(services.disposeGdtImport, nullptr)();
  GlobalProviderContainer::disposeProviderContainer();
}

}  // namespace tirva
