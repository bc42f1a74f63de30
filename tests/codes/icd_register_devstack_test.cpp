/*
 * Runs the ICD register against a development backend: rows seeded there must reach the vocabulary
 * and the per-user cache file, and disappear when the user may no longer use them. A test signs in
 * an account, seeds its register, builds CodeCatalogs on that account's client and drives the
 * vocabulary with reload() or followSignIn(). Faults and delays are set through the devstack to
 * provoke failed and late answers. The cache goes into a temporary folder, to which APPDATA is
 * bound.
 */
#include "app/codes/catalog_assets.h"
#include "app/codes/code_catalogs.h"
#include "app/codes/icd_register_cache.h"
#include "app/config/automation_config_path.h"

#include "tests/auth/devstack_account.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

QStringList rowTexts(const IcdRegisterVocabulary& vocabulary) {
  QStringList texts;
  // rows() can be null, which gives the same empty list as a register without rows.
  if (vocabulary.rows()) {
    for (const RegisterRow& row : vocabulary.rows()->rows()) texts << row.code + ": " + row.text;
  }
  return texts;
}

class IcdRegisterDevstackTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so without the devstack the test
    // ends here. The reset and the APPDATA binding belong together: a folder resolved earlier must
    // not be used for the cache files.
    ASSERT_TRUE(devstack.isRunning());
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
  }
  // Later tests in the same process must not keep a path into this test's temporary folder.
  void TearDown() override { resetConfigPathForTesting(); }

  // What the backend stores once a user enabled an uploaded register.
  void seedRegister(const QString& userId, const Json& codeCatalog) {
    // The register rests on two rows: the strict flag in users, and the icd category with the
    // prompt and the codes. Clearing the flag is enough to switch the register off, as the first
    // test shows.
    devstack.control(
        "POST", "/rows",
        Json{{"table", "users"},
             {"on_conflict", "user_id"},
             {"rows", Json::array({Json{{"user_id", userId}, {"icd_row_strict", true}}})}});
    devstack.control("POST", "/rows",
                     Json{{"table", "user_report_categories"},
                          {"rows", Json::array({Json{{"user_id", userId},
                                                     {"category_key", "icd"},
                                                     {"display_name", "ICD-10"},
                                                     {"system_prompt",
                                                      "Kodiere nur aus dem Register:\n"
                                                      "$code_catalog\nKeine anderen Codes."},
                                                     {"code_catalog", codeCatalog}}})}});
  }

  QString cachePath(const QString& userId) {
    return QDir(configFolder()).filePath(icdRegisterCacheFileName(userId));
  }

  test::HostedDevstack devstack;
  test::TempFolder folder;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
};

TEST_F(IcdRegisterDevstackTest, ARowStrictUsersRegisterComesFromTheCategoryAndIsCached) {
  test::DevstackAccount alice(devstack, clock, "alice@praxis.example");
  alice.reachAal2();
  seedRegister(alice.userId, Json::parse(R"([
      {"code": "H66.9", "description": "Mittelohrentzündung"},
      {"code": "H93.1", "description": "Tinnitus beidseits"}])"));
  CodeCatalogs catalogs(catalogAssetFolder(), hostedRegisterDependencies(alice.client));
  IcdRegisterVocabulary& vocabulary = catalogs.icdRegister();
  test::runTask(vocabulary.ensureDiskCacheLoaded());
  test::runTask(vocabulary.reload());

  EXPECT_EQ(rowTexts(vocabulary),
            (QStringList{"H66.9: Mittelohrentzündung", "H93.1: Tinnitus beidseits"}));
  ASSERT_TRUE(QFile::exists(cachePath(alice.userId)));
  const std::optional<CachedRegister> cached = readRegisterCache(configFolder(), alice.userId);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->rows.size(), 2);

  // The same prompt again changes nothing; a failed read changes nothing either.
  QSignalSpy revisions(&vocabulary, &IcdRegisterVocabulary::revisionChanged);
  test::runTask(vocabulary.reload());
  // The fault covers one request, so the reload near the end reaches the backend again.
  devstack.failRequests("GET", "/rest/v1/users", 500, Json::object(), 1);
  test::LogCapture log;
  test::runTask(vocabulary.reload());
  EXPECT_TRUE(log.contains("[REGISTER_VOCAB] source read failed: "));
  EXPECT_EQ(revisions.size(), 0);
  EXPECT_TRUE(vocabulary.isActive());

  // The practice switches row-strict use off, through the maintainers: the application never
  // writes the column.
  HostedClientOptions maintainersOptions = devstack.clientOptions();
  // The service role key takes the place of the anonymous key, so this client writes with the
  // maintainers' rights. It has its own store, which leaves Alice's session alone.
  maintainersOptions.anonKey = devstack.serviceRoleKey();
  MemorySecureStore maintainersStore;
  HostedClient maintainers(maintainersOptions, clock, maintainersStore);
  HostedQuery off = maintainers.from("users");
  off.update(Json{{"icd_row_strict", false}}).eq("user_id", alice.userId);
  test::runTask(off.execute(std::chrono::seconds(10)));
  test::runTask(vocabulary.reload());
  EXPECT_FALSE(vocabulary.isActive());
  EXPECT_EQ(revisions.size(), 1);
  EXPECT_FALSE(QFile::exists(cachePath(alice.userId)));
}

