/*
 * Supplies the factories that create the two screens' states, each allocated over the shared
 * services and handed back right after its initial load is started. The factories keep the
 * services by reference, so the services must outlive the returned list and its copies.
 */
#include "app/sequence_execution/sequence_execution_services.h"

#include "app/sequence_execution/group_configuration_screen_state.h"
#include "app/sequence_execution/sequence_execution_screen_state.h"

#include <QDebug>

namespace tirva {

QList<ScreenStateFactory> sequenceExecutionScreenStates(SequenceExecutionServices& services) {
  return {{QStringLiteral("SequenceExecutionScreen"),
           [&services](const QVariant&) {
             auto* state = new SequenceExecutionScreenState(services);
             state->initialize();
             return state;
           }},
          {QStringLiteral("GroupConfigurationScreen"), [&services](const QVariant& arguments) {
             GroupConfigurationInputs inputs;
             try {
               // A throw skips this assignment, so inputs stays default-constructed and the screen
               // still opens.
               inputs = groupConfigurationInputs(arguments);
             } catch (const std::exception& error) {
               qWarning().noquote()
                   << "Group configuration opened with an unreadable sequence:" << error.what();
             }
             auto* state = new GroupConfigurationScreenState(services, std::move(inputs));
             GroupConfigurationScreenState::loadStored(state);
             return state;
           }}};
}

}  // namespace tirva
