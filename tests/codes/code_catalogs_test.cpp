/*
 * Checks that the ICD and billing catalogues load from JSON files, answer searches and key
 * lookups, and report broken files without quoting their content. A typical test builds a
 * catalogue on a path, runs ensureLoaded() to its end with runTask and then queries it. Files come
 * from the bundled asset folder or from a temporary folder filled by the test, and the parse
 * functions are called directly where just the shape of the input matters. Expected codes and
 * counts for the bundled files follow their content, so editing those assets can require new
 * numbers here.
 */
#include "app/codes/code_catalogs.h"
#include "app/codes/billing_rule_catalog.h"
#include "app/codes/catalog_assets.h"
#include "app/codes/icd_catalog.h"
#include "app/codes/icd_components.h"

#include "tests/codes/synthetic_catalogue.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The order of the entries is kept, so comparisons against this list check the ranking of a search
// and not just which codes it found.
QStringList codesOf(const QList<BillingCodeEntry>& entries) {
  QStringList codes;
  for (const BillingCodeEntry& entry : entries) codes << entry.code;
  return codes;
}

// WriteOnly truncates a file that is already there, which lets a test replace a broken catalogue
// under the same name. The QFile closes when it goes out of scope, so the bytes are written out
// before the caller uses the returned path.
QString writeFile(const test::TempFolder& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

QString assetPath(const char* asset) {
  return catalogAssetFolder() + u'/' + QLatin1String(asset);
}

// A text no log line or error may ever quote from a catalogue file.
const QByteArray kContentMarker = "Geheimtext";

TEST(CodeCatalogsTest, TheBundledCataloguesLoadAndAreSearchable) {
  IcdCatalog icd(assetPath(kIcdCatalogAsset));
  BillingRuleCatalog ebm(assetPath(kEbmRulesAsset));
  BillingRuleCatalog goae(assetPath(kGoaeRulesAsset));
  EXPECT_TRUE(icd.search("Tinnitus").isEmpty());  // nothing before the load
  test::runTask(icd.ensureLoaded());
  test::runTask(ebm.ensureLoaded());
  test::runTask(goae.ensureLoaded());

  EXPECT_EQ(codesOf(icd.search("Tinnitus")), QStringList{"H93.1"});
  EXPECT_EQ(codesOf(icd.search("Ohrgeräusch")), QStringList{"H93.1"});  // by a synonym
  EXPECT_EQ(icd.synonymsFor(" h93.1 "),
            (QStringList{"Tinnitus aurium", "Ohrgeräusch", "Ohrensausen"}));
  EXPECT_EQ(icd.search("h6").size(), 12);
  EXPECT_EQ(ebm.descriptionFor("09320"), QStringLiteral("Tonschwellenaudiometrie beider Ohren"));
  EXPECT_EQ(codesOf(goae.search("Paukenröhrchen")), QStringList{"1576"});
}

// What the doctor types into an ICD row, against the bundled catalogue: a code's start finds
// the code (after every description and synonym match), words find titles first, then titles
// that only contain them, then synonyms; within a tier the catalogue's order holds.
TEST(CodeCatalogsTest, TheBundledIcdCatalogueAnswersCodesAndWordsByTier) {
  IcdCatalog icd(assetPath(kIcdCatalogAsset));
  test::runTask(icd.ensureLoaded());
  struct Case {
    const char* query;
    QStringList expected;  // the whole result, or its start when `whole` is false
    // Defaults to true so that a row with two values compares the complete result. The "Pharyn"
    // row sets it to false and lists just the first six codes.
    bool whole = true;
  };
  const QStringList j02{"J02.0", "J02.8", "J02.9"};
  const Case cases[] = {
      {"J02", j02},
      {"j02", j02},
      {" J02 ", j02},
      {"J02.", j02},
      {"J02.9", {"J02.9"}},
      {"j02.9", {"J02.9"}},
      {"H66", {"H66.0", "H66.1", "H66.2", "H66.3", "H66.4", "H66.9"}},
      {"6.9", {"H66.9", "J06.9"}},  // inside a code only
      {"J029", {}},                 // not the start of any code
      {"Pharyngitis", {"J00", "J02.0", "J02.8", "J02.9", "J06.0", "J31.1", "J31.2"}},
      // Every title that only contains the word, in the catalogue's order: the nasopharynx's
      // entries come before the pharyngitis ones.
      {"Pharyn", {"C11.0", "C11.1", "C11.2", "C11.3", "C11.9", "D10.5"}, false},
      {"Akute Pharyngitis", {"J02.8", "J02.9"}},
      {"halsentz", {"J02.9"}},  // by a synonym only
      {"Tinnitus", {"H93.1"}},
  };
  for (const Case& c : cases) {
    const QStringList found = codesOf(icd.search(QString::fromUtf8(c.query)));
    if (c.whole) {
      EXPECT_EQ(found, c.expected) << c.query;
    } else {
      EXPECT_EQ(found.mid(0, c.expected.size()), c.expected) << c.query;
    }
  }
  EXPECT_EQ(icd.search("J02.9").value(0).description,
            QStringLiteral("Akute Pharyngitis, nicht näher bezeichnet"));
}

TEST(CodeCatalogsTest, IcdCatalogueTermsAndKeys) {
  test::TempFolder folder;
  // The first and third codes share the key H66 although they are written differently, and the
  // second carries a number where a synonym list belongs. That number is ignored, so H66.9 keeps
  // its class title as its single term.
  const QByteArray file = R"({"version": 1, "codes": [
      {"code": "H66.", "klassentitel": "Otitis media", "synonyms": ["Mittelohrentzündung"]},
      {"code": "H66.9", "klassentitel": "Otitis media, nicht näher bezeichnet", "synonyms": 3},
      {"code": "h66", "klassentitel": "Eitrige Otitis media", "extra": true}]})";
  IcdCatalog icd(writeFile(folder, "icd.json", file));
  EXPECT_TRUE(icd.synonymsFor("H66").isEmpty());  // not loaded yet
  test::runTask(icd.ensureLoaded());

  EXPECT_EQ(icdCatalogKey(" h66. "), QStringLiteral("H66"));
  // "h66" comes later with the same key and replaces "H66.".
  EXPECT_EQ(icd.synonymsFor("H66."), QStringList{"Eitrige Otitis media"});
  EXPECT_EQ(icd.synonymsFor("h66.9"), QStringList{"Otitis media, nicht näher bezeichnet"});
  EXPECT_TRUE(icd.synonymsFor("J30.1").isEmpty());
  // Replacement by key affects synonymsFor but not the search: the first entry is still found by
  // its own synonym, and its code is given as the file writes it, with the dot.
  EXPECT_EQ(codesOf(icd.search("mittelohr")), QStringList{"H66."});
}

