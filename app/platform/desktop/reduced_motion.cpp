/*
 * Asks Windows for its client-area animation setting and inverts it; elsewhere, or when the query
 * fails, answers false.
 */
#include "app/platform/desktop/reduced_motion.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tirva {

bool systemPrefersReducedMotion() {
#if defined(_WIN32)
  BOOL animations = TRUE;
  if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0)) return !animations;
#endif
  return false;
}

}  // namespace tirva
