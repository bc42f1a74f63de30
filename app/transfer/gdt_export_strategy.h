#pragma once

#include "app/transfer/export_strategy.h"

namespace tirva {

class Clock;

// The formats gdt, isynet_dachau and tomedo: a GDT 6310 record with the receiver and sender
// ids, the patient and then the mapped documentation categories.
class GDTExportStrategy final : public ExportStrategy {
public:
  // `clock` gives today's date for field 6200.
  explicit GDTExportStrategy(const Clock& clock) : clock_(clock) {}

  QString exportContent(const QString& encoding, const Json& settings, const PatientFormData& form,
                        const QString& patientId) const override;

private:
  const Clock& clock_;
};

}  // namespace tirva
