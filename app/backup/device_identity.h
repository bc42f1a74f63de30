#pragma once

#include "app/platform/base/async.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class MachineIdentitySource;
class PreferencesStore;

// This device's identity on its backups ("[DEVICE_IDENTITY]"): the machine's id, else an id of
// its own kept in the preferences, else (when they cannot be written) an id for this run; and
// the device name. Both are computed once and kept for the run.
class DeviceIdentity {
public:
  static inline const QString kFallbackIdKey = QStringLiteral("device_identity_fallback_uuid");

  DeviceIdentity(MachineIdentitySource& source, PreferencesStore& preferences);

  // Never fails; concurrent first callers share one computation.
  QCoro::Task<QString> deviceId();
  // The host name, else the environment's "COMPUTERNAME", else "unknown".
  QString hostName();

private:
  QCoro::Task<QString> computeDeviceId();
  QCoro::Task<QString> fallbackId();

  MachineIdentitySource& source_;
  PreferencesStore& preferences_;
  std::optional<QString> deviceId_;
  std::optional<QString> hostName_;
  SingleFlight<QString> computing_;
};

}  // namespace tirva
