/*
 * Passes each pushed or replacing route to one check, which asks for the backup when that route's
 * name is exactly "/home".
 */
#include "app/backup/startup_backup_trigger.h"

#include "app/backup/config_auto_backup.h"

namespace tirva {

void StartupBackupTrigger::didPush(const Route& route, const Route*) {
  homeShown(route);
}

void StartupBackupTrigger::didReplace(const Route& route, const Route&) {
  homeShown(route);
}

void StartupBackupTrigger::homeShown(const Route& route) {
  if (route.name == QLatin1String("/home")) backup_.startupBackup();
}

}  // namespace tirva
