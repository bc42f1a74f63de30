#pragma once

namespace tirva {

enum class SecureStoreKind { keyring, memory };

enum class OperatingSystem { windows, macos, otherDesktop };

// The system this build runs on.
OperatingSystem currentOperatingSystem();

// Where secrets are kept: in the system's keyring wherever one is always there (Windows: the
// Credential Manager, macOS: the Keychain), on other desktops when a session bus carries one;
// without a keyring in memory, for this run only.
SecureStoreKind secureStoreKind(OperatingSystem system, bool hasSessionBus);

}  // namespace tirva
