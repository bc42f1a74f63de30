#pragma once

#include "app/platform/base/json.h"

#include <QHash>
#include <QString>

namespace tirva {

// One item of a code list (an ICD code or a billing item) with its description.
struct BillingCodeEntry {
  QString code;
  QString description;

  // {"code": ..., "description": ...} in that order.
  Json toJson() const;
  QString toString() const;
  bool operator==(const BillingCodeEntry&) const = default;
};

size_t qHash(const BillingCodeEntry& entry, size_t seed = 0);

}  // namespace tirva
