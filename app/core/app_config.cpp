/*
 * Keeps one server mode for the process and builds the backend addresses from it. initialize fills
 * the mode from the preferences and setServerMode changes it; before either, it is production. The
 * address getters without arguments read the mode on each call, so a switch shows in the next
 * address built, while strings handed out earlier keep the old host.
 */
#include "app/core/app_config.h"

#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

namespace tirva {

namespace {

struct ProcessState {
  ServerMode mode = ServerMode::production;
  std::optional<quint16> localPortOverride;
};

// The function-local static is built on the first call, so it is ready even for code that runs
// during static initialisation.
ProcessState& state() {
  static ProcessState processState;
  return processState;
}

// Local would fall into the default branch, but both callers handle it before they get here.
QString hostedHost(ServerMode mode) {
  switch (mode) {
    case ServerMode::staging:
      return QStringLiteral(TIRVA_BACKEND_STAGING_HOST);
    case ServerMode::dev:
      return QStringLiteral(TIRVA_BACKEND_DEV_HOST);
    default:
      return QStringLiteral(TIRVA_BACKEND_PRODUCTION_HOST);
  }
}

QString localAuthority() {
  const auto port = state().localPortOverride;
  return QStringLiteral("127.0.0.1:") +
         (port ? QString::number(*port) : QStringLiteral(TIRVA_LOCAL_BACKEND_PORT));
}

// Matching is exact and case-sensitive, so "Staging" or an unknown text gives production.
ServerMode modeFromStoredText(const QString& text) {
  if (text == QLatin1String("staging")) return ServerMode::staging;
  if (text == QLatin1String("dev")) return ServerMode::dev;
  if (text == QLatin1String("local")) return ServerMode::local;
  return ServerMode::production;
}

}  // namespace

QString serverModeName(ServerMode mode) {
  switch (mode) {
    case ServerMode::production:
      return QStringLiteral("production");
    case ServerMode::staging:
      return QStringLiteral("staging");
    case ServerMode::dev:
      return QStringLiteral("dev");
    case ServerMode::local:
      return QStringLiteral("local");
  }
  return QStringLiteral("production");
}

QString toString(ServerMode mode) {
  return QStringLiteral("ServerMode.") + serverModeName(mode);
}

QString AppConfig::baseApiUrl(ServerMode mode) {
  if (mode == ServerMode::local) return QStringLiteral("http://") + localAuthority();
  return QStringLiteral("https://") + hostedHost(mode);
}

QString AppConfig::baseWsUrl(ServerMode mode) {
  if (mode == ServerMode::local) return QStringLiteral("ws://") + localAuthority();
  return QStringLiteral("wss://") + hostedHost(mode);
}

ServerMode AppConfig::serverMode() {
  return state().mode;
}
QString AppConfig::baseApiUrl() {
  return baseApiUrl(serverMode());
}
QString AppConfig::baseWsUrl() {
  return baseWsUrl(serverMode());
}

QCoro::Task<> AppConfig::initialize(PreferencesStore& preferences) {
  const std::optional<QString> stored = co_await preferences.getString(kServerModeKey);
  if (!stored) {
    const std::optional<bool> legacyDev = co_await preferences.getBool(kLegacyDevModeKey);
    if (legacyDev.value_or(false)) {
      state().mode = ServerMode::dev;
      // The new key is written before the legacy one is removed: if the write throws, the legacy
      // key is still there for the next start, and once the new key is stored, the legacy one is
      // no longer read.
      co_await preferences.setString(kServerModeKey, serverModeName(ServerMode::dev));
      co_await preferences.remove(kLegacyDevModeKey);
      logInfo(QStringLiteral("AppConfig: Migrated from dev_mode_enabled to server_mode"));
    }
  } else {
    state().mode = modeFromStoredText(*stored);
  }
  if (state().mode != ServerMode::production) {
    logInfo(QStringLiteral("AppConfig: Server mode = ") + serverModeName(state().mode) +
            QStringLiteral(" - using ") + baseApiUrl());
  }
}

QCoro::Task<> AppConfig::setServerMode(PreferencesStore& preferences, ServerMode mode) {
  // Set before the first suspension, so a failing write still leaves the new mode in force in this
  // process.
  state().mode = mode;
  co_await preferences.setString(kServerModeKey, serverModeName(mode));
  logInfo(QStringLiteral("AppConfig: Server mode set to ") + serverModeName(mode));
}

void AppConfig::setLocalPortForTesting(std::optional<quint16> port) {
  state().localPortOverride = port;
}

void AppConfig::resetForTesting() {
  state() = ProcessState{};
}

}  // namespace tirva
