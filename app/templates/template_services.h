#pragma once

#include "app/templates/quick_template_repository.h"
#include "app/templates/template_apply_service.h"
#include "app/ui/screen_state.h"

#include <QList>

#include <functional>

namespace tirva {

class CategoryConfigurationsState;
class Clock;
class HostedClient;
class LanguageState;
class PatientFormService;
class RecordingStateNotifier;
class ScreenNavigation;

// The form and the recording session of the open consultation.
struct OpenConsultation {
  PatientFormService& form;
  RecordingStateNotifier& session;
};

// What the quick-template panel and editor work with. The consultation screen embeds the panel
// (QML `QuickTemplatePanel` of Tirva.Templates, state "QuickTemplatePanel") and uses
// `applyService` itself for a letter's template.
class TemplateServices {
public:
  struct Dependencies {
    ScreenNavigation& navigation;
    const LanguageState& language;
    Clock& clock;
    HostedClient& client;
    CategoryConfigurationsState& categories;
    TemplateFillServices fill;
    // Throws while there is none (the state container's recording is not composed yet, or
    // was disposed).
    std::function<OpenConsultation()> consultation;
  };

  explicit TemplateServices(Dependencies dependencies);

  ScreenNavigation& navigation() const { return dependencies_.navigation; }
  const LanguageState& language() const { return dependencies_.language; }
  Clock& clock() const { return dependencies_.clock; }
  CategoryConfigurationsState& categories() const { return dependencies_.categories; }
  OpenConsultation consultation() const { return dependencies_.consultation(); }
  QuickTemplateRepository& repository() { return repository_; }
  const TemplateApplyService& applyService() const { return applyService_; }

private:
  Dependencies dependencies_;
  QuickTemplateRepository repository_;
  TemplateApplyService applyService_;
};

// The state of the quick-template panel, under the name "QuickTemplatePanel".
QList<ScreenStateFactory> templateScreenStates(TemplateServices& services);

}  // namespace tirva
