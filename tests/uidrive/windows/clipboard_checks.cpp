// The clipboard on Windows: text with its "HTML Format" document, and a clipboard that another
// thread holds open.
#include "tests/uidrive/windows/exports.h"

#include <cstring>

namespace uidrive::wintest {

namespace {

// The clipboard's data of a format as bytes; empty when there is none.
std::string clipboardBytes(UINT format) {
  std::string bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE data = GetClipboardData(format)) {
    if (const void* locked = GlobalLock(data)) {
      bytes.assign(static_cast<const char*>(locked), GlobalSize(data));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return bytes;
}

std::u16string clipboardText() {
  const std::string bytes = clipboardBytes(CF_UNICODETEXT);
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text.substr(0, text.find(u'\0'));
}

// How long the holder may take to start, hold and end, even on a loaded machine.
constexpr DWORD kHolderLimitMs = 30'000;

struct HolderEvents {
  HANDLE opened;
  HANDLE release;
};

// Opens the clipboard with a window of its own, as another program does, until told to let go.
// It owns its copy of the handles: a starved holder may start after its starter gave up waiting.
DWORD WINAPI holdClipboard(void* parameter) {
  const HolderEvents events = *static_cast<HolderEvents*>(parameter);
  delete static_cast<HolderEvents*>(parameter);
  HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  OpenClipboard(owner);
  SetEvent(events.opened);
  WaitForSingleObject(events.release, kHolderLimitMs);
  CloseClipboard();
  DestroyWindow(owner);
  return 0;
}

}  // namespace

void checkClipboard(const Exports& exports, Checks& checks) {
  checks.section("clipboard");
  CHECK(checks, exports.setClipboardText(u"") == 0);  // an empty text is a text
  CHECK(checks, clipboardText().empty());
  CHECK(checks, exports.setClipboardTextAndHtml(u"Befund \u00e4", "<b>Befund</b>") == 0);
  CHECK(checks, clipboardText() == u"Befund \u00e4");
  const std::string document = clipboardBytes(RegisterClipboardFormatW(L"HTML Format"));
  CHECK(checks, document.substr(0, document.find('\0')) ==
                    "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000186\r\n"
                    "StartFragment:0000000139\r\nEndFragment:0000000152\r\n"
                    "<html><body>\r\n<!--StartFragment--><b>Befund</b>"
                    "<!--EndFragment-->\r\n</body></html>");
  CHECK(checks, exports.setClipboardTextAndHtml(u"neu", nullptr) == -2);
  CHECK(checks, clipboardText() == u"Befund \u00e4");

  // Another thread holds the clipboard open longer than the three attempts take.
  const std::wstring logPath = freshTempFile(L"clipboard.log");
  exports.initializeLog(reinterpret_cast<const char16_t*>(logPath.c_str()));
  const HolderEvents events{CreateEventW(nullptr, TRUE, FALSE, nullptr),
                            CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  auto* holderEvents = new HolderEvents(events);
  HANDLE holder = CreateThread(nullptr, 0, holdClipboard, holderEvents, 0, nullptr);
  if (!CHECK(checks, holder != nullptr)) delete holderEvents;
  CHECK(checks, WaitForSingleObject(events.opened, kHolderLimitMs) == WAIT_OBJECT_0);
  CHECK(checks, exports.setClipboardText(u"neu") == -3);
  SetEvent(events.release);
  // The events stay open while the holder may still wait on them.
  if (CHECK(checks, holder && WaitForSingleObject(holder, kHolderLimitMs) == WAIT_OBJECT_0)) {
    CloseHandle(events.opened);
    CloseHandle(events.release);
  }
  if (holder) CloseHandle(holder);
  CHECK(checks, clipboardText() == u"Befund \u00e4");
  CHECK(checks, fileBytes(logPath).ends_with(
                    " ERROR setClipboardText Code:-3 Details:Failed to open clipboard after "
                    "retries\r\n"));
  exports.cleanupAutomation();
}

}  // namespace uidrive::wintest
