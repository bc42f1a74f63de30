// The exports: each runs one operation of the library on the process's state and lets no
// exception out (a failure the operation did not foresee answers -3).
#include "native/uidrive/exports/uidrive_exports.h"

#include "native/uidrive/click/click_target.h"
#include "native/uidrive/clipboard/clipboard_access.h"
#include "native/uidrive/frame/library.h"
#include "native/uidrive/frame/window_focus.h"
#include "native/uidrive/keys/key_input.h"
#include "native/uidrive/paste/copy_back.h"
#include "native/uidrive/paste/paste_to_target.h"
#include "native/uidrive/targets/capture.h"
#include "native/uidrive/targets/window_pick.h"
#include "native/uidrive/text/target_text.h"

#include <cstdlib>
#include <cstring>

namespace {

using uidrive::kAltKey;
using uidrive::kCtrlKey;
using uidrive::kShiftKey;
using uidrive::Library;

// Stands in for delays below 1 ms, zero and negative ones included.
constexpr std::int32_t kDefaultDelayMs = 50;

// The exports reach the library's state through this one function, so calls made one after another
// share the session, target window, cache, monitor and log.
Library& library() {
  return uidrive::processLibrary();
}

uidrive::Platform& platform() {
  return library().platform();
}

// Keeps the pointer's bits as a number; a null window becomes 0, which the operations read as no
// window given.
uidrive::WindowHandle handleOf(void* window) {
  return reinterpret_cast<std::uintptr_t>(window);
}

// Runs an operation that answers a status. An exception must not cross the C interface into the
// caller, so whatever is thrown becomes -3 here, including one thrown while the process's library
// is being fetched inside the lambda.
template <typename Operation>
std::int32_t status(Operation operation) noexcept {
  try {
    return operation();
  } catch (...) {
    return kUidriveFailure;
  }
}

// The counterpart for exports without a result: an exception ends the operation and is dropped,
// and the caller gets no sign of it.
template <typename Operation>
void perform(Operation operation) noexcept {
  try {
    operation();
  } catch (...) {
  }
}

// Shared by the fixed key combinations below. Letters are passed as their upper-case character,
// which on Windows is also their virtual-key code: 'A' is 0x41. The modifier list lives only for
// the duration of this call.
std::int32_t chord(std::initializer_list<std::uint16_t> modifiers, std::uint16_t key) noexcept {
  return status([&] { return uidrive::sendChord(platform(), modifiers, key); });
}

}  // namespace

