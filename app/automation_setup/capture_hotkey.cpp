/*
 * Builds three callbacks that each look up the active hotkey service when called, so they hold no
 * pointer to a service that may since have gone.
 */
#include "app/automation_setup/capture_hotkey.h"

#include "app/config/hotkey_config.h"
#include "app/patients/hotkey_service.h"

namespace tirva {

CaptureHotkey activeTransferHotkey() {
  return {[](std::function<void()> handler) {
            HotkeyService* hotkeys = HotkeyService::active();
            // Without a service the handler is dropped and divert answers false.
            if (hotkeys) hotkeys->setAlternateHandler(std::move(handler));
            return hotkeys != nullptr;
          },
          [] {
            if (HotkeyService* hotkeys = HotkeyService::active()) hotkeys->clearAlternateHandler();
          },
          []() -> QString {
            HotkeyService* hotkeys = HotkeyService::active();
            return hotkeys ? hotkeyLabel(hotkeys->hotkey()) : QString();
          }};
}

}  // namespace tirva
