// Links the Win32 desktop into a Windows program, so that a missing import library or an
// undefined function shows at build time. Running it needs a Windows desktop.
#include "app/platform/desktop/native_desktop.h"

int main() {
  tirva::NativeDesktop desktop = tirva::createPlatformNativeDesktop();
  int visible = 0;
  for (const tirva::NativeWindowHandle window : desktop.windows->topLevelWindows()) {
    if (!desktop.windows->isVisible(window) || desktop.windows->isIconic(window)) continue;
    const std::u16string title = desktop.windows->title(window);
    const std::u16string className = desktop.windows->className(window);
    const std::u16string image =
        desktop.windows->processImagePath(desktop.windows->processId(window));
    visible += !title.empty() && !className.empty() && !image.empty();
  }
  const int hotkey = desktop.keys->registerHotkey(0x72, tirva::kModControl, [] {});
  if (hotkey) desktop.keys->unregisterHotkey(hotkey);
  const tirva::NativeOverlayCreation overlay =
      desktop.overlays->create(tirva::NativeOverlayKind::round, 20, 20, 96, 96);
  if (overlay.window) {
    desktop.overlays->paint(overlay.window, tirva::NativeOverlayKind::round, 0x59C734, u"");
    desktop.overlays->destroy(overlay.window);
  }
  desktop.sounds->beep(880, 10);
  const bool clipboardText = desktop.clipboard->text().has_value();
  return visible >= 0 && desktop.keys->isKeyDown(0x1B) && clipboardText ? 1 : 0;
}
