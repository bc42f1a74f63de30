#pragma once

#include "app/settings/billing/billing_linkage.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace tirva {

// Which entries the list shows.
enum class LinkageFilter { all, customized, disabled };

// "Description (code)" when the service list has a non-empty description, else the code.
QString linkageLabel(const QString& triggerCode, const std::optional<QString>& description);

// Whether `entry` passes the filter and the search text: the trimmed lower-case query in the
// code, the code's description, or any effective rule's ICD code, description or prefix. An
// empty query passes every entry.
bool linkageVisible(const BillingLinkageEntry& entry, const std::optional<QString>& description,
                    LinkageFilter filter, const QString& query);

// "J32", "J32 oder J34", "J32, J33 oder J34" with `joinWord` as the last joint.
QString prefixListText(const QStringList& prefixes, const QString& joinWord);

// One rule as the editor shows it: the rule it was made from (for its context pattern) and the
// three texts being edited.
struct BillingLinkageRuleForm {
  BillingLinkageRule origin;
  QString prefixes;
  QString icd;
  QString description;

  static BillingLinkageRuleForm of(const BillingLinkageRule& rule);
  bool operator==(const BillingLinkageRuleForm&) const = default;
};

// The forms an editor opens with: the effective rules, else the enabled global ones, else one
// blank rule.
QList<BillingLinkageRuleForm> initialRuleForms(const BillingLinkageEntry& entry);

// A refusal of the editor's save: the translation key and the code it names ("" when none).
struct RuleFormsRefusal {
  QString key;
  QString icd;
};

// The rules the forms describe, in order: forms without an ICD code are left out, an ICD code
// must be written as "J32", "J32.0", "J32.0." or "H90.0G" (capital letter), prefixes are split
// at commas. At least one rule is needed.
std::variant<QList<BillingLinkageRule>, RuleFormsRefusal> rulesFromForms(
    const QList<BillingLinkageRuleForm>& forms);

}  // namespace tirva
