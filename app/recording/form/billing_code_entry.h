#pragma once

#include "app/core/value_record.h"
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
  auto fields() const {
    return std::tuple(field(u"code", code), field(u"description", description));
  }
  friend size_t qHash(const BillingCodeEntry& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"BillingCodeEntry", *this); }
  bool operator==(const BillingCodeEntry&) const = default;
};

}  // namespace tirva
