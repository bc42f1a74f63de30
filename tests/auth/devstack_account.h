#pragma once

#include "app/auth/auth_service.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/hosted_devstack.h"
#include "tests/support/run_task.h"

namespace tirva::test {

// One signed-in account of the devstack with its own client; `reachAal2` enrols and verifies
// a TOTP factor, as the tables of user data require.
struct DevstackAccount {
  DevstackAccount(HostedDevstack& devstack, Clock& clock, const QString& email)
      : client(devstack.clientOptions(), clock, store), auth(client, store, localData) {
    userId = devstack.createUser(email, password);
    runTask(auth.signIn(email, password));
  }

  TotpEnrollment reachAal2(const QString& factorName = QStringLiteral("Praxis")) {
    const TotpEnrollment enrollment = runTask(auth.enrollTotp(factorName));
    runTask(auth.verifyEnrollment(enrollment.factorId, currentTotpCode(enrollment.secret)));
    return enrollment;
  }

  const QString password = QStringLiteral("Sprechstunde-9");
  MemorySecureStore store;
  HostedClient client;
  LocalDataOwners localData;
  AuthService auth;
  QString userId;
};

// Moves `clock` to `left` before the expiry of `session`.
inline void leaveUntilExpiry(ManualClock& clock, const HostedSession& session,
                             std::chrono::milliseconds left) {
  clock.advance(
      std::chrono::milliseconds(*session.expiresAt * 1000 - clock.now().toMSecsSinceEpoch()) -
      left);
}

// Refresh-token requests the devstack has seen.
inline int refreshRequests(HostedDevstack& devstack) {
  return devstack.countRequests("POST", QStringLiteral("/auth/v1/token"),
                                QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
}

}  // namespace tirva::test
