/*
 * Pins how recorded automation targets and the patient name settings are read from JSON, and how
 * the loader hands them out of the configuration file. The first tests call fromJson directly. The
 * fixture tests write a real file below a temporary APPDATA folder and ask the loader for it. They
 * share a manual clock, so cache ages are exact, and a log capture, because a skipped entry shows
 * up only there.
 */
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/config_format_error.h"
#include "app/config/patient_name_config.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

TEST(AutomationTargetDataTest, ReadsARecordedTargetWithDefaults) {
  // The second path element is empty on purpose: it must read as {0, "", 0} instead of being
  // dropped, or the elements after it would move up a level.
  const Json entry = Json::parse(R"({"type":"patient_name","status":"valid",
    "recordedAt":"2026-01-10T09:00:00","nativeTarget":{"automationId":"txtName","hwnd":1234,
    "x":10,"y":-5,"identificationMethod":2,
    "treePath":[{"controlType":50033,"className":"TPanel","index":1},{}]}})");
  const AutomationTargetData target = AutomationTargetData::fromJson("patient_name", entry);
  EXPECT_EQ(target.friendlyName, "patient_name");  // no friendly name recorded: the id
  EXPECT_EQ(target.type, "patient_name");
  EXPECT_EQ(target.automationId, "txtName");
  EXPECT_EQ(target.hwnd, 1234);
  EXPECT_EQ(target.y, -5);
  EXPECT_EQ(target.identificationMethod, 2);
  EXPECT_TRUE(target.isValid());
  ASSERT_TRUE(target.treePath);
  EXPECT_EQ(*target.treePath, (QList<TreePathElement>{{50033, "TPanel", 1}, {0, "", 0}}));

  // The expected value is default-constructed with only the id and friendly name set, so this also
  // ties the reader's fallbacks to the struct's own member defaults.
  const AutomationTargetData bare = AutomationTargetData::fromJson("t", Json::object());
  AutomationTargetData expected;
  expected.id = expected.friendlyName = "t";
  EXPECT_EQ(bare, expected);
  EXPECT_EQ(qHash(bare), qHash(expected));
  EXPECT_FALSE(bare.isValid());
  EXPECT_EQ(bare.type, "unknown");
  EXPECT_EQ(bare.status, "unknown");
}

TEST(AutomationTargetDataTest, TreePathsAreCutToWhatTheLibraryReads) {
  Json path = Json::array();
  // Both limits are exceeded at once: of 25 elements the first 20 stay, so the last index is 19,
  // and a class name of 70 characters is cut to 63.
  for (int i = 0; i < 25; ++i) path.push_back({{"index", i}, {"className", std::string(70, 'C')}});
  const AutomationTargetData target =
      AutomationTargetData::fromJson("t", {{"nativeTarget", {{"treePath", path}}}});
  ASSERT_EQ(target.treePath->size(), 20);
  EXPECT_EQ(target.treePath->back().index, 19);
  EXPECT_EQ(target.treePath->front().className.size(), 63);
}

TEST(AutomationTargetDataTest, ABrokenTreePathIsAbsentButAWrongFieldFailsTheEntry) {
  test::LogCapture log;
  const auto pathOf = [](const char* nativeTarget) {
    return AutomationTargetData::fromJson("t", {{"nativeTarget", Json::parse(nativeTarget)}})
        .treePath;
  };
  EXPECT_EQ(pathOf(R"({"treePath":"root/panel"})"), std::nullopt);
  // One element that is no object discards the whole path, including the good element before it.
  EXPECT_EQ(pathOf(R"({"treePath":[{"index":1},7]})"), std::nullopt);
  EXPECT_EQ(pathOf(R"({"treePath":[{"index":"first"}]})"), std::nullopt);
  EXPECT_TRUE(log.contains("AutomationTargetData: Error parsing tree path: "));
  // An element past the twentieth is never read, so it cannot spoil the path.
  Json path = Json::array();
  // Twenty empty elements fill the limit exactly, which makes the 7 the twenty-first.
  for (int i = 0; i < 20; ++i) path.push_back(Json::object());
  path.push_back(7);
  EXPECT_TRUE(
      AutomationTargetData::fromJson("t", {{"nativeTarget", {{"treePath", path}}}}).treePath);

  // Each entry has one value of the wrong JSON type. Unlike a bad tree path these throw, and 1.5
  // is refused rather than rounded to a whole coordinate.
  for (const char* entry : {R"({"friendlyName":3})", R"({"nativeTarget":{"hwnd":"0x12"}})",
                            R"({"nativeTarget":{"x":1.5}})", R"({"nativeTarget":[]})"}) {
    SCOPED_TRACE(entry);
    EXPECT_THROW(AutomationTargetData::fromJson("t", Json::parse(entry)), ConfigFormatError);
  }
}

TEST(PatientNameConfigTest, ReadsTargetsAndSeparator) {
  // The ids keep their written order, last before first, and a missing separator means one space.
  EXPECT_EQ(PatientNameConfig::fromJson(Json::parse(R"({"targetIds":["last","first"]})")),
            (PatientNameConfig{{"last", "first"}, " "}));
  EXPECT_EQ(PatientNameConfig::fromJson(Json::parse(R"({"concatenationString":", "})")),
            (PatientNameConfig{{}, ", "}));
  EXPECT_THROW(PatientNameConfig::fromJson(Json::parse(R"({"targetIds":"last"})")),
               ConfigFormatError);
}

class AutomationTargetsLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The reset comes before the variable is bound, so that the path is worked out from the
    // temporary folder. TearDown resets again while the folder still exists, as members are
    // destroyed after it.
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
  }
  void TearDown() override { resetConfigPathForTesting(); }

  // Replaces the whole file, since WriteOnly truncates. The directory is made first because QFile
  // does not create it, and the destructor of the file flushes the text before the loader reads
  // it.
  void write(const char* document) {
    QDir().mkpath(QFileInfo(automationConfigPath()).absolutePath());
    QFile file(automationConfigPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document);
  }

  test::TempFolder folder;
  test::LogCapture log;
  // Must stand before the loader, whose initializer uses it: members are built in declaration
  // order.
  ManualClock clock;
  AutomationConfigLoader loader{clock};
};

TEST_F(AutomationTargetsLoaderTest, BadEntriesAreSkippedAndOnlyValidTargetsAreHandedOut) {
  write(R"({"targets":{"name":{"status":"valid","friendlyName":"Name"},
                       "draft":{"status":"recording"},
                       "broken":{"nativeTarget":{"hwnd":"x"}},
                       "text":"not an object"}})");
  const AutomationTargets targets = runTask(loader.loadTargets());
  // The keys come out sorted, not in file order. The draft is still listed here, because only
  // getTarget checks the status.
  EXPECT_EQ(targets.keys(), (QStringList{"draft", "name"}));
  EXPECT_TRUE(log.contains("AutomationConfigLoader: Error parsing target broken: "));
  EXPECT_TRUE(log.contains("AutomationConfigLoader: Error parsing target text: "));

  EXPECT_EQ(runTask(loader.getTarget("name"))->friendlyName, "Name");
  EXPECT_EQ(runTask(loader.getTarget("draft")), std::nullopt);
  EXPECT_TRUE(
      log.contains("AutomationConfigLoader: Target is not valid: draft (status: recording)"));
  EXPECT_EQ(runTask(loader.getTarget("gone")), std::nullopt);
  EXPECT_TRUE(log.contains("AutomationConfigLoader: Target not found: gone"));
}

TEST_F(AutomationTargetsLoaderTest, ATargetsSectionThatIsNoObjectFailsTheLoad) {
  write(R"({"targets":["name"]})");
  // A bad entry is skipped, but a section of the wrong type throws, and getTarget lets the
  // exception through instead of answering "not found".
  EXPECT_THROW(runTask(loader.loadTargets()), ConfigFormatError);
  EXPECT_THROW(runTask(loader.getTarget("name")), ConfigFormatError);
}

TEST_F(AutomationTargetsLoaderTest, EachSectionIsCachedFiveMinutesFromItsOwnParse) {
  write(R"({"emrWindow":{"friendlyName":"Praxis"},"targets":{"a":{}}})");
  EXPECT_EQ(runTask(loader.loadEmrWindow())->friendlyName, "Praxis");
  // The window is parsed at minute 0 and the targets at minute 3, which gives the two sections
  // different ages.
  clock.advance(3min);
  EXPECT_EQ(runTask(loader.loadTargets()).size(), 1);

  write(R"({"emrWindow":{"friendlyName":"Neu"},"targets":{"a":{},"b":{}}})");
  clock.advance(2min);  // the window is five minutes old, the targets two
  // At minute 5 the window is exactly five minutes old and is read again, so that age already
  // counts as expired. The targets still give one entry from the old file.
  EXPECT_EQ(runTask(loader.loadEmrWindow())->friendlyName, "Neu");
  EXPECT_EQ(runTask(loader.loadTargets()).size(), 1);
  clock.advance(3min);
  EXPECT_EQ(runTask(loader.loadTargets()).size(), 2);

  // A save clears both at once.
  write(R"({"emrWindow":{"friendlyName":"Gespeichert"},"targets":{}})");
  // The clock stands still here, so both sections are fresh and only the clearing can bring in the
  // new file.
  loader.clearCache();
  EXPECT_EQ(runTask(loader.loadEmrWindow())->friendlyName, "Gespeichert");
  EXPECT_TRUE(runTask(loader.loadTargets()).isEmpty());
}

TEST_F(AutomationTargetsLoaderTest, WithoutAFileNothingIsCachedAndAWindowThatStopsParsingGoes) {
  EXPECT_TRUE(runTask(loader.loadTargets()).isEmpty());
  write(R"({"targets":{"a":{}},"emrWindow":{"friendlyName":"Praxis"}})");
  EXPECT_EQ(runTask(loader.loadTargets()).size(), 1);  // read again at once

  EXPECT_TRUE(runTask(loader.loadEmrWindow()));
  write(R"({"emrWindow":{"friendlyName":7}})");
  clock.advance(5min);
  // The expired window is not kept as a fallback: the failed parse answers nullopt, not "Praxis".
  EXPECT_EQ(runTask(loader.loadEmrWindow()), std::nullopt);
  EXPECT_TRUE(log.contains("AutomationConfigLoader: Error parsing EMR window config: "));
  write(R"({"emrWindow":{"friendlyName":"Wieder"}})");
  // The failure was not cached either, as the corrected file is seen without moving the clock.
  EXPECT_EQ(runTask(loader.loadEmrWindow())->friendlyName, "Wieder");
}

}  // namespace
}  // namespace tirva
