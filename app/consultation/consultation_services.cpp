/*
 * Builds the long-lived holders of the consultation screens from the platform and bundles them in
 * one services object. That object refers to the holders instead of copying them, so each screen
 * state made by the factory works on the same ones.
 */
#include "app/consultation/consultation_services.h"

#include "app/consultation/conversation_page_state.h"

namespace tirva {

ConsultationWiring::ConsultationWiring(ConsultationPlatform platform)
    : quickTemplates_(platform.client),
      recategorization_(platform.clock, platform.client, platform.httpBase),
      doctorNames_(platform.client),
      usageEvents_(platform.clock, platform.client, platform.httpBase),
      noAudioWarning_(platform.preferences),
      warningSounds_(platform.desktop, platform.noAudioCueFile),
      services_{platform,
                wordImports_,
                quickTemplates_,
                recategorization_,
                usageEvents_,
                noAudioWarning_,
                warningSounds_,
                [&client = platform.client](QString templateId) {
                  return fetchBoundTemplate(client, std::move(templateId));
                },
                {},
                {flushEdits_, doctorNames_, &unavailableSendFlow_},
                {}} {}

// The factory keeps a pointer to services_, so this object must outlive it and each state it
// makes. Each call creates a new state from that call's route arguments.
QList<ScreenStateFactory> ConsultationWiring::screenStates() {
  ConsultationServices* services = &services_;
  return {{QStringLiteral("ConversationPage"), [services](const QVariant& arguments) {
             return new ConversationPageState(
                 *services, ConsultationParameters::fromRouteArguments(arguments));
           }}};
}

}  // namespace tirva
