#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;
class PatientIdentity;

// Finds the row of a patient that is already stored, by the identifier read from outside.
// The identifier is stored only as ciphertext, so no database filter can find it: the patient
// cache is asked first, and on a miss every patient of the signed-in user is downloaded and
// decrypted and the name keys are compared; a match warms the cache. Never throws; log lines
// carry patient ids and counts, never an identifier.
class ExistingPatientLookup {
public:
  static constexpr std::chrono::milliseconds kQueryLimit{5000};

  ExistingPatientLookup(HostedClient& client, PatientIdentity& identity)
      : client_(client), identity_(identity) {}

  // The id of the stored patient with the identifier's name key; none for a new patient.
  QCoro::Task<std::optional<QString>> findExistingPatient(QString identifier);
  // Name key (lower-cased) to patient id of every stored patient whose identifier decrypts; a
  // later row replaces an earlier one with the same key. Empty on every failure.
  QCoro::Task<QHash<QString, QString>> fetchAndDecryptPatients();

private:
  QCoro::Task<> warmCache(QString patientId, QString identifier);

  HostedClient& client_;
  PatientIdentity& identity_;
};

}  // namespace tirva
