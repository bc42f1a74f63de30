#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/log/action_log.h"
#include "native/uidrive/platform/platform.h"

// Picking a window by a click of the user, and describing a window by its title and process.
namespace uidrive {

// The top-level window under the user's next left-button press (the press is kept from it):
// the window at the point, climbed through its parents and owners. 0 when no press comes or
// no window lies there.
WindowHandle findWindowByClick(Platform& platform);

// Fills the record with the window's handle, title (at most 255 units) and the file name of
// its process's image ("Unknown" when the process cannot be opened or its path read). -2 for
// a null window or record.
int getWindowInfo(Platform& platform, ActionLog& log, WindowHandle window, NativeWindowInfo* info);

}  // namespace uidrive
