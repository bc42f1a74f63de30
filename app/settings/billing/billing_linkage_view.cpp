/*
 * Converts between billing linkages and the texts a user reads, searches and edits, without
 * keeping state. Rules become forms through initialRuleForms, and rulesFromForms turns the edited
 * forms back into rules or names the first reason to refuse them.
 */
#include "app/settings/billing/billing_linkage_view.h"

#include <QRegularExpression>

namespace tirva {

QString linkageLabel(const QString& triggerCode, const std::optional<QString>& description) {
  if (!description || description->isEmpty()) return triggerCode;
  return *description + QStringLiteral(" (") + triggerCode + QLatin1Char(')');
}

bool linkageVisible(const BillingLinkageEntry& entry, const std::optional<QString>& description,
                    LinkageFilter filter, const QString& query) {
  if (filter == LinkageFilter::customized && entry.source != QStringLiteral("user")) return false;
  if (filter == LinkageFilter::disabled && entry.source != QStringLiteral("disabled")) return false;
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return true;
  // A missing text never matches. The match is a substring, so "32" finds "J32".
  const auto holds = [&wanted](const std::optional<QString>& text) {
    return text && text->toLower().contains(wanted);
  };
  if (holds(entry.triggerCode) || holds(description)) return true;
  for (const BillingLinkageRule& rule : entry.effectiveRules) {
    if (holds(rule.defaultIcd) || holds(rule.defaultDescription)) return true;
    for (const QString& prefix : rule.satisfyingPrefixes) {
      if (holds(prefix)) return true;
    }
  }
  return false;
}

QString prefixListText(const QStringList& prefixes, const QString& joinWord) {
  // value(0) gives an empty string for an empty list, where last() would need an element.
  if (prefixes.size() <= 1) return prefixes.value(0);
  return prefixes.first(prefixes.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') +
         joinWord + QLatin1Char(' ') + prefixes.last();
}

// The prefixes are joined with the comma that rulesFromForms splits at, so "J32, J34" returns as
// the same two prefixes.
BillingLinkageRuleForm BillingLinkageRuleForm::of(const BillingLinkageRule& rule) {
  return {rule, rule.satisfyingPrefixes.join(QStringLiteral(", ")), rule.defaultIcd.value_or(""),
          rule.defaultDescription.value_or("")};
}

QList<BillingLinkageRuleForm> initialRuleForms(const BillingLinkageEntry& entry) {
  // Effective rules are taken whatever their enabled flag; the filter applies to the global
  // fallback alone.
  QList<BillingLinkageRule> rules = entry.effectiveRules;
  if (rules.isEmpty()) rules = entry.enabledGlobalRules();
  if (rules.isEmpty()) rules.append(BillingLinkageRule{});
  QList<BillingLinkageRuleForm> forms;
  for (const BillingLinkageRule& rule : rules) forms.append(BillingLinkageRuleForm::of(rule));
  return forms;
}

std::variant<QList<BillingLinkageRule>, RuleFormsRefusal> rulesFromForms(
    const QList<BillingLinkageRuleForm>& forms) {
  static const QRegularExpression icdCodePattern(
      QStringLiteral(R"(^[A-Z]\d{2}(?:\.\d+)?\.?[GVAZ]?$)"));
  QList<BillingLinkageRule> rules;
  for (const BillingLinkageRuleForm& form : forms) {
    const QString icd = form.icd.trimmed();
    // This comes before the pattern check, which would refuse an empty text and so block saving
    // while a blank form is open.
    if (icd.isEmpty()) continue;
    // One bad code refuses the whole set. "J32.0G" passes as J, 32, .0 and G, while "j32" and "J3"
    // fail.
    if (!icdCodePattern.match(icd).hasMatch())
      return RuleFormsRefusal{QStringLiteral("billingLinkages.editorInvalidIcd"), icd};
    QStringList prefixes;
    for (const QString& part : form.prefixes.split(u',')) {
      // Empty parts are dropped: "J32, ,J34" gives J32 and J34.
      if (!part.trimmed().isEmpty()) prefixes.append(part.trimmed());
    }
    const QString description = form.description.trimmed();
    // The context pattern comes from the origin because the form has no field for it. The rule is
    // enabled even if the one it came from was not.
    rules.append({prefixes, icd,
                  description.isEmpty() ? std::nullopt : std::optional<QString>(description),
                  form.origin.contextPattern, true});
  }
  if (rules.isEmpty())
    return RuleFormsRefusal{QStringLiteral("billingLinkages.editorNeedsRule"), {}};
  return rules;
}

}  // namespace tirva