extern "C" {

// Calling this first is not required for clickTarget or verifyTarget, which initialize the session
// themselves; it lets the application see a failure early.
std::int32_t initializeAutomation() {
  return status([] { return library().session().initialize(); });
}

void cleanupAutomation() {
  perform([] { library().cleanup(); });
}

// Sets the window that clickTarget falls back on when it is given none; verifyTarget does not use
// it and needs its window as an argument.
void setTargetWindow(void* window) {
  perform([window] { library().setTargetWindow(handleOf(window)); });
}

// Hands the window over as it is, without putting the default target window in place of null.
std::int32_t ensureWindowFocus(void* window) {
  return status([window] {
    return uidrive::ensureWindowFocus(platform(), library().log(), handleOf(window));
  });
}

void startCancelMonitor() {
  perform([] { library().monitor().start(); });
}

void stopCancelMonitor() {
  perform([] { library().monitor().stop(); });
}

// A failure gives -3 in place of 0 or 1, and the comparison with 1 turns it into "not cancelled".
bool isCancelled() {
  return status([] { return library().monitor().flagSet() ? 1 : 0; }) == 1;
}

// 200 waits 200 ms, while 0 and -5 both wait 50 ms.
void delay(std::int32_t ms) {
  perform([ms] { platform().sleep(ms < 1 ? kDefaultDelayMs : ms); });
}

// Pairs with the malloc in getTargetText. Both run inside the library, so the text is released by
// the same C runtime that allocated it; null is allowed and does nothing.
void freeTextResult(char16_t* text) {
  std::free(text);
}

void initializeLog(const char16_t* path) {
  perform([path] { library().log().open(path); });
}

// A null text writes no line. The check stands before perform, so the library's state is not even
// touched.
void logAction(const char16_t* text, std::int32_t result, std::int32_t durationMs) {
  if (text) perform([&] { library().log().action(text, result, durationMs); });
}

// Differs from logAction in that the caller supplies the time, in Unix milliseconds.
void logActionWithTimestamp(const char16_t* text, std::int32_t result, std::int32_t durationMs,
                            std::int64_t unixMs) {
  if (text) perform([&] { library().log().actionAt(text, result, durationMs, unixMs); });
}

std::int32_t sendKey(std::int32_t virtualKey) {
  return status([virtualKey] { return uidrive::sendKey(platform(), virtualKey); });
}

// The delay goes through unchanged; the default of delay() does not apply here.
std::int32_t sendKeySequence(const char16_t* text, std::int32_t delayMs) {
  return status([&] { return uidrive::sendKeySequence(platform(), text, delayMs); });
}

std::int32_t sendAltA() {
  return chord({kAltKey}, 'A');
}
std::int32_t sendAltB() {
  return chord({kAltKey}, 'B');
}
std::int32_t sendAltD() {
  return chord({kAltKey}, 'D');
}
std::int32_t sendAltE() {
  return chord({kAltKey}, 'E');
}
std::int32_t sendAltP() {
  return chord({kAltKey}, 'P');
}
std::int32_t sendAltT() {
  return chord({kAltKey}, 'T');
}
std::int32_t sendAltZ() {
  return chord({kAltKey}, 'Z');
}
std::int32_t sendCtrlA() {
  return chord({kCtrlKey}, 'A');
}
std::int32_t sendCtrlL() {
  return chord({kCtrlKey}, 'L');
}
std::int32_t sendCtrlN() {
  return chord({kCtrlKey}, 'N');
}
std::int32_t sendCtrlQ() {
  return chord({kCtrlKey}, 'Q');
}
std::int32_t sendCtrlS() {
  return chord({kCtrlKey}, 'S');
}
std::int32_t sendCtrlV() {
  return chord({kCtrlKey}, 'V');
}
// The modifiers are listed in the order in which sendChord receives them, Ctrl before Alt.
std::int32_t sendCtrlAltN() {
  return chord({kCtrlKey, kAltKey}, 'N');
}
std::int32_t sendCtrlShiftF3() {
  return chord({kCtrlKey, kShiftKey}, uidrive::kF3Key);
}
std::int32_t sendShiftF2() {
  return chord({kShiftKey}, uidrive::kF2Key);
}
std::int32_t sendShiftF4() {
  return chord({kShiftKey}, uidrive::kF4Key);
}
std::int32_t sendShiftInsert() {
  return chord({kShiftKey}, uidrive::kInsertKey);
}

// Works on the platform and the log alone, so no automation session is started for it here.
std::int32_t setClipboardText(const char16_t* text) {
  return status([text] { return uidrive::setClipboardText(platform(), library().log(), text); });
}

std::int32_t setClipboardTextAndHtml(const char16_t* text, const char* htmlFragment) {
  return status([&] {
    return uidrive::setClipboardTextAndHtml(platform(), library().log(), text, htmlFragment);
  });
}

// Has its own try block because it answers a pointer and not a status: an exception gives null.
// The cast to a pointer-sized integer comes first, so a handle of 0 turns into null as well.
void* findWindowByClick() {
  try {
    return reinterpret_cast<void*>(
        static_cast<std::uintptr_t>(uidrive::findWindowByClick(platform())));
  } catch (...) {
    return nullptr;
  }
}

std::int32_t getWindowInfo(void* window, NativeWindowInfo* info) {
  return status(
      [&] { return uidrive::getWindowInfo(platform(), library().log(), handleOf(window), info); });
}

// The second parameter has no name because it is not used; it remains part of the exported
// signature.
std::int32_t captureTargetAtCursor(TargetInfo* target, void*) {
  return status([target] { return uidrive::captureTargetAtCursor(library(), target); });
}

// The two coordinates are joined into one screen point for the operation.
std::int32_t captureTargetAtPoint(TargetInfo* target, std::int32_t x, std::int32_t y) {
  return status([&] { return uidrive::captureTargetAtPoint(library(), target, {x, y}); });
}

// Passes the library's own log along, since clearing writes the hit statistics there before they
// are reset.
void clearElementCache() {
  perform([] { library().cache().clear(library().log()); });
}

std::int32_t verifyTarget(const TargetInfo* target, void* window) {
  return status([&] { return uidrive::verifyTarget(library(), target, handleOf(window)); });
}

std::int32_t clickTarget(const TargetInfo* target, void* window) {
  return status([&] { return uidrive::clickTarget(library(), target, handleOf(window)); });
}

// Copies the text into memory that outlives the call and belongs to the caller, who gives it back
// through freeTextResult. Null stands for no text as well as for a failure, while an empty text is
// a real allocation of 2 bytes that holds only the terminator.
char16_t* getTargetText(const TargetInfo* target, void* window) {
  try {
    const auto text = uidrive::targetText(library(), target, handleOf(window));
    if (!text) return nullptr;
    auto* copy = static_cast<char16_t*>(std::malloc((text->size() + 1) * sizeof(char16_t)));
    if (!copy) {
      library().log().datedDebug(u"getTargetText: ERROR - Failed to allocate memory");
      return nullptr;
    }
    // The size counts the terminator, which c_str() guarantees: five characters copy 12 bytes.
    std::memcpy(copy, text->c_str(), (text->size() + 1) * sizeof(char16_t));
    return copy;
  } catch (...) {
    return nullptr;
  }
}

std::int32_t isTargetEmpty(const TargetInfo* target, void* window) {
  return status([&] { return uidrive::isTargetEmpty(library(), target, handleOf(window)); });
}

// The target, the window and the text go on unchecked, null included; this layer only converts the
// handle and catches exceptions.
std::int32_t targetContainsText(const TargetInfo* target, void* window, const char16_t* text) {
  return status(
      [&] { return uidrive::targetContainsText(library(), target, handleOf(window), text); });
}

std::int32_t targetContainsPartialText(const TargetInfo* target, void* window,
                                       const char16_t* text) {
  return status([&] {
    return uidrive::targetContainsPartialText(library(), target, handleOf(window), text);
  });
}

// The timeout is in milliseconds and is passed on as given, as in the other waits below.
std::int32_t waitForFieldChange(const TargetInfo* target, void* window,
                                const char16_t* previousText, std::int32_t timeoutMs) {
  return status([&] {
    return uidrive::waitForFieldChange(library(), target, handleOf(window), previousText,
                                       timeoutMs);
  });
}

std::int32_t waitForFieldEmpty(const TargetInfo* target, void* window, std::int32_t timeoutMs) {
  return status(
      [&] { return uidrive::waitForFieldEmpty(library(), target, handleOf(window), timeoutMs); });
}

std::int32_t waitForTargetContainsText(const TargetInfo* target, void* window, const char16_t* text,
                                       std::int32_t timeoutMs) {
  return status([&] {
    return uidrive::waitForTargetContainsText(library(), target, handleOf(window), text, timeoutMs);
  });
}

std::int32_t waitForTargetContainsPartialText(const TargetInfo* target, void* window,
                                              const char16_t* text, std::int32_t timeoutMs) {
  return status([&] {
    return uidrive::waitForTargetContainsPartialText(library(), target, handleOf(window), text,
                                                     timeoutMs);
  });
}

std::int32_t pasteToTargetSimple(const TargetInfo* target, void* window) {
  return status([&] { return uidrive::pasteToTargetSimple(library(), target, handleOf(window)); });
}

// Calls the export below with the default wait, so both share one path; the exception guard there
// covers this call too.
std::int32_t pasteToTargetWithVerify(const TargetInfo* target, void* window) {
  return pasteToTargetWithVerifyEx(target, window, uidrive::kDefaultPasteWaitMs);
}

std::int32_t pasteToTargetWithVerifyEx(const TargetInfo* target, void* window,
                                       std::int32_t timeoutMs) {
  return status([&] {
    return uidrive::pasteToTargetWithVerifyEx(library(), target, handleOf(window), timeoutMs);
  });
}

// The mode is handed on without a range check here, so its meaning rests with the operation.
std::int32_t pasteToTargetDirect(const TargetInfo* target, void* window, const char16_t* text,
                                 std::int32_t mode) {
  return status([&] {
    return uidrive::pasteToTargetDirect(library(), target, handleOf(window), text, mode);
  });
}

// Takes the expected text before the window and no target, as it checks the field that has the
// focus.
std::int32_t verifySimple(const char16_t* expectedText, void* window) {
  return status([&] { return uidrive::verifySimple(library(), expectedText, handleOf(window)); });
}

}  // extern "C"
