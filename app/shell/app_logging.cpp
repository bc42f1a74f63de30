/*
 * Installs empty handlers for both log paths, unless a development build finds the switch set,
 * even to an empty value.
 */
#include "app/shell/app_logging.h"

#include "app/platform/base/log.h"

#include <QtGlobal>

namespace tirva {

void installApplicationLogging(BuildKind build) {
  if (build == BuildKind::development && qEnvironmentVariableIsSet("TIRVA_CONSOLE_LOG")) return;
  setLogHook([](LogLevel, const QString&) {});
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

}  // namespace tirva
