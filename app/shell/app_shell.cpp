/*
 * Ties the navigator observers to the lifetime of the shell and holds the GDT import back until
 * the stored automation mode is known. The observers are members registered by address, and the
 * destructor still calls the navigator, so the navigator must outlive the shell.
 */
#include "app/shell/app_shell.h"

#include "app/config/hotkey_preferences.h"
#include "app/platform/base/log.h"
#include "app/shell/navigator.h"
#include "app/transfer/gdt_file_watcher_service.h"

namespace tirva {

AppShell::AppShell(Navigator& navigator, DeepLinkQueue& deepLinks, Clock& clock,
                   PreferencesStore& preferences, StartGdtImport startGdtImport,
                   std::function<void()> onDispose)
    : navigator_(navigator),
      preferences_(preferences),
      startGdtImport_(std::move(startGdtImport)),
      onDispose_(std::move(onDispose)),
      homeReached_(deepLinks, clock) {
  navigator.addObserver(&routeObserver_);
  navigator.addObserver(&homeReached_);
  navigator.addObserver(&crashBreadcrumbs_);
}

AppShell::~AppShell() {
  // The observers leave in reverse order before onDispose_ runs, so a navigation during shutdown
  // no longer reaches them.
  navigator_.removeObserver(&crashBreadcrumbs_);
  navigator_.removeObserver(&homeReached_);
  navigator_.removeObserver(&routeObserver_);
  if (onDispose_) onDispose_();
}

QCoro::Task<> AppShell::afterFirstFrame() {
  // Nothing of `this` after the first wait: the shell may close meanwhile.
  const StartGdtImport startGdtImport = startGdtImport_;
  const QString mode = co_await HotkeyPreferences::loadAutomationMode(preferences_);
  if (!GDTFileWatcherService::isWatchingMode(mode)) co_return;
  logInfo(QStringLiteral("Main: Initializing GDT file watcher service (post-frame) for mode: ") +
          mode);
  // Calls the local copy, because startGdtImport_ may have gone with the shell.
  if (startGdtImport) co_await startGdtImport();
}

}  // namespace tirva
