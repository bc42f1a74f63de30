/*
 * Fixes the results of the functions that prepare and read backup documents: the content hash, the
 * removal of identifying parts from addresses and titles, the one-line summary, the list of
 * changed destinations and the parsing of table rows. Literal JSON and text go in and are compared
 * with literal results, without a server, clock or file. The parts meet in the row test, where a
 * summary comes out of a whole document or out of single columns. No state is shared, so the tests
 * do not depend on their order.
 */
#include "app/backup/config_destinations.h"
#include "app/backup/config_hash.h"
#include "app/backup/config_proposal.h"
#include "app/backup/config_summary.h"
#include "app/backup/device_config_backup.h"
#include "app/backup/emr_url.h"
#include "app/backup/patient_text_scrub.h"
#include "app/backup/pvs_preset.h"
#include "app/config/config_format_error.h"
#include "app/platform/base/crypto.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(ConfigHashTest, IgnoresTopLevelStampsAndKeyOrderButNotArrayOrder) {
  const Json document = Json::parse(
      R"({"version":"2.0","lastModified":"2026-01-15T09:00:00.000","b":[1,{"y":2,"x":1}],"a":{"version":"kept"}})");
  // The canonical text is fixed: sorted keys at every depth, compact, stamps gone only at the top.
  EXPECT_EQ(computeConfigHash(document),
            sha256Hex(QStringLiteral(R"({"a":{"version":"kept"},"b":[1,{"x":1,"y":2}]})")));

  // Has no "version" and another "lastModified", with the keys in a different order at both
  // depths; none of this may count as a change.
  const Json reordered = Json::parse(
      R"({"a":{"version":"kept"},"lastModified":"2027-03-01T10:00:00.000","b":[1,{"x":1,"y":2}]})");
  EXPECT_EQ(computeConfigHash(reordered), computeConfigHash(document));

  // Only the two elements of "b" are swapped. Arrays carry meaning in their order, so the hash has
  // to differ.
  const Json arrayReordered = Json::parse(R"({"a":{"version":"kept"},"b":[{"x":1,"y":2},1]})");
  EXPECT_NE(computeConfigHash(arrayReordered), computeConfigHash(document));

  // A "version" below the top level is content, not a stamp, so changing it must change the hash.
  const Json nestedStampChanged = Json::parse(R"({"a":{"version":"other"},"b":[1,{"x":1,"y":2}]})");
  EXPECT_NE(computeConfigHash(nestedStampChanged), computeConfigHash(document));
}

TEST(ConfigHashTest, SortsKeysByUtf16CodeUnits) {
  // U+FF21 sorts after U+1F600 in UTF-8 byte order but before it in UTF-16 code units.
  const Json document = Json::parse("{\"\xF0\x9F\x98\x80\":1,\"\xEF\xBC\xA1\":2}");
  // U+1F600 is the surrogate pair D83D DE00 in UTF-16, and D83D is below FF21, so it comes first.
  // In UTF-8 its first byte F0 is above EF, and sorting by bytes would give the opposite order and
  // another hash.
  EXPECT_EQ(computeConfigHash(document),
            sha256Hex(QString::fromUtf8("{\"\xF0\x9F\x98\x80\":1,\"\xEF\xBC\xA1\":2}")));
}

TEST(NormalizeEmrUrlTest, DropsQueryFragmentAndIdentifyingSegments) {
  // The cases mark the limits of the rule. "12" is replaced but the single digit "7" stays;
  // "deadbeef1" is replaced but "abcdefgh", which has letters beyond f and no digit, stays. The
  // port is kept, and an address without a scheme keeps its host.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"https://emr.example/patients/12345/chart?token=abc#notes",
       "https://emr.example/patients/000000/chart"},
      {"https://emr.example/record/3f2a9c1e-1b2c-4d5e-8f90-123456789abc/view",
       "https://emr.example/record/000000/view"},
      {"https://emr.example/abcdefgh/7/x", "https://emr.example/abcdefgh/7/x"},
      {"https://emr.example:8443/a/deadbeef1", "https://emr.example:8443/a/000000"},
      {"https://emr.example?patient=12345", "https://emr.example"},
      {"emr.example/12/list", "emr.example/000000/list"},
      {"https://emr.example", "https://emr.example"},
  };
  for (const auto& [url, expected] : cases)
    EXPECT_EQ(normalizeEmrUrl(QString::fromUtf8(url)), QString::fromUtf8(expected)) << url;
}

