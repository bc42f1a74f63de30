/*
 * Strips a copy of the patient form of billing entries that do not fit the insurance type. Private
 * patients also lose ICD codes whose recorded provenance is an EBM rule.
 */
#include "app/automation/insurance_billing_filter.h"

#include "app/recording/form/code_list_text.h"

namespace tirva {

namespace {

// Compared exactly, case included: "gkv" matches neither type and leaves the form unchanged.
const QString kStatutory = QStringLiteral("GKV");
const QString kPrivate = QStringLiteral("Privat");

bool addedForEbmItem(const BillingCodeEntry& entry, const IcdProvenanceMap& provenance) {
  // The provenance map is looked up by trimmed code; a code without a record is kept.
  const auto found = provenance.constFind(entry.code.trimmed());
  return found != provenance.constEnd() && found->rule.startsWith(QLatin1String("ebm:"));
}

}  // namespace

PatientFormData applyInsuranceBillingFilter(const PatientFormData& form,
                                            const QString& insuranceType,
                                            const IcdProvenanceMap& provenance) {
  PatientFormData filtered = form;
  if (insuranceType == kStatutory) {
    filtered.privatleistung.clear();
  } else if (insuranceType == kPrivate) {
    filtered.ebmleistung.clear();
    filtered.icd = filterPrivateBillingCodes(form.icd, provenance, insuranceType);
  }
  return filtered;
}

QString filterPrivateBillingCodes(const QString& icd, const IcdProvenanceMap& provenance,
                                  const QString& insuranceType) {
  if (insuranceType != kPrivate || provenance.isEmpty()) return icd;
  const QList<BillingCodeEntry> entries = parseCodeEntries(icd);
  QList<BillingCodeEntry> kept;
  for (const BillingCodeEntry& entry : entries) {
    if (!addedForEbmItem(entry, provenance)) kept.append(entry);
  }
  // Equal sizes mean nothing was dropped, so the original text returns and its formatting
  // survives; re-encoding would alter it needlessly.
  return kept.size() == entries.size() ? icd : encodeCodeEntries(kept);
}

}  // namespace tirva
