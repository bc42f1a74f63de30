/*
 * Builds the requests for one patient's row and turns the answers into values the screen can use.
 * The age and gender writes share one update helper, which checks that a row was really touched.
 * Those writes and the gender read turn the id into a number before a request is built, whereas
 * the form load filters by the id as text.
 */
#include "app/consultation/screen/consultation_patient_rows.h"

#include "app/platform/base/errors.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/recording/form/hosted_patient_row_store.h"

namespace tirva {

namespace {

const QString kTable = QStringLiteral("patients");

// Updates the row with the id and asks it back: row-level security lets an update of a missing
// or foreign row through as nothing, which must not pass for a write.
QCoro::Task<> updateByNumber(HostedClient& client, QString patientId, Json values) {
  const qint64 id = patientRowNumber(patientId);
  HostedQuery query = client.from(kTable);
  query.update(values).eq(QStringLiteral("id"), Json(id)).select(QStringLiteral("id"));
  const Json rows = co_await query.execute(ConsultationPatientRows::kQueryLimit);
  // Raised with the code loadFormRow gives for a missing row, so a caller can treat both alike.
  if (!rows.is_array() || rows.empty()) {
    throw DatabaseError(QStringLiteral("PGRST116"),
                        QStringLiteral("No patient row of the signed-in user was updated"));
  }
}

}  // namespace

QCoro::Task<Json> ConsultationPatientRows::loadFormRow(QString patientId) {
  const QString columns = QStringLiteral("patientnumber, ") + patientFormColumns();
  HostedQuery query =
      client_.from(kTable).select(columns).eq(QStringLiteral("id"), Json(patientId));
  co_return co_await query.single(kQueryLimit);
}

QCoro::Task<Json> ConsultationPatientRows::insertPatient(QString ciphertext, QString userId) {
  const Json values{{"patientnumber", ciphertext}, {"user_id", userId}};
  HostedQuery query = client_.from(kTable);
  query.insert(values).select(QStringLiteral("id"));
  co_return co_await query.execute(kQueryLimit);
}

std::optional<QString> ConsultationPatientRows::insertedId(const Json& rows) {
  // Tested before at(0), which needs a first element.
  if (!rows.is_array() || rows.empty()) return std::nullopt;
  return columnText(rows.at(0), "id");
}

QCoro::Task<> ConsultationPatientRows::saveAge(QString patientId, int age) {
  const Json values{{"age", age}};
  co_await updateByNumber(client_, std::move(patientId), values);
}

QCoro::Task<ConsultationPatientRows::GenderAndTemplate>
ConsultationPatientRows::readGenderAndTemplate(QString patientId) {
  const qint64 id = patientRowNumber(patientId);
  HostedQuery query = client_.from(kTable)
                          .select(QStringLiteral("patient_gender, word_template_id"))
                          .eq(QStringLiteral("id"), Json(id));
  const std::optional<Json> row = co_await query.maybeSingle(kQueryLimit);
  GenderAndTemplate answer;
  // A missing row gives the default answer with both fields unset, where loadFormRow would throw.
  if (!row) co_return answer;
  const std::optional<QString> gender = columnText(*row, "patient_gender");
  // The match is exact: "m" passes, while "M" or "x" leaves the gender unset.
  if (gender == QLatin1String("m") || gender == QLatin1String("f")) answer.gender = gender;
  answer.templateId = columnText(*row, "word_template_id");
  co_return answer;
}

QCoro::Task<> ConsultationPatientRows::saveGender(QString patientId,
                                                  std::optional<QString> gender) {
  // An unset gender is sent as an explicit null, so it clears a stored value instead of leaving
  // the column as it was.
  const Json values{{"patient_gender", gender ? Json(*gender) : Json(nullptr)}};
  co_await updateByNumber(client_, std::move(patientId), values);
}

}  // namespace tirva
