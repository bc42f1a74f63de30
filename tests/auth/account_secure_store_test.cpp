/*
 * Checks that secrets of several accounts on one computer stay apart. The tests write and read
 * through AccountSecureStore, which picks the entry by the current user, and look at the device
 * store beneath it to see under which key a value really lies. Signing in and out through
 * AuthService changes the current user and thereby what the same key reads. Further tests cover
 * entries stored under bare keys, which move to an account only when the API key stored beside
 * them is that account's own.
 */
#include "app/auth/account_secure_store.h"
#include "app/auth/auth_service.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/rest/duria_client.h"
#include "app/patients/api_key_service.h"
#include "app/patients/credential_store.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

// The computer's store; removing `refused` fails, as a locked keyring entry does.
class RefusingStore final : public SecureStore {
public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    co_return co_await inner.read(key);
  }
  QCoro::Task<> write(QString key, QString value) override { co_await inner.write(key, value); }
  QCoro::Task<> remove(QString key) override {
    // Thrown before the inner store is asked, so the refused entry is still there afterwards. In a
    // coroutine the exception reaches the caller when it awaits the task.
    if (key == refused) throw StorageError(QStringLiteral("entry locked"));
    co_await inner.remove(key);
  }
  MemorySecureStore inner;
  QString refused;
};

// Two accounts on one computer, signing in one after the other through the same client.
class AccountSecureStoreTest : public testing::Test {
protected:
  void signIn(const QString& email) {
    runTask(auth.signIn(email, kPassword));
    ASSERT_TRUE(client.auth().currentUser());
  }
  // With the second factor, which the "users" row asks for.
  void signInVerified(const QString& email) {
    signIn(email);
    using namespace std::chrono_literals;
    auto& hosted = client.auth();
    // Each account enrols once and keeps its factor in the map. A later sign-in of the same
    // account needs that factor's secret again to compute a code.
    if (!factors.contains(email)) factors.insert(email, runTask(hosted.enrollTotp("Praxis", 5s)));
    const TotpEnrollment& factor = factors[email];
    // The session starts at the first factor after each sign-in, so a new challenge is answered
    // every time, even for a factor that is already enrolled.
    const QString challenge = runTask(hosted.challenge(factor.factorId, 5s));
    runTask(hosted.verify(factor.factorId, challenge, test::currentTotpCode(factor.secret), 5s));
  }
  // Reads as the current user sees it; tests that want the raw entry ask device instead.
  std::optional<QString> read(const QString& key) { return runTask(secrets.read(key)); }
  void seedApiKey(const QString& userId, const char* apiKey) {
    devstack.control("POST", "/rows",
                     Json{{"table", "users"},
                          {"on_conflict", "user_id"},
                          {"rows", Json::array({Json{{"user_id", userId}, {"api_key", apiKey}}})}});
  }

  static inline const QString kPassword = QStringLiteral("Sprechstunde-9");
  // Members are built in this order, and the later ones hold on to the earlier ones: the client
  // needs the server, clock and device, the secrets need the device and client, and the service
  // needs all of these.
  test::HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  RefusingStore device;
  HostedClient client{devstack.clientOptions(), clock, device};
  // The store gets two questions it can ask later: who is signed in, and which API key the "users"
  // row of a given account holds. The user is looked up at each call, so one store follows the
  // change from one account to the next.
  AccountSecureStore secrets{device,
                             [this]() -> std::optional<QString> {
                               const auto user = client.auth().currentUser();
                               return user ? std::optional<QString>(user->id) : std::nullopt;
                             },
                             [this](QString userId) { return usersRowApiKey(client, userId); }};
  QMap<QString, TotpEnrollment> factors;
  LocalDataOwners localData;
  AuthService auth{client, secrets, localData};
  // The ids are known before anybody signs in, so tests can seed rows and build account keys
  // without a session.
  const QString alice = devstack.createUser(QStringLiteral("alice@praxis.example"), kPassword);
  const QString bob = devstack.createUser(QStringLiteral("bob@praxis.example"), kPassword);
};

// Alice stores three secrets, Bob signs in after her, and then she comes back. Her practice-system
// secrets must be hidden from Bob and yet not be lost.
TEST_F(AccountSecureStoreTest, AfterSignOutTheNextAccountReadsNoneOfTheFirstOnesSecrets) {
  signIn(QStringLiteral("alice@praxis.example"));
  runTask(secrets.write(AuthService::kUserApiKeyKey, QStringLiteral("alice-backend-key")));
  runTask(secrets.write(DuriaClient::kPasswordKey, QStringLiteral("alice-duria")));
  runTask(FhirSecrets::saveApiKey(secrets, QStringLiteral("alice-fhir")));
  runTask(auth.signOut());

  signIn(QStringLiteral("bob@praxis.example"));
  EXPECT_EQ(read(AuthService::kUserApiKeyKey), std::nullopt);
  EXPECT_EQ(read(DuriaClient::kPasswordKey), std::nullopt);
  EXPECT_EQ(runTask(FhirSecrets::apiKey(secrets)), std::nullopt);
  // Bob writes under the same key that Alice used. If both shared one entry, her read further down
  // would give "bob-duria".
  runTask(secrets.write(DuriaClient::kPasswordKey, QStringLiteral("bob-duria")));
  runTask(auth.signOut());

  // Alice's practice-system secrets wait for her; her backend key went with her sign-out.
  signIn(QStringLiteral("alice@praxis.example"));
  EXPECT_EQ(read(DuriaClient::kPasswordKey), QStringLiteral("alice-duria"));
  EXPECT_EQ(runTask(FhirSecrets::apiKey(secrets)), QStringLiteral("alice-fhir"));
  EXPECT_EQ(read(AuthService::kUserApiKeyKey), std::nullopt);
  // Nothing lies under the bare key, so the values were kept apart by the device key and not
  // merely hidden on reading.
  EXPECT_FALSE(device.inner.keys().contains(DuriaClient::kPasswordKey));
}

