#pragma once

// Windows only: moving the library's values into and out of the platform's variants.

#include "native/docfill/dispatch/automation_value.h"
#include "native/docfill/dispatch/hresult.h"

#include <oaidl.h>

namespace docfill {

// How object values cross: each side of a dispatch boundary wraps objects its own way.
class VariantObjects {
public:
  // A new reference to the dispatch interface that stands for `object` (null for null).
  virtual HResult toDispatch(AutomationObject* object, IDispatch*& dispatch) noexcept = 0;
  // Takes over the reference `dispatch` carries.
  virtual ObjectRef fromDispatch(IDispatch* dispatch) noexcept = 0;

protected:
  ~VariantObjects() = default;
};

// Fills an initialised, empty variant; texts become newly allocated strings that the variant
// owns. On failure the variant stays empty.
HResult toVariant(const AutomationValue& value, VARIANT& variant, VariantObjects& objects) noexcept;

// Moves the content of `variant` into `value` and leaves the variant empty. Types the library
// does not work with become `unsupported`.
HResult fromVariant(VARIANT& variant, AutomationValue& value, VariantObjects& objects) noexcept;

}  // namespace docfill
