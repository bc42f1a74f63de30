/*
 * Holds one process-wide, non-owning pointer that setActive overwrites and active returns, so
 * passing null clears it.
 */
#include "app/config/dictation_hotkey_control.h"

namespace tirva {

namespace {
DictationHotkeyControl* activeControl = nullptr;
}  // namespace

DictationHotkeyControl* DictationHotkeyControl::active() {
  return activeControl;
}

void DictationHotkeyControl::setActive(DictationHotkeyControl* control) {
  activeControl = control;
}

}  // namespace tirva
