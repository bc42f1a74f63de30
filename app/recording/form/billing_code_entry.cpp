/*
 * Turns one entry into the object that encodeCodeEntries() collects in its array.
 */
#include "app/recording/form/billing_code_entry.h"

namespace tirva {

Json BillingCodeEntry::toJson() const {
  return {{"code", code}, {"description", description}};
}

}  // namespace tirva
