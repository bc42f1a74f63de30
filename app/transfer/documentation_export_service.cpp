/*
 * Builds the export text in memory on the calling thread, then leaves the file work to a worker
 * and waits for it no longer than the write limit. Errors in the settings, strategy or encoding
 * therefore surface before the export folder is touched. A flag shared by both sides tells the
 * worker that nobody is waiting any more.
 */
#include "app/transfer/documentation_export_service.h"

#include "app/platform/base/async.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/export_file_writer.h"
#include "app/transfer/export_strategy_choice.h"
#include "app/transfer/export_text_encoding.h"
#include "app/platform/base/off_thread.h"

#include <memory>

namespace tirva {

QCoro::Task<ExportResult> DocumentationExportService::exportToFile(PatientFormData form,
                                                                   FileTransferConfiguration config,
                                                                   ExportPatientIdentity identity) {
  const Json settings = exportStrategySettings(config.formatSettings, identity);
  const QString content = exportStrategyForFormat(config.format, clock_)
                              ->exportContent(config.encoding, settings, form, identity.patientId);
  ExportFileRequest request{config.exportFolder, config.exportPrefix, config.exportExtension,
                            config.format == FileTransferFormat::tomedo,
                            encodeExportText(content, config.encoding)};
  // Shared ownership, because after a timeout this coroutine ends while the worker may still be
  // blocked and read the flag later.
  auto abandoned = std::make_shared<std::atomic_bool>(false);
  QCoro::Task<QString> write = runOffThread(
      [request = std::move(request), abandoned] { return writeExportFile(request, *abandoned); });
  const QString operation = QStringLiteral("Writing the export file");
  try {
    const QString path = co_await withTimeout(clock_, kWriteLimit, std::move(write), operation);
    ExportResult result;
    result.success = true;
    result.path = path;
    co_return result;
  } catch (const TimeoutError&) {
    *abandoned = true;
    throw;
  }
}

}  // namespace tirva
