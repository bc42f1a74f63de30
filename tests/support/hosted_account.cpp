/*
 * Creates a devstack account, signs it in through its own client and, if asked, enrolls and
 * verifies a TOTP factor; a step that fails in runTask throws out of the constructor.
 */
#include "tests/support/hosted_account.h"

#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace tirva::test {

namespace {
constexpr auto kLimit = 5s;
}  // namespace

// The client is built on `store`, which therefore has to stay declared before it in the struct.
HostedAccount::HostedAccount(HostedDevstack& devstack, Clock& clock, const QString& email,
                             bool secondFactor)
    : client(devstack.clientOptions(), clock, store) {
  devstack.createUser(email, kAccountPassword);
  runTask(client.auth().signInWithPassword(email, kAccountPassword, kLimit));
  id = client.auth().currentUser()->id;
  if (!secondFactor) return;
  const TotpEnrollment enrollment =
      runTask(client.auth().enrollTotp(QStringLiteral("Praxis"), kLimit));
  const QString challenge = runTask(client.auth().challenge(enrollment.factorId, kLimit));
  runTask(client.auth().verify(enrollment.factorId, challenge, currentTotpCode(enrollment.secret),
                               kLimit));
}

}  // namespace tirva::test
