/*
 * Finds a stable id and a name for this device and keeps both in memory. `deviceId` answers from
 * the kept value or starts `computeDeviceId`, which asks the machine first and turns to
 * `fallbackId` when that gives nothing. The fallback reads an id from the preferences or creates
 * and stores one.
 */
#include "app/backup/device_identity.h"

#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/system/machine_identity.h"

#include <QUuid>

namespace tirva {

namespace {

QString newRandomId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);  // version 4, lower case
}

}  // namespace

DeviceIdentity::DeviceIdentity(MachineIdentitySource& source, PreferencesStore& preferences)
    : source_(source), preferences_(preferences) {}

QCoro::Task<QString> DeviceIdentity::deviceId() {
  if (deviceId_) {
    const QString kept = *deviceId_;  // co_return would move from the member
    co_return kept;
  }
  // Without the shared run, two early callers could each find no stored id and create different
  // ones.
  co_return co_await computing_.run([this] { return computeDeviceId(); });
}

QCoro::Task<QString> DeviceIdentity::computeDeviceId() {
  std::optional<QString> id = source_.machineId();
  if (!id || id->isEmpty()) id = co_await fallbackId();
  // An id that could not be stored is kept here too, so it stays the same until the program ends.
  deviceId_ = id;
  co_return *id;
}

QCoro::Task<QString> DeviceIdentity::fallbackId() {
  try {
    const std::optional<QString> stored = co_await preferences_.getString(kFallbackIdKey);
    if (stored && !stored->isEmpty()) co_return *stored;
    const QString created = newRandomId();
    co_await preferences_.setString(kFallbackIdKey, created);
    co_return created;
  } catch (...) {
    logWarning(QStringLiteral("[DEVICE_IDENTITY] Fallback UUID persistence failed: ") +
               describeError(std::current_exception()));
    // Reached when reading or writing the preferences throws; this id is not stored.
    co_return newRandomId();
  }
}

QString DeviceIdentity::hostName() {
  if (!hostName_) {
    QString name = source_.hostName();
    if (name.isEmpty()) name = qEnvironmentVariable("COMPUTERNAME");
    hostName_ = name.isEmpty() ? QStringLiteral("unknown") : name;
  }
  return *hostName_;
}

}  // namespace tirva
