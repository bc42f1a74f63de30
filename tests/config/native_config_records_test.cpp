/*
 * Checks how the stored configuration records are read, validated, compared and written back, and
 * what the reading reports on the way. Most tests parse a small JSON text, compare the result with
 * a record built in code and, where input is dropped, look at the log. The fixture points the
 * configuration path at a temporary folder and gives the debug log a manual clock, so log files
 * can be compared byte for byte. Both settings are process-wide, so they are set before each test
 * and undone after it.
 */
#include "app/config/automation_config_path.h"
#include "app/config/automation_modes.h"
#include "app/config/config_debug_log.h"
#include "app/config/config_format_error.h"
#include "app/config/emr_window_config.h"
#include "app/config/group_execution_config.h"
#include "app/config/setup_data.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives the same empty result as an empty file, so a test expecting
// log text fails by comparison when nothing was written.
QByteArray readFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class NativeConfigRecordsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Reset before APPDATA is bound, so that a path settled by an earlier test does not outlive
    // the new folder.
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
    // The five milliseconds show up as .005 in the expected log lines, which proves that the
    // fraction is written and padded to three digits.
    clock.advance(5ms);
    setConfigDebugClock(&clock);
  }
  void TearDown() override {
    // The debug log holds a plain pointer to the fixture's clock, so it must be let go before that
    // member is destroyed.
    setConfigDebugClock(nullptr);
    resetConfigPathForTesting();
  }
  QByteArray executionLog() const { return readFileBytes(automationLogPath()); }
  // Keeps the captured lines that contain CONFIG anywhere, so warnings logged without that word
  // are not counted.
  QStringList configLines() const { return log.lines().filter("CONFIG"); }

  test::TempFolder folder;
  ManualClock clock;
  test::LogCapture log;
};

// Builds the expected record with no unread conditions. Equality ignores those, so the result can
// also be compared with a record that holds some.
GroupExecutionConfig groups(QMap<int, MultiSendConfig> configs,
                            QMap<int, QString> conditions = {}) {
  return {.groupConfigs = std::move(configs),
          .groupSkipConditions = std::move(conditions),
          .unreadSkipConditions = {}};
}

TEST_F(NativeConfigRecordsTest, GroupReaderKeepsWhatItCanRead) {
  // Both flags are on, a pair that validateMultiSend refuses. Reading keeps it all the same, as it
  // keeps a maxLength of -3 below: range and combination checks are separate from reading.
  const SendEachJsonKeyConfig icdOnly{
      .removePlusSigns = true, .extractIcdCodesOnly = true, .albisIcdFormat = false};
  // Each bad part is dropped alone, and nullopt means that nothing was left. The keys "1" and "01"
  // both become group 1, so the later maxLength of 20 wins over 10. An unknown type loses its
  // configuration but not the skip condition of the same group. A groupConfigs of the wrong kind
  // does not stop the conditions from being read, where the empty text, the number and the key "y"
  // fall away and only group 2 stays.
  const struct {
    const char* json;
    std::optional<GroupExecutionConfig> expected;
  } cases[] = {
      {R"({"groupConfigs":{"2":{"type":"split_long_text"}}})",
       groups({{2, SplitLongTextConfig{.maxLength = 255}}})},
      {R"({"groupConfigs":{"x":{"type":"split_long_text"}}})", std::nullopt},
      {R"({"groupConfigs":{"1":{"type":"split_long_text","maxLength":10},"01":{"type":"split_long_text","maxLength":20}}})",
       groups({{1, SplitLongTextConfig{.maxLength = 20}}})},
      {R"({"groupConfigs":{"1":{"type":"other"}},"groupSkipConditions":{"1":"{icd[0]}"}})",
       groups({}, {{1, "{icd[0]}"}})},
      {R"({"groupConfigs":{"4":{"type":"send_each_json_key","removePlusSigns":true,"extractIcdCodesOnly":true},"5":"x","6":{}}})",
       groups({{4, icdOnly}})},
      {R"({"groupConfigs":{"0":{"type":"split_long_text","maxLength":-3}}})",
       groups({{0, SplitLongTextConfig{.maxLength = -3}}})},
      {R"({"groupConfigs":[],"groupSkipConditions":{"2":"{history}","3":"","4":7,"y":"{a}"}})",
       groups({}, {{2, "{history}"}})},
      {R"({})", std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.json);
    EXPECT_EQ(GroupExecutionConfig::fromJson(Json::parse(testCase.json)), testCase.expected);
  }
}

