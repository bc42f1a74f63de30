#pragma once

#include "app/auth/update_service.h"
#include "app/notices/build_identity.h"

#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class HostedClient;

// The signed-in user's row of "app_version": the build the user runs (reported by this
// application) and the update offered to the user (filled by the maintainers).
class VersionRowCheck {
public:
  static constexpr std::chrono::seconds kQueryLimit{10};

  VersionRowCheck(HostedClient& client, Clock& clock,
                  BuildIdentity build = BuildIdentity::current());

  // The update the row offers, or none. The first check creates the row; every check reports
  // this build where the row names another, and a check without an offer stamps
  // "last_check". Failures (also a column of an unexpected type) are logged and give none.
  QCoro::Task<std::optional<UpdateInfo>> fetchUpdateFromVersionRow();
  // Creates the user's row for this build; a failure is logged.
  QCoro::Task<> initVersionRow(QString userId);

private:
  QCoro::Task<> updateRow(QString userId, Json values);

  HostedClient& client_;
  Clock& clock_;
  BuildIdentity build_;
};

}  // namespace tirva
