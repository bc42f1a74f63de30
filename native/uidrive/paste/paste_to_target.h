#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/frame/library.h"

// Pasting the clipboard's text, or sending a text, into a target. Each uses its window
// argument, or the default target window for 0; -2 without either.
namespace uidrive {

constexpr int kDefaultPasteWaitMs = 150;

// Ctrl+V to whatever has the focus; nothing is clicked or looked up.
int pasteToTargetSimple(Library& library, const TargetInfo* target, WindowHandle window);

// Clicks the target, reads its value, pastes, and watches the value until the paste changed it:
// what changed holds the second half of the clipboard text or is a part of it (line breaks
// compared as one, whatever their form). 0 then, so the keys have arrived; -3 at the time-out
// (kDefaultPasteWaitMs below 1), for a field without a value and for one the paste left as it
// was (the keys may still be queued); -4 on Escape, -1 when the target is not found (before
// anything is pasted), or the click's failure.
int pasteToTargetWithVerifyEx(Library& library, const TargetInfo* target, WindowHandle window,
                              int timeoutMs);

// Sets the control's text by window message (mode 1 inserts at the caret, any other replaces
// all): 0 whatever the control answered, -1 when the target or its window control is not
// found.
int pasteToTargetDirect(Library& library, const TargetInfo* target, WindowHandle window,
                        const char16_t* text, int mode);

}  // namespace uidrive
