#pragma once

#include "app/ui/screen_navigation.h"

namespace tirva {

class ConfigAutoBackup;

// Asks for the start-up backup when the home screen comes up: "/home" pushed or put in place
// of another route (the sign-in screens reach it by replacement). The backup runs once per run
// whatever the number of calls.
class StartupBackupTrigger final : public NavigatorObserver {
public:
  explicit StartupBackupTrigger(ConfigAutoBackup& backup) : backup_(backup) {}

  void didPush(const Route& route, const Route* previous) override;
  void didReplace(const Route& route, const Route& old) override;

private:
  void homeShown(const Route& route);

  ConfigAutoBackup& backup_;
};

}  // namespace tirva
