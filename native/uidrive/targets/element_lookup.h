#pragma once

#include "native/uidrive/frame/library.h"

// Looking up what lies at a screen point, shared by capture and by the search of a target.
namespace uidrive {

// The element at the point (creating the UI Automation object when there is none); none when
// there is none or automation cannot start.
ElementRef elementAtPoint(Library& library, ScreenPoint point);
// The native window at the point; 0 for none.
WindowHandle windowAtPoint(Library& library, ScreenPoint point);
// The element's own native window, else that of its nearest ancestor within 20 levels; 0 when
// none has one.
WindowHandle nearestWindowHandle(Library& library, const UiElement& element);
// Whether `handle` is `window` or lies in it: its parents and the owners of popups reach it.
bool belongsToWindow(Platform& platform, WindowHandle handle, WindowHandle window);
// The window of an element found at a point: its own, else the one at the point, else its
// nearest ancestor's; 0 when none.
WindowHandle windowOfElementAt(Library& library, const UiElement& element, ScreenPoint point);

}  // namespace uidrive
