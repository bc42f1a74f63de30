#pragma once

#include "app/config/file_transfer_configuration.h"
#include "app/transfer/export_patient_identity.h"
#include "app/transfer/export_result.h"

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
struct PatientFormData;

// Hands a finished consultation to the practice system as one export file in the shared
// export folder. Holds no state between exports.
class DocumentationExportService {
public:
  // How long an export waits for the file system (a network share that stopped answering).
  static constexpr std::chrono::milliseconds kWriteLimit = std::chrono::seconds(30);

  explicit DocumentationExportService(Clock& clock) : clock_(clock) {}

  // Writes the prepared form of one patient in the configured format and encoding and
  // answers a successful result with the file's path: for `tomedo` always prefix + extension
  // (replaced), for every other format the first free name of prefix + extension,
  // prefix + "(1)" + extension, ... The file appears only once it is complete. Throws what
  // the caller shows after "common.error": ExportArgumentError (strategy, encoding, names),
  // ConfigFormatError (a format setting of the wrong type), StorageError (folder, write, "Too
  // many export files exist. Please clean up export folder.") and TimeoutError (kWriteLimit).
  QCoro::Task<ExportResult> exportToFile(PatientFormData form, FileTransferConfiguration config,
                                         ExportPatientIdentity identity);

private:
  Clock& clock_;
};

}  // namespace tirva
