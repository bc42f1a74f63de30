#pragma once

#include "app/transfer/bdt_export_strategy.h"

// The three BDT-style formats.
namespace tirva {

// dbi: receiver "DBI_EMR"; each diagnosis split into base code (6001), certainty (6003), side
// (6004) and description (6006), each with its own mapping.
class DbiExportStrategy final : public BdtExportStrategy {
public:
  DbiExportStrategy();

protected:
  QList<GDTField> icdFields(const QList<BillingCodeEntry>& entries, const QString& field,
                            const BdtExportSettings& settings) const override;
};

// interarzt: receiver "PRAX_EDV"; each diagnosis as "description (code)", the billing codes of
// a category joined with "-" in one line.
class InterarztExportStrategy final : public BdtExportStrategy {
public:
  InterarztExportStrategy();

protected:
  QList<GDTField> icdFields(const QList<BillingCodeEntry>& entries, const QString& field,
                            const BdtExportSettings& settings) const override;
  QList<GDTField> billingFields(const QList<BillingCodeEntry>& entries,
                                const QString& field) const override;
};

// s3: receiver "S3_EMR"; each diagnosis as "description{base/certainty}", the certainty "G"
// when the code has none.
class S3ExportStrategy final : public BdtExportStrategy {
public:
  S3ExportStrategy();

protected:
  QList<GDTField> icdFields(const QList<BillingCodeEntry>& entries, const QString& field,
                            const BdtExportSettings& settings) const override;
};

}  // namespace tirva
