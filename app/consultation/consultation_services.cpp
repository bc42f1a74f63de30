#include "app/consultation/consultation_services.h"

#include "app/consultation/conversation_page_state.h"

namespace tirva {

ConsultationWiring::ConsultationWiring(ConsultationPlatform platform)
    : quickTemplates_(platform.client),
      recategorization_(platform.clock, platform.client, platform.apiBase),
      services_{platform,
                wordImports_,
                quickTemplates_,
                recategorization_,
                [&client = platform.client](QString templateId) {
                  return fetchBoundTemplate(client, std::move(templateId));
                },
                {}} {}

QList<ScreenStateFactory> ConsultationWiring::screenStates() {
  ConsultationServices* services = &services_;
  return {{QStringLiteral("ConversationPage"), [services](const QVariant& arguments) {
             return new ConversationPageState(
                 *services, ConsultationParameters::fromRouteArguments(arguments));
           }}};
}

}  // namespace tirva
