#pragma once

#include "app/platform/system/machine_identity.h"

#if !defined(_WIN32)

namespace tirva {

// The machine id of a systemd system: the file's 32 hexadecimal digits. An empty, missing or
// uninitialised file ("uninitialized" during first boot) gives none.
class FileMachineIdentitySource final : public MachineIdentitySource {
public:
  explicit FileMachineIdentitySource(QString machineIdPath);
  std::optional<QString> machineId() override;
  QString hostName() override;

private:
  QString machineIdPath_;
};

}  // namespace tirva

#endif
