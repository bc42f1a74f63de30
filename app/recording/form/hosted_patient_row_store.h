#pragma once

#include "app/recording/form/patient_form_row_store.h"

#include <QString>

namespace tirva {

class HostedClient;

// "transcript, history, ..., custom_fields": every column of "patients" the form loads.
const QString& patientFormColumns();

// The row id of a patient id, which the application carries as text, for the filters that
// compare it as a number. Throws DatabaseError "22P02" (nothing is asked then) for a text that
// is no whole number.
qint64 patientRowNumber(const QString& patientId);

// The patient's row in the hosted table "patients", reached over the hosted-backend client.
// Row-level security limits every call to the signed-in user's rows; the client aborts a
// request whose limit passed and throws TimeoutError.
class HostedPatientRowStore final : public PatientRowStore {
public:
  explicit HostedPatientRowStore(HostedClient& client) : client_(client) {}

  // The form's columns of the row.
  QCoro::Task<std::optional<Json>> loadRow(QString patientId,
                                           std::chrono::milliseconds limit) override;
  // Asks the row back from the update: an empty answer means no row of the user has the id,
  // which throws DatabaseError "PGRST116".
  QCoro::Task<> updateRow(QString patientId, Json fields, std::chrono::milliseconds limit) override;

private:
  HostedClient& client_;
};

}  // namespace tirva
