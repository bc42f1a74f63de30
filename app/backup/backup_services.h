#pragma once

#include "app/backup/cloud_restore_flow.h"
#include "app/backup/config_auto_backup.h"
#include "app/backup/config_exporter.h"
#include "app/backup/config_restore_service.h"
#include "app/backup/device_identity.h"
#include "app/backup/pvs_preset_service.h"
#include "app/backup/supabase_config_sync.h"
#include "app/platform/system/machine_identity.h"

#include <memory>

namespace tirva {

class AutomationDataService;
class Clock;
class HostedClient;
class PreferencesStore;

// The cloud backup, restore, proposal and preset services of one run, wired together. The
// composition root creates it once the hosted client exists; the configuration store's save
// follow-up calls `autoBackup.scheduleNative`; the home screen asks for the start-up backup.
struct BackupServices {
  BackupServices(Clock& clock, PreferencesStore& preferences, HostedClient& client,
                 AutomationDataService& setup, std::unique_ptr<MachineIdentitySource> machine,
                 ConfigRestoreService::ReloadImport reloadImport = {});

  std::unique_ptr<MachineIdentitySource> machine;
  DeviceIdentity identity;
  SupabaseConfigSync sync;
  ConfigExporter exporter;
  ConfigAutoBackup autoBackup;
  ConfigRestoreService restore;
  CloudRestoreFlow cloudRestore;
  PvsPresetService presets;
};

}  // namespace tirva