TEST_F(NativeConfigRecordsTest, BrokenGroupEntryIsDroppedWithAWarningInTheExecutionLog) {
  // The text "yes" is not converted to a boolean; it makes entry 3 fail as a whole. Entry 4 is
  // still read, hence the total of 1 in the log.
  const auto config = GroupExecutionConfig::fromJson(Json::parse(
      R"({"groupConfigs":{"3":{"type":"send_each_json_key","removePlusSigns":"yes"},"4":{"type":"split_long_text"}}})"));
  ASSERT_TRUE(config);
  EXPECT_EQ(config->groupConfigs.keys(), QList<int>{4});
  EXPECT_EQ(executionLog(),
            QByteArray("[2026-01-15T09:00:00.005] CONFIG: Warning: Failed to load group config for "
                       "entry 3: \"removePlusSigns\" must be a boolean. Entry ignored.\n"
                       "[2026-01-15T09:00:00.005] CONFIG: Total configs loaded: 1\n"));
  // Only the count line also reaches the ordinary log.
  EXPECT_EQ(configLines(), QStringList{"CONFIG: Total configs loaded: 1"});
}

TEST_F(NativeConfigRecordsTest, SkipConditionSyntax) {
  // An index must be a whole number in properly ordered, closed brackets. A plus sign is accepted,
  // as in [+2], but a minus sign is not. One bad index spoils a longer path: {a[1].b[x]} fails
  // although its first index is fine.
  const std::pair<const char*, bool> cases[] = {
      {"{history}", true},  {"{icd[0]}", true}, {"{icd[+2]}", true}, {"{a[1].b[x]}", false},
      {"{}", false},        {"history", false}, {"{history", false}, {"{icd[x]}", false},
      {"{icd[-1]}", false}, {"{icd[]}", false}, {"{icd]0[}", false}, {"{icd[1}", false},
  };
  for (const auto& [expression, valid] : cases) {
    EXPECT_EQ(isValidSkipConditionSyntax(expression), valid) << expression;
  }
  // The returned record is ignored because only the warning matters here.
  GroupExecutionConfig::fromJson(Json::parse(R"({"groupSkipConditions":{"7":"{icd[x]}"}})"));
  EXPECT_TRUE(
      log.contains(R"(Warning: Invalid skip condition syntax for group 7: "{icd[x]}". Condition )"
                   R"(not applied; it stays stored as written until it is corrected.)"));
}

// A condition the engine cannot read (here one with a trailing blank) is never applied, but the
// next save writes it back as it was, with the readable ones. It is no entry of the record:
// equality and hash leave it out, and a record of only such conditions has no entries.
TEST_F(NativeConfigRecordsTest, AnUnreadableSkipConditionIsKeptAsWrittenButNotApplied) {
  const Json stored =
      Json::parse(R"({"groupConfigs":{},"groupSkipConditions":{"1":"{history} ","2":"{icd}"}})");
  const std::optional<GroupExecutionConfig> config = GroupExecutionConfig::fromJson(stored);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->groupSkipConditions, (QMap<int, QString>{{2, "{icd}"}}));
  // Compared with the complete input, so the trailing blank of group 1 and the empty groupConfigs
  // object must both survive the round trip.
  EXPECT_EQ(config->toJson(), stored);
  EXPECT_EQ(*config, groups({}, {{2, "{icd}"}}));
  EXPECT_EQ(qHash(*config), qHash(groups({}, {{2, "{icd}"}})));
  // Exactly one line: writing, comparing and hashing the record since then must not repeat the
  // warning given while reading.
  EXPECT_EQ(log.lines().filter("group 1").size(), 1) << log.lines().join('\n').toStdString();

  const Json onlyUnread = Json::parse(R"({"groupSkipConditions":{"7":"{icd[x]}"}})");
  const std::optional<GroupExecutionConfig> kept = GroupExecutionConfig::fromJson(onlyUnread);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->hasEntries());
  EXPECT_TRUE(kept->groupIndexes().isEmpty());
  EXPECT_EQ(*kept, groups({}));
  // Goes through the enclosing setup document as well. A writer that left out the section whenever
  // hasEntries() is false would delete the user's unreadable condition on the next save.
  const Json document{{"version", "2.0"}, {"groupExecutionConfig", onlyUnread}};
  const Json written = SetupData::fromJson(document).toJson(clock.now());
  EXPECT_EQ(written.at("groupExecutionConfig").at("groupSkipConditions"),
            onlyUnread["groupSkipConditions"]);
}

