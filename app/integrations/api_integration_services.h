#pragma once

#include "app/connectors/links/url_protocol.h"
#include "app/documentation/category_configuration_service.h"
#include "app/ui/screen_state.h"

#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class FhirExportStatusNotifier;
class LanguageState;
class PreferencesStore;
class ScreenNavigation;
class SecureStore;
class T2medContextStore;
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
  // One each per process: the FHIR system's latest context and the outcome of its last send.
  T2medContextStore& t2medContexts;
  FhirExportStatusNotifier& fhirStatus;
  std::function<QCoro::Task<UrlProtocolStatus>()> registerProtocol;
  std::function<QCoro::Task<UrlProtocolStatus>()> queryProtocol;
  // Lets the import watcher follow a new automation mode.
  std::function<QCoro::Task<>()> reloadImportWatcher;
  // The debounced cloud backup of the "api_integration" settings.
  std::function<void()> scheduleBackup;
  // The user's documentation categories: the cached list, else a load.
  std::function<QCoro::Task<CategoryList>()> loadCategories;
};

// Hands a card the URL protocol's status without holding up its form (the check runs a
// program), unless the card has gone or a newer status, its own registration's, came first.
template <typename Card>
QCoro::Task<> checkUrlProtocol(StateGuard<Card> card, const ApiIntegrationDependencies& deps) {
  const UrlProtocolStatus protocol = co_await deps.queryProtocol();
  if (card && !card->protocolChecked()) card->takeCheckedProtocol(protocol);
}

// "ApiIntegrationScreen" for the route "/api-integrations/configuration", and the home
// screen's practitioner switcher ("DuriaPractitionerSwitcher").
QList<ScreenStateFactory> apiIntegrationScreenStates(const ApiIntegrationDependencies& deps);

// The switcher's part for the home screen's app bar (`ScreenServices::addPagePart`).
inline const QString kHomeAppBarPlace = QStringLiteral("homeAppBar");
inline const QString kPractitionerSwitcherQml =
    QStringLiteral("qrc:/Tirva/Integrations/DuriaPractitionerSwitcher.qml");

}  // namespace tirva
