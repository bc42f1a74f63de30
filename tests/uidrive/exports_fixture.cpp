/*
 * Opens the library once for the process, looks its exports up by name, and gives each test a
 * fresh shared desktop.
 */
#include "tests/uidrive/exports_fixture.h"

#include "tests/uidrive/sim_fixture.h"

#include <dlfcn.h>

namespace uidrive::test {

void* exportAddress(const char* name) {
  // A local static, so dlopen runs at the first lookup and later ones reuse its handle.
  static void* const library = dlopen(UIDRIVE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error(std::string("cannot open the library: ") + dlerror());
  return dlsym(library, name);
}

void ExportsTest::SetUp() {
  // Cleanup comes before the reset, while the desktop the library worked on still stands.
  exportOf<void (*)()>("cleanupAutomation")();
  desktop.reset();
  desktop.clock().useVirtualTime(kWallStartMs);
}

void ExportsTest::TearDown() {
  exportOf<void (*)()>("cleanupAutomation")();
  desktop.reset();
}

}  // namespace uidrive::test
