#pragma once

namespace tirva {

// Whether the user asked the system for fewer animations (on Windows: client-area animations
// switched off). Elsewhere, where the application is only developed, never.
bool systemPrefersReducedMotion();

}  // namespace tirva
