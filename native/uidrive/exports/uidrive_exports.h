#pragma once

// The C interface of uidrive_native. Texts are zero-terminated UTF-16 that the caller owns and
// the library only reads during the call (the HTML fragment of setClipboardTextAndHtml is
// zero-terminated UTF-8); window handles are pointer-sized, 0 for none. Every export that
// answers a status answers one of UidriveStatus; no export throws.

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#define UIDRIVE_EXPORT __declspec(dllexport)
#else
#define UIDRIVE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

enum UidriveStatus : std::int32_t {
  kUidriveSuccess = 0,
  kUidriveNotFound = -1,          // window, element or text not found, or no match
  kUidriveInvalidParameter = -2,  // a required argument is null or out of range, or no window
  kUidriveFailure = -3,           // COM, UI Automation or a system call failed, or a time-out
  kUidriveCancelled = -4,         // the Escape key cancelled the run
};

constexpr int kTargetPathLevels = 20;
constexpr int kTargetClassNameUnits = 64;

// One recorded UI element, exchanged with the application: 3,256 bytes, no padding. The tree
// path is a structure of arrays: level i is entry i of controlType, className and childIndex.
struct TargetInfo {
  char16_t automationId[256];
  std::uint64_t hwnd;
  std::int32_t x;
  std::int32_t y;
  std::int32_t identificationMethod;
  std::int32_t pathLength;
  std::int32_t controlType[kTargetPathLevels];
  char16_t className[kTargetPathLevels][kTargetClassNameUnits];
  std::int32_t childIndex[kTargetPathLevels];
};

// A window's title and its process's image name: 1,032 bytes.
struct NativeWindowInfo {
  char16_t title[256];
  char16_t processName[256];
  std::uint64_t hwnd;
};

// Lifecycle, focus, cancellation.
UIDRIVE_EXPORT std::int32_t initializeAutomation();
UIDRIVE_EXPORT void cleanupAutomation();
UIDRIVE_EXPORT void setTargetWindow(void* window);
UIDRIVE_EXPORT std::int32_t ensureWindowFocus(void* window);
UIDRIVE_EXPORT void startCancelMonitor();
UIDRIVE_EXPORT void stopCancelMonitor();
UIDRIVE_EXPORT bool isCancelled();
UIDRIVE_EXPORT void delay(std::int32_t ms);
UIDRIVE_EXPORT void freeTextResult(char16_t* text);

// The action log.
UIDRIVE_EXPORT void initializeLog(const char16_t* path);
UIDRIVE_EXPORT void logAction(const char16_t* text, std::int32_t result, std::int32_t durationMs);
UIDRIVE_EXPORT void logActionWithTimestamp(const char16_t* text, std::int32_t result,
                                           std::int32_t durationMs, std::int64_t unixMs);

// Keyboard input into whatever has the focus.
UIDRIVE_EXPORT std::int32_t sendKey(std::int32_t virtualKey);
UIDRIVE_EXPORT std::int32_t sendKeySequence(const char16_t* text, std::int32_t delayMs);
UIDRIVE_EXPORT std::int32_t sendAltA();
UIDRIVE_EXPORT std::int32_t sendAltB();
UIDRIVE_EXPORT std::int32_t sendAltD();
UIDRIVE_EXPORT std::int32_t sendAltE();
UIDRIVE_EXPORT std::int32_t sendAltP();
UIDRIVE_EXPORT std::int32_t sendAltT();
UIDRIVE_EXPORT std::int32_t sendAltZ();
UIDRIVE_EXPORT std::int32_t sendCtrlA();
UIDRIVE_EXPORT std::int32_t sendCtrlL();
UIDRIVE_EXPORT std::int32_t sendCtrlN();
UIDRIVE_EXPORT std::int32_t sendCtrlQ();
UIDRIVE_EXPORT std::int32_t sendCtrlS();
UIDRIVE_EXPORT std::int32_t sendCtrlV();
UIDRIVE_EXPORT std::int32_t sendCtrlAltN();
UIDRIVE_EXPORT std::int32_t sendCtrlShiftF3();
UIDRIVE_EXPORT std::int32_t sendShiftF2();
UIDRIVE_EXPORT std::int32_t sendShiftF4();
UIDRIVE_EXPORT std::int32_t sendShiftInsert();

