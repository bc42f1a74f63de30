/*
 * Reads the text a target shows and answers questions about it, once or repeatedly until a
 * time-out. targetText finds the element and picks the property to read. isTargetEmpty takes its
 * result as it stands, while the two comparisons and waitForFieldChange go through comparableText,
 * which turns an empty text into none. The waits pass a condition to waited, which settles the
 * time-out and lets waitUntil poll. Nothing is kept between polls, so each one searches for the
 * element and writes its log lines again.
 */
#include "native/uidrive/text/target_text.h"

#include "native/uidrive/log/log_lines.h"
#include "native/uidrive/targets/target_finder.h"

#include <array>
#include <cwctype>

namespace uidrive {

namespace {

// A property to try, with the name under which the log reports it.
struct NamedProperty {
  TextProperty property;
  const char* name;
};

// The order is the order of preference: targetText stops at the first property with a text that is
// not empty.
constexpr std::array kLabelProperties{
    NamedProperty{TextProperty::name, "UIA_NamePropertyId"},
    NamedProperty{TextProperty::legacyValue, "UIA_LegacyIAccessibleValuePropertyId"},
    NamedProperty{TextProperty::legacyName, "UIA_LegacyIAccessibleNamePropertyId"},
    NamedProperty{TextProperty::legacyDescription, "UIA_LegacyIAccessibleDescriptionPropertyId"}};

// Looks in both directions: shown "Total: 12" matches a given "12", and shown "12" matches a given
// "Total: 12". An empty given text is found in any shown text.
bool eitherContains(const std::u16string& shown, std::u16string_view given) {
  return shown.find(given) != std::u16string::npos ||
         given.find(shown) != std::u16string_view::npos;
}

// True for an empty text as well, which is how isTargetEmpty reports an edit without content as
// empty.
bool allWhiteSpace(const std::u16string& text) {
  for (const char16_t unit : text)
    if (!std::iswspace(static_cast<wint_t>(unit))) return false;
  return true;
}

// The text the comparisons work on: an empty field has none, so it neither contains nor is
// contained in a search text, and a wait on it goes on polling.
std::optional<std::u16string> comparableText(Library& library, const TargetInfo* target,
                                             WindowHandle window) {
  std::optional<std::u16string> text = targetText(library, target, window);
  if (text && text->empty()) return std::nullopt;
  return text;
}

// Zero and negative time-outs become kDefaultWaitMs, so the waits below never pass waitUntil a
// value under 1.
int timeoutOr(int timeoutMs) {
  return timeoutMs < 1 ? kDefaultWaitMs : timeoutMs;
}

int waited(Platform& platform, int timeoutMs, const std::function<bool()>& condition) {
  return waitUntil(platform, timeoutOr(timeoutMs), condition) ? kUidriveSuccess : kUidriveFailure;
}

}  // namespace

// Tries the value first and then the labels, and logs which property gave the text. None covers a
// null target, an element not found and an element without text alike; callers that must tell a
// null target apart check for it themselves.
std::optional<std::u16string> targetText(Library& library, const TargetInfo* target,
                                         WindowHandle window) {
  ActionLog& log = library.log();
  Platform& platform = library.platform();
  if (!target) {
    log.datedDebug(u"[getTargetText] ERROR: target is null");
    return std::nullopt;
  }
  const ElementRef element = findTargetElement(library, target, window);
  if (!element) {
    log.datedDebug(u"getTargetText: FAILED - No element found");
    return std::nullopt;
  }
  // The text shown can be a patient's: only its length goes to the log.
  const auto found = [&](const char* property, std::u16string text) {
    log.datedDebug(
        formatted("getTargetText: SUCCESS with %s - Text length: %zu", property, text.size()));
    return std::optional<std::u16string>(std::move(text));
  };
  // An element with a value shows that value, also an empty one: an empty edit is empty, not
  // its label.
  if (auto value = platform.textProperty(*element, TextProperty::value))
    return found("UIA_ValueValuePropertyId", std::move(*value));
  for (const NamedProperty& candidate : kLabelProperties) {
    if (auto text = platform.textProperty(*element, candidate.property); text && !text->empty())
      return found(candidate.name, std::move(*text));
  }
  log.datedDebug(u"getTargetText: FAILED - No text found in any property");
  return std::nullopt;
}

// An element without a value is judged by its label, so a named button counts as not empty.
int isTargetEmpty(Library& library, const TargetInfo* target, WindowHandle window) {
  if (!target) return kUidriveInvalidParameter;
  const auto text = targetText(library, target, window);
  if (!text) return kUidriveNotFound;
  return allWhiteSpace(*text) ? 1 : 0;
}

int targetContainsPartialText(Library& library, const TargetInfo* target, WindowHandle window,
                              const char16_t* text) {
  if (!target || !text) return kUidriveInvalidParameter;
  const auto shown = comparableText(library, target, window);
  if (!shown) return kUidriveNotFound;
  return eitherContains(*shown, text) ? 1 : 0;
}

// Despite the name this is an exact comparison of the whole text, upper and lower case included:
// shown "Total: 12" does not match "12". targetContainsPartialText is the one that looks for
// parts.
int targetContainsText(Library& library, const TargetInfo* target, WindowHandle window,
                       const char16_t* text) {
  if (!target || !text) return kUidriveInvalidParameter;
  const auto shown = comparableText(library, target, window);
  if (!shown) return kUidriveNotFound;
  return *shown == text ? 1 : 0;
}

// Needs a time-out of at least 1: with 0 the condition is never looked at, and a negative one
// turns into a huge unsigned number. The clock is read only between checks, so a slow condition
// can run past the time-out.
bool waitUntil(Platform& platform, int timeoutMs, const std::function<bool()>& condition) {
  const std::uint32_t start = platform.tickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
  // it gives 32.
  while (platform.tickCount() - start < static_cast<std::uint32_t>(timeoutMs)) {
    if (condition()) return true;
    platform.sleep(kPollPauseMs);
  }
  return false;
}

int waitForFieldChange(Library& library, const TargetInfo* target, WindowHandle window,
                       const char16_t* previous, int timeoutMs) {
  if (!target || !previous) return kUidriveInvalidParameter;
  return waited(library.platform(), timeoutMs, [&] {
    const auto shown = comparableText(library, target, window);
    // A field that is empty or not found does not count as changed, so clearing a field does not
    // end this wait; waitForFieldEmpty is there for that.
    return shown && *shown != previous;
  });
}

int waitForFieldEmpty(Library& library, const TargetInfo* target, WindowHandle window,
                      int timeoutMs) {
  if (!target) return kUidriveInvalidParameter;
  return waited(library.platform(), timeoutMs,
                [&] { return isTargetEmpty(library, target, window) == 1; });
}

int waitForTargetContainsPartialText(Library& library, const TargetInfo* target,
                                     WindowHandle window, const char16_t* text, int timeoutMs) {
  if (!target || !text) return kUidriveInvalidParameter;
  return waited(library.platform(), timeoutMs,
                [&] { return targetContainsPartialText(library, target, window, text) == 1; });
}

int waitForTargetContainsText(Library& library, const TargetInfo* target, WindowHandle window,
                              const char16_t* text, int timeoutMs) {
  if (!target || !text) return kUidriveInvalidParameter;
  return waited(library.platform(), timeoutMs,
                [&] { return targetContainsText(library, target, window, text) == 1; });
}

}  // namespace uidrive
