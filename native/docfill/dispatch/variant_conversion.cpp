/*
 * Translates between the library's values and variants by switching on the kind one way and on the
 * type tag the other. toVariant copies, so the value stays intact; fromVariant consumes the
 * variant. Both leave objects to the VariantObjects passed in, since the wrapping depends on the
 * caller's side of the boundary.
 */
#include "native/docfill/dispatch/variant_conversion.h"

#include <oleauto.h>

#include <string>

namespace docfill {

HResult toVariant(const AutomationValue& value, VARIANT& variant,
                  VariantObjects& objects) noexcept {
  switch (value.kind()) {
    case AutomationValue::Kind::empty:
      variant.vt = VT_EMPTY;
      return hresult::kOk;
    case AutomationValue::Kind::null:
      variant.vt = VT_NULL;
      return hresult::kOk;
    case AutomationValue::Kind::boolean:
      variant.vt = VT_BOOL;
      // VARIANT_TRUE is -1 rather than 1, so a C++ bool must not be stored directly.
      variant.boolVal = value.boolean() ? VARIANT_TRUE : VARIANT_FALSE;
      return hresult::kOk;
    case AutomationValue::Kind::int32:
      variant.vt = VT_I4;
      variant.lVal = value.int32();
      return hresult::kOk;
    case AutomationValue::Kind::text: {
      const std::u16string& text = value.text();
      // The explicit length keeps zero characters inside the text.
      BSTR string = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                      static_cast<UINT>(text.size()));
      // The type is set only after the allocation succeeded; otherwise a later VariantClear would
      // act on a string that was never stored.
      if (!string) return hresult::kOutOfMemory;
      variant.vt = VT_BSTR;
      variant.bstrVal = string;
      return hresult::kOk;
    }
    case AutomationValue::Kind::object: {
      IDispatch* dispatch = nullptr;
      // Yields a reference that the variant then owns. A null object is no failure: it becomes
      // VT_DISPATCH with a null pointer.
      const HResult converted = objects.toDispatch(value.object(), dispatch);
      if (!succeeded(converted)) return converted;
      variant.vt = VT_DISPATCH;
      variant.pdispVal = dispatch;
      return hresult::kOk;
    }
    case AutomationValue::Kind::unsupported:
      break;
  }
  return hresult::kBadVarType;
}

HResult fromVariant(VARIANT& variant, AutomationValue& value, VariantObjects& objects) noexcept {
  try {
    switch (variant.vt) {
      case VT_EMPTY:
        value.clear();
        break;
      case VT_NULL:
        value = AutomationValue::null();
        break;
      case VT_BOOL:
        value = AutomationValue(variant.boolVal != VARIANT_FALSE);
        break;
      case VT_I4:
        value = AutomationValue(static_cast<std::int32_t>(variant.lVal));
        break;
      case VT_BSTR: {
        const BSTR string = variant.bstrVal;
        // A null BSTR means an empty text. The length comes from SysStringLen, so zero characters
        // inside survive.
        value = AutomationValue(
            string ? std::u16string(reinterpret_cast<const char16_t*>(string), SysStringLen(string))
                   : std::u16string());
        break;
      }
      case VT_DISPATCH:
        value = AutomationValue(objects.fromDispatch(variant.pdispVal));
        variant.vt = VT_EMPTY;  // the reference moved into the value
        break;
      default:
        // Other integer widths, floating-point numbers, dates and by-reference variants end here,
        // still with kOk; the caller has to look at the kind.
        value = AutomationValue::unsupported();
        break;
    }
  } catch (...) {
    // Empties the variant on failure too, so that the caller never has to free it.
    VariantClear(&variant);
    return hresult::kOutOfMemory;
  }
  VariantClear(&variant);
  return hresult::kOk;
}

}  // namespace docfill
