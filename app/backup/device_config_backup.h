#pragma once

#include "app/platform/base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tirva {

// One entry of the cloud backup list of a configuration type.
struct DeviceConfigBackup {
  QString id;
  std::optional<QString> deviceId;
  std::optional<QString> deviceName;
  QDateTime createdAt;
  std::optional<QString> summary;

  // A row of the list query (with the summary columns "ft_format", "api_provider",
  // "native_process" and "cdp_url"). Throws ConfigFormatError for a row it cannot read.
  static DeviceConfigBackup fromRow(const Json& row);

  bool operator==(const DeviceConfigBackup&) const = default;
};

}  // namespace tirva
