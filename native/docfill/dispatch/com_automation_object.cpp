/*
 * Carries the library's calls to an IDispatch and its answers back. An invoke turns each argument
 * into a variant, passes them with the named ids to the dispatch interface and converts the answer
 * into an AutomationValue. Objects met on the way are wrapped and unwrapped by the one ComObjects
 * instance. Each wrapper holds one reference to its interface, given up when its own count reaches
 * zero.
 */
#include "native/docfill/dispatch/com_automation_object.h"

#include <oleauto.h>

#include <new>
#include <vector>

namespace docfill {
namespace {

class ComObjects final : public VariantObjects {
public:
  HResult toDispatch(AutomationObject* object, IDispatch*& dispatch) noexcept override {
    if (!object) {
      dispatch = nullptr;
      return hresult::kOk;
    }
    // Another implementation of AutomationObject has no dispatch interface to hand out, so it is
    // refused as an invalid argument.
    auto* com = dynamic_cast<ComAutomationObject*>(object);
    if (!com) return hresult::kInvalidArgument;
    dispatch = com->dispatch();
    // The caller gets a reference of its own; the variant it ends up in releases it when cleared,
    // while the wrapper keeps its own.
    dispatch->AddRef();
    return hresult::kOk;
  }
  ObjectRef fromDispatch(IDispatch* dispatch) noexcept override {
    return ComAutomationObject::wrap(dispatch);
  }
};

// Variants that clear themselves, so that every path frees the strings made for a call.
class VariantArray {
public:
  explicit VariantArray(std::size_t count) : variants_(count) {
    // VariantClear in the destructor reads the type tag, so each element must be a valid empty
    // variant from the start, also those that a failed conversion never reaches.
    for (VARIANT& variant : variants_) VariantInit(&variant);
  }
  ~VariantArray() {
    for (VARIANT& variant : variants_) VariantClear(&variant);
  }
  VARIANT* data() { return variants_.data(); }
  VARIANT& operator[](std::size_t i) { return variants_[i]; }

private:
  std::vector<VARIANT> variants_;
};

}  // namespace

VariantObjects& comVariantObjects() noexcept {
  static ComObjects objects;
  return objects;
}

ObjectRef ComAutomationObject::wrap(IDispatch* dispatch) noexcept {
  if (!dispatch) return nullptr;
  auto* object = new (std::nothrow) ComAutomationObject(dispatch);
  // wrap has already taken over the reference, so when no wrapper can be made it must be released
  // here or it would leak.
  if (!object) dispatch->Release();
  return ObjectRef::adopt(object);
}

ComAutomationObject::~ComAutomationObject() {
  dispatch_->Release();
}

void ComAutomationObject::addRef() noexcept {
  references_.fetch_add(1);
}

void ComAutomationObject::release() noexcept {
  // fetch_sub returns the count before the subtraction, so 1 means that this was the last
  // reference.
  if (references_.fetch_sub(1) == 1) delete this;
}

HResult ComAutomationObject::memberId(const char16_t* name, MemberId& id) noexcept {
  auto* names = reinterpret_cast<LPOLESTR>(const_cast<char16_t*>(name));
  DISPID dispid = 0;
  const HRESULT looked =
      dispatch_->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &dispid);
  if (SUCCEEDED(looked)) id = dispid;
  return looked;
}

// COM answers a query for IUnknown with the same pointer for the same object, whichever interface
// is asked, so two wrappers of one object get equal ids.
HResult ComAutomationObject::identity(std::uintptr_t& id) noexcept {
  IUnknown* unknown = nullptr;
  const HRESULT queried =
      dispatch_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (FAILED(queried)) return queried;
  if (!unknown) return hresult::kNoInterface;
  // The pointer stays valid while this object holds its reference to the same object.
  id = reinterpret_cast<std::uintptr_t>(unknown);
  unknown->Release();
  return hresult::kOk;
}

HResult ComAutomationObject::invoke(MemberId member, CallKind kind, const CallArguments& arguments,
                                    AutomationValue* result) noexcept {
  try {
    VariantArray positional(arguments.positional.size());
    // The arguments already stand last one first, so index i maps straight to index i. A return
    // halfway frees the strings and references made so far through VariantArray.
    for (std::size_t i = 0; i < arguments.positional.size(); ++i) {
      const HResult converted =
          toVariant(arguments.positional[i], positional[i], comVariantObjects());
      if (!succeeded(converted)) return converted;
    }
    std::vector<DISPID> named(arguments.named.begin(), arguments.named.end());
    DISPPARAMS parameters{positional.data(), named.empty() ? nullptr : named.data(),
                          static_cast<UINT>(arguments.positional.size()),
                          static_cast<UINT>(named.size())};
    VariantArray answer(1);
    // Without a result wanted, the callee gets a null pointer for it and the answer stays an empty
    // variant.
    const HRESULT invoked =
        dispatch_->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, static_cast<WORD>(kind),
                          &parameters, result ? &answer[0] : nullptr, nullptr, nullptr);
    if (FAILED(invoked) || !result) return invoked;
    const HResult converted = fromVariant(answer[0], *result, comVariantObjects());
    // Passes on the callee's own code, so that a success other than kOk, such as kFalse, is not
    // lost.
    return succeeded(converted) ? invoked : converted;
  } catch (const std::bad_alloc&) {
    return hresult::kOutOfMemory;
  }
}

}  // namespace docfill
