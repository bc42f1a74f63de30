#pragma once

#include <QString>

#include <functional>

namespace tirva {

// The global transfer hotkey as the capture borrows it. `divert` hands presses to the handler
// and answers false when no hotkey service exists; `restore` gives the presses back to the
// normal flow; `label` is the hotkey's display text.
struct CaptureHotkey {
  std::function<bool(std::function<void()> handler)> divert;
  std::function<void()> restore;
  std::function<QString()> label;
};

// The transfer hotkey of the process's hotkey service, whichever exists at the time of a call.
CaptureHotkey activeTransferHotkey();

}  // namespace tirva