TEST_F(AccountSecureStoreTest, WithoutASignedInUserNothingIsReadOrWritten) {
  // Stores the entry directly on the device under Alice's key. The read below finds nothing
  // although the entry exists, because without a user no account key can be formed.
  runTask(device.write(AccountSecureStore::accountKey(DuriaClient::kPasswordKey, alice),
                       QStringLiteral("alice-duria")));
  EXPECT_EQ(read(DuriaClient::kPasswordKey), std::nullopt);
  // A read without a user answers with no value, but a write or removal throws, so a caller cannot
  // take a secret for stored or removed when it was not.
  EXPECT_THROW(runTask(secrets.write(DuriaClient::kPasswordKey, QStringLiteral("x"))),
               StorageError);
  EXPECT_THROW(runTask(secrets.remove(DuriaClient::kPasswordKey)), StorageError);
  // The password hash is written at registration, before any session.
  runTask(secrets.write(AuthService::kUserPasswordKey, QStringLiteral("hash")));
  EXPECT_EQ(runTask(device.read(AuthService::kUserPasswordKey)), QStringLiteral("hash"));
}

// Secrets stored before keys carried the user id belong to the account whose API key the bare
// entry holds: another account that signs in first reads none of them and fetches its own API
// key; their owner gets them all.
TEST_F(AccountSecureStoreTest, EntriesUnderTheBareKeyGoOnlyToTheAccountTheyBelongTo) {
  seedApiKey(alice, "alice-backend-key");
  seedApiKey(bob, "bob-backend-key");
  // Writing through device leaves the user id out of the key, which gives the state in which such
  // older entries are found.
  runTask(device.write(AuthService::kUserApiKeyKey, QStringLiteral("alice-backend-key")));
  runTask(device.write(DuriaClient::kUsernameKey, QStringLiteral("praxis-weber")));
  runTask(FhirSecrets::saveApiKey(device, QStringLiteral("alice-fhir")));

  // The second factor is needed here because the API key is compared with the one in the "users"
  // row, which a first-factor session does not get.
  signInVerified(QStringLiteral("bob@praxis.example"));
  CredentialStore credentials{secrets};
  ApiKeyService apiKeys{client, credentials};
  // Bob's row holds "bob-backend-key" while the bare entry holds "alice-backend-key". The two
  // differ, so he gets his own key from the server and none of the bare entries.
  EXPECT_EQ(runTask(apiKeys.fetchApiKey()), QStringLiteral("bob-backend-key"));
  EXPECT_EQ(read(DuriaClient::kUsernameKey), std::nullopt);
  EXPECT_EQ(runTask(FhirSecrets::apiKey(secrets)), std::nullopt);
  // The entry was withheld from Bob but not deleted, which would have lost it for Alice.
  EXPECT_EQ(runTask(device.read(DuriaClient::kUsernameKey)), QStringLiteral("praxis-weber"));
  runTask(auth.signOut());

  signInVerified(QStringLiteral("alice@praxis.example"));
  // Alice's row matches the bare API key, so the entries now answer for her.
  EXPECT_EQ(read(DuriaClient::kUsernameKey), QStringLiteral("praxis-weber"));
  EXPECT_EQ(runTask(FhirSecrets::apiKey(secrets)), QStringLiteral("alice-fhir"));
  EXPECT_EQ(read(AuthService::kUserApiKeyKey), QStringLiteral("alice-backend-key"));
  // Moving includes removing the bare entries; one left behind would still be on offer to later
  // accounts.
  for (const QString& key : AccountSecureStore::kLegacyKeys)
    EXPECT_FALSE(device.inner.keys().contains(key)) << key.toStdString();
}

// Without the API key that names their account, bare entries are nobody's: they stay.
TEST_F(AccountSecureStoreTest, EntriesUnderTheBareKeyWithoutTheirApiKeyStay) {
  // The row has an API key, but the device has no bare one to compare it with, so even a fully
  // verified owner is not recognised.
  seedApiKey(alice, "alice-backend-key");
  runTask(device.write(DuriaClient::kPasswordKey, QStringLiteral("weber-duria")));
  signInVerified(QStringLiteral("alice@praxis.example"));
  EXPECT_EQ(read(DuriaClient::kPasswordKey), std::nullopt);
  EXPECT_EQ(runTask(device.read(DuriaClient::kPasswordKey)), QStringLiteral("weber-duria"));
}

// One entry that cannot be removed keeps none of the others.
TEST_F(AccountSecureStoreTest, EachEntryIsRemovedOnItsOwn) {
  signIn(QStringLiteral("alice@praxis.example"));
  runTask(secrets.write(AuthService::kUserPasswordKey, QStringLiteral("hash")));
  runTask(secrets.write(AuthService::kUserApiKeyKey, QStringLiteral("alice-backend-key")));
  // The password hash stays under its bare key even with a user signed in, unlike the API key, so
  // the bare name is the one to refuse.
  device.refused = AuthService::kUserPasswordKey;
  test::LogCapture log;
  // The sign-out completes without throwing although one removal fails; the failure only shows in
  // the log.
  runTask(auth.signOut());
  EXPECT_EQ(runTask(device.read(AuthService::kUserPasswordKey)), QStringLiteral("hash"));
  // This entry is gone although the removal of another one failed.
  EXPECT_FALSE(device.inner.keys().contains(
      AccountSecureStore::accountKey(AuthService::kUserApiKeyKey, alice)));
  EXPECT_TRUE(log.contains(QStringLiteral("Error clearing local data (user_password)")));
}

}  // namespace
}  // namespace tirva
