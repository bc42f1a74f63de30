/*
 * Refuses an export by throwing at the first check that fails, so when both inputs are wrong only
 * the encoding is reported.
 */
#include "app/transfer/export_input_checks.h"

#include "app/config/file_transfer_configuration.h"
#include "app/transfer/export_argument_error.h"

namespace tirva {

void requireExportInputs(const QString& encoding, const QString& patientId,
                         const QString& formatName) {
  // Compared case-sensitively: "UTF-8" is refused although "utf-8" is accepted.
  if (!FileTransferConfiguration::encodings().contains(encoding)) {
    throw ExportArgumentError(
        QStringLiteral("Encoding must be utf-8, iso-8859-1, or ibm850, got: ") + encoding);
  }
  if (patientId.isEmpty()) {
    throw ExportArgumentError(QStringLiteral("Patient ID is required for ") + formatName +
                              QStringLiteral(" export"));
  }
}

}  // namespace tirva
