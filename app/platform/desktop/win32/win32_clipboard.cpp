// The clipboard's Unicode text, read once and given back to the system at once.
#include "app/platform/desktop/win32/win32_api.h"

namespace tirva::win32 {

namespace {

class Win32Clipboard final : public NativeClipboard {
public:
  std::optional<std::u16string> text() override {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
        // The block may be larger than the text: the text ends at its first zero.
        const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < capacity && characters[length] != L'\0') ++length;
        text = fromWide(characters, length);
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return text;
  }
};

}  // namespace

std::unique_ptr<NativeClipboard> createClipboard() {
  return std::make_unique<Win32Clipboard>();
}

}  // namespace tirva::win32
