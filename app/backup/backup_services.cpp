/*
 * Creates the backup services in the order the struct declares them, which must keep each service
 * after those it uses.
 */
#include "app/backup/backup_services.h"

namespace tirva {

// The parameter is not called `machine` because that would hide the member, and `*machine` would
// then read the moved-from pointer. The schedule callback captures `this`, so the object must stay
// in place.
BackupServices::BackupServices(Clock& clock, PreferencesStore& preferences, HostedClient& client,
                               AutomationDataService& setup,
                               std::unique_ptr<MachineIdentitySource> machineSource,
                               ConfigRestoreService::ReloadImport reloadImport)
    : machine(std::move(machineSource)),
      identity(*machine, preferences),
      sync(client, identity),
      exporter(clock, preferences, setup),
      autoBackup(clock, exporter, sync, identity),
      restore(
          preferences, setup, [this](const QString& type) { autoBackup.schedule(type); },
          std::move(reloadImport)),
      cloudRestore(sync, restore),
      presets(client) {}

}  // namespace tirva
