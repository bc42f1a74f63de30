#include "app/backup/backup_services.h"

namespace tirva {

BackupServices::BackupServices(Clock& clock, PreferencesStore& preferences, HostedClient& client,
                               AutomationDataService& setup,
                               std::unique_ptr<MachineIdentitySource> machineSource)
    : machine(std::move(machineSource)),
      identity(*machine, preferences),
      sync(client, identity),
      exporter(clock, preferences, setup),
      autoBackup(clock, exporter, sync, identity),
      restore(preferences, setup, [this](const QString& type) { autoBackup.schedule(type); }),
      cloudRestore(sync, restore),
      presets(client) {}

}  // namespace tirva
