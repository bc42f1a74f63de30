#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The consultation screen's reads and writes of its patient's row in the hosted table
// "patients" (row-level security limits them to the signed-in user's rows). The steps that
// filter by the id as a number throw DatabaseError "22P02", without a request, for an id that
// is no whole number. Every call has kQueryLimit; the client's errors are thrown on.
class ConsultationPatientRows {
public:
  static constexpr std::chrono::seconds kQueryLimit{15};

  explicit ConsultationPatientRows(HostedClient& client) : client_(client) {}

  // "patientnumber" and the form's columns of exactly one row: DatabaseError "PGRST116" when
  // the row is missing.
  QCoro::Task<Json> loadFormRow(QString patientId);
  // A new row of the user with the identifier ciphertext and nothing else; the answer's rows,
  // each with its "id" only.
  QCoro::Task<Json> insertPatient(QString ciphertext, QString userId);
  // The id of the first row `insertPatient` answered, or none when it carries none.
  static std::optional<QString> insertedId(const Json& rows);
  // The writes throw DatabaseError "PGRST116" when no row of the user has the id.
  QCoro::Task<> saveAge(QString patientId, int age);

  struct GenderAndTemplate {
    std::optional<QString> gender;      // "m" or "f"; any other stored value reads as none
    std::optional<QString> templateId;  // the bound quick template
  };
  // None when the row is missing.
  QCoro::Task<GenderAndTemplate> readGenderAndTemplate(QString patientId);
  // None stores null.
  QCoro::Task<> saveGender(QString patientId, std::optional<QString> gender);

private:
  HostedClient& client_;
};

}  // namespace tirva
