#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/platform/storage/secure_store.h"

#include "tests/support/hosted_devstack.h"

#include <QString>

namespace tirva::test {

// The password of every account a HostedAccount creates.
inline const QString kAccountPassword = QStringLiteral("Wartezimmer-3");

// A confirmed account of the devstack, signed in with a client of its own; with the second
// factor verified (aal2, which every data table requires) unless asked not to.
struct HostedAccount {
  HostedAccount(HostedDevstack& devstack, Clock& clock, const QString& email,
                bool secondFactor = true);

  MemorySecureStore store;
  HostedClient client;
  QString id;
};

}  // namespace tirva::test
