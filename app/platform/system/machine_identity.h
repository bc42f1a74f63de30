#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace tirva {

// What the operating system tells about this machine: its stable id and its name. The id
// identifies the device's backups across installations; the name is shown beside them.
class MachineIdentitySource {
public:
  virtual ~MachineIdentitySource() = default;
  // The machine's own id; none when the platform has none or it cannot be read (logged).
  virtual std::optional<QString> machineId() = 0;
  // The host name as the platform reports it; empty when it reports none.
  virtual QString hostName() = 0;
};

// Windows: the "MachineGuid" of the registry. Linux: the systemd machine id of
// "/etc/machine-id".
std::unique_ptr<MachineIdentitySource> createPlatformMachineIdentitySource();

}  // namespace tirva