TEST(CodeCatalogsTest, AMalformedIcdCatalogueFailsItsLoadAndNamesOnlyTheFile) {
  const QList<QPair<const char*, QByteArray>> cases{
      {"not JSON", "{\"codes\": [" + kContentMarker},
      {"no codes", R"({"entries": []})"},
      {"codes not an array", R"({"codes": {"H66.9": "Geheimtext"}})"},
      {"an element not an object", R"({"codes": ["Geheimtext"]})"},
      {"a code that is no text", R"({"codes": [{"code": 669, "klassentitel": "Geheimtext"}]})"},
      {"no class title", R"({"codes": [{"code": "H66.9"}]})"},
      {"a synonym that is no text",
       R"({"codes": [{"code": "H66.9", "klassentitel": "Geheimtext", "synonyms": ["a", 1]}]})"},
  };
  for (const auto& [name, bytes] : cases) {
    try {
      parseIcdCatalog(bytes, "icd10gm_2026_hno.json");
      // Reached when the parser accepts the input; without this line such a case would pass
      // silently, because the checks sit in the catch block.
      ADD_FAILURE() << name << ": no failure";
    } catch (const StorageError& error) {
      EXPECT_TRUE(error.message().startsWith("icd10gm_2026_hno.json")) << name;
      EXPECT_FALSE(error.message().contains(kContentMarker)) << name;
    }
  }
}

TEST(CodeCatalogsTest, AFailedLoadIsLoggedAndNotRetriedDuringTheRun) {
  test::TempFolder folder;
  const QString path = writeFile(folder, "icd10gm_2026_hno.json", "[" + kContentMarker);
  IcdCatalog icd(path);
  test::LogCapture log;
  EXPECT_THROW(test::runTask(icd.ensureLoaded()), StorageError);
  EXPECT_TRUE(log.contains("[CodeCatalog] load failed: icd10gm_2026_hno.json is not valid JSON"));
  EXPECT_FALSE(log.lines().join('\n').contains(kContentMarker));

  // A repaired file is not read again: every later caller gets the same failure.
  writeFile(folder, "icd10gm_2026_hno.json",
            R"({"codes": [{"code": "H93.1", "klassentitel": "Tinnitus aurium"}]})");
  EXPECT_THROW(test::runTask(icd.ensureLoaded()), StorageError);
  EXPECT_TRUE(icd.search("Tinnitus").isEmpty());

  // This file is not created, so the load fails at reading and not at parsing, which gives a
  // different log text.
  BillingRuleCatalog missing(folder.filePath("ebm_hno_rules.json"));
  EXPECT_THROW(test::runTask(missing.ensureLoaded()), StorageError);
  EXPECT_TRUE(log.contains("[CodeCatalog] load failed: ebm_hno_rules.json cannot be read"));
}

TEST(CodeCatalogsTest, ConcurrentCallersShareOneLoad) {
  test::TempFolder folder;
  // A file that loads empty logs one line per load.
  BillingRuleCatalog goae(writeFile(folder, "goae_hno_rules.json", R"({"codes": null})"));
  test::LogCapture log;
  // Both tasks are created before either is awaited. A QCoro::Task starts running when it is
  // called, so the second call meets a load that the first has already started.
  QCoro::Task<> first = goae.ensureLoaded();
  QCoro::Task<> second = goae.ensureLoaded();
  // Awaiting the second task first shows that a joined caller does not depend on the first one
  // being awaited before it. The third call below comes after the load has finished and must not
  // start another.
  test::runTask(std::move(second));
  test::runTask(std::move(first));
  test::runTask(goae.ensureLoaded());
  EXPECT_EQ(log.lines().filter("loaded empty").size(), 1);
}

