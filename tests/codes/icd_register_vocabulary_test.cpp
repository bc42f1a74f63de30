/*
 * Drives the ICD register through real CodeCatalogs objects, while RegisterFixture plays the
 * outside world from memory and temporary folders. ensureDiskCacheLoaded() shows the signed-in
 * user's cached rows and starts a refresh; reload() joins a refresh still running or starts one,
 * so awaiting it is how a test knows that the rows have settled. The fixture's folders and answers
 * outlive a newRun(), which is how a restart is played. holdAnswers() has to come before the read
 * it should delay, because a read picks up the gate when it starts.
 */
#include "app/codes/icd_register_vocabulary.h"
#include "app/platform/base/crypto.h"

#include "tests/codes/register_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kRegisterPrompt = QString::fromUtf8(
    "Nur diese Codes:\n{{\n  \"H66.9\": \"Mittelohrentzündung links\",\n"
    "  \"H93.1G\": \"Ohrgeräusch, dauerhaft\",\n  \"R42\": \"Schwindel beim Bücken\"\n}}");

QStringList registerCodesOf(const QList<BillingCodeEntry>& entries) {
  QStringList codes;
  for (const BillingCodeEntry& entry : entries) codes << entry.code;
  return codes;
}

// Gives an empty list when there is no row set, so it can be called before a load or after the
// register was cleared.
QStringList rowCodes(const IcdRegisterVocabulary& vocabulary) {
  QStringList codes;
  if (vocabulary.rows()) {
    for (const RegisterRow& row : vocabulary.rows()->rows()) codes << row.code;
  }
  return codes;
}

class IcdRegisterVocabularyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // user-a is the fixture's signed-in user, so a test that changes nothing gets an active
    // register from its first refresh.
    fixture.answers["user-a"] = test::RegisterFixture::rowStrict(kRegisterPrompt);
  }

  // Disk cache, then the refresh it starts.
  void loadFully(IcdRegisterVocabulary& vocabulary) {
    test::runTask(vocabulary.ensureDiskCacheLoaded());
    // If that refresh has already ended, this starts another one; either way an answer has been
    // applied when the call returns.
    test::runTask(vocabulary.reload());
  }

  // The functions from dependencies() hold a pointer to the fixture, so it must outlive the
  // catalogues; as a member it is destroyed after the locals of the test body.
  test::RegisterFixture fixture;
};

