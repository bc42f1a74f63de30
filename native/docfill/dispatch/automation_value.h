#pragma once

#include "native/docfill/dispatch/automation_object.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace docfill {

// One argument or result of a late-bound call: the variant types the library works with.
// `unsupported` stands for any other type the word processor may answer with.
class AutomationValue {
public:
  enum class Kind { empty, null, boolean, int32, text, object, unsupported };

  AutomationValue() = default;
  static AutomationValue null() { return AutomationValue(Null{}); }
  static AutomationValue unsupported() { return AutomationValue(Unsupported{}); }
  explicit AutomationValue(bool value) : value_(value) {}
  explicit AutomationValue(std::int32_t value) : value_(value) {}
  explicit AutomationValue(std::u16string text) : value_(std::move(text)) {}
  // An object value; a null reference is a valid value ("nothing").
  explicit AutomationValue(ObjectRef object) : value_(std::move(object)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool boolean() const { return std::get<bool>(value_); }
  std::int32_t int32() const { return std::get<std::int32_t>(value_); }
  const std::u16string& text() const { return std::get<std::u16string>(value_); }
  AutomationObject* object() const { return std::get<ObjectRef>(value_).get(); }
  ObjectRef takeObject() { return std::move(std::get<ObjectRef>(value_)); }

  void clear() { value_ = Empty{}; }

private:
  struct Empty {};
  struct Null {};
  struct Unsupported {};
  explicit AutomationValue(Null null) : value_(null) {}
  explicit AutomationValue(Unsupported other) : value_(other) {}

  // Order follows Kind.
  std::variant<Empty, Null, bool, std::int32_t, std::u16string, ObjectRef, Unsupported> value_;
};

// The parameters of one call, laid out as the dispatch interface lays them out: the positional
// arguments last one first, and the ids of the named arguments, which head the array.
struct CallArguments {
  std::span<const AutomationValue> positional;
  std::span<const MemberId> named;
};

}  // namespace docfill
