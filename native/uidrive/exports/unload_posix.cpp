// Unloading the shared library (dlclose, or the end of the process).
#include "native/uidrive/frame/library.h"

namespace {

__attribute__((destructor)) void onUnload() {
  uidrive::unloadProcessLibrary();
}

}  // namespace
