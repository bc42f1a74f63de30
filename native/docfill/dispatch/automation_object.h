#pragma once

#include "native/docfill/dispatch/hresult.h"
#include "native/docfill/dispatch/object_ref.h"

#include <cstdint>

namespace docfill {

using MemberId = std::int32_t;

// The one named argument of a property put.
inline constexpr MemberId kPropertyPutArgument = -3;

// How a member is called; the values are those of the dispatch interface.
enum class CallKind : std::uint16_t {
  method = 1,
  propertyGet = 2,
  methodOrPropertyGet = 3,
  propertyPut = 4,
};

constexpr bool includes(CallKind kind, CallKind part) {
  return (static_cast<std::uint16_t>(kind) & static_cast<std::uint16_t>(part)) != 0;
}

class AutomationValue;
struct CallArguments;

// An object of the word processor reached late, by member name: the seam between the library's
// calls and whatever answers them (a dispatch interface on Windows, the simulation elsewhere).
// Reference counted; none of its operations throws.
class AutomationObject {
public:
  virtual void addRef() noexcept = 0;
  virtual void release() noexcept = 0;

  // Looks a member up by its NUL-terminated name.
  virtual HResult memberId(const char16_t* name, MemberId& id) noexcept = 0;
  // Calls a member. `result`, when given, receives the answer as the object returned it.
  virtual HResult invoke(MemberId member, CallKind kind, const CallArguments& arguments,
                         AutomationValue* result) noexcept = 0;
  // The object's identity: equal for every reference to the same object (the COM identity),
  // valid while a reference to it is held.
  virtual HResult identity(std::uintptr_t& id) noexcept = 0;

protected:
  ~AutomationObject() = default;
};

using ObjectRef = CountedRef<AutomationObject>;

}  // namespace docfill
