/*
 * Maps the stored targets to the action editor's choices: loadActionTargets awaits the setup and
 * passes its targets to the synchronous actionTargetChoices, or returns an empty list without a
 * setup.
 */
#include "app/sequence_editor/action_targets.h"

#include "app/config/automation_data_service.h"

namespace tirva {

QList<ActionTargetChoice> actionTargetChoices(const Json& targets) {
  QList<ActionTargetChoice> choices;
  if (!targets.is_object()) return choices;
  for (const auto& [id, entry] : targets.items()) {
    const QString targetId = QString::fromStdString(id);
    const auto name = entry.is_object() ? entry.find("friendlyName") : entry.end();
    // A missing, non-text or empty name falls back to the id; is_object comes first because only
    // then is the iterator meaningful.
    const bool named = entry.is_object() && name != entry.end() && name->is_string() &&
                       !name->get<std::string>().empty();
    choices.append({targetId, named ? name->get<QString>() : targetId});
  }
  return choices;
}

QCoro::Task<QList<ActionTargetChoice>> loadActionTargets(AutomationDataService& data) {
  const std::optional<SetupData> setup = co_await data.loadSetupData();
  co_return setup ? actionTargetChoices(setup->targets) : QList<ActionTargetChoice>{};
}

}  // namespace tirva
