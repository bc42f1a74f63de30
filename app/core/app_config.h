#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// Which instance of the maker's backend the application talks to.
enum class ServerMode { production, staging, dev, local };

// "production", "staging", "dev" or "local": the stored text of a mode.
QString serverModeName(ServerMode mode);
// "ServerMode.production" and so on.
QString toString(ServerMode mode);

// The process-wide server mode and the two backend bases derived from it at each use.
// Bases carry no trailing "/"; callers append paths that begin with "/".
class AppConfig {
public:
  static inline const QString kServerModeKey = QStringLiteral("server_mode");
  static inline const QString kLegacyDevModeKey = QStringLiteral("dev_mode_enabled");

  // Loads the stored mode, migrating the legacy boolean once. Throws when the store fails.
  static QCoro::Task<> initialize(PreferencesStore& preferences);
  // Switches at once, then stores the mode.
  static QCoro::Task<> setServerMode(PreferencesStore& preferences, ServerMode mode);

  static ServerMode serverMode();
  static QString baseApiUrl();
  static QString baseWsUrl();
  static QString baseApiUrl(ServerMode mode);
  static QString baseWsUrl(ServerMode mode);

  // Points the local mode at a stand-in on another port, so test processes can run in
  // parallel, each against its own stand-in. Pass nullopt to restore the default.
  static void setLocalPortForTesting(std::optional<quint16> port);
  // Back to the state of a fresh process.
  static void resetForTesting();
};

}  // namespace tirva
