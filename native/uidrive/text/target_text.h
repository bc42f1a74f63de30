#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/frame/library.h"

#include <functional>
#include <optional>
#include <string>

// What a target shows, searched anew in the window on every call (no default window): the
// value of an element with a value (an empty edit reads as empty, never as its label), else the
// first non-empty of its name and the legacy value, name and description. None when the target
// is not found or shows no text.
namespace uidrive {

constexpr int kDefaultWaitMs = 150;
constexpr int kPollPauseMs = 2;

std::optional<std::u16string> targetText(Library& library, const TargetInfo* target,
                                         WindowHandle window);

// 1 yes, 0 no, -1 no text, -2 null argument. The comparisons and the waits other than
// waitForFieldEmpty take an empty text as no text: an empty field contains nothing.
int isTargetEmpty(Library& library, const TargetInfo* target, WindowHandle window);
int targetContainsPartialText(Library& library, const TargetInfo* target, WindowHandle window,
                              const char16_t* text);
int targetContainsText(Library& library, const TargetInfo* target, WindowHandle window,
                       const char16_t* text);

// Whether the condition held within the time-out, looked at once at once and then after every
// pause of kPollPauseMs.
bool waitUntil(Platform& platform, int timeoutMs, const std::function<bool()>& condition);

// 0 when the condition held, -3 at the time-out (kDefaultWaitMs below 1), -2 null argument.
int waitForFieldChange(Library& library, const TargetInfo* target, WindowHandle window,
                       const char16_t* previous, int timeoutMs);
int waitForFieldEmpty(Library& library, const TargetInfo* target, WindowHandle window,
                      int timeoutMs);
int waitForTargetContainsPartialText(Library& library, const TargetInfo* target,
                                     WindowHandle window, const char16_t* text, int timeoutMs);
int waitForTargetContainsText(Library& library, const TargetInfo* target, WindowHandle window,
                              const char16_t* text, int timeoutMs);

}  // namespace uidrive
