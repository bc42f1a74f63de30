/*
 * Turns a server mode into the text shown for it, and a stored name back into its mode.
 */
#include "app/settings/page/server_mode_label.h"

#include <QUrl>

namespace tirva {

namespace {

// serverModeFromName finds only the modes listed here, so a new mode needs an entry here as well
// as a case in displayName.
constexpr ServerMode kModes[] = {ServerMode::production, ServerMode::staging, ServerMode::dev,
                                 ServerMode::local};

QString displayName(ServerMode mode) {
  switch (mode) {
    case ServerMode::production:
      return QStringLiteral("Production");
    case ServerMode::staging:
      return QStringLiteral("Staging");
    case ServerMode::dev:
      return QStringLiteral("Dev");
    case ServerMode::local:
      return QStringLiteral("Local");
  }
  return {};
}

}  // namespace

QString serverModeLabel(ServerMode mode) {
  // QUrl::port() gives -1 when the URL names no port, so the local base URL has to spell its port
  // out.
  const QUrl base(AppConfig::baseApiUrl(mode));
  const QString host = mode == ServerMode::local
                           ? base.host() + QLatin1Char(':') + QString::number(base.port())
                           : base.host();
  return displayName(mode) + QStringLiteral(" (") + host + QLatin1Char(')');
}

std::optional<ServerMode> serverModeFromName(const QString& name) {
  for (ServerMode mode : kModes) {
    if (serverModeName(mode) == name) return mode;
  }
  return std::nullopt;
}

}  // namespace tirva
