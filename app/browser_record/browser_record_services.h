#pragma once

#include "app/documentation/category_configuration_service.h"
#include "app/ui/screen_state.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CdpClient;
class CdpService;
class Clock;
class LanguageState;
class PreferencesStore;
class ScreenNavigation;
class ToastSink;

// What the browser-record configuration works with. The DevTools endpoint, the categories and
// the backup belong to the run and come as functions.
struct BrowserRecordDependencies {
  ScreenNavigation& navigator;
  LanguageState& languageState;
  ToastSink& toasts;
  Clock& clock;
  PreferencesStore& preferences;
  CdpService& cdpService;  // the run's one holder of the saved browser settings
  // A new, unconnected client on the browser's DevTools endpoint.
  std::function<std::shared_ptr<CdpClient>()> makeClient;
  // Whether the endpoint answers its tab list.
  std::function<QCoro::Task<bool>()> checkConnection;
  std::function<std::optional<CategoryList>()> cachedCategories;
  std::function<QCoro::Task<CategoryList>()> loadCategories;
  // The debounced cloud backup of the "cdp" settings.
  std::function<void()> scheduleBackup;
};

// "CdpConfigurationScreen".
QList<ScreenStateFactory> browserRecordScreenStates(const BrowserRecordDependencies& deps);

}  // namespace tirva
