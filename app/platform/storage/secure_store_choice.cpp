/*
 * Picks the kind of secret store: Windows and macOS get the keyring whatever hasSessionBus says,
 * other systems only with a session bus, and memory otherwise.
 */
#include "app/platform/storage/secure_store_choice.h"

#include <QtGlobal>

namespace tirva {

OperatingSystem currentOperatingSystem() {
#if defined(Q_OS_WIN)
  return OperatingSystem::windows;
#elif defined(Q_OS_MACOS)
  return OperatingSystem::macos;
#else
  return OperatingSystem::otherDesktop;
#endif
}

SecureStoreKind secureStoreKind(OperatingSystem system, bool hasSessionBus) {
  if (system != OperatingSystem::otherDesktop || hasSessionBus) return SecureStoreKind::keyring;
  return SecureStoreKind::memory;
}

}  // namespace tirva
