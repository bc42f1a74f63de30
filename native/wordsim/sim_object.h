#pragma once

#include "native/docfill/dispatch/automation_value.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wordsim {

using docfill::AutomationValue;
using docfill::CallKind;
using docfill::HResult;
using docfill::MemberId;
using docfill::ObjectRef;

// The arguments of a method call in their natural order (the call carries them last first),
// coerced to the type each parameter wants.
class MethodArguments {
public:
  explicit MethodArguments(std::span<const AutomationValue> lastFirst) : lastFirst_(lastFirst) {}

  std::size_t count() const { return lastFirst_.size(); }
  HResult int32(std::size_t index, std::int32_t& value) const;
  HResult text(std::size_t index, std::u16string& value) const;

private:
  const AutomationValue& at(std::size_t index) const;
  std::span<const AutomationValue> lastFirst_;
};

HResult valueAsBool(const AutomationValue& value, bool& out);
HResult valueAsInt32(const AutomationValue& value, std::int32_t& out);
HResult valueAsText(const AutomationValue& value, std::u16string& out);

// An object of the simulated word processor: members are found by name (case-insensitively,
// as the dispatch interface does), checked for their call kind and argument form, counted and
// logged, and put through the call rules before they run.
class SimObject : public docfill::AutomationObject {
public:
  void addRef() noexcept override;
  void release() noexcept override;
  HResult memberId(const char16_t* name, MemberId& id) noexcept override;
  HResult invoke(MemberId member, CallKind kind, const docfill::CallArguments& arguments,
                 AutomationValue* result) noexcept override;
  // Each object is its own, unless it stands for a model that other objects stand for too.
  HResult identity(std::uintptr_t& id) noexcept override;

  int references() const { return references_.load(); }
  // Objects of the simulation not yet released by everyone.
  static int liveObjects();

  enum Access : unsigned { get = 1, put = 2, method = 4 };
  struct Member {
    const char16_t* name;
    unsigned access;
  };

protected:
  SimObject();
  virtual ~SimObject();

  virtual std::span<const Member> members() const = 0;
  virtual HResult getProperty(std::u16string_view member, AutomationValue& result);
  virtual HResult putProperty(std::u16string_view member, const AutomationValue& value);
  virtual HResult callMethod(std::u16string_view member, const MethodArguments& arguments,
                             AutomationValue& result);

  template <typename T, typename... Args>
  static ObjectRef make(Args&&... args) {
    return ObjectRef::adopt(new T(std::forward<Args>(args)...));
  }

private:
  const Member* find(std::u16string_view name) const;
  HResult dispatch(const Member& member, CallKind kind, const docfill::CallArguments& arguments,
                   AutomationValue& result);

  std::atomic<int> references_{1};
};

}  // namespace wordsim
