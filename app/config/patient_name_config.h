#pragma once

#include "app/core/value_record.h"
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
  auto fields() const {
    return std::tuple(field(u"targetIds", targetIds),
                      field(u"concatenationString", concatenationString));
  }
  friend size_t qHash(const PatientNameConfig& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"PatientNameConfig", *this); }
};

}  // namespace tirva