TEST_F(NativeConfigRecordsTest, DebugLogKeepsOnlyImportantMessages) {
  // The markers are case-sensitive, so "error" in lower case does not count, and text without a
  // marker is dropped by default. "Processing group 1 Failed" is kept although the same opening
  // without "Failed" is not.
  const std::pair<const char*, bool> cases[] = {
      {"Loading groupConfigs section", false},
      {"Found 3 group configs to load", false},
      {"Processing group 1 with value: {}", false},
      {"Processing group 1 Failed", true},
      {"Config loaded: 2", true},
      {"ERROR reading", true},
      {"Warning: odd", true},
      {"Failed something", true},
      {"Found 3 things", false},
      {"error in lower case", false},
  };
  for (const auto& [message, important] : cases) {
    EXPECT_EQ(isImportantConfigMessage(message), important) << message;
  }
  // A message that opens with "Loading groupConfigs" stays out of both logs even though it
  // contains ERROR. Of the other two, both reach the execution log but only the error reaches the
  // ordinary one.
  logConfigDebug("Loading groupConfigs ERROR");
  logConfigDebug("ERROR reading");
  logConfigDebug("Warning: odd");
  EXPECT_EQ(executionLog(), QByteArray("[2026-01-15T09:00:00.005] CONFIG: ERROR reading\n"
                                       "[2026-01-15T09:00:00.005] CONFIG: Warning: odd\n"));
  EXPECT_EQ(configLines(), QStringList{"CONFIG: ERROR reading"});
}

TEST_F(NativeConfigRecordsTest, DebugLogWithoutAUsableFolderReportsInsteadOfWriting) {
  // Clears the path chosen in SetUp, so that the next log call has to look for a folder again, now
  // without APPDATA.
  resetConfigPathForTesting();
  qunsetenv("APPDATA");
  // The platform's data folder is a file: nothing can be made inside it.
  const QString dataHome = folder.bindVariable("XDG_DATA_HOME", "data-home");
  // A file cannot be opened for writing where a folder of that name exists, so a folder at the
  // bound path has to go first.
  QDir(dataHome).removeRecursively();
  QFile file(dataHome);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  logConfigDebug("Warning: odd");
  EXPECT_TRUE(log.contains("Failed to write debug log: Cannot append to "));
}

