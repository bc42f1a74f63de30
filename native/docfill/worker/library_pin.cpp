#include "native/docfill/worker/library_pin.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace docfill {

void pinLibraryInMemory() noexcept {
#ifdef _WIN32
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&pinLibraryInMemory), &module);
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&pinLibraryInMemory), &info) && info.dli_fname) {
    // The handle is kept on purpose: together with RTLD_NODELETE it is the pin.
    dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
#endif
}

}  // namespace docfill
