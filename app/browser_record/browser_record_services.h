#pragma once

#include "app/documentation/category_configuration_service.h"
#include "app/ui/screen_state.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ActiveCdpConnection;
class CdpClient;
class CdpPatientValidator;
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

// The patient detection's browser reading: the test page makes its connection the active one,
// so that the name and e-mail tests read the way the patient hotkey does.
struct BrowserPatientReading {
  ActiveCdpConnection& connection;
  CdpPatientValidator& validator;
};

// "CdpConfigurationScreen", "CdpTestScreen".
QList<ScreenStateFactory> browserRecordScreenStates(const BrowserRecordDependencies& deps,
                                                    const BrowserPatientReading& reading);

}  // namespace tirva