TEST_F(NativeConfigRecordsTest, GroupConfigJsonTextHashAndEquality) {
  // Group 2 is listed before group 1 on purpose: QMap sorts by key, so the JSON and the text below
  // both start with group 1.
  const GroupExecutionConfig config =
      groups({{2, SendEachJsonKeyConfig{}}, {1, SplitLongTextConfig{}}}, {{3, "{history}"}});
  EXPECT_EQ(
      config.toJson().dump(),
      R"({"groupConfigs":{"1":{"type":"split_long_text","maxLength":255},)"
      R"("2":{"type":"send_each_json_key","removePlusSigns":false,"extractIcdCodesOnly":false,"albisIcdFormat":false}},)"
      R"("groupSkipConditions":{"3":"{history}"}})");
  EXPECT_EQ(GroupExecutionConfig::fromJson(config.toJson()), config);
  EXPECT_EQ(config.toString(),
            "GroupExecutionConfig(groupConfigs: {1: SplitLongTextConfig(maxLength: 255), 2: "
            "SendEachJsonKeyConfig(removePlusSigns: false, extractIcdCodesOnly: false, "
            "albisIcdFormat: false)}, groupSkipConditions: {3: {history}})");
  // An empty groupConfigs is still written, while groupSkipConditions is left out when there are
  // none.
  EXPECT_EQ(groups({}).toJson().dump(), R"({"groupConfigs":{}})");

  const GroupExecutionConfig at200 = groups({{1, SplitLongTextConfig{.maxLength = 200}}});
  const GroupExecutionConfig at255 = groups({{1, SplitLongTextConfig{.maxLength = 255}}});
  EXPECT_NE(at200, at255);
  // Equal records must hash alike: a maxLength given as 255 and the default of 255 are the same
  // value.
  EXPECT_EQ(qHash(at255), qHash(groups({{1, SplitLongTextConfig{}}})));
  // Same fields, other variant: not equal.
  EXPECT_NE(MultiSendConfig(SendEachJsonKeyConfig{}), MultiSendConfig(SplitLongTextConfig{}));
}

TEST_F(NativeConfigRecordsTest, MultiSendReadingAndValidation) {
  // A null maxLength is treated like a missing one and gives the default of 255 rather than an
  // error.
  EXPECT_EQ(
      SplitLongTextConfig::fromJson(Json::parse(R"({"type":"split_long_text","maxLength":null})")),
      SplitLongTextConfig{.maxLength = 255});
  EXPECT_EQ(SendEachJsonKeyConfig::fromJson(
                Json::parse(R"({"type":"send_each_json_key","albisIcdFormat":true})")),
            (SendEachJsonKeyConfig{
                .removePlusSigns = false, .extractIcdCodesOnly = false, .albisIcdFormat = true}));

  const QString bothFlags = QStringLiteral(
      "Cannot enable both \"Remove plus signs\" and \"Extract ICD codes only\" simultaneously");
  // The limit lies between 0 and 1: a length of 1 passes, 0 and -5 do not. The two ICD flags
  // exclude each other whatever albisIcdFormat says, while either of them alone is accepted.
  const std::pair<MultiSendConfig, std::optional<QString>> cases[] = {
      {SplitLongTextConfig{.maxLength = 1}, std::nullopt},
      {SplitLongTextConfig{.maxLength = 0}, QString("Max length must be greater than 0")},
      {SplitLongTextConfig{.maxLength = -5}, QString("Max length must be greater than 0")},
      {SendEachJsonKeyConfig{
           .removePlusSigns = true, .extractIcdCodesOnly = true, .albisIcdFormat = false},
       bothFlags},
      {SendEachJsonKeyConfig{
           .removePlusSigns = true, .extractIcdCodesOnly = true, .albisIcdFormat = true},
       bothFlags},
      {SendEachJsonKeyConfig{
           .removePlusSigns = true, .extractIcdCodesOnly = false, .albisIcdFormat = true},
       std::nullopt},
      {SendEachJsonKeyConfig{
           .removePlusSigns = false, .extractIcdCodesOnly = true, .albisIcdFormat = false},
       std::nullopt},
  };
  for (const auto& [config, message] : cases) {
    EXPECT_EQ(validateMultiSend(config), message) << valueText(config).toStdString();
  }
}

TEST_F(NativeConfigRecordsTest, EmrWindowReading) {
  // A null id counts as absent, so the result equals a default record, friendly name included.
  const EmrWindowConfig defaults = EmrWindowConfig::fromJson(Json::parse(R"({"id":null})"));
  EXPECT_EQ(defaults, EmrWindowConfig{});
  EXPECT_EQ(defaults.friendlyName, "EMR Application");
  // The status "valid" alone is not enough; an empty search text makes the record invalid.
  EXPECT_FALSE(EmrWindowConfig::fromJson(Json::parse(R"({"status":"valid","searchCriteria":""})"))
                   .isValid());
  EXPECT_TRUE(EmrWindowConfig::fromJson(
                  Json::parse(R"({"status":"valid","searchCriteria":"Praxis","hwnd":42})"))
                  .isValid());
  // A value of the wrong type throws here, unlike null, and so does a document that is not an
  // object. The group reader instead drops the broken entry and carries on.
  for (const char* broken : {R"({"status":1})", R"({"hwnd":"42"})", R"({"processName":5})", "[]"}) {
    EXPECT_THROW(EmrWindowConfig::fromJson(Json::parse(broken)), ConfigFormatError) << broken;
  }
}

