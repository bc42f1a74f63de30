/*
 * Replaces the whole status on each record, stamped with the current clock time, before
 * signalling, so listeners read the new values.
 */
#include "app/connectors/fhir/fhir_export_status.h"

#include "app/platform/base/clock.h"

namespace tirva {

void FhirExportStatusNotifier::recordSuccess(int resourceCount) {
  status_ = FhirExportStatus{true, {}, resourceCount, clock_.now()};
  emit statusChanged();
}

void FhirExportStatusNotifier::recordFailure(const QString& message) {
  status_ = FhirExportStatus{false, message, std::nullopt, clock_.now()};
  emit statusChanged();
}

}  // namespace tirva
