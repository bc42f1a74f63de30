/*
 * Wires the documentation features into one object that the profile and text-block screens share.
 * Repositories and services are built on the hosted client, and the notifiers on top of them
 * outlive a single screen, so a page opened again finds their state. Sign-out resets both
 * notifiers, and the factories at the end create the screen states against this same object.
 */
#include "app/documentation/documentation_services.h"

#include "app/documentation/category_configuration_service.h"
#include "app/documentation/category_configurations_state.h"
#include "app/documentation/findings_categories_screen_state.h"
#include "app/documentation/text_blocks_screen_state.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/ui/toast_sink.h"

namespace tirva {

// Members are initialised in the order the class declares them: findingsRepository_ has to stay
// ahead of findingsTemplates_, and outputModeService_ ahead of outputMode_, because each notifier
// takes the other as an argument.
DocumentationServices::DocumentationServices(ScreenNavigation& navigator,
                                             LanguageState& languageState, ToastSink& toasts,
                                             Clock& clock, PreferencesStore& preferences,
                                             HostedClient& client,
                                             CategoryConfigurationsState& categories,
                                             QObject* parent)
    : QObject(parent),
      navigator_(navigator),
      languageState_(languageState),
      toasts_(toasts),
      clock_(clock),
      preferences_(preferences),
      client_(client),
      categories_(categories),
      findingsRepository_(client),
      findingsTemplates_(findingsRepository_),
      outputModeService_(client),
      outputMode_(outputModeService_),
      snippets_(client) {
  connect(&client_.auth(), &HostedAuth::authStateChanged, this, [this](AuthChangeEvent event) {
    if (event != AuthChangeEvent::signedOut) return;
    findingsTemplates_.reset();
    outputMode_.reset();
  });
}

void DocumentationServices::showToast(const QString& kind, const QString& title,
                                      const QString& message) const {
  toasts_.showToast(kind, title, message, kToastDurationMs);
}

// Both steps are needed. With only the state marked stale, its next load would be answered from
// the service's process-wide cache, which still holds the list from before the profile change.
void DocumentationServices::refreshCategories() {
  CategoryConfigurationService::clearCache();
  categories_.invalidate();
}

QList<ScreenStateFactory> documentationScreenStates(DocumentationServices& services) {
  // The factories keep this pointer, so the services must outlive the returned list and its
  // copies.
  DocumentationServices* s = &services;
  return {
      {QStringLiteral("FindingsCategoriesScreen"),
       [s](const QVariant&) { return new FindingsCategoriesScreenState(*s); }},
      {QStringLiteral("TextBlocksScreen"),
       [s](const QVariant&) { return new TextBlocksScreenState(*s); }},
  };
}

}  // namespace tirva
