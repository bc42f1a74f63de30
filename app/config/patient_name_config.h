#pragma once

#include "app/platform/base/json.h"

#include <QString>
#include <QStringList>

namespace tirva {

// Which recorded targets hold the patient's name, read in order and joined: the
// "patientNameConfig" section of the automation configuration.
struct PatientNameConfig {
  QStringList targetIds;
  QString concatenationString = QStringLiteral(" ");

  // Missing keys take the defaults; a value of the wrong type throws ConfigFormatError.
  static PatientNameConfig fromJson(const Json& json);

  bool operator==(const PatientNameConfig&) const = default;
  QString toString() const;
};

}  // namespace tirva
