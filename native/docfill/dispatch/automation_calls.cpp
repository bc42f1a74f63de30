/*
 * Reaches members of automation objects by name and turns every failure, exceptions included, into
 * an HRESULT. All public operations end in one private function that looks up the member, invokes
 * it and retries while the object is busy. Getters wrap it with a coercion or an object check
 * before they touch the caller's output; setters and methods only pack their arguments. The only
 * state is the sleep function, which is set at construction.
 */
#include "native/docfill/dispatch/automation_calls.h"

#include "native/docfill/dispatch/call_watch.h"

#include <array>
#include <thread>
#include <utility>

namespace docfill {
namespace {

constexpr int kAttempts = 3;
constexpr std::chrono::milliseconds kBusyBackOffStep{100};

// Property puts pass their new value under this named argument, as the dispatch interface demands;
// other calls name none.
const std::array<MemberId, 1> kPutNamedArguments{kPropertyPutArgument};

// Builds a text argument; the copy is the one allocation that can fail before the call.
HResult makeTextArgument(std::u16string_view text, AutomationValue& argument) noexcept {
  try {
    // The copy is built before the assignment, so a failed allocation leaves the argument as it
    // was.
    argument = AutomationValue(std::u16string(text));
    return hresult::kOk;
  } catch (...) {
    return hresult::kOutOfMemory;
  }
}

}  // namespace

void AutomationCalls::sleepOnThisThread(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

// An empty function is accepted here; calling it throws, so a busy call would then return after
// its first attempt.
AutomationCalls::AutomationCalls(Sleep sleep) : sleep_(std::move(sleep)) {}

// Runs lookup, then up to three invokes. Any outcome other than busy, success or failure, ends the
// loop at once, so a member that ran or was refused is not called twice.
HResult AutomationCalls::call(AutomationObject* object, const char16_t* member, CallKind kind,
                              const CallArguments& arguments,
                              AutomationValue* result) const noexcept {
  if (!object) return hresult::kPointer;
  // A job given up while a call hung writes nothing after that call came back.
  if (threadJobGivenUp()) return hresult::kAbort;
  MemberId id = 0;
  HResult outcome;
  {
    // The inner block ends the watch object's life as soon as the object answers, so the checks
    // and the back-off sleep fall outside it.
    WatchedCall watched;
    outcome = object->memberId(member, id);
  }
  // A failed lookup is returned straight away, even when busy; only the invoke below is repeated.
  if (!succeeded(outcome)) return outcome;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Each attempt starts with an empty result, whatever the caller left in it.
    if (result) result->clear();
    // Asked again before each attempt, because the job may have been given up during the lookup or
    // the sleep.
    if (threadJobGivenUp()) return hresult::kAbort;
    {
      WatchedCall watched;
      outcome = object->invoke(id, kind, arguments, result);
    }
    if (!isBusyHresult(outcome)) return outcome;
    // Drops whatever a busy attempt left, so a call that stays busy returns with an empty result.
    if (result) result->clear();
    try {
      // The wait grows with the attempt and also follows the last one: three busy attempts sleep
      // 100 + 200 + 300 = 600 ms before the busy code is returned.
      sleep_(kBusyBackOffStep * attempt);
    } catch (...) {
      // The sleep function may throw, and an exception leaving a noexcept function would end the
      // process; the busy code is returned instead.
      return outcome;
    }
  }
  return outcome;
}

HResult AutomationCalls::invokeMethod(AutomationObject* object, const char16_t* member,
                                      std::span<const AutomationValue> arguments,
                                      AutomationValue* result) const noexcept {
  return call(object, member, CallKind::method, {arguments, {}}, result);
}

HResult AutomationCalls::invokeMethodWithInt(AutomationObject* object, const char16_t* member,
                                             std::int32_t argument) const noexcept {
  const AutomationValue value(argument);
  return call(object, member, CallKind::method, {{&value, 1}, {}}, nullptr);
}

HResult AutomationCalls::invokeMethodWithString(AutomationObject* object, const char16_t* member,
                                                std::u16string_view argument) const noexcept {
  AutomationValue value;
  // The text is copied before the object is reached, so running out of memory here means the
  // member was not called.
  if (HResult built = makeTextArgument(argument, value); !succeeded(built)) return built;
  return call(object, member, CallKind::method, {{&value, 1}, {}}, nullptr);
}

// Fetches into a local value, coerces it and only then calls `store`, so a failed get or coercion
// leaves the caller's variable unchanged.
template <typename Store>
HResult AutomationCalls::getCoerced(AutomationObject* object, const char16_t* member,
                                    CoercedKind kind, Store store) const noexcept {
  AutomationValue result;
  HResult outcome = call(object, member, CallKind::propertyGet, {}, &result);
  if (succeeded(outcome)) outcome = coerceValue(result, kind);
  if (!succeeded(outcome)) return outcome;
  // Copying a text into the caller's string can allocate and throw, which becomes an out-of-memory
  // result.
  try {
    store(result);
  } catch (...) {
    return hresult::kOutOfMemory;
  }
  return outcome;
}

HResult AutomationCalls::getBoolProperty(AutomationObject* object, const char16_t* member,
                                         bool& value) const noexcept {
  return getCoerced(object, member, CoercedKind::boolean,
                    [&](const AutomationValue& result) { value = result.boolean(); });
}

HResult AutomationCalls::getLongProperty(AutomationObject* object, const char16_t* member,
                                         std::int32_t& value) const noexcept {
  return getCoerced(object, member, CoercedKind::int32,
                    [&](const AutomationValue& result) { value = result.int32(); });
}

HResult AutomationCalls::getStringProperty(AutomationObject* object, const char16_t* member,
                                           std::u16string& value) const noexcept {
  return getCoerced(object, member, CoercedKind::text,
                    [&](const AutomationValue& result) { value = result.text(); });
}

HResult AutomationCalls::getObject(AutomationObject* object, const char16_t* member, CallKind kind,
                                   std::span<const AutomationValue> arguments,
                                   ObjectRef& slot) const noexcept {
  AutomationValue result;
  HResult outcome = call(object, member, kind, {arguments, {}}, &result);
  if (!succeeded(outcome)) return outcome;
  // A successful call can still answer with another kind of value or a null object; rejecting both
  // means that success always gives the caller a usable reference.
  if (result.kind() != AutomationValue::Kind::object || !result.object()) {
    return hresult::kTypeMismatch;
  }
  // Moved in last, so on every earlier return the slot keeps the object it held.
  slot = result.takeObject();
  return hresult::kOk;
}

HResult AutomationCalls::getObjectProperty(AutomationObject* object, const char16_t* member,
                                           ObjectRef& slot) const noexcept {
  return getObject(object, member, CallKind::propertyGet, {}, slot);
}

HResult AutomationCalls::getRange(AutomationObject* document, std::int32_t start, std::int32_t end,
                                  ObjectRef& slot) const noexcept {
  // Arguments travel in reverse order: Range(5, 9) is passed as {9, 5}.
  const std::array<AutomationValue, 2> lastFirst{AutomationValue(end), AutomationValue(start)};
  return getObject(document, u"Range", CallKind::method, lastFirst, slot);
}

HResult AutomationCalls::getItem(AutomationObject* collection, std::int32_t index,
                                 ObjectRef& slot) const noexcept {
  const AutomationValue argument(index);
  // The kind sets both flags, 1 | 2 = 3, so the collection may expose Item either way.
  return getObject(collection, u"Item", CallKind::methodOrPropertyGet, {&argument, 1}, slot);
}

HResult AutomationCalls::putProperty(AutomationObject* object, const char16_t* member,
                                     const AutomationValue& value) const noexcept {
  // The span points at the caller's value without copying it, which works because the value
  // outlives this synchronous call.
  return call(object, member, CallKind::propertyPut, {{&value, 1}, kPutNamedArguments}, nullptr);
}

HResult AutomationCalls::setBoolProperty(AutomationObject* object, const char16_t* member,
                                         bool value) const noexcept {
  return putProperty(object, member, AutomationValue(value));
}

HResult AutomationCalls::setLongProperty(AutomationObject* object, const char16_t* member,
                                         std::int32_t value) const noexcept {
  return putProperty(object, member, AutomationValue(value));
}

HResult AutomationCalls::setStringProperty(AutomationObject* object, const char16_t* member,
                                           std::u16string_view value) const noexcept {
  AutomationValue argument;
  if (HResult built = makeTextArgument(value, argument); !succeeded(built)) return built;
  return putProperty(object, member, argument);
}

}  // namespace docfill
