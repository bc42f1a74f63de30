#pragma once

#include "app/ui/screen_navigation.h"

namespace tirva {

// Turns every change of the navigator into a breadcrumb of the crash reporter.
class CrashNavigationObserver final : public NavigatorObserver {
public:
  void didPush(const Route& route, const Route* previous) override;
  void didReplace(const Route& route, const Route& old) override;
  void didPop(const Route& route, const Route* previous) override;
};

}  // namespace tirva
