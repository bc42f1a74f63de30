#pragma once

#include "app/documentation/findings_template_repository.h"
#include "app/documentation/findings_templates_notifier.h"
#include "app/documentation/output_mode_notifier.h"
#include "app/documentation/output_mode_service.h"
#include "app/documentation/user_snippet_repository.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tirva {

class CategoryConfigurationsState;
class Clock;
class HostedClient;
class LanguageState;
class PreferencesStore;
class ScreenNavigation;
class ToastSink;

// What the profile and text-block screens work with, and the state holders they share with the
// rest of the run: the findings templates and the writing style. Both holders forget the user's
// data at sign-out.
class DocumentationServices : public QObject {
  Q_OBJECT
public:
  static constexpr int kToastDurationMs = 3000;

  DocumentationServices(ScreenNavigation& navigator, LanguageState& languageState,
                        ToastSink& toasts, Clock& clock, PreferencesStore& preferences,
                        HostedClient& client, CategoryConfigurationsState& categories,
                        QObject* parent = nullptr);

  ScreenNavigation& navigator() const { return navigator_; }
  LanguageState& languageState() const { return languageState_; }
  Clock& clock() const { return clock_; }
  PreferencesStore& preferences() const { return preferences_; }
  HostedClient& client() const { return client_; }
  FindingsTemplatesNotifier& findingsTemplates() { return findingsTemplates_; }
  OutputModeNotifier& outputMode() { return outputMode_; }
  UserSnippetRepository& snippets() { return snippets_; }

  // A toast at the top of the window; the message, when given, is its second line.
  void showToast(const QString& kind, const QString& title, const QString& message = {}) const;
  // After a profile change: the next reader of the categories loads them again.
  void refreshCategories();

private:
  ScreenNavigation& navigator_;
  LanguageState& languageState_;
  ToastSink& toasts_;
  Clock& clock_;
  PreferencesStore& preferences_;
  HostedClient& client_;
  CategoryConfigurationsState& categories_;
  FindingsTemplateRepository findingsRepository_;
  FindingsTemplatesNotifier findingsTemplates_;
  OutputModeService outputModeService_;
  OutputModeNotifier outputMode_;
  UserSnippetRepository snippets_;
};

// The states of the profile page and the text-block screen, by the route table's screen names.
QList<ScreenStateFactory> documentationScreenStates(DocumentationServices& services);

}  // namespace tirva
