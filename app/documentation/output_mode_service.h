#pragma once

#include "app/documentation/output_mode.h"

#include <QString>

#include <utility>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The writing styles in the signed-in user's row of "users".
class OutputModeService {
public:
  explicit OutputModeService(HostedClient& client);

  // (output mode, recommendation). The output mode is normalised; a recommendation that is no
  // known style takes the output mode's value. Without a signed-in user or on any failure
  // (logged) both are "short". Never fails.
  QCoro::Task<std::pair<QString, QString>> load();
  // Writes one section's style ("prosaic", anything else as "short"). Fails without a
  // signed-in user, and when the user's row does not exist (DatabaseError "PGRST116").
  QCoro::Task<> saveMode(OutputModeSection section, QString style);

private:
  HostedClient& client_;
};

}  // namespace tirva
