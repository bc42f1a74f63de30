/*
 * Holds an editable copy of one billing linkage, as text forms and an on/off switch, and turns it
 * into one result. The constructor copies the entry and derives the forms and the switch from it;
 * the setters then change that copy and leave the screen's list alone. Submitting checks the forms
 * through rulesFromForms and either emits finished or fills the error text. Translations and rule
 * views come from the screen, which is held by reference and must outlive the editor.
 */
#include "app/settings/billing/billing_linkage_editor.h"

#include "app/settings/billing/billing_linkages_screen_state.h"

namespace tirva {

// The forms and the switch are built from the member entry_, not from the parameter, which has
// been moved from by then. This relies on entry_ being declared before them in the class.
BillingLinkageEditor::BillingLinkageEditor(const BillingLinkagesScreenState& screen,
                                           BillingLinkageEntry entry, QString title,
                                           QObject* parent)
    : QObject(parent),
      screen_(screen),
      entry_(std::move(entry)),
      title_(std::move(title)),
      forms_(initialRuleForms(entry_)),
      enabled_(entry_.source != QStringLiteral("disabled")) {}

void BillingLinkageEditor::setLinkageEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  emit enabledChanged();
}

QVariantList BillingLinkageEditor::forms() const {
  const AppStrings texts = screen_.texts();
  QVariantList shown;
  for (int index = 0; index < forms_.size(); ++index) {
    const BillingLinkageRuleForm& form = forms_[index];
    // A pattern of spaces alone shows no note, but the origin keeps it unchanged and
    // rulesFromForms passes it on.
    const QString pattern = form.origin.contextPattern.value_or(QString()).trimmed();
    shown.append(QVariantMap{
        {QStringLiteral("number"),
         fillParameters(texts.tr(QStringLiteral("billingLinkages.editorRuleNumber")),
                        {{QStringLiteral("n"), QString::number(index + 1)}})},
        {QStringLiteral("prefixes"), form.prefixes},
        {QStringLiteral("icd"), form.icd},
        {QStringLiteral("description"), form.description},
        {QStringLiteral("contextNote"),
         pattern.isEmpty()
             ? QString()
             : fillParameters(texts.tr(QStringLiteral("billingLinkages.editorContextLocked")),
                              {{QStringLiteral("pattern"), pattern}})}});
  }
  return shown;
}

QVariantList BillingLinkageEditor::defaultRules() const {
  QVariantList rules;
  for (const BillingLinkageRule& rule : entry_.enabledGlobalRules())
    rules.append(screen_.ruleView(rule));
  return rules;
}

void BillingLinkageEditor::setText(int form, const QString& field, const QString& text) {
  if (form < 0 || form >= forms_.size()) return;
  BillingLinkageRuleForm& edited = forms_[form];
  // An unknown field name changes nothing.
  if (field == QStringLiteral("prefixes"))
    edited.prefixes = text;
  else if (field == QStringLiteral("icd"))
    edited.icd = text;
  else if (field == QStringLiteral("description"))
    edited.description = text;
}

void BillingLinkageEditor::addRule() {
  forms_.append(BillingLinkageRuleForm::of(BillingLinkageRule{}));
  emit formsChanged();
}

void BillingLinkageEditor::removeRule(int form) {
  if (form < 0 || form >= forms_.size()) return;
  forms_.removeAt(form);
  // At least one form stays open: removing the last one leaves a blank form in its place.
  if (forms_.isEmpty()) forms_.append(BillingLinkageRuleForm::of(BillingLinkageRule{}));
  emit formsChanged();
}

void BillingLinkageEditor::submit() {
  // Switching off skips the form check, so an unfinished or invalid ICD text cannot block it.
  if (!enabled_) {
    emit finished(disable, {});
    return;
  }
  const auto outcome = rulesFromForms(forms_);
  if (const auto* rules = std::get_if<QList<BillingLinkageRule>>(&outcome)) {
    emit finished(save, *rules);
    return;
  }
  const RuleFormsRefusal& refusal = std::get<RuleFormsRefusal>(outcome);
  error_ = fillParameters(screen_.texts().tr(refusal.key), {{QStringLiteral("icd"), refusal.icd}});
  emit errorChanged();
}

void BillingLinkageEditor::confirmRevert() {
  // An entry whose source is "global" has no rules of its own to give up, so the call does nothing
  // for it.
  if (revertible()) emit finished(revert, {});
}

void BillingLinkageEditor::cancel() {
  emit cancelled();
}

}  // namespace tirva
