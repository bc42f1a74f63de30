#pragma once

// A dispatch interface of our own over the simulated word processor's objects: the library's
// adapter then talks to something that answers like the word processor, through the
// platform's variants and strings.

#include "native/docfill/dispatch/automation_value.h"

#include <oaidl.h>

#include <atomic>

namespace docfill::wintest {

class SimDispatch final : public IDispatch {
public:
  // A new dispatch object (one reference) for `object`.
  static IDispatch* wrap(ObjectRef object);
  // Dispatch objects not yet released by everyone.
  static long liveCount();

  AutomationObject* inner() const { return object_.get(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) override;

private:
  explicit SimDispatch(ObjectRef object);
  ~SimDispatch();

  ObjectRef object_;
  std::atomic<ULONG> references_{1};
};

}  // namespace docfill::wintest
