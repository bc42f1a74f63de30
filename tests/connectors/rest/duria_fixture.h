#pragma once

#include "app/connectors/rest/duria_client.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/secure_store.h"
#include "devstack/practice/duria_service.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva::test {

inline const QString kDuriaUser = QStringLiteral("praxis-weber");
inline const QString kDuriaPassword = QStringLiteral(" geheim ");  // kept as typed
inline const QString kApplicationId = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

// A client of the practice system's stand-in on a loopback port, on a manual clock, with the
// practice's login in an in-memory secure store.
class DuriaFixture : public testing::Test {
protected:
  DuriaClientSettings settings(DuriaTextEncoding encoding = DuriaTextEncoding::utf8AsLatin1) const {
    return {service.baseUrl().toString(), QStringLiteral(" ") + kApplicationId,
            QStringLiteral("PRAX1"), false, encoding};
  }
  void storeLogin() {
    runTask(secrets.write(DuriaClient::kUsernameKey, kDuriaUser));
    runTask(secrets.write(DuriaClient::kPasswordKey, kDuriaPassword));
  }
  std::optional<QString> secret(const QString& key) { return runTask(secrets.read(key)); }
  // Lets the loopback traffic run while the manual clock stands.
  bool waitForRequests(const QString& path, int count) {
    return waitUntil([&] { return service.countRequests(path) >= count; });
  }

  ManualClock clock;
  MemorySecureStore secrets;
  devstack::DuriaService service{clock, kDuriaUser, kDuriaPassword};
  DuriaClient client{settings(), secrets, clock};
};

}  // namespace tirva::test