TEST_F(IcdRegisterDevstackTest, AUserSwitchDuringASlowRefreshNeverShowsTheFormerUsersRows) {
  test::DevstackAccount alice(devstack, clock, "alice@praxis.example");
  alice.reachAal2();
  seedRegister(alice.userId,
               Json::parse(R"([{"code": "H66.9", "description": "Register von Alice"}])"));
  test::DevstackAccount bob(devstack, clock, "bob@praxis.example");
  const TotpEnrollment bobsFactor = bob.reachAal2();
  seedRegister(bob.userId,
               Json::parse(R"([{"code": "J30.1", "description": "Register von Bob"}])"));

  // The vocabulary stays tied to this client for the whole test, whoever is signed in on it. Bob's
  // own client served to enrol his factor and seed his rows.
  CodeCatalogs catalogs(catalogAssetFolder(), hostedRegisterDependencies(alice.client));
  IcdRegisterVocabulary& vocabulary = catalogs.icdRegister();
  QStringList seen;
  // Records the rows at each revision, so Alice's rows showing even briefly would leave a trace
  // that the final state cannot reveal.
  QObject::connect(&vocabulary, &IcdRegisterVocabulary::revisionChanged,
                   [&] { seen << rowTexts(vocabulary).join(u','); });
  devstack.control("POST", "/faults",
                   Json{{"method", "GET"},
                        {"path", "/rest/v1/user_report_categories"},
                        {"latency_ms", 1500},
                        {"times", 1}});
  followSignIn(vocabulary, alice.client);  // Alice is signed in at aal2: her refresh starts
  QCoro::Task<> alicesRefresh = vocabulary.reload();
  // The switch may begin once Alice's request has reached the backend; earlier, there might be no
  // late answer to discard.
  ASSERT_TRUE(test::waitUntil(
      [&] { return devstack.countRequests("GET", "/rest/v1/user_report_categories") == 1; }));

  // Alice leaves and Bob signs in on the same desk while her answer is still on its way.
  test::runTask(alice.auth.signOut());
  test::runTask(alice.auth.signIn("bob@praxis.example", bob.password));
  test::runTask(
      alice.auth.verifyMfa(bobsFactor.factorId, test::currentTotpCode(bobsFactor.secret)));
  // Waits until Alice's delayed refresh has ended, so the checks below cover its effect, including
  // on her cache file.
  test::runTask(std::move(alicesRefresh));
  test::runTask(vocabulary.reload());

  EXPECT_EQ(rowTexts(vocabulary), QStringList{"J30.1: Register von Bob"});
  EXPECT_EQ(seen, QStringList{"J30.1: Register von Bob"});
  EXPECT_FALSE(QFile::exists(cachePath(alice.userId)));
  EXPECT_TRUE(QFile::exists(cachePath(bob.userId)));

  test::runTask(alice.auth.signOut());
  EXPECT_FALSE(vocabulary.isActive());
  EXPECT_TRUE(vocabulary.search("j30").isEmpty());
}

}  // namespace
}  // namespace tirva
