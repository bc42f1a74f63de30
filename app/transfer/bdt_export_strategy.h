#pragma once

#include "app/recording/form/billing_code_entry.h"
#include "app/transfer/bdt_export_settings.h"
#include "app/transfer/export_strategy.h"
#include "app/transfer/gdt_field.h"

#include <QList>

namespace tirva {

// The BDT-style formats (dbi, interarzt, s3): a GDT-style record of a fixed set of fields.
// They share the header, the settings, the mapping lookup and the text rule, and differ in
// their defaults and in how they write diagnoses and billing codes.
class BdtExportStrategy : public ExportStrategy {
public:
  QString exportContent(const QString& encoding, const Json& settings, const PatientFormData& form,
                        const QString& patientId) const final;

protected:
  explicit BdtExportStrategy(const BdtFormatDefaults& format) : format_(format) {}

  // The ICD category's fields from its entries (there is at least one); `field` is that of
  // the format's ICD key.
  virtual QList<GDTField> icdFields(const QList<BillingCodeEntry>& entries, const QString& field,
                                    const BdtExportSettings& settings) const = 0;

  // A billing category's fields from its entries (there is at least one): by default one
  // field per code, trimmed, empty codes left out.
  virtual QList<GDTField> billingFields(const QList<BillingCodeEntry>& entries,
                                        const QString& field) const;

private:
  GDTRecord record(const QString& encoding, const Json& settings, const PatientFormData& form,
                   const QString& patientId) const;

  const BdtFormatDefaults& format_;
};

}  // namespace tirva
