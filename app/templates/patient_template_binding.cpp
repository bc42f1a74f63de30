/*
 * Writes or clears the template id on one patient's row with a single update and turns an
 * exception on the way into a warning, so callers have no error to handle.
 */
#include "app/templates/patient_template_binding.h"

#include "app/documentation/hosted_user.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

QCoro::Task<> savePatientTemplateBinding(HostedClient& client, QString patientId,
                                         std::optional<QString> templateId) {
  try {
    bool isNumber = false;
    const qint64 rowId = patientId.toLongLong(&isNumber);
    // Thrown to reach the catch below: an id such as "12a" is logged and no query is sent.
    if (!isNumber) throw TirvaError(QStringLiteral("the patient id is not a whole number"));
    // Forgetting the template writes an explicit null; leaving the key out would not change the
    // column.
    const Json values{{"word_template_id", templateId ? Json(*templateId) : Json(nullptr)}};
    HostedQuery query = client.from(QStringLiteral("patients"));
    query.update(values).eq(QStringLiteral("id"), rowId).select(QStringLiteral("id"));
    co_await query.single(kDocumentationQueryLimit);
    logInfo(QStringLiteral("[WORD_TEMPLATE] Saved binding present=%1 for patient %2")
                .arg(templateId ? QStringLiteral("true") : QStringLiteral("false"), patientId));
  } catch (...) {
    logWarning(QStringLiteral("[WORD_TEMPLATE] Error saving binding for %1: %2")
                   .arg(patientId, describeError(std::current_exception())));
  }
}

}  // namespace tirva
