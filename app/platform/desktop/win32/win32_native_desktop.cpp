/*
 * Bundles the five Win32 services into one NativeDesktop, each created as its own object.
 */
#include "app/platform/desktop/win32/win32_api.h"

namespace tirva {

NativeDesktop createPlatformNativeDesktop() {
  return {win32::createWindows(), win32::createKeys(), win32::createOverlays(),
          win32::createSounds(), win32::createClipboard()};
}

}  // namespace tirva
