#pragma once

#include "app/platform/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// One rule of a billing linkage: when the trigger code is billed and no diagnosis begins with
// one of the prefixes (none: always), the default ICD code with its description is added. A
// context pattern limits the rule to services whose description contains it; the backend sets
// it, the editor keeps it.
struct BillingLinkageRule {
  QStringList satisfyingPrefixes;
  std::optional<QString> defaultIcd;
  std::optional<QString> defaultDescription;
  std::optional<QString> contextPattern;
  bool enabled = true;

  // Missing prefixes read as none, a missing "enabled" as true. Throws BackendRequestError for
  // a member of another type.
  static BillingLinkageRule fromJson(const Json& object);
  // Exactly the five keys, in wire order, null for the texts that are not set.
  Json toJson() const;
  // The rule that switches a linkage off: no prefixes, no texts, disabled.
  static BillingLinkageRule disabling() { return {{}, {}, {}, {}, false}; }

  bool operator==(const BillingLinkageRule&) const = default;
};

// The linkage of one trigger code (an EBM service code) as the backend lists it: where its
// rules in force come from ("global", "user" or "disabled"), those rules and the defaults.
struct BillingLinkageEntry {
  QString triggerCode;
  QString source = QStringLiteral("global");
  QList<BillingLinkageRule> effectiveRules;
  QList<BillingLinkageRule> globalRules;

  // Throws BackendRequestError without "trigger_code" or for a member of another type.
  static BillingLinkageEntry fromJson(const Json& object);
  QList<BillingLinkageRule> enabledGlobalRules() const;

  bool operator==(const BillingLinkageEntry&) const = default;
};

}  // namespace tirva
