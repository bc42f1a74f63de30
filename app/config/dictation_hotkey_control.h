#pragma once

#include "app/config/hotkey_config.h"

#include <qcoro/qcorotask.h>

namespace tirva {

// What the hotkey settings see of the running dictation into the focused field: its key
// watch and how it is triggered. The dictation service registers itself while it runs; the
// settings only store the values when none is registered.
class DictationHotkeyControl {
public:
  virtual ~DictationHotkeyControl() = default;

  // Stops watching the dictation hotkey (while another key is being chosen).
  virtual void stopMonitoring() = 0;
  // Stores `hotkey` and watches it; throws what failed.
  virtual QCoro::Task<> updateHotkey(HotkeyConfig hotkey) = 0;
  // Switches the running dictation and stores the mode; throws what failed.
  virtual QCoro::Task<> updateTriggerMode(SpeechToCursorTriggerMode mode) = 0;

  // The registered control of the process; null when none runs.
  static DictationHotkeyControl* active();
  static void setActive(DictationHotkeyControl* control);
};

}  // namespace tirva
