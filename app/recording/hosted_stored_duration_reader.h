#pragma once

#include "app/recording/services/recording_session_ports.h"

#include <chrono>

namespace tirva {

class HostedClient;

// The recording seconds already stored for a patient: column "dauer" of the patient's row in
// the hosted table "patients" (row-level security limits it to the signed-in user's rows).
// The session only reads it.
class HostedStoredDurationReader final : public StoredDurationReader {
public:
  static constexpr std::chrono::milliseconds kReadLimit{10'000};

  explicit HostedStoredDurationReader(HostedClient& client) : client_(client) {}

  // None when no row of the user has the id or its "dauer" is empty. Throws DatabaseError for
  // an id that is no whole number (nothing is asked then) or a "dauer" that is none, and the
  // client's errors (TimeoutError after kReadLimit).
  QCoro::Task<std::optional<qint64>> storedSeconds(QString patientId) override;

private:
  HostedClient& client_;
};

}  // namespace tirva
