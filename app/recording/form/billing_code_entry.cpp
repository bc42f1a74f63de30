#include "app/recording/form/billing_code_entry.h"

#include "app/core/value_text.h"

namespace tirva {

Json BillingCodeEntry::toJson() const {
  return {{"code", code}, {"description", description}};
}

QString BillingCodeEntry::toString() const {
  return ValueText(QStringLiteral("BillingCodeEntry"))
      .field(u"code", code)
      .field(u"description", description)
      .str();
}

size_t qHash(const BillingCodeEntry& entry, size_t seed) {
  return qHashMulti(seed, entry.code, entry.description);
}

}  // namespace tirva
