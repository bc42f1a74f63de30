#pragma once

#include <QString>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// Deletes the patient's row of the hosted table "patients" and asks it back: row-level security
// lets a foreign or vanished row through as nothing, which throws DatabaseError "PGRST116"
// rather than passing for a deletion. The client's errors are thrown on.
QCoro::Task<> deletePatientRow(HostedClient& client, QString patientId,
                               std::chrono::milliseconds limit);

}  // namespace tirva
