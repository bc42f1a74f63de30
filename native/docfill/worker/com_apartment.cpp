/*
 * Enters a COM apartment on construction and leaves it on destruction; outside Windows both do
 * nothing.
 */
#include "native/docfill/worker/com_apartment.h"

#ifdef _WIN32
#include <objbase.h>
#endif

namespace docfill {

ComApartment::ComApartment() {
#ifdef _WIN32
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE means COM was already initialised on this thread; it too needs a matching
  // CoUninitialize.
  initialised_ = result == S_OK || result == S_FALSE;
#endif
}

ComApartment::~ComApartment() {
#ifdef _WIN32
  if (initialised_) CoUninitialize();
#endif
}

}  // namespace docfill
