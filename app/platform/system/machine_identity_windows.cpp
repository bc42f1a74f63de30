// The Windows machine id: the "MachineGuid" value that Windows setup writes once per
// installation. Compiled only on Windows.
#if defined(_WIN32)

#include "app/platform/system/machine_identity.h"

#include "app/platform/base/log.h"

#include <QSysInfo>

#include <windows.h>

#include <string>

namespace tirva {

namespace {

// The registry read itself, free of Qt so that it reads as the Win32 calls it makes.
struct RegistryRead {
  std::wstring value;   // empty when there is none
  std::string failure;  // the log line's text after the tag, empty on success
};

RegistryRead readMachineGuid() {
  RegistryRead result;
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0,
                                    KEY_READ | KEY_WOW64_64KEY, &key);
  if (opened != ERROR_SUCCESS) {
    result.failure = "RegOpenKeyEx failed with code " + std::to_string(opened);
    return result;
  }
  // 256 bytes, and one more zero unit so that a value stored without its terminator still ends.
  wchar_t buffer[129] = {};
  DWORD size = 256;
  DWORD type = 0;
  const LONG queried =
      RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (queried == ERROR_SUCCESS && type == REG_SZ) {
    result.value = std::wstring(buffer);
  } else {
    result.failure = "RegQueryValueEx failed (code " + std::to_string(queried) + ", type " +
                     std::to_string(type) + ")";
  }
  return result;
}

class RegistryMachineIdentitySource final : public MachineIdentitySource {
public:
  std::optional<QString> machineId() override {
    try {
      const RegistryRead read = readMachineGuid();
      if (!read.failure.empty()) {
        logWarning(QStringLiteral("[DEVICE_IDENTITY] ") + QString::fromStdString(read.failure));
        return std::nullopt;
      }
      if (read.value.empty()) return std::nullopt;
      return QString::fromStdWString(read.value);
    } catch (const std::exception& error) {
      logWarning(QStringLiteral("[DEVICE_IDENTITY] Registry read failed: ") +
                 QString::fromLocal8Bit(error.what()));
      return std::nullopt;
    }
  }

  QString hostName() override { return QSysInfo::machineHostName(); }
};

}  // namespace

std::unique_ptr<MachineIdentitySource> createPlatformMachineIdentitySource() {
  return std::make_unique<RegistryMachineIdentitySource>();
}

}  // namespace tirva

#endif
