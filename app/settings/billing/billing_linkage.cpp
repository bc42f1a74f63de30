/*
 * Converts billing linkage entries and their rules from the backend's JSON, and rules back into
 * it. Apart from the required trigger code, reading is lenient about absence but strict about
 * types: a missing or null list is empty, while a list or flag of the wrong type is reported as a
 * malformed answer. An entry reads its rule lists element by element through the rule's own
 * conversion.
 */
#include "app/settings/billing/billing_linkage.h"

#include "app/settings/settings_backend.h"

namespace tirva {

namespace {

// A list of objects; missing or null is empty.
const Json& objectList(const Json& object, const char* key) {
  // Static because the function returns a reference: a local array would be gone by the time the
  // caller iterates over it. Otherwise the result points into object, which must outlive its use.
  static const Json empty = Json::array();
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return empty;
  if (!found->is_array()) malformedAnswer(key);
  for (const Json& element : *found) {
    if (!element.is_object()) malformedAnswer(key);
  }
  return *found;
}

QList<BillingLinkageRule> rules(const Json& object, const char* key) {
  QList<BillingLinkageRule> read;
  for (const Json& rule : objectList(object, key)) read.append(BillingLinkageRule::fromJson(rule));
  return read;
}

// An absent text becomes an explicit null, so toJson writes the same five keys for each rule.
Json nullable(const std::optional<QString>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

BillingLinkageRule BillingLinkageRule::fromJson(const Json& object) {
  BillingLinkageRule rule;
  const auto prefixes = object.find("satisfying_prefixes");
  if (prefixes != object.end() && !prefixes->is_null()) {
    if (!prefixes->is_array()) malformedAnswer("satisfying_prefixes");
    for (const Json& prefix : *prefixes) {
      if (!prefix.is_string()) malformedAnswer("satisfying_prefixes");
      rule.satisfyingPrefixes.append(prefix.get<QString>());
    }
  }
  rule.defaultIcd = optionalText(object, "default_icd");
  rule.defaultDescription = optionalText(object, "default_description");
  rule.contextPattern = optionalText(object, "context_pattern");
  const auto enabled = object.find("enabled");
  // Missing or null leaves the default that the rule was constructed with.
  if (enabled != object.end() && !enabled->is_null()) {
    if (!enabled->is_boolean()) malformedAnswer("enabled");
    rule.enabled = enabled->get<bool>();
  }
  return rule;
}

Json BillingLinkageRule::toJson() const {
  Json prefixes = Json::array();
  for (const QString& prefix : satisfyingPrefixes) prefixes.push_back(prefix);
  Json object = Json::object();
  object["satisfying_prefixes"] = prefixes;
  object["default_icd"] = nullable(defaultIcd);
  object["default_description"] = nullable(defaultDescription);
  object["context_pattern"] = nullable(contextPattern);
  object["enabled"] = enabled;
  return object;
}

BillingLinkageEntry BillingLinkageEntry::fromJson(const Json& object) {
  BillingLinkageEntry entry;
  const std::optional<QString> code = optionalText(object, "trigger_code");
  // The next line dereferences code, which relies on malformedAnswer not returning.
  if (!code) malformedAnswer("trigger_code");
  entry.triggerCode = *code;
  entry.source = optionalText(object, "source").value_or(QStringLiteral("global"));
  entry.effectiveRules = rules(object, "effective_rules");
  entry.globalRules = rules(object, "global_rules");
  rules(object, "user_rules");  // checked, not kept
  return entry;
}

// Filters globalRules, not effectiveRules, and keeps their order: with the second of three
// switched off, the first and third are returned.
QList<BillingLinkageRule> BillingLinkageEntry::enabledGlobalRules() const {
  QList<BillingLinkageRule> enabled;
  for (const BillingLinkageRule& rule : globalRules) {
    if (rule.enabled) enabled.append(rule);
  }
  return enabled;
}

}  // namespace tirva
