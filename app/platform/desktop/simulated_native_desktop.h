#pragma once

#include "app/platform/desktop/native_desktop.h"

namespace desktop_sim {
class Desktop;
}

namespace tirva {

// The native desktop over a desktop simulation: what the application sees where there is no
// Windows desktop, and what tests script.
NativeDesktop createSimulatedNativeDesktop(desktop_sim::Desktop& desktop);

}  // namespace tirva