// The clipboard.
UIDRIVE_EXPORT std::int32_t setClipboardText(const char16_t* text);
UIDRIVE_EXPORT std::int32_t setClipboardTextAndHtml(const char16_t* text, const char* htmlFragment);

// Picking a window by the user's click, and a window's title and process name.
UIDRIVE_EXPORT void* findWindowByClick();
UIDRIVE_EXPORT std::int32_t getWindowInfo(void* window, NativeWindowInfo* info);

// Capture: the element under the cursor (the window argument is not read) or at a point.
UIDRIVE_EXPORT std::int32_t captureTargetAtCursor(TargetInfo* target, void* window);
UIDRIVE_EXPORT std::int32_t captureTargetAtPoint(TargetInfo* target, std::int32_t x,
                                                 std::int32_t y);

// The coordinate cache, target verification and clicking.
UIDRIVE_EXPORT void clearElementCache();
UIDRIVE_EXPORT std::int32_t verifyTarget(const TargetInfo* target, void* window);
UIDRIVE_EXPORT std::int32_t clickTarget(const TargetInfo* target, void* window);

// What a target shows, and waits on it. getTargetText's text goes back with freeTextResult.
UIDRIVE_EXPORT char16_t* getTargetText(const TargetInfo* target, void* window);
UIDRIVE_EXPORT std::int32_t isTargetEmpty(const TargetInfo* target, void* window);
UIDRIVE_EXPORT std::int32_t targetContainsText(const TargetInfo* target, void* window,
                                               const char16_t* text);
UIDRIVE_EXPORT std::int32_t targetContainsPartialText(const TargetInfo* target, void* window,
                                                      const char16_t* text);
UIDRIVE_EXPORT std::int32_t waitForFieldChange(const TargetInfo* target, void* window,
                                               const char16_t* previousText,
                                               std::int32_t timeoutMs);
UIDRIVE_EXPORT std::int32_t waitForFieldEmpty(const TargetInfo* target, void* window,
                                              std::int32_t timeoutMs);
UIDRIVE_EXPORT std::int32_t waitForTargetContainsText(const TargetInfo* target, void* window,
                                                      const char16_t* text, std::int32_t timeoutMs);
UIDRIVE_EXPORT std::int32_t waitForTargetContainsPartialText(const TargetInfo* target, void* window,
                                                             const char16_t* text,
                                                             std::int32_t timeoutMs);

// Paste into a target, and copy-back verification of the focused field.
UIDRIVE_EXPORT std::int32_t pasteToTargetSimple(const TargetInfo* target, void* window);
UIDRIVE_EXPORT std::int32_t pasteToTargetWithVerify(const TargetInfo* target, void* window);
UIDRIVE_EXPORT std::int32_t pasteToTargetWithVerifyEx(const TargetInfo* target, void* window,
                                                      std::int32_t timeoutMs);
UIDRIVE_EXPORT std::int32_t pasteToTargetDirect(const TargetInfo* target, void* window,
                                                const char16_t* text, std::int32_t mode);
UIDRIVE_EXPORT std::int32_t verifySimple(const char16_t* expectedText, void* window);
}

// The records cross between two programs: their layout is fixed.
static_assert(sizeof(TargetInfo) == 3256);
static_assert(offsetof(TargetInfo, automationId) == 0);
static_assert(offsetof(TargetInfo, hwnd) == 512);
static_assert(offsetof(TargetInfo, x) == 520);
static_assert(offsetof(TargetInfo, y) == 524);
static_assert(offsetof(TargetInfo, identificationMethod) == 528);
static_assert(offsetof(TargetInfo, pathLength) == 532);
static_assert(offsetof(TargetInfo, controlType) == 536);
static_assert(offsetof(TargetInfo, className) == 616);
static_assert(offsetof(TargetInfo, childIndex) == 3176);
static_assert(sizeof(NativeWindowInfo) == 1032);
static_assert(offsetof(NativeWindowInfo, title) == 0);
static_assert(offsetof(NativeWindowInfo, processName) == 512);
static_assert(offsetof(NativeWindowInfo, hwnd) == 1024);
