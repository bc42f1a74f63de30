#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>

namespace tirva {

// A ready-made configuration for one practice-management system ("pvs_automation_presets").
struct PvsPreset {
  qint64 id = 0;
  QString pvs;  // the practice-system key, for example "medistar"
  QString displayName;
  std::optional<QString> description;
  QString configType;
  std::optional<QString> automationMode;

  // Throws ConfigFormatError for a row it cannot read.
  static PvsPreset fromRow(const Json& row);

  bool operator==(const PvsPreset&) const = default;
};

}  // namespace tirva
