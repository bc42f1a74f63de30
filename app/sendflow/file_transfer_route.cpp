/*
 * Writes the prepared form to a file in the configured format and registers the file for pickup.
 * The outer method only catches and reports errors; the inner one prepares the form, loads the
 * configuration, decrypts the identity, exports and starts the tracking, in that order. Up to the
 * export a closed screen ends the send; after it the outcome counts regardless, and only the
 * success toast depends on the page.
 */
#include "app/sendflow/file_transfer_route.h"

#include "app/config/file_transfer_configuration.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/consultation/send/send_control_state.h"
#include "app/core/app_strings.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/form/icd_provenance.h"
#include "app/sendflow/export_inputs.h"
#include "app/transfer/documentation_export_service.h"
#include "app/transfer/export_argument_error.h"
#include "app/transfer/export_patient_identity.h"
#include "app/transfer/export_pickup_notifier.h"

#include <algorithm>

namespace tirva {

namespace {

// The file's name without its folder ("\" or "/").
QString fileNameOf(const QString& path) {
  // The later of the two separators wins, so mixed paths work: "C:\out\a.xml" has its last one at
  // 6 and gives "a.xml". With no separator both searches return -1 and the whole text is kept from
  // position 0.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

// What the failure's log line may carry: an argument error's text without the date of birth.
QString loggableError(const std::exception_ptr& error) {
  // An exception pointer does not reveal its type, so it is thrown again to tell an argument error
  // from the rest.
  try {
    std::rethrow_exception(error);
  } catch (const ExportArgumentError& argument) {
    return argument.logText();
  } catch (...) {
    return describeError(error);
  }
}

}  // namespace

QCoro::Task<RouteOutcome> FileTransferRoute::send(RouteRequest request) {
  const StateGuard<ConversationPageState> page = request.page;
  try {
    // Awaiting inside the try brings the exceptions of the export to the catch below. Form and
    // provenance are moved out of the request, which is not used afterwards.
    co_return co_await exportFile(page, std::move(request.form),
                                  std::move(request.binding.icdProvenance));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    logWarning(QStringLiteral("📤 [FILE_TRANSFER] Error during export: ") + loggableError(error));
    if (page) {
      const AppStrings strings = AppStrings::of(&services_.language);
      page->send().notices().showToast(
          QStringLiteral("error"), strings.tr(QStringLiteral("export.failed")),
          strings.tr(QStringLiteral("common.error")) + QStringLiteral(": ") + describeError(error),
          kFailureDuration);
    }
  }
  co_return RouteOutcome::notSent();
}

QCoro::Task<RouteOutcome> FileTransferRoute::exportFile(StateGuard<ConversationPageState> page,
                                                        PatientFormData form,
                                                        IcdProvenanceMap provenance) {
  const AppStrings strings = AppStrings::of(&services_.language);
  logInfo(QStringLiteral("[FILE_TRANSFER] Starting file transfer export..."));
  // Done before the first wait, while the page's state can still be read. An exception here ends
  // in the catch of send, like one from the later steps.
  const PatientFormData prepared = prepareExportFormData(form, page->ui().state(), provenance);
  const std::optional<FileTransferConfiguration> config =
      co_await FileTransferConfiguration::load(services_.preferences);
  if (!page.alive()) co_return RouteOutcome::notSent();
  if (!config || !config->isValidForExport()) {
    logWarning(QStringLiteral("📤 [FILE_TRANSFER] Configuration missing or invalid"));
    if (page)
      page->send().notices().showToast(
          QStringLiteral("error"), strings.tr(QStringLiteral("export.configMissing")),
          strings.tr(QStringLiteral("export.configureSettings")), kFailureDuration);
    co_return RouteOutcome::notSent();
  }
  const QString format = kFileTransferFormats.stored(config->format);
  logInfo(QStringLiteral("📤 [FILE_TRANSFER] Configuration loaded: format=") + format +
          QStringLiteral(", encoding=") + config->encoding);
  const std::optional<ExportPatientIdentity> identity =
      co_await services_.patients.decryptExportPatient(page,
                                                       QString::fromLatin1(kPatientNumberHintKey));
  // The reason for a missing identity has been shown by decryptExportPatient; the page is tested
  // again because the id is read from it next.
  if (!identity || !page.alive()) co_return RouteOutcome::notSent();
  // Kept before the export starts, because the screen may close while the file is written and the
  // tracking still needs the id.
  const QString patientId = page->patientId();
  const ExportResult result = co_await services_.exports.exportToFile(prepared, *config, *identity);
  const QString path = result.path.value_or(QString());
  logInfo(QStringLiteral("📤 [FILE_TRANSFER] Export completed (") + format + QStringLiteral("): ") +
          path);
  // Tracking needs a path to watch, and it does not depend on the screen.
  if (!path.isEmpty()) services_.pickup().track(path, patientId);
  // Written: the send counts even when the screen closed meanwhile; only its message needs it.
  co_return RouteOutcome{[page, strings, path] {
    // The callback runs after this coroutine has returned, so the guard is asked at that moment;
    // strings and path are captured as copies.
    if (!page) return;
    page->send().notices().showToast(
        QStringLiteral("success"), strings.tr(QStringLiteral("export.success")),
        strings.tr(QStringLiteral("export.fileExported")) + QStringLiteral(": ") + fileNameOf(path),
        kSuccessDuration);
  }};
}

}  // namespace tirva
