// What the patient names of one sign-in cost in secure-store reads: each secret is read once,
// however many names are encrypted or decrypted, and a sign-out or a new sign-in reads again.
#include "app/auth/auth_service.h"
#include "app/auth/local_data.h"
#include "app/patients/patient_services.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/hosted/hosted_client.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <vector>

namespace tirva {
namespace {

using test::runTask;

const QString kIdentityHash = sha256Hex(QStringLiteral("Sprechstunde-9"));
const QString kIdentityApiKey = QStringLiteral("demo-api-key-7f3a");

// The patient identity as the application composes it, over a store that holds both secrets;
// nobody is signed in to the hosted project, so the API key comes from the store.
class PatientIdentityTest : public ::testing::Test {
protected:
  PatientIdentityTest() {
    runTask(store.write(AuthService::kUserPasswordKey, kIdentityHash));
    runTask(store.write(AuthService::kUserApiKeyKey, kIdentityApiKey));
  }

  // Reads since the last `countFromHere`.
  int hashReads() const { return store.reads(AuthService::kUserPasswordKey) - hashReadsBefore; }
  int apiKeyReads() const { return store.reads(AuthService::kUserApiKeyKey) - apiKeyReadsBefore; }
  void countFromHere() {
    hashReadsBefore = store.reads(AuthService::kUserPasswordKey);
    apiKeyReadsBefore = store.reads(AuthService::kUserApiKeyKey);
  }

  // As the home screen names one row: the stored hash, then the decryption with it.
  QCoro::Task<NameDecryption> nameOf(QString ciphertext) {
    const std::optional<QString> hash = co_await identity.credentials().passwordHashIfStored();
    co_return co_await identity.crypto().decrypt(ciphertext, hash.value_or(QString()));
  }
  QCoro::Task<QString> encrypted(QString identifier) {
    const std::optional<QString> hash = co_await identity.credentials().readPasswordHash();
    co_return co_await identity.crypto().encrypt(identifier, hash.value_or(QString()));
  }
  QStringList ciphertexts(int count) {
    QStringList made;
    for (int i = 0; i < count; ++i)
      made.append(runTask(encrypted(QStringLiteral("Meier, Anna %1.2.1970").arg(i % 28 + 1))));
    return made;
  }

  ManualClock clock;
  MemorySecureStore store;
  int hashReadsBefore = 0;
  int apiKeyReadsBefore = 0;
  HostedClient client{
      {QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon")}, clock, store};
  LocalDataOwners localData;
  PatientIdentity identity{client, store, localData, clock};
  test::LogCapture log;
};

TEST_F(PatientIdentityTest, ManyNamesReadEachSecretOnce) {
  struct Case {
    int names;
    bool concurrent;
  };
  for (const Case c : {Case{1, false}, Case{40, false}, Case{40, true}}) {
    SCOPED_TRACE(testing::Message() << c.names << (c.concurrent ? " concurrent" : " in turn"));
    localData.clearAll();
    const QStringList stored = ciphertexts(c.names);
    countFromHere();
    localData.clearAll();  // a fresh sign-in: nothing kept yet

    std::vector<QCoro::Task<NameDecryption>> running;
    QList<NameDecryption> names;
    for (const QString& ciphertext : stored) {
      if (c.concurrent)
        running.push_back(nameOf(ciphertext));
      else
        names.append(runTask(nameOf(ciphertext)));
    }
    for (auto& task : running) names.append(runTask(std::move(task)));

    ASSERT_EQ(names.size(), c.names);
    for (const NameDecryption& name : names) EXPECT_TRUE(name.hasName()) << name.failure.toStdString();
    EXPECT_EQ(hashReads(), 1);
    EXPECT_EQ(apiKeyReads(), 1);
  }
  EXPECT_FALSE(log.contains(kIdentityHash));
  EXPECT_FALSE(log.contains(kIdentityApiKey));
}

TEST_F(PatientIdentityTest, SignOutForgetsTheHashAndTheKey) {
  const QStringList stored = ciphertexts(3);
  ASSERT_EQ(hashReads(), 1);
  // The sign-out clean-up removes the secrets, then clears the owners.
  runTask(store.remove(AuthService::kUserPasswordKey));
  ASSERT_TRUE(localData.clearAll());

  EXPECT_EQ(runTask(nameOf(stored[0])).failure, PatientNameCrypto::kAuthRequired);
  EXPECT_EQ(hashReads(), 2);
  // The next sign-in stores the hash again; its first name reads it and derives anew.
  runTask(store.write(AuthService::kUserPasswordKey, kIdentityHash));
  EXPECT_TRUE(runTask(nameOf(stored[1])).hasName());
  EXPECT_TRUE(runTask(nameOf(stored[2])).hasName());
  EXPECT_EQ(hashReads(), 3);
  EXPECT_EQ(apiKeyReads(), 2);
}

TEST_F(PatientIdentityTest, ASignInStepReadsTheHashAgainAndATokenRefreshDoesNot) {
  const QString ciphertext = ciphertexts(1).first();
  struct Case {
    AuthChangeEvent event;
    int hashReadsAfter;
  };
  const QList<Case> cases = {{AuthChangeEvent::tokenRefreshed, 1},
                             {AuthChangeEvent::signedIn, 2},
                             {AuthChangeEvent::mfaVerified, 3},
                             {AuthChangeEvent::signedOut, 4}};
  for (const Case& c : cases) {
    emit client.auth().authStateChanged(c.event);
    EXPECT_TRUE(runTask(nameOf(ciphertext)).hasName());
    EXPECT_EQ(hashReads(), c.hashReadsAfter) << static_cast<int>(c.event);
  }
  // Another password's hash, written by a sign-in without a sign-out before it, is the one used.
  const QString otherHash = sha256Hex(QStringLiteral("Neues-Passwort-1"));
  runTask(store.write(AuthService::kUserPasswordKey, otherHash));
  emit client.auth().authStateChanged(AuthChangeEvent::signedIn);
  EXPECT_EQ(runTask(identity.credentials().readPasswordHash()), otherHash);
  EXPECT_NE(runTask(nameOf(ciphertext)).identifier, QStringLiteral("Meier, Anna 1.2.1970"));
}

TEST_F(PatientIdentityTest, AMissingOrUnreadableHashIsLookedUpAgain) {
  runTask(store.remove(AuthService::kUserPasswordKey));
  EXPECT_EQ(runTask(identity.credentials().passwordHashIfStored()), std::nullopt);
  runTask(store.write(AuthService::kUserPasswordKey, kIdentityHash));
  EXPECT_EQ(runTask(identity.credentials().passwordHashIfStored()), kIdentityHash);

  localData.clearAll();
  store.setFailing(true);
  EXPECT_EQ(runTask(identity.credentials().passwordHashIfStored()), std::nullopt);
  store.setFailing(false);
  EXPECT_EQ(runTask(identity.credentials().passwordHashIfStored()), kIdentityHash);
  EXPECT_EQ(hashReads(), 4);
}

}  // namespace
}  // namespace tirva
