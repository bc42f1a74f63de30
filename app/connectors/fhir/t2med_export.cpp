/*
 * Takes one documentation form through to a recorded export result. API key, patient context and
 * bundle are checked in that order, and the first that is lacking ends the run before anything is
 * posted. The outcome goes both to the status notifier and to the returned result, whose message
 * key and parameters describe it to the caller.
 */
#include "app/connectors/fhir/t2med_export.h"

#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_data.h"

#include <typeinfo>

namespace tirva {

namespace {

// Records and returns the same error text, so the status and the result cannot disagree. Failing
// exits go through here to keep it that way.
ExportResult failure(FhirExportStatusNotifier& status, const QString& error, const char* key,
                     QList<QPair<QString, QString>> params = {}) {
  status.recordFailure(error);
  ExportResult result;
  result.error = error;
  result.messageKey = QString::fromLatin1(key);
  result.messageParams = std::move(params);
  return result;
}

}  // namespace

QCoro::Task<ExportResult> exportToT2med(T2medExportServices services, PatientFormData form,
                                        QString patientNumber, T2medExportOptions options) {
  std::optional<QString> apiKey;
  try {
    apiKey = co_await FhirSecrets::apiKey(services.secrets);
  } catch (const StorageError& error) {
    // `apiKey` stays empty, so an unreadable store ends in the same result as a missing key; only
    // this log entry tells them apart.
    logWarning(QStringLiteral("DocumentationExportService: FHIR API key unreadable: ") +
               error.message());
  }
  if (!apiKey)
    co_return failure(services.status, QStringLiteral("FHIR API key missing."),
                      "export.fhir.apiKeyMissing");
  const std::optional<T2medContext> context = services.contexts.getValid(patientNumber);
  if (!context) {
    const QList<QPair<QString, QString>> params{{QStringLiteral("patientId"), patientNumber}};
    // getValid gives none in both cases. A context received five hours ago is still stored and is
    // reported as expired; an unknown patient number is reported as missing.
    if (services.contexts.getExpired(patientNumber))
      co_return failure(services.status, QStringLiteral("T2Med context expired."),
                        "export.fhir.contextExpired", params);
    co_return failure(services.status, QStringLiteral("No T2Med context for this patient."),
                      "export.fhir.contextMissing", params);
  }
  const FhirBundleBuild build = FhirBundleBuilder::build(
      {CategoryConfigurationService::cachedCategories().value_or(CategoryList{}),
       options.ebmKuerzel, options.privatKuerzel, options.icdDescriptionMode, context->kontextId,
       patientNumber},
      form, services.clock.now());
  // Tested before posting, so a bundle without resources is not sent.
  if (build.resourceCount() == 0)
    co_return failure(services.status, QStringLiteral("No FHIR resources to export."),
                      "export.fhir.noResources");

  FhirPostResult posted;
  std::optional<QString> error;
  try {
    posted = co_await services.client.postBundle(*apiKey, build.bundle, *context,
                                                 options.treatWarningAsError);
  } catch (const FhirException& failed) {
    // This text is passed on as it stands. For other exceptions the result names only the type,
    // and what() goes to the log.
    error = failed.message();
  } catch (const std::exception& failed) {
    logError(QStringLiteral("DocumentationExportService: FHIR send failed: ") +
             QString::fromUtf8(failed.what()));
    error =
        QStringLiteral("FHIR send failed (%1).").arg(QString::fromLatin1(typeid(failed).name()));
  }
  if (error) co_return failure(services.status, *error, "export.fhir.sendFailed");

  services.status.recordSuccess(posted.resourceCount);
  ExportResult result;
  result.success = true;
  // Skipped billing entries do not make the send fail. With 5 resources posted and 2 skipped, the
  // key is the "successSkipped" one, with count "5" and skipped "2".
  result.messageKey = build.skippedBillingCount == 0 ? QStringLiteral("export.fhir.success")
                                                     : QStringLiteral("export.fhir.successSkipped");
  result.messageParams.append({QStringLiteral("count"), QString::number(posted.resourceCount)});
  if (build.skippedBillingCount > 0)
    result.messageParams.append(
        {QStringLiteral("skipped"), QString::number(build.skippedBillingCount)});
  co_return result;
}

}  // namespace tirva
