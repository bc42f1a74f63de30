#pragma once

#include "app/platform/base/json.h"

#include <QString>

namespace tirva {

struct PatientFormData;

// One practice-system file format. Stateless; a new one is made for each export.
class ExportStrategy {
public:
  virtual ~ExportStrategy() = default;

  // The complete file text for one patient from the encoding, the strategy settings (the
  // format settings with the patient's names and date of birth), the prepared form and the
  // patient id. The text is encoded by the caller. Throws ExportArgumentError (or
  // ConfigFormatError for a setting of the wrong type).
  virtual QString exportContent(const QString& encoding, const Json& settings,
                                const PatientFormData& form, const QString& patientId) const = 0;
};

}  // namespace tirva
