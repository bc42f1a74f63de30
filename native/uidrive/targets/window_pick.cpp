#include "native/uidrive/targets/window_pick.h"

#include <algorithm>
#include <cstring>

namespace uidrive {

namespace {

constexpr std::size_t kTextUnits = 255;

void copyText(const std::u16string& text, char16_t (&field)[256]) {
  const std::size_t units = std::min(text.size(), kTextUnits);
  std::copy_n(text.begin(), units, field);
  field[units] = 0;
}

}  // namespace

WindowHandle findWindowByClick(Platform& platform) {
  const std::optional<ScreenPoint> point = platform.waitForLeftButtonPress();
  if (!point) return 0;
  WindowHandle window = platform.windowFromPoint(*point);
  // The parent of a top-level window is its owner: the climb ends at an unowned one. A broken
  // chain that loops ends after as many steps as any real one needs.
  constexpr int kMaxLevels = 64;
  for (int level = 0; window && level < kMaxLevels; ++level) {
    const WindowHandle above = platform.parentWindow(window);
    if (!above) break;
    window = above;
  }
  return window;
}

int getWindowInfo(Platform& platform, ActionLog& log, WindowHandle window, NativeWindowInfo* info) {
  if (!window || !info)
    return log.error(kUidriveInvalidParameter, "getWindowInfo", "Invalid parameters");
  std::memset(info, 0, sizeof(NativeWindowInfo));
  info->hwnd = window;
  copyText(platform.windowText(window), info->title);
  const std::optional<std::u16string> image =
      platform.processImagePath(platform.windowProcessId(window));
  if (!image || image->empty()) {
    copyText(u"Unknown", info->processName);
    return kUidriveSuccess;
  }
  const std::size_t slash = image->find_last_of(u'\\');
  copyText(slash == std::u16string::npos ? *image : image->substr(slash + 1), info->processName);
  return kUidriveSuccess;
}

}  // namespace uidrive
