#pragma once

// Windows only: the word processor's dispatch interfaces behind the library's call seam.

#include "native/docfill/dispatch/automation_value.h"
#include "native/docfill/dispatch/variant_conversion.h"

#include <oaidl.h>

#include <atomic>

namespace docfill {

class ComAutomationObject final : public AutomationObject {
public:
  // Takes over the reference `dispatch` carries; a null pointer gives a null reference.
  static ObjectRef wrap(IDispatch* dispatch) noexcept;

  IDispatch* dispatch() const { return dispatch_; }

  void addRef() noexcept override;
  void release() noexcept override;
  HResult memberId(const char16_t* name, MemberId& id) noexcept override;
  HResult invoke(MemberId member, CallKind kind, const CallArguments& arguments,
                 AutomationValue* result) noexcept override;
  HResult identity(std::uintptr_t& id) noexcept override;

private:
  explicit ComAutomationObject(IDispatch* dispatch) : dispatch_(dispatch) {}
  ~ComAutomationObject();

  IDispatch* dispatch_;
  std::atomic<unsigned long> references_{1};
};

// Object values of calls into dispatch interfaces: only objects that came from them go back.
VariantObjects& comVariantObjects() noexcept;

}  // namespace docfill
