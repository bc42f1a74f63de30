#pragma once

#include "app/connectors/url_protocol.h"
#include "app/ui/screen_state.h"

#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class LanguageState;
class PreferencesStore;
class ScreenNavigation;
class SecureStore;
class ToastSink;

// What the API-integration screen works with. The URL protocol, the import watcher and the
// configuration backup belong to the run and come as functions.
struct ApiIntegrationDependencies {
  ScreenNavigation& navigator;
  LanguageState& languageState;
  ToastSink& toasts;
  Clock& clock;
  PreferencesStore& preferences;
  SecureStore& secureStore;
  std::function<QCoro::Task<UrlProtocolStatus>()> registerProtocol;
  std::function<QCoro::Task<UrlProtocolStatus>()> queryProtocol;
  // Lets the import watcher follow a new automation mode.
  std::function<QCoro::Task<>()> reloadImportWatcher;
  // The debounced cloud backup of the "api_integration" settings.
  std::function<void()> scheduleBackup;
};

// "ApiIntegrationScreen" for the route "/api-integrations/configuration".
QList<ScreenStateFactory> apiIntegrationScreenStates(const ApiIntegrationDependencies& deps);

}  // namespace tirva