TEST_F(IcdRegisterVocabularyTest,
       AnActiveRegisterIsTheIcdCatalogueAndFindsRowsByCodeWordsAndTitles) {
  const auto catalogs = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
  // The answer for "icd" depends on the moment: the plain catalogue before the load, the register
  // after it.
  EXPECT_EQ(catalogs->codeCatalogForCategory("icd"), &catalogs->icd());
  loadFully(vocabulary);

  ASSERT_TRUE(vocabulary.isActive());
  EXPECT_EQ(catalogs->codeCatalogForCategory("icd"), &vocabulary);
  struct Case {
    QString query;
    QStringList expected;
  };
  // Whole lists are compared, so a query that also hit a second row would fail. "h66" is the start
  // of a code in lower case; "Bücken" and "buecken" have to fold to the same search form.
  const Case cases[] = {
      {"h66", {"H66.9"}},
      {"mittelohrentzuendung", {"H66.9"}},  // the row's own words, umlauts spelled out
      {"Bücken", {"R42"}},
      {"buecken", {"R42"}},
      {"otitis", {"H66.9"}},     // the catalogue's class title of H66.9
      {"tinnitus", {"H93.1G"}},  // the title of the base code H93.1
      {"ohrgeraeusch", {"H93.1G"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(registerCodesOf(vocabulary.search(c.query)), c.expected) << c.query.toStdString();
  // "+R" is not part of the row's code: the lookup still finds the row and returns the code as the
  // row has it.
  EXPECT_EQ(vocabulary.lookupRegisterCode("H93.1G+R"),
            (BillingCodeEntry{"H93.1G", "Ohrgeräusch, dauerhaft"}));
}

TEST_F(IcdRegisterVocabularyTest, TheCacheFileMakesTheRegisterAvailableAtTheNextStart) {
  {
    const auto firstRun = fixture.newRun();
    loadFully(firstRun->icdRegister());
  }
  // Key order, spacing and unescaped umlauts are part of the expected file. The hash is the first
  // 16 characters of sha256Hex over the prompt, so it follows any change to kRegisterPrompt.
  EXPECT_EQ(fixture.readCache("user-a"),
            QString::fromUtf8(R"({"schema_version":1,"user_id":"user-a","prompt_hash":")") +
                QString::fromLatin1(sha256Hex(kRegisterPrompt).left(16).toLatin1()) +
                QString::fromUtf8(
                    R"(","rows":{"H66.9":"Mittelohrentzündung links",)"
                    R"("H93.1G":"Ohrgeräusch, dauerhaft","R42":"Schwindel beim Bücken"}})"));

  // The next run shows the cached rows before the hosted database has answered.
  fixture.holdAnswers();
  const auto secondRun = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = secondRun->icdRegister();
  QSignalSpy revisions(&vocabulary, &IcdRegisterVocabulary::revisionChanged);
  // This returns although the refresh it starts is still held, so the rows checked next can only
  // come from the file.
  test::runTask(vocabulary.ensureDiskCacheLoaded());
  EXPECT_TRUE(vocabulary.isActive());
  EXPECT_EQ(rowCodes(vocabulary), (QStringList{"H66.9", "H93.1G", "R42"}));
  EXPECT_EQ(revisions.size(), 1);

  // The same prompt on the server: the refresh keeps the cached rows and changes nothing.
  fixture.release();
  test::runTask(vocabulary.reload());
  EXPECT_EQ(revisions.size(), 1);
}

TEST_F(IcdRegisterVocabularyTest,
       ForeignOrMalformedCacheFilesAreIgnoredAndAMalformedOneIsReplaced) {
  struct Case {
    const char* name;
    QByteArray content;
    QString logged;  // empty: no line
  };
  // The first two files are well formed but not meant for this run and are skipped without a log
  // line. The last two are malformed and logged by file name; "Geheimtext" stands for content that
  // must not reach the log.
  const Case cases[] = {
      {"another schema version",
       R"({"schema_version":2,"user_id":"user-a","prompt_hash":"x","rows":{"Z00":"Alt"}})",
       {}},
      {"another user's file",
       R"({"schema_version":1,"user_id":"user-b","prompt_hash":"x","rows":{"Z00":"Alt"}})",
       {}},
      {"not JSON", "{\"rows\": {\"Z00\": \"Geheimtext",
       "[REGISTER_VOCAB] disk cache unreadable, ignoring: icd_register_vocabulary_user-a.json is "
       "not valid UTF-8 JSON"},
      {"rows not an object",
       R"({"schema_version":1,"user_id":"user-a","prompt_hash":"x","rows":["Geheimtext"]})",
       "[REGISTER_VOCAB] disk cache unreadable, ignoring: icd_register_vocabulary_user-a.json: "
       "\"rows\" is not an object"},
  };
  for (const Case& c : cases) {
    // Opening with WriteOnly truncates, so nothing remains of the file that the previous case's
    // refresh wrote.
    fixture.writeCache("user-a", c.content);
    // With the answer held back, an active register could only stem from the cache file.
    fixture.holdAnswers();
    const auto catalogs = fixture.newRun();
    IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
    test::LogCapture log;
    test::runTask(vocabulary.ensureDiskCacheLoaded());
    EXPECT_FALSE(vocabulary.isActive()) << c.name;
    const QStringList registerLines = log.lines().filter("[REGISTER_VOCAB]");
    EXPECT_EQ(registerLines, c.logged.isEmpty() ? QStringList{} : QStringList{c.logged}) << c.name;
    // Searches the whole log, not just the register's lines, since the content may not leak
    // through another component either.
    EXPECT_FALSE(log.lines().join('\n').contains("Geheimtext")) << c.name;

    // The next good refresh replaces the file as a whole.
    fixture.release();
    test::runTask(vocabulary.reload());
    EXPECT_EQ(rowCodes(vocabulary), (QStringList{"H66.9", "H93.1G", "R42"})) << c.name;
    EXPECT_FALSE(fixture.readCache("user-a").contains("Z00")) << c.name;
  }
}

TEST_F(IcdRegisterVocabularyTest, AUserWhoIsNoLongerRowStrictLosesTheRegisterAndItsFile) {
  const auto catalogs = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
  loadFully(vocabulary);
  ASSERT_TRUE(QFile::exists(fixture.cachePath("user-a")));

  // This is an answer that arrived and says "not row-strict". A missing entry would be a failed
  // read, which keeps the rows.
  fixture.answers["user-a"] = IcdRegisterSource{false, std::nullopt};
  QSignalSpy revisions(&vocabulary, &IcdRegisterVocabulary::revisionChanged);
  test::runTask(vocabulary.reload());
  EXPECT_FALSE(vocabulary.isActive());
  EXPECT_EQ(catalogs->codeCatalogForCategory("icd"), &catalogs->icd());
  EXPECT_TRUE(vocabulary.search("h66").isEmpty());
  EXPECT_FALSE(QFile::exists(fixture.cachePath("user-a")));
  test::runTask(vocabulary.reload());
  // The second refresh brought the same answer and changed nothing, so only the switch-off itself
  // was signalled.
  EXPECT_EQ(revisions.size(), 1);
}

TEST_F(IcdRegisterVocabularyTest, ARegisterSwitchedOffWhileItsCacheIsIndexedStaysOff) {
  {
    const auto firstRun = fixture.newRun();
    loadFully(firstRun->icdRegister());
  }
  fixture.answers["user-a"] = IcdRegisterSource{false, std::nullopt};
  const auto catalogs = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
  // The cached rows are indexed on a worker; meanwhile the refresh finds the register off.
  QCoro::Task<> cacheLoad = vocabulary.ensureDiskCacheLoaded();
  // A QCoro task starts running when it is called, so the cache load is already under way here and
  // this refresh overtakes it.
  test::runTask(vocabulary.reload());
  // The refresh the cache load starts once it ends waits: only the finished index could
  // switch the register on again.
  fixture.holdAnswers();
  test::runTask(std::move(cacheLoad));
  // The late index has to be dropped: the refresh that ended before it already knew the register
  // to be off.
  EXPECT_FALSE(vocabulary.isActive());
  EXPECT_TRUE(vocabulary.search("h66").isEmpty());
  fixture.release();
  test::runTask(vocabulary.reload());  // joins the held refresh, which ends before the fixture
  EXPECT_FALSE(vocabulary.isActive());
}

TEST_F(IcdRegisterVocabularyTest, FailedReadsAndUnparsableBlocksKeepTheRowsInForce) {
  const auto catalogs = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
  loadFully(vocabulary);
  QSignalSpy revisions(&vocabulary, &IcdRegisterVocabulary::revisionChanged);

  // Without an entry the source yields nullopt, which is different from an answer that switches
  // the register off.
  fixture.answers.remove("user-a");  // the read failed
  test::runTask(vocabulary.reload());
  fixture.answers["user-a"] = test::RegisterFixture::rowStrict("Regeln ohne Liste");
  // Capturing starts after the failed read, so the line expected below belongs to the prompt
  // without a block.
  test::LogCapture log;
  test::runTask(vocabulary.reload());
  EXPECT_TRUE(log.contains("[REGISTER_VOCAB] row-strict user but icd block did not parse"));
  EXPECT_EQ(rowCodes(vocabulary), (QStringList{"H66.9", "H93.1G", "R42"}));
  EXPECT_EQ(revisions.size(), 0);
}

TEST_F(IcdRegisterVocabularyTest, WithoutAConfigurationFolderTheRegisterWorksFromTheDatabase) {
  // Makes the folder function throw a StorageError, which hits both the cache read and the cache
  // write; the broken catalogue on the next line is a separate failure. Each is logged, and none
  // may stop the rows from loading.
  fixture.hasConfigFolder = false;
  fixture.writeAsset("data/icd10gm_2026_hno.json", "{");
  const auto catalogs = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
  test::LogCapture log;
  loadFully(vocabulary);
  EXPECT_TRUE(vocabulary.isActive());
  EXPECT_TRUE(log.contains("[REGISTER_VOCAB] disk cache unreadable, ignoring: APPDATA"));
  EXPECT_TRUE(log.contains("[REGISTER_VOCAB] disk cache write failed: APPDATA"));
  EXPECT_TRUE(
      log.contains("[REGISTER_VOCAB] catalog unavailable for search terms: "
                   "icd10gm_2026_hno.json is not valid JSON"));
  EXPECT_TRUE(vocabulary.search("otitis").isEmpty());  // no class titles without the catalogue
  // The row's own text stays searchable without the catalogue, here by the beginning of
  // "Mittelohrentzündung".
  EXPECT_EQ(registerCodesOf(vocabulary.search("mittelohr")), QStringList{"H66.9"});
}

TEST_F(IcdRegisterVocabularyTest, CallersShareOneRefresh) {
  const auto catalogs = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
  fixture.holdAnswers();
  test::runTask(vocabulary.ensureDiskCacheLoaded());  // starts the first refresh
  QCoro::Task<> first = vocabulary.reload();
  QCoro::Task<> second = vocabulary.reload();
  fixture.release();
  test::runTask(std::move(first));
  test::runTask(std::move(second));
  // The source counts a read before it waits at the gate, so 1 means that three callers led to a
  // single request.
  EXPECT_EQ(fixture.reads, 1);
  test::runTask(vocabulary.reload());  // once it ended, the next caller starts another
  EXPECT_EQ(fixture.reads, 2);
}

TEST_F(IcdRegisterVocabularyTest, ARefreshStartedForOneUserNeverReachesTheNext) {
  fixture.answers["user-b"] =
      test::RegisterFixture::rowStrict("{{\"J30.1\": \"Heuschnupfen von B\"}}");
  {
    const auto earlier = fixture.newRun();
    loadFully(earlier->icdRegister());  // user A's cache file
  }
  // With the file gone, its presence at the end would prove that A's late answer was still
  // written.
  QFile::remove(fixture.cachePath("user-a"));
  fixture.answers["user-a"] =
      test::RegisterFixture::rowStrict("{{\"H66.9\": \"A neu\", \"R42\": \"A neu\"}}");

  const auto catalogs = fixture.newRun();
  IcdRegisterVocabulary& vocabulary = catalogs->icdRegister();
  QStringList seen;
  // Records the rows at the moment of each signal, so even a brief appearance of A's rows would
  // show in the list.
  QObject::connect(&vocabulary, &IcdRegisterVocabulary::revisionChanged,
                   [&] { seen << rowCodes(vocabulary).join(','); });
  fixture.holdAnswers();
  QCoro::Task<> forA = vocabulary.reload();

  // A signs out and B signs in while A's answer is still on its way.
  fixture.signedIn = "user-b";
  // The vocabulary asks for the signed-in user through a function, so signedIn must be changed
  // before this call.
  vocabulary.followSignedInUser();
  QCoro::Task<> forB = vocabulary.ensureDiskCacheLoaded();
  fixture.release();
  test::runTask(std::move(forA));
  test::runTask(std::move(forB));
  test::runTask(vocabulary.reload());

  EXPECT_EQ(rowCodes(vocabulary), QStringList{"J30.1"});
  // One entry only: the change of user had no rows to clear and sent no signal, and A's answer
  // sent none either.
  EXPECT_EQ(seen, QStringList{"J30.1"});
  EXPECT_FALSE(QFile::exists(fixture.cachePath("user-a")));
  EXPECT_TRUE(QFile::exists(fixture.cachePath("user-b")));

  // Signing out clears the register at once, and readers are told.
  fixture.signedIn.reset();
  vocabulary.followSignedInUser();
  // No task is run in between, so the clearing has to happen within followSignedInUser() itself.
  EXPECT_FALSE(vocabulary.isActive());
  EXPECT_EQ(seen.size(), 2);
}

}  // namespace
}  // namespace tirva
