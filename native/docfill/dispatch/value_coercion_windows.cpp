// The variant conversion of the platform, applied to the library's values.
#include "native/docfill/dispatch/com_automation_object.h"
#include "native/docfill/dispatch/value_coercion.h"
#include "native/docfill/dispatch/variant_conversion.h"

#include <oleauto.h>

namespace docfill {
namespace {

// VT_EMPTY is reached only by a number outside the enumeration.
VARTYPE variantType(CoercedKind kind) {
  switch (kind) {
    case CoercedKind::boolean:
      return VT_BOOL;
    case CoercedKind::int32:
      return VT_I4;
    case CoercedKind::text:
      return VT_BSTR;
  }
  return VT_EMPTY;
}

}  // namespace

HResult coerceValue(AutomationValue& value, CoercedKind kind) noexcept {
  VARIANT variant;
  VariantInit(&variant);
  // Works on a copy, so that `value` stays as it was if the conversion fails.
  const HResult converted = toVariant(value, variant, comVariantObjects());
  // An unsupported value has no variant form; it is reported as a mismatch, as in the portable
  // conversion. The variant is still empty here and needs no clearing.
  if (!succeeded(converted))
    return converted == hresult::kBadVarType ? hresult::kTypeMismatch : converted;
  // Source and target may be the same variant, which is then converted in place.
  const HRESULT changed = VariantChangeType(&variant, &variant, 0, variantType(kind));
  if (FAILED(changed)) {
    VariantClear(&variant);
    return changed;
  }
  return fromVariant(variant, value, comVariantObjects());
}

}  // namespace docfill
