/*
 * Replaces two sections of the stored configuration by loading the whole setup, changing it in
 * memory and saving it whole, which is how the sections not named here survive.
 */
#include "app/sequence_execution/sequence_save.h"

#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/platform/errors.h"

namespace tirva {

QCoro::Task<> saveSequenceWithGroups(AutomationDataService& data, QList<SequenceAction> sequence,
                                     GroupExecutionConfig groups) {
  std::optional<SetupData> setup = co_await data.loadSetupData();
  if (!setup && automationConfigFileExists())
    throw StorageError(QStringLiteral("The automation configuration cannot be read"));
  // Reached without a setup only when no configuration file exists, so nothing stored is lost by
  // starting empty.
  SetupData next = setup.value_or(SetupData{});
  next.sequence = sequenceToJson(sequence);
  next.groupExecutionConfig = groups.hasEntries() ? std::optional(groups) : std::nullopt;
  if (!co_await data.saveLocalConfig(std::move(next)))
    throw StorageError(QStringLiteral("The automation configuration could not be written"));
}

}  // namespace tirva
