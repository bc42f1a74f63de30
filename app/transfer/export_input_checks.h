#pragma once

#include <QString>

namespace tirva {

// The checks every format makes first, in this order: the encoding is one of "utf-8",
// "iso-8859-1", "ibm850"; the patient id is not empty ("Patient ID is required for " +
// `formatName` + " export"). Throws ExportArgumentError.
void requireExportInputs(const QString& encoding, const QString& patientId,
                         const QString& formatName);

}  // namespace tirva