TEST(ScrubPatientTextTest, ReplacesNamesNumbersAndBirthDates) {
  // "(1234)" is replaced while "(123)" and the bare "3" stay. A date may have one-digit days and
  // months, as 1.2.2004 shows, but 12.03.1885 is left alone because of its year. The colon after
  // "Akte" stops the name there; without it the word is swallowed.
  const std::pair<const char*, const char*> cases[] = {
      {"Patient: Müller-Lüdenscheidt, Hans (123456) geb. 12.03.1985 [Fall (123)]",
       "Patient: Tervanko, Max (000000) geb. 01.01.1900 [Fall (123)]"},
      // A name reaches back over every word before it that only spaces separate.
      {"Akte: O\u2019Brien,Seán 1.2.2004", "Akte: Tervanko, Max 01.01.1900"},
      {"Akte O\u2019Brien,Seán", "Tervanko, Max"},
      {"Wartezimmer 3 (1234)", "Wartezimmer 3 (000000)"},
      {"Termin 12.03.1885", "Termin 12.03.1885"},
      {"Befund", "Befund"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(scrubPatientText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(ConfigSummaryTest, FirstNonEmptyValueWithItsLabel) {
  struct Case {
    ConfigSummarySource source;
    std::optional<QString> expected;
  };
  // The format wins over the provider, then come the process and the host of the address. Known
  // names get their usual spelling whatever the case, so "T2MED" gives "T2Med", and unknown ones
  // pass through. The fifth value is added for Duria only, trimmed, and skipped when empty. Text
  // that is no address is shown as it stands, and empty strings count as missing.
  const Case cases[] = {
      {{QStringLiteral("GDT"), QStringLiteral("duria"), {}, {}}, QStringLiteral("GDT")},
      {{QStringLiteral("pegamed"), {}, {}, {}}, QStringLiteral("PegaMed")},
      {{QStringLiteral("isynet_dachau"), {}, {}, {}}, QStringLiteral("isynet_dachau")},
      {{QString(), QStringLiteral("T2MED"), {}, {}}, QStringLiteral("T2Med")},
      {{{},
        QStringLiteral("duria"),
        {},
        {},
        QStringLiteral(" http://192.168.1.20:52773/api/duria")},
       QStringLiteral("Duria, http://192.168.1.20:52773/api/duria")},
      {{{}, QStringLiteral("duria"), {}, {}, QString()}, QStringLiteral("Duria")},
      {{{}, QStringLiteral("t2med"), {}, {}, QStringLiteral("http://192.168.1.20")},
       QStringLiteral("T2Med")},
      {{{}, {}, QStringLiteral("medistar.exe"), QStringLiteral("x")},
       QStringLiteral("medistar.exe")},
      {{{}, {}, {}, QStringLiteral("emr.example:8080/app")}, QStringLiteral("emr.example")},
      {{{}, {}, {}, QStringLiteral("not a url at all")}, QStringLiteral("not a url at all")},
      {{{}, {}, QString(), {}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(configSummary(c.source), c.expected);
  // From a document: the Duria address inside the API section.
  EXPECT_EQ(
      configSummary(ConfigSummarySource::fromDocument(Json::parse(
          R"({"apiIntegrationConfig":{"activeProvider":"duria","duria":{"baseUrl":"http://praxis-server:52773/api/duria"}}})"))),
      QStringLiteral("Duria, http://praxis-server:52773/api/duria"));
}

TEST(DestinationChangesTest, ListsChangedFoldersAddressesAndHostsOnly) {
  const Json current = Json::parse(
      R"({"fileTransferConfig":{"exportFolder":"C:/Praxis/out","importFolder":"C:/Praxis/in","encoding":"utf-8"}})");
  // The raw string leaves the backslashes to the JSON parser, which reads the folder as
  // \\fremd\share, the same value as the escaped literal in the expected list.
  const Json proposed = Json::parse(
      R"({"version":"2.0","fileTransferConfig":{"exportFolder":"\\\\fremd\\share","importFolder":"C:/Praxis/in","archiveFolder":"D:/archiv","encoding":"ibm850","formatSettings":{"serverUrl":"https://x.example"}}})");
  // "encoding" changes as well but is not a destination, and the import folder is equal on both
  // sides, so neither is listed. A destination that is new has an empty old value, and nested keys
  // are joined with dots. The vector comparison also fixes the order.
  const std::vector<DestinationChange> expected{
      {QStringLiteral("fileTransferConfig.exportFolder"), QStringLiteral("C:/Praxis/out"),
       QStringLiteral("\\\\fremd\\share")},
      {QStringLiteral("fileTransferConfig.archiveFolder"), QString(), QStringLiteral("D:/archiv")},
      {QStringLiteral("fileTransferConfig.formatSettings.serverUrl"), QString(),
       QStringLiteral("https://x.example")}};
  EXPECT_EQ(destinationChanges(current, proposed), expected);
  EXPECT_TRUE(destinationChanges(proposed, proposed).empty());
}

TEST(ConfigRowsTest, ReadRowsAndRefuseBrokenOnes) {
  const Json proposalRow = Json::parse(
      R"({"id":"8d7c","config_type":"file_transfer","config_json":{"fileTransferConfig":{"format":"tomedo"}},"note":"Neue Ordner","created_at":"2026-01-15T09:00:00.123456+00:00","device_id":null,"automation_mode":null})");
  const ConfigProposal proposal = ConfigProposal::fromRow(proposalRow);
  EXPECT_EQ(proposal.summary, QStringLiteral("tomedo"));
  // The row has microseconds but QDateTime keeps milliseconds, so .123456 is read as 123 ms.
  EXPECT_EQ(proposal.createdAt.toUTC(),
            QDateTime(QDate(2026, 1, 15), QTime(9, 0, 0, 123), Qt::UTC));
  EXPECT_FALSE(proposal.automationMode);

  // Blanks one required column at a time in a fresh copy, so that each has to be refused on its
  // own. "device_id" and "automation_mode" are null in the good row already and are therefore
  // optional.
  for (const char* column : {"id", "config_type", "config_json", "note", "created_at"}) {
    Json broken = proposalRow;
    broken[column] = nullptr;
    EXPECT_THROW(ConfigProposal::fromRow(broken), ConfigFormatError) << column;
  }
  // A text that is present but is no time must be refused too, not turned into an invalid date.
  Json badTime = proposalRow;
  badTime["created_at"] = "gestern";
  EXPECT_THROW(ConfigProposal::fromRow(badTime), ConfigFormatError);

  // This row has no whole document, just single columns for the summary. The provider is the only
  // one filled and so supplies the text; a null device name is accepted.
  const Json backupRow = Json::parse(
      R"({"id":"b1","device_id":"dev","device_name":null,"config_hash":"h","created_at":"2026-01-15T09:00:00+00:00","ft_format":null,"api_provider":"duria","native_process":null,"cdp_url":null})");
  EXPECT_EQ(DeviceConfigBackup::fromRow(backupRow).summary, QStringLiteral("Duria"));

  const Json presetRow = Json::parse(
      R"({"id":7,"pvs":"medistar","display_name":"Medistar GDT","description":null,"config_type":"file_transfer","automation_mode":"gdt","sort_order":1})");
  EXPECT_EQ(PvsPreset::fromRow(presetRow),
            (PvsPreset{7, QStringLiteral("medistar"), QStringLiteral("Medistar GDT"), std::nullopt,
                       QStringLiteral("file_transfer"), QStringLiteral("gdt")}));
  // The id must be a JSON number. The text "7" is refused, not converted.
  Json textId = presetRow;
  textId["id"] = "7";
  EXPECT_THROW(PvsPreset::fromRow(textId), ConfigFormatError);
}

}  // namespace
}  // namespace tirva