TEST(CodeCatalogsTest, BillingRulesTakeEveryMemberAndStoreOnlyDescriptions) {
  const BillingRules rules = parseBillingRules(R"({"codes": {
      "09320": {"name": "Tonschwellenaudiometrie", "punkte": 77},
      "09399": {},
      "09398": {"name": null},
      "09397": "Geheimtext",
      "1403": {"name": 3.5}}, "version": 2})",
                                               "ebm_hno_rules.json");
  EXPECT_TRUE(rules.problem.isEmpty());
  EXPECT_EQ(rules.index.size(), 5);
  // The result follows the order of the file; sorted by code it would begin with 09397. A member
  // counts as a code even when its value is empty, has a null name or is not an object.
  EXPECT_EQ(codesOf(rules.index.search("0939")), (QStringList{"09399", "09398", "09397"}));
  EXPECT_EQ(rules.descriptions.value("1403"), QStringLiteral("3.5"));
  // Two of the five codes have a description: 09320 by its text and 1403 by the number 3.5 turned
  // into text. The other three have no usable name and get no entry.
  EXPECT_EQ(rules.descriptions.keys().size(), 2);

  // Valid JSON of the wrong shape gives empty rules and a problem text, whereas text that is not
  // JSON throws.
  for (const QByteArray& shape :
       {QByteArray(R"([{"09320": {}}])"), QByteArray(R"({"codes": [{"name": "Geheimtext"}]})")}) {
    const BillingRules empty = parseBillingRules(shape, "goae_hno_rules.json");
    EXPECT_EQ(empty.index.size(), 0);
    EXPECT_EQ(empty.problem, QStringLiteral("goae_hno_rules.json has no \"codes\" object"));
  }
  EXPECT_THROW(parseBillingRules("{", "goae_hno_rules.json"), StorageError);
}

TEST(CodeCatalogsTest, AnEmptyBillingFileLoadsEmptyWithALogLine) {
  test::TempFolder folder;
  BillingRuleCatalog ebm(writeFile(folder, "ebm_hno_rules.json", R"({"codes": []})"));
  test::LogCapture log;
  test::runTask(ebm.ensureLoaded());
  EXPECT_TRUE(ebm.isLoaded());
  EXPECT_TRUE(ebm.search("0").isEmpty());
  EXPECT_FALSE(ebm.descriptionFor("09320"));
  EXPECT_TRUE(
      log.contains("[CodeCatalog] ebm_hno_rules.json has no \"codes\" object, loaded empty"));
}

TEST(CodeCatalogsTest, AFullSizeCatalogueLoads) {
  test::TempFolder folder;
  IcdCatalog icd(writeFile(folder, "icd.json", test::syntheticIcdCatalogue(20000)));
  test::runTask(icd.ensureLoaded());
  EXPECT_EQ(icd.search("T99.9").size(), 1);
  EXPECT_EQ(icd.search("Ohrgeräusch").size(), 12);
  EXPECT_FALSE(icd.synonymsFor("A00.0").isEmpty());
}

TEST(CodeCatalogsTest, EachCodeCategoryHasItsCatalogue) {
  // The three callables give the register empty answers, as this test compares catalogue addresses
  // and neither loads a file nor needs a user.
  CodeCatalogs catalogs(
      catalogAssetFolder(),
      {[](QString) -> QCoro::Task<std::optional<IcdRegisterSource>> { co_return std::nullopt; },
       [] { return QString(); }, [] { return std::optional<QString>(); }});
  const QList<QPair<QString, CodeCatalog*>> cases{{"icd", &catalogs.icd()},
                                                  {"ebmleistung", &catalogs.ebm()},
                                                  {"privatleistung", &catalogs.goae()},
                                                  {"ICD", nullptr},
                                                  {"diagnosis", nullptr},
                                                  {"", nullptr}};
  for (const auto& [key, expected] : cases)
    EXPECT_EQ(catalogs.codeCatalogForCategory(key), expected) << key.toStdString();
}

TEST(CodeCatalogsTest, IcdComponentsPrintMissingLettersAsNull) {
  const IcdComponents components{"H66.9", "G", std::nullopt};
  EXPECT_EQ(components.toString(),
            QStringLiteral("IcdComponents(baseCode: H66.9, sicherheit: G, seite: null)"));
  EXPECT_NE(components, (IcdComponents{"H66.9", "G", "R"}));
  // The same letter in the other field has to give another hash, so the hash must depend on which
  // field holds it.
  EXPECT_NE(qHash(components), qHash(IcdComponents{"H66.9", std::nullopt, "G"}));
}

}  // namespace
}  // namespace tirva
