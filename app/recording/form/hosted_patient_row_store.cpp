/*
 * Reads and updates one patient's row, chosen by its id. The columns asked for come from
 * patientFormTexts(), the same table that toDatabaseMap() walks, so reading and writing agree on
 * the names. A missing row is an empty answer when loading but an error when updating.
 */
#include "app/recording/form/hosted_patient_row_store.h"

#include "app/platform/base/errors.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/form/patient_form_data.h"

#include <QStringList>

namespace tirva {

namespace {

const QString kTable = QStringLiteral("patients");

}  // namespace

const QString& patientFormColumns() {
  // Joined once, on the first call. Texts with an empty column name, such as the temporary
  // transcript, are left out, and the custom fields are added by hand because that table does not
  // list them.
  static const QString columns = [] {
    QStringList list;
    for (const PatientFormText& text : patientFormTexts()) {
      if (!text.column.isEmpty()) list.append(text.column);
    }
    list.append(QStringLiteral("custom_fields"));
    return list.join(QStringLiteral(", "));
  }();
  return columns;
}

qint64 patientRowNumber(const QString& patientId) {
  bool isNumber = false;
  // The flag is needed because a failed conversion returns 0, which would pass for an id. Empty
  // text, letters and numbers beyond 64 bits all fail, while " 42 " gives 42.
  const qint64 id = patientId.trimmed().toLongLong(&isNumber);
  if (!isNumber) {
    throw DatabaseError(QStringLiteral("22P02"),
                        QStringLiteral("The patient id is no whole number"));
  }
  return id;
}

// The parameters are taken by value so that they live in the coroutine's frame. A reference to a
// caller's temporary could dangle once the coroutine suspends.
QCoro::Task<std::optional<Json>> HostedPatientRowStore::loadRow(QString patientId,
                                                                std::chrono::milliseconds limit) {
  HostedQuery query =
      client_.from(kTable).select(patientFormColumns()).eq(QStringLiteral("id"), patientId);
  co_return co_await query.maybeSingle(limit);
}

QCoro::Task<> HostedPatientRowStore::updateRow(QString patientId, Json fields,
                                               std::chrono::milliseconds limit) {
  HostedQuery query = client_.from(kTable)
                          .update(fields)
                          .eq(QStringLiteral("id"), patientId)
                          .select(QStringLiteral("id"));
  const std::optional<Json> stored = co_await query.maybeSingle(limit);
  if (!stored) {
    throw DatabaseError(QStringLiteral("PGRST116"),
                        QStringLiteral("No patient row of the signed-in user was updated"));
  }
}

}  // namespace tirva