TEST_F(NativeConfigRecordsTest, AutomationModes) {
  // The list is compared in order, so moving a mode fails this test as surely as removing one.
  EXPECT_EQ(knownAutomationModes(),
            (QStringList{"native", "file_transfer", "api", "cdp", "word_com", "gdt"}));
  // Names must match exactly: capitals are not folded, and "api_integration" is unknown although
  // "api" is a mode.
  for (const char* mode : {"Native", "api_integration", ""}) {
    EXPECT_FALSE(isKnownAutomationMode(mode)) << mode;
  }
  EXPECT_TRUE(isKnownAutomationMode("word_com"));
  EXPECT_TRUE(isGdtMode("gdt"));
  EXPECT_FALSE(isGdtMode("file_transfer"));
}

TEST_F(NativeConfigRecordsTest, WindowTitlePatternSetPresenceCountsAnEmptyText) {
  SettingsPreferencesStore preferences(folder.filePath("prefs.ini"));
  EXPECT_FALSE(test::runTask(hasWindowTitlePatternSet(preferences)));
  // An empty text is still a stored value, so presence has to be judged by the key and not by
  // whether the text is empty.
  test::runTask(saveWindowTitlePatternSet(preferences, ""));
  EXPECT_TRUE(test::runTask(hasWindowTitlePatternSet(preferences)));
}

TEST_F(NativeConfigRecordsTest, WindowTitlePatternSetMigratesToTheUniversalSetOnce) {
  // One row: what is stored and whether the marker is set beforehand, then the expected return
  // value and the text stored afterwards.
  struct Case {
    std::optional<QString> stored;
    bool alreadyMigrated;
    QString answer;
    std::optional<QString> storedAfter;
  };
  // A and B both turn into C on the first run. With the marker already set, B stays B. X is not
  // replaced but is marked as migrated all the same. With nothing stored the answer is C, yet that
  // default is not saved.
  const Case cases[] = {
      {std::nullopt, false, "C", std::nullopt},  // nothing stored: nothing written
      {QStringLiteral("A"), false, "C", QStringLiteral("C")},
      {QStringLiteral("B"), false, "C", QStringLiteral("C")},
      {QStringLiteral("B"), true, "B", QStringLiteral("B")},  // chosen again after the migration
      {QStringLiteral("X"), false, "X", QStringLiteral("X")},
  };
  int run = 0;
  for (const Case& c : cases) {
    // Each row gets its own file, prefs0.ini, prefs1.ini and so on, so that a marker written by
    // one row cannot block the migration in the next.
    SettingsPreferencesStore preferences(folder.filePath(QStringLiteral("prefs%1.ini").arg(run++)));
    if (c.stored) test::runTask(saveWindowTitlePatternSet(preferences, *c.stored));
    if (c.alreadyMigrated)
      test::runTask(preferences.setBool(kWindowTitlePatternSetMigratedKey, true));
    EXPECT_EQ(test::runTask(migrateWindowTitlePatternSet(preferences)), c.answer);
    EXPECT_EQ(test::runTask(preferences.getString(kWindowTitlePatternSetKey)), c.storedAfter);
    // The marker appears only where a set was stored. The first row expects nullopt, not false:
    // the key must not have been written at all.
    EXPECT_EQ(test::runTask(preferences.getBool(kWindowTitlePatternSetMigratedKey)),
              c.stored ? std::optional<bool>(true) : std::nullopt);
  }
}

}  // namespace
}  // namespace tirva
