/*
 * Encrypts and decrypts patient names and checks the stored format against the openssl command
 * line in both directions. The master key comes from the password hash together with the API key,
 * and deriving it is the costly step; the fixture therefore counts derivations, and many tests use
 * that count to show when the key is reused, shared or derived anew. Other tests fix which failure
 * text and log line malformed input gets, and that a batch answers like single calls.
 */
#include "app/auth/auth_service.h"
#include "app/patients/api_key_service.h"
#include "app/patients/credential_store.h"
#include "app/patients/patient_name_crypto.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/json.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/hosted/hosted_client.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

const QString kScript = QStringLiteral(TIRVA_PATIENTS_FIXTURES "/openssl_identity.sh");
// The vectors in identity_vectors.json belong to this hash and the API key below; the vector test
// asserts both, so changing either means making the vectors again.
const QString kPasswordHash = sha256Hex(QStringLiteral("Sprechstunde-9"));
const QString kApiKey = QStringLiteral("demo-api-key-7f3a");

// The openssl command line's answer for the stored format (see the fixture script).
QString viaOpenssl(const QString& mode, const QString& hash, const QString& apiKey,
                   const QString& text) {
  // The arguments go to bash as a list, not as one command string, so spaces, bars and umlauts in
  // a name need no quoting. A timeout or a non-zero exit marks the test as failed but still
  // returns whatever was printed.
  QProcess process;
  process.start(QStringLiteral("bash"), {kScript, mode, hash, apiKey, text});
  // A bound on a test helper, not a product delay.
  if (!process.waitForFinished(30000)) ADD_FAILURE() << "openssl did not finish";
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Name crypto over a secure store that holds the key material; no network: the API key comes
// from the store.
class PatientNameCryptoTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so a test starts with the API key stored, no
  // master key kept and a count of zero.
  PatientNameCryptoTest() { runTask(store.write(AuthService::kUserApiKeyKey, kApiKey)); }

  // Counts the master-key derivations and can hold them open.
  PatientNameCrypto::MasterKeyDerivation countingDerivation() {
    // The strings are taken by value because the coroutine outlives the call that starts it. The
    // captured pointer lives in the lambda object, not in the coroutine, so that object has to
    // stay alive while a derivation runs. Counting before the await includes derivations that
    // fail.
    return [this](QString hash, QString apiKey) -> QCoro::Task<QByteArray> {
      ++derivations;
      co_return co_await PatientNameCrypto::deriveMasterKeyInWorker(hash, apiKey);
    };
  }

  // The order of these members matters: the client takes references to the clock and the store,
  // the API key service builds on client and credentials, and crypto on that service. Members are
  // built from top to bottom and destroyed in reverse.
  ManualClock clock;
  MemorySecureStore store;
  HostedClient client{
      {QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon")}, clock, store};
  CredentialStore credentials{store};
  ApiKeyService apiKeys{client, credentials};
  int derivations = 0;
  PatientNameCrypto crypto{apiKeys, countingDerivation()};
  test::LogCapture log;
};

TEST_F(PatientNameCryptoTest, VectorsOfTheOpensslCommandLineDecrypt) {
  QFile file(QStringLiteral(TIRVA_PATIENTS_FIXTURES "/identity_vectors.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::optional<Json> fixture = parseJson(file.readAll());
  ASSERT_TRUE(fixture);
  ASSERT_EQ(fixture->value("passwordHash", QString()), kPasswordHash);
  ASSERT_EQ(fixture->value("apiKey", QString()), kApiKey);
  const Json& vectors = fixture->at("vectors");
  ASSERT_EQ(vectors.size(), 3u);
  for (const Json& vector : vectors) {
    const NameDecryption name =
        runTask(crypto.decrypt(vector.value("ciphertext", QString()), kPasswordHash));
    EXPECT_TRUE(name.ok()) << name.failure.toStdString();
    EXPECT_EQ(name.identifier, vector.value("identifier", QString()));
  }
  // Pins the first vector to a name with umlauts, so the fixture cannot lose that case unnoticed.
  EXPECT_EQ(vectors[0].value("identifier", QString()), QStringLiteral("Müller, Jürgen 5.3.1980"));
  EXPECT_EQ(derivations, 1);  // one master key for all of them
}

TEST_F(PatientNameCryptoTest, OurCiphertextsDecryptWithTheOpensslCommandLine) {
  // The second name holds the bars and spaces of the other spelling besides its umlauts, and has
  // to come back unchanged from openssl.
  for (const QString& identifier :
       {QStringLiteral("Müller, Jürgen 5.3.1980"), QStringLiteral("Straße | Ödön | 1.1.2000")}) {
    const QString ciphertext = runTask(crypto.encrypt(identifier, kPasswordHash));
    ASSERT_FALSE(ciphertext.isEmpty());
    EXPECT_EQ(viaOpenssl("decrypt", kPasswordHash, kApiKey, ciphertext), identifier);
  }
}

TEST_F(PatientNameCryptoTest, FieldLengthsFollowTheUtf8LengthOfTheIdentifier) {
  struct Case {
    QString identifier;
    int utf8Bytes;
    int thirdField;
  };
  // Padding fills the UTF-8 bytes up to the next multiple of 16 and adds a whole block when they
  // already fit; Base64 then makes 4 characters of 3 bytes. So 15 bytes give 16 and 24 characters,
  // 16 give 32 and 44, and 41 give 48 and 64. Umlauts count twice: the 23 characters of Müller's
  // identifier are 25 bytes.
  const QList<Case> cases = {
      {"a", 1, 24},
      {"Meier, Anna 1.2", 15, 24},
      {"Meier, Anna 1.2.", 16, 44},
      {"Müller, Jürgen 5.3.1980", 25, 44},
      {"Weißmüller, Anna 01.02.1970", 29, 44},
      {"Weißmüller-Lüdenscheidt, Anna 1.2.1970", 41, 64},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.identifier.toUtf8().size(), c.utf8Bytes) << c.identifier.toStdString();
    const QString ciphertext = runTask(crypto.encrypt(c.identifier, kPasswordHash));
    const QStringList fields = ciphertext.split(':');
    ASSERT_EQ(fields.size(), 3);
    // 24 characters ending in "==" are exactly 16 bytes.
    EXPECT_EQ(fields[0].size(), 24);
    EXPECT_TRUE(fields[0].endsWith("=="));
    EXPECT_EQ(fields[1].size(), 24);
    EXPECT_EQ(fields[2].size(), c.thirdField) << c.identifier.toStdString();
    EXPECT_FALSE(ciphertext.contains(' ') || ciphertext.contains('\n'));
  }
}

TEST_F(PatientNameCryptoTest, EveryEncryptionIsNewAndRoundTripsUmlauts) {
  const QString identifier = QStringLiteral("Größe, Jürgen Ä. 5.3.1980");
  const QString first = runTask(crypto.encrypt(identifier, kPasswordHash));
  const QString second = runTask(crypto.encrypt(identifier, kPasswordHash));
  EXPECT_NE(first, second);
  // Both leading fields have to be fresh for each encryption; a changed ciphertext alone would not
  // show that neither is reused.
  EXPECT_NE(first.section(':', 0, 0), second.section(':', 0, 0));
  EXPECT_NE(first.section(':', 1, 1), second.section(':', 1, 1));
  for (const QString& ciphertext : {first, second}) {
    EXPECT_EQ(runTask(crypto.decrypt(ciphertext, kPasswordHash)).identifier, identifier);
  }
  EXPECT_EQ(derivations, 1);
  // The plain name must not reach the log, on encryption or on decryption.
  EXPECT_FALSE(log.contains("Größe"));
}

TEST_F(PatientNameCryptoTest, MalformedInputGivesTheFailureTextsInTheirOrder) {
  struct Case {
    QString ciphertext, hash, failure, logged;
  };
  // The order of the checks shows in the cases. An empty hash comes first, even though "a:b:c"
  // would fail later as well; then a text without a colon, then a wrong number of parts. Base64
  // and the IV length come last and share one failure text, so just the log tells them apart:
  // "AAAA" is valid Base64 but decodes to 3 bytes instead of 16.
  const QList<Case> cases = {
      {"a:b:c", "", PatientNameCrypto::kAuthRequired,
       "Decryption error: Hashed password cannot be empty."},
      {"abc", kPasswordHash, PatientNameCrypto::kInvalidData,
       "Decryption error: Invalid payload format"},
      {"", kPasswordHash, PatientNameCrypto::kInvalidData,
       "Decryption error: Invalid payload format"},
      {"abc:def", kPasswordHash, PatientNameCrypto::kMalformedData,
       "Decryption error: Payload does not have 3 parts"},
      {"a:b:c:d", kPasswordHash, PatientNameCrypto::kMalformedData,
       "Decryption error: Payload does not have 3 parts"},
      {"not base64!:ÄÖÜ:???", kPasswordHash, PatientNameCrypto::kDecryptionFailed,
       "Decryption error: Invalid Base64 field"},
      {"AAAAAAAAAAAAAAAAAAAAAA==:AAAA:AAAAAAAAAAAAAAAAAAAAAA==", kPasswordHash,
       PatientNameCrypto::kDecryptionFailed, "Decryption error: IV must be 16 bytes"},
  };
  for (const Case& c : cases) {
    const NameDecryption name = runTask(crypto.decrypt(c.ciphertext, c.hash));
    EXPECT_FALSE(name.ok()) << c.ciphertext.toStdString();
    EXPECT_FALSE(name.hasName());
    EXPECT_EQ(name.failure, c.failure) << c.ciphertext.toStdString();
    EXPECT_TRUE(log.contains(c.logged)) << c.logged.toStdString();
  }
  // Encryption has no failure text to return; an empty string is its failure, and callers have to
  // test for it before storing.
  EXPECT_EQ(runTask(crypto.encrypt("abc", "")), QString());
  EXPECT_TRUE(log.contains("Encryption error: Hashed password cannot be empty."));
  EXPECT_EQ(runTask(crypto.encrypt("", kPasswordHash)), QString());
}

TEST_F(PatientNameCryptoTest, AnotherMasterKeyFailsThePaddingCheckAlmostAlways) {
  QStringList ciphertexts;
  for (int i = 0; i < 20; ++i)
    ciphertexts.append(runTask(crypto.encrypt(QStringLiteral("Patient %1").arg(i), kPasswordHash)));
  const QString otherHash = sha256Hex(QStringLiteral("ein anderes Passwort"));
  int failures = 0;
  for (const QString& ciphertext : ciphertexts) {
    const NameDecryption name = runTask(crypto.decrypt(ciphertext, otherHash));
    if (name.failure == PatientNameCrypto::kDecryptionFailed) ++failures;
    EXPECT_FALSE(name.ok() && name.identifier.startsWith("Patient"));
  }
  // Not 20, because a wrong key yields random bytes, and roughly one in 256 such results ends in
  // valid padding by chance. The check in the loop covers that rest: even then no original name
  // may appear.
  EXPECT_GE(failures, 15);
  EXPECT_EQ(derivations, 2);  // the memo follows the password hash
}

TEST_F(PatientNameCryptoTest, ConcurrentCallersShareOneDerivation) {
  std::vector<QCoro::Task<QString>> running;
  // The five calls are started before the first is awaited, so they overlap while the key is still
  // being derived. A memo filled just at the end of a derivation would count up to five here.
  for (int i = 0; i < 5; ++i)
    running.push_back(crypto.encrypt("Meier, Anna 1.2.1970", kPasswordHash));
  for (auto& task : running) EXPECT_FALSE(runTask(std::move(task)).isEmpty());
  EXPECT_EQ(derivations, 1);
}

TEST_F(PatientNameCryptoTest, WithoutAnApiKeyNothingIsEncryptedAndNoFailureIsKept) {
  runTask(store.remove(AuthService::kUserApiKeyKey));
  EXPECT_EQ(runTask(crypto.encrypt("Meier, Anna 1.2.1970", kPasswordHash)), QString());
  EXPECT_TRUE(log.contains("API Key Fetch Error: No user logged in."));
  EXPECT_TRUE(log.contains("Encryption error: No API key for the patient-name key"));
  EXPECT_EQ(derivations, 0);  // never a key from the password hash alone

  // The same crypto object has to work once the key is back, so the failed fetch must not have
  // been remembered. Decrypting with openssl also shows that the restored API key went into the
  // master key.
  runTask(store.write(AuthService::kUserApiKeyKey, kApiKey));
  const QString ciphertext = runTask(crypto.encrypt("Meier, Anna 1.2.1970", kPasswordHash));
  EXPECT_EQ(viaOpenssl("decrypt", kPasswordHash, kApiKey, ciphertext), "Meier, Anna 1.2.1970");
}

TEST_F(PatientNameCryptoTest, AFailedDerivationIsNotKept) {
  const QString shortHash = QStringLiteral("abc");
  EXPECT_EQ(runTask(crypto.encrypt("Meier", shortHash)), QString());
  EXPECT_EQ(runTask(crypto.encrypt("Meier", shortHash)), QString());
  // A second attempt with the same hash has to derive again; had the failure been kept, the count
  // would stay at 1.
  EXPECT_EQ(derivations, 2);
  EXPECT_TRUE(log.contains("Encryption error: Password hash is shorter than 32 characters"));
  // Long enough at 32 characters, but "g" is no hex digit, and the salt is read from these
  // characters as hex.
  EXPECT_THROW(PatientNameCrypto::deriveMasterKey(QString(32, 'g'), kApiKey), CryptoError);
}

// Many records at once, as a list or an import reads them: each answered in its place, with one
// derivation for all, and none for a batch that holds no readable record.
TEST_F(PatientNameCryptoTest, ABatchAnswersEveryRecordInItsPlaceWithOneDerivation) {
  const QString meier = runTask(crypto.encrypt("Meier, Anna 1.2.1970", kPasswordHash));
  const QString groesse = runTask(crypto.encrypt("Größe, Jürgen", kPasswordHash));
  // The two encryptions above have already derived the key. Forgetting it and resetting the count
  // makes the numbers below those of the batches alone.
  crypto.clearLocalData();
  derivations = 0;
  EXPECT_EQ(runTask(crypto.decryptAll({"abc", "a:b"}, kPasswordHash)).size(), 2);
  EXPECT_EQ(derivations, 0);

  // A record that occurs twice gets two answers. "x:y:z" has the right number of parts and so gets
  // past the format checks, but fails when it is decoded.
  const QStringList batch{meier, "abc", "a:b", groesse, "x:y:z", meier};
  const QList<NameDecryption> names = runTask(crypto.decryptAll(batch, kPasswordHash));
  QStringList answers;
  for (const NameDecryption& name : names) answers.append(name.ok() ? name.identifier : name.failure);
  EXPECT_EQ(answers, QStringList({"Meier, Anna 1.2.1970", PatientNameCrypto::kInvalidData,
                                  PatientNameCrypto::kMalformedData, "Größe, Jürgen",
                                  PatientNameCrypto::kDecryptionFailed, "Meier, Anna 1.2.1970"}));
  EXPECT_EQ(derivations, 1);

  // Without a password hash each record needs a sign-in.
  for (const NameDecryption& name : runTask(crypto.decryptAll(batch, QString())))
    EXPECT_EQ(name.failure, PatientNameCrypto::kAuthRequired);
}

// A batch as large as a practice's list is decrypted on several threads: every record must
// still get the answer it gets alone, in its place, failures and their log lines included.
TEST_F(PatientNameCryptoTest, ALargeBatchAnswersAsEachRecordDoesAlone) {
  const QString otherHash = sha256Hex(QStringLiteral("ein anderes Passwort"));
  // Encrypted with the other hash before the rest, so that the key for kPasswordHash is derived
  // after it and is the one in use when the batch runs.
  const QString foreign = runTask(crypto.encrypt("Fremd, Otto 3.3.1933", otherHash));
  const QString meier = runTask(crypto.encrypt("Meier, Anna 1.2.1970", kPasswordHash));
  // Names, another key's text, malformed texts, spread over every worker's share.
  const QStringList others{meier, QStringLiteral("not base64!:x:y"), QStringLiteral("abc")};
  QStringList batch;
  // Of 3000 records, 600 are own names, 300 foreign, 300 "a:b", and the other 1800 cycle through
  // the three fixed texts. Record 2997 leaves 2 when divided by 5 and is Meier; 2998 leaves 3 and
  // is the one that is not Base64.
  for (int i = 0; i < 3000; ++i) {
    if (i % 5 == 0)
      batch.append(
          runTask(crypto.encrypt(QStringLiteral("Patient%1, Vorname").arg(i), kPasswordHash)));
    else if (i % 5 == 1)
      batch.append(i % 2 ? foreign : QStringLiteral("a:b"));
    else
      batch.append(others[i % 5 - 2]);
  }
  // Marks where the single calls begin to log. Their lines are cut out from here, and what follows
  // them must be the batch's lines: the same texts, equally many, in the same order, although
  // several threads do the work.
  const qsizetype linesBefore = log.lines().size();
  QList<NameDecryption> alone;
  for (const QString& ciphertext : std::as_const(batch))
    alone.append(runTask(crypto.decrypt(ciphertext, kPasswordHash)));
  const QStringList loggedAlone = log.lines().mid(linesBefore);
  const int derivationsBefore = derivations;

  const QList<NameDecryption> together = runTask(crypto.decryptAll(batch, kPasswordHash));

  ASSERT_EQ(together.size(), batch.size());
  for (qsizetype i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(together[i].identifier, alone[i].identifier) << i;
    EXPECT_EQ(together[i].failure, alone[i].failure) << i;
  }
  EXPECT_EQ(together[0].identifier, "Patient0, Vorname");
  EXPECT_EQ(together[2997].identifier, "Meier, Anna 1.2.1970");
  EXPECT_EQ(together[2998].failure, PatientNameCrypto::kDecryptionFailed);
  EXPECT_EQ(derivations, derivationsBefore);  // the memo's key, no new derivation
  // The same failure lines, in the records' order.
  EXPECT_EQ(log.lines().mid(linesBefore + loggedAlone.size()), loggedAlone);
}

TEST_F(PatientNameCryptoTest, SignOutForgetsTheMasterKey) {
  const QString ciphertext = runTask(crypto.encrypt("Meier, Anna 1.2.1970", kPasswordHash));
  crypto.clearLocalData();
  // Signing out drops the derived key but leaves the API key in this store, so the next call
  // succeeds after a second derivation.
  EXPECT_EQ(runTask(crypto.decrypt(ciphertext, kPasswordHash)).identifier, "Meier, Anna 1.2.1970");
  EXPECT_EQ(derivations, 2);
}

TEST(PatientMasterKeyTest, MatchesTheOpensslDerivation) {
  // The master key alone, against the same PBKDF2 of the command line.
  QProcess process;
  const QString password = kPasswordHash + kApiKey;
  // These options spell out the derivation: PBKDF2 with SHA-256 over password hash and API key
  // joined in that order, the first 32 hex characters of the hash as a 16-byte salt, 100000 rounds
  // and a 32-byte key. Changing one of them would make stored names unreadable.
  process.start(
      QStringLiteral("openssl"),
      {"kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt", "pass:" + password, "-kdfopt",
       "hexsalt:" + kPasswordHash.left(32), "-kdfopt", "iter:100000", "PBKDF2"});
  ASSERT_TRUE(process.waitForFinished(30000));
  // openssl prints the key as hex pairs with colons between them, which have to go before the
  // comparison.
  const QByteArray expected =
      QByteArray::fromHex(process.readAllStandardOutput().trimmed().replace(':', ""));
  EXPECT_EQ(PatientNameCrypto::deriveMasterKey(kPasswordHash, kApiKey), expected);
}

}  // namespace
}  // namespace tirva
