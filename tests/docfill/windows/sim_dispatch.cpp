/*
 * Wraps an AutomationObject in a reference-counted IDispatch and carries calls across the variant
 * border in both directions. Invoke turns the incoming VARIANTs into AutomationValues, calls the
 * wrapped object and turns its answer back into a VARIANT. Objects among these values pass through
 * the one SimObjects, which wraps them on the way out and unwraps them on the way in.
 */
#include "tests/docfill/windows/sim_dispatch.h"

#include "native/docfill/dispatch/variant_conversion.h"

#include <oleauto.h>

#include <vector>

namespace docfill::wintest {
namespace {

// Raised in the constructor and lowered in the destructor, so a count that stays up shows a
// reference somebody still holds.
std::atomic<long> live{0};

// Object values cross as our dispatch objects in both directions.
class SimObjects final : public VariantObjects {
public:
  HResult toDispatch(AutomationObject* object, IDispatch*& dispatch) noexcept override {
    dispatch = object ? SimDispatch::wrap(ObjectRef::share(object)) : nullptr;
    return hresult::kOk;
  }
  ObjectRef fromDispatch(IDispatch* dispatch) noexcept override;
};

SimObjects simObjects;

}  // namespace

ObjectRef SimObjects::fromDispatch(IDispatch* dispatch) noexcept {
  if (!dispatch) return nullptr;
  // Every dispatch object of this program is one of ours.
  ObjectRef object = ObjectRef::share(static_cast<SimDispatch*>(dispatch)->inner());
  // Uses up the reference that came with `dispatch`. The inner object has to be shared before
  // this, because the Release may delete the wrapper that holds it.
  dispatch->Release();
  return object;
}

IDispatch* SimDispatch::wrap(ObjectRef object) {
  return new SimDispatch(std::move(object));
}

long SimDispatch::liveCount() {
  return live.load();
}

SimDispatch::SimDispatch(ObjectRef object) : object_(std::move(object)) {
  ++live;
}
SimDispatch::~SimDispatch() {
  --live;
}

HRESULT SimDispatch::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG SimDispatch::AddRef() {
  return ++references_;
}

ULONG SimDispatch::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT SimDispatch::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT SimDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) {
  return E_NOTIMPL;
}

HRESULT SimDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count != 1) return DISP_E_UNKNOWNNAME;
  MemberId id = 0;
  const HResult found = object_->memberId(reinterpret_cast<const char16_t*>(names[0]), id);
  if (succeeded(found)) ids[0] = id;
  return found;
}

HRESULT SimDispatch::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                            VARIANT* result, EXCEPINFO*, UINT*) {
  // The values keep the order of rgvarg, in which COM passes the last argument first; the named
  // ids belong to its leading entries.
  std::vector<AutomationValue> positional(parameters->cArgs);
  for (UINT i = 0; i < parameters->cArgs; ++i) {
    VARIANT copy;
    VariantInit(&copy);
    // The arguments stay the caller's property under COM's rules, so the conversion works on a
    // copy.
    if (FAILED(VariantCopy(&copy, &parameters->rgvarg[i]))) return E_OUTOFMEMORY;
    if (HResult converted = fromVariant(copy, positional[i], simObjects); !succeeded(converted)) {
      return converted;
    }
  }
  const std::vector<MemberId> named(parameters->rgdispidNamedArgs,
                                    parameters->rgdispidNamedArgs + parameters->cNamedArgs);
  AutomationValue answer;
  const HResult invoked = object_->invoke(member, static_cast<CallKind>(flags), {positional, named},
                                          result ? &answer : nullptr);
  if (!succeeded(invoked) || !result) return invoked;
  VariantInit(result);
  return toVariant(answer, *result, simObjects);
}

}  // namespace docfill::wintest
