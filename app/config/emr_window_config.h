#pragma once

#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

// The practice-system window that patient detection and the automation look for: the
// "emrWindow" object of the automation configuration.
struct EmrWindowConfig {
  QString id = QStringLiteral("emr_window");
  QString friendlyName = QStringLiteral("EMR Application");
  QString searchCriteria;
  QString windowTitle;
  QString status = QStringLiteral("unknown");

  // Missing or null keys take the defaults above. Also checks the types of "processName",
  // "hwnd" and "recordedAt", which the setup screen writes but the record does not keep.
  // Throws ConfigFormatError on a value of the wrong type.
  static EmrWindowConfig fromJson(const Json& json);

  // Usable for detection: status exactly "valid" and search criteria given.
  bool isValid() const;

  bool operator==(const EmrWindowConfig&) const = default;
};

}  // namespace tirva
