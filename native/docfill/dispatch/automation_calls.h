#pragma once

#include "native/docfill/dispatch/automation_value.h"
#include "native/docfill/dispatch/value_coercion.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace docfill {

// The late-bound calls through which the library reaches every member of the word processor:
// each looks its member up by name (every time; nothing is cached), makes up to three attempts
// while the word processor answers busy, sleeping 100, 200 and 300 ms after a busy attempt,
// and writes its output only when it succeeds. None of them throws. Once the worker gave up the
// job they run for, they fail with E_ABORT before reaching the word processor.
class AutomationCalls {
public:
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  static void sleepOnThisThread(std::chrono::milliseconds duration);

  explicit AutomationCalls(Sleep sleep = sleepOnThisThread);

  // `arguments` go to the object unchanged, so the caller puts the last argument first.
  // `result`, when given, is the caller's to read and clear.
  HResult invokeMethod(AutomationObject* object, const char16_t* member,
                       std::span<const AutomationValue> arguments,
                       AutomationValue* result) const noexcept;
  HResult invokeMethodWithInt(AutomationObject* object, const char16_t* member,
                              std::int32_t argument) const noexcept;
  HResult invokeMethodWithString(AutomationObject* object, const char16_t* member,
                                 std::u16string_view argument) const noexcept;

  HResult getBoolProperty(AutomationObject* object, const char16_t* member,
                          bool& value) const noexcept;
  HResult getLongProperty(AutomationObject* object, const char16_t* member,
                          std::int32_t& value) const noexcept;
  HResult getStringProperty(AutomationObject* object, const char16_t* member,
                            std::u16string& value) const noexcept;
  // On success the object `slot` held is released and replaced by the new one.
  HResult getObjectProperty(AutomationObject* object, const char16_t* member,
                            ObjectRef& slot) const noexcept;
  // Range(start, end) of a document.
  HResult getRange(AutomationObject* document, std::int32_t start, std::int32_t end,
                   ObjectRef& slot) const noexcept;
  // Item(index) of a collection, called as a method or a property.
  HResult getItem(AutomationObject* collection, std::int32_t index, ObjectRef& slot) const noexcept;

  HResult putProperty(AutomationObject* object, const char16_t* member,
                      const AutomationValue& value) const noexcept;
  HResult setBoolProperty(AutomationObject* object, const char16_t* member,
                          bool value) const noexcept;
  HResult setLongProperty(AutomationObject* object, const char16_t* member,
                          std::int32_t value) const noexcept;
  HResult setStringProperty(AutomationObject* object, const char16_t* member,
                            std::u16string_view value) const noexcept;

private:
  HResult call(AutomationObject* object, const char16_t* member, CallKind kind,
               const CallArguments& arguments, AutomationValue* result) const noexcept;
  // A property get coerced to `kind`; `store` takes the value over on success.
  template <typename Store>
  HResult getCoerced(AutomationObject* object, const char16_t* member, CoercedKind kind,
                     Store store) const noexcept;
  HResult getObject(AutomationObject* object, const char16_t* member, CallKind kind,
                    std::span<const AutomationValue> arguments, ObjectRef& slot) const noexcept;

  Sleep sleep_;
};

}  // namespace docfill
