/*
 * Runs the whole patient detection over a simulated desktop and a scripted browser. A detection
 * first finds the practice window, then takes the name from the browser record, the recorded
 * targets or the window title, in that order, and reads the insurance from its own target. Most
 * tests write a configuration, add windows and compare the result together with the logs, which
 * tell which source was used. The configuration has to be written before the first detection, and
 * names registered as patient texts are checked against all logs when the test ends.
 */
#include "app/detection/patient_validator.h"
#include "app/config/automation_modes.h"
#include "app/config/cdp_configuration.h"

#include "tests/detection/detection_fixture.h"
#include "tests/support/fake_devtools_server.h"
#include "tests/support/run_task.h"

#include <QNetworkAccessManager>

namespace tirva {
namespace {

using test::FakeDevToolsServer;
using test::runTask;

// The smallest target that counts as usable: its status must be "valid", and the automation id
// links it to a text set on the simulated window.
Json target(const char* automationId) {
  return {{"status", "valid"}, {"nativeTarget", {{"automationId", automationId}}}};
}

// A practice whose window shows the patient in its title and in three recorded fields (the
// middle one empty), with the insurance in a fourth.
Json practiceConfig() {
  return {{"emrWindow", {{"status", "valid"}, {"searchCriteria", "Praxis"}}},
          {"targets",
           {{"last", target("txtLast")},
            {"middle", target("txtMiddle")},
            {"first", target("txtFirst")},
            {"insurance_type", target("cmbKasse")}}},
          {"patientNameConfig",
           {{"targetIds", {"last", "middle", "first"}}, {"concatenationString", ", "}}}};
}

// Adds a browser connection that stays unused until a test calls configureBrowserRecord; without
// that call the detection falls back to the targets or the title.
class PatientValidatorTest : public test::DetectionFixture {
protected:
  void SetUp() override {
    DetectionFixture::SetUp();
    patientTexts << "Mustermann"
                 << "Erika"
                 << "Bettina"
                 << "12.03.1960";
  }

  desktop_sim::Handle addPracticeWindow() {
    // Holds name, birth date and age, so the title alone can serve as a source when the targets
    // give nothing.
    const auto window = addWindow("Praxis Dr. Kern – Mustermann, Erika *12.03.1960 (64 J)");
    // The spaces around the texts are deliberate: the expected results have them trimmed, and the
    // blank middle field counts as empty.
    sim.setTargetText(window, u"txtLast", u" Mustermann ");
    sim.setTargetText(window, u"txtMiddle", u"  ");
    sim.setTargetText(window, u"txtFirst", u"Erika");
    sim.setTargetText(window, u"cmbKasse", u" privat");
    return window;
  }

  // The browser record: its name field, reached through the active browser connection.
  void configureBrowserRecord() {
    runTask(preferences.setString(CdpConfiguration::kEmrUrlKey, "https://record.example/patient"));
    runTask(preferences.setStringList(CdpConfiguration::kPatientNameSelectorsKey, {"#name"}));
    // Gives a name that differs from the one in the window, so a result shows which source it came
    // from.
    browserServer.answer = [](const Json& request) {
      return std::optional(
          FakeDevToolsServer::valueAnswer(request, {{"field0", "Bettina Brauer"}}));
    };
    detection.activeCdp.set(browser);
  }

  EMRInfo detect(bool force = false) { return runTask(validator.extractEMRInfo(force)); }

  PatientValidator& validator = detection.validator;
  QNetworkAccessManager network;
  FakeDevToolsServer browserServer;
  // Declared after the server because it needs the server's port when it is created.
  std::shared_ptr<CdpClient> browser = std::make_shared<CdpClient>(
      clock, network, CdpEndpoint{QStringLiteral("127.0.0.1"), browserServer.httpPort()});
};

TEST_F(PatientValidatorTest, TheBrowserRecordBeatsTheRecordedTargets) {
  writeConfig(practiceConfig());
  const auto window = addPracticeWindow();
  configureBrowserRecord();

  const EMRInfo info = detect();
  EXPECT_TRUE(info.isValid);
  EXPECT_EQ(info.patientName, "Bettina Brauer");
  // The browser supplies the name only; the insurance still comes from the window's "cmbKasse"
  // target.
  EXPECT_EQ(info.insuranceType, "Privat");
  EXPECT_EQ(info.windowHandle, window);
  // Reading a target needs the automation to be pointed at the window, even when the name came
  // from the browser.
  EXPECT_EQ(automation.targetWindow(), window);
  EXPECT_TRUE(log.contains("[PATIENT_VALIDATOR] Final extraction method used: cdp"));
  EXPECT_TRUE(automationLog().filter("[INFO] [EMR] CDP extraction succeeded").size() == 1);
  // May be registered this late because the logs are searched in TearDown, which also covers lines
  // already written.
  patientTexts << "Brauer";
}

TEST_F(PatientValidatorTest, WithoutThePracticeWindowNothingIsRead) {
  writeConfig(practiceConfig());
  configureBrowserRecord();
  addWindow("Kalender", "TCal", R"(C:\Programme\Kalender\cal.exe)", 12);

  const EMRInfo info = detect();
  EXPECT_FALSE(info.isValid);
  EXPECT_EQ(info.toString(), "EMRInfo(invalid: EMR window not found)");
  EXPECT_EQ(info.windowHandle, 0u);
  // The window search comes first, and its failure ends the detection before the configured
  // browser is asked anything.
  EXPECT_TRUE(browserServer.requests.isEmpty());
  // The duration is exactly 0 ms because the manual clock stands still during the detection.
  EXPECT_EQ(automationLog()
                .filter("] [ERROR] [EMR] EMR extraction: FAILED - EMR window not "
                        "found (0ms)")
                .size(),
            1);
}

TEST_F(PatientValidatorTest, TargetTextsAreJoinedWithTheSeparatorSkippingEmptyOnes) {
  writeConfig(practiceConfig());
  addPracticeWindow();

  const EMRInfo info = detect();
  // The blank middle text is left out before joining, so there is one separator and not two.
  EXPECT_EQ(info.patientName, "Mustermann, Erika");
  EXPECT_EQ(info.insuranceType, "Privat");
  EXPECT_TRUE(log.contains("[PATIENT_VALIDATOR] Target middle returned empty/null text"));
  EXPECT_TRUE(log.contains("[PATIENT_VALIDATOR] Final extraction method used: automation_targets"));
  const QStringList emr = automationLog();
  EXPECT_EQ(emr.filter("[EMR] Final concatenated patient name").size(), 1);
  EXPECT_EQ(emr.filter("[INFO] [EMR] EMR extraction: SUCCESS, Insurance: Privat (0ms)").size(), 1);
}

TEST_F(PatientValidatorTest, AMissingOrInvalidTargetIsSkippedAndTheOthersStillCount) {
  Json config = practiceConfig();
  // Two kinds of unusable target at once: "middle" exists but is not valid, and "gone" has no
  // entry. Only "first" is left, so "Erika" stands without a separator.
  config["targets"]["middle"]["status"] = "recording";
  config["patientNameConfig"]["targetIds"] = {"gone", "middle", "first"};
  writeConfig(config);
  addPracticeWindow();
  EXPECT_EQ(detect().patientName, "Erika");
  EXPECT_TRUE(log.contains("[PATIENT_VALIDATOR] Target not found in automation_config.json: gone"));
  EXPECT_TRUE(log.contains("[PATIENT_VALIDATOR] Available targets: "));
}

TEST_F(PatientValidatorTest, WithoutNameTargetsTheTitleIsReadWithTheMigratedPatternSet) {
  Json config = practiceConfig();
  // Takes away the target source, and no browser is connected, so the title is the only one left.
  config.erase("patientNameConfig");
  writeConfig(config);
  addPracticeWindow();
  runTask(saveWindowTitlePatternSet(preferences, "B"));

  // A stored "B" is read as the general set once: the title gives the birth date too.
  EXPECT_EQ(detect().patientName, "Mustermann | Erika | 12.03.1960");
  // The migration also writes its result back, so the stored choice is now "C".
  EXPECT_EQ(runTask(preferences.getString(kWindowTitlePatternSetKey)), "C");
  EXPECT_EQ(automationLog().filter("[EMR] Window title regex fallback succeeded").size(), 1);

  // A set chosen after the migration stays as chosen.
  runTask(saveWindowTitlePatternSet(preferences, "B"));
  EXPECT_EQ(detect().patientName, "Mustermann, Erika");
  // Two detections met a stored "B", but only the first one migrated it.
  EXPECT_EQ(log.lines().count(
                "AutomationConfigLoader: migrating window title pattern set B -> C (universal, "
                "extracts DOB where available)"),
            1);
}

TEST_F(PatientValidatorTest, ATitleWithoutAPatientEndsWithTheCombinedError) {
  writeConfig({{"emrWindow", {{"status", "valid"}, {"searchCriteria", "Praxis"}}}});
  addWindow("Praxis Dr. Kern – Wartezimmer");
  const EMRInfo info = detect();
  EXPECT_FALSE(info.isValid);
  EXPECT_EQ(info.errorMessage,
            "Patient name could not be extracted using CDP, automation targets or window title "
            "regex");
  // The window was found, yet a result without a name does not carry its handle.
  EXPECT_EQ(info.windowHandle, 0u);
  EXPECT_TRUE(
      log.contains("[PATIENT_VALIDATOR] No patientNameConfig section in "
                   "automation_config.json"));
}

TEST_F(PatientValidatorTest, InsuranceDefaultsToStatutoryWithoutAReadableTarget) {
  writeConfig(practiceConfig());
  const auto window = addPracticeWindow();
  // The target stays configured and only its text becomes unavailable; the detection still
  // succeeds, with the default label.
  sim.setTargetText(window, u"cmbKasse", std::nullopt);
  EXPECT_EQ(detect().insuranceType, "GKV");
  EXPECT_TRUE(
      log.contains("[PATIENT_VALIDATOR] No insurance type target configured, defaulting to GKV"));
}

TEST(InsuranceTypeLabelTest, PrivateWhenTheTextStartsWithP) {
  // Leading spaces and tabs are skipped and case does not matter, so " privat" and "PKV" both
  // count as private.
  for (const char* text : {" privat", "P", "PKV", "\tPrivatpatient"})
    EXPECT_EQ(insuranceTypeLabel(text), "Privat") << text;
  // Only the first character after the spaces decides: " -P" begins with a hyphen, and an empty
  // text has no first character, so both give the default.
  for (const char* text : {"", "AOK", "gesetzlich", " -P"})
    EXPECT_EQ(insuranceTypeLabel(text), "GKV") << text;
}

TEST_F(PatientValidatorTest, TheFoundWindowIsKeptUntilItGoesOrASearchIsForced) {
  writeConfig(practiceConfig());
  const auto first = addPracticeWindow();
  EXPECT_EQ(detect().windowHandle, first);
  const auto second = addPracticeWindow();  // now on top

  // The older window wins although the new one is on top and matches equally well: a cached handle
  // is used without a new search.
  EXPECT_EQ(detect().windowHandle, first);
  EXPECT_TRUE(log.contains(
      QStringLiteral("[PATIENT_VALIDATOR] Using cached window handle: %1").arg(first)));
  // Forcing skips the cache and takes the topmost match, which then becomes the cached window.
  EXPECT_EQ(detect(true).windowHandle, second);

  // The cached window is now the closed one, so the next detection has to notice that and search
  // again.
  sim.closeWindow(second);
  EXPECT_EQ(detect().windowHandle, first);
  validator.setTargetWindowManually(second);  // a handle that is gone: searched again
  EXPECT_EQ(detect().windowHandle, first);
}

TEST_F(PatientValidatorTest, ASavedConfigurationReplacesTheCriteria) {
  writeConfig(practiceConfig());
  const auto practice = addPracticeWindow();
  const auto labor = addWindow("Labor – Mustermann, Erika (64 J)", "TLab", R"(C:\lab.exe)", 5);
  // Puts the practice window into the cache, so that the reload below has something to replace.
  EXPECT_EQ(runTask(validator.findTargetWindow(false)), std::optional<WindowHandle>(practice));
  Json config = practiceConfig();
  config["emrWindow"]["searchCriteria"] = "@tlab";
  writeConfig(config);
  // What a save through the application does after writing the file.
  loader.clearCache();
  // Comes after clearing the loader, so that the criteria are taken from the new file and not from
  // the loader's earlier copy.
  runTask(validator.reloadWindowCache());
  EXPECT_EQ(validator.searchCriteria(), "@tlab");
  // Not a forced search, so finding the other window shows that the reload dropped the cached
  // handle as well as the old criteria.
  EXPECT_EQ(runTask(validator.findTargetWindow(false)), std::optional<WindowHandle>(labor));
  // Criteria that name a part of a title only appear by length.
  EXPECT_TRUE(
      log.contains("[PATIENT_VALIDATOR] Window search criteria loaded from "
                   "automation_config.json: [redacted, 6 characters]"));
}

TEST_F(PatientValidatorTest, WithoutAValidWindowConfigurationNothingIsSearched) {
  // "Praxis" would match the open window; the status alone keeps the criteria from being used.
  writeConfig({{"emrWindow", {{"status", "unknown"}, {"searchCriteria", "Praxis"}}}});
  addPracticeWindow();
  EXPECT_EQ(detect().errorMessage, "EMR window not found");
  EXPECT_TRUE(log.contains("[PATIENT_VALIDATOR] No window search criteria configured"));
}

TEST_F(PatientValidatorTest, TheNameOfOneGivenWindowComesFromItsTargetsOrItsTitle) {
  writeConfig(practiceConfig());
  const auto withTargets = addPracticeWindow();
  // Has no target texts set, so its name can come only from the title. With no birth date in it,
  // the name parts are joined by a comma, not by " | ".
  const auto titleOnly = addWindow("Praxis Dr. Kern – Mustermann, Erika (w)");
  EXPECT_EQ(runTask(validator.extractPatientNameFromWindow(withTargets)), "Mustermann, Erika");
  EXPECT_EQ(automation.targetWindow(), withTargets);
  EXPECT_EQ(runTask(validator.extractPatientNameFromWindow(titleOnly)), "Mustermann, Erika");
  const auto untitled = sim.addWindow({.title = u"", .className = u"X"});
  EXPECT_EQ(runTask(validator.extractPatientNameFromWindow(untitled)), std::nullopt);
  EXPECT_EQ(automationLog().filter("[WARNING] [EMR] Window has no title").size(), 1);
}

TEST_F(PatientValidatorTest, ABrokenNameSectionFallsThroughToTheTitle) {
  Json config = practiceConfig();
  // A single string where a list of ids is expected. The error is logged and handled like a
  // missing section, so the title is read next.
  config["patientNameConfig"] = {{"targetIds", "last"}};
  writeConfig(config);
  addPracticeWindow();
  EXPECT_EQ(detect().patientName, "Mustermann | Erika | 12.03.1960");
  EXPECT_TRUE(log.contains("[PATIENT_VALIDATOR] Error loading patient name config: "));
}

TEST_F(PatientValidatorTest, TheBrowserModeIsTheStoredAutomationModeCdp) {
  // With nothing stored the mode is off, and the stored value is compared by case: "cdp" turns it
  // on, "CDP" does not.
  EXPECT_FALSE(runTask(isCdpAutomationMode(preferences)));
  runTask(preferences.setString("automation_mode", "cdp"));
  EXPECT_TRUE(runTask(isCdpAutomationMode(preferences)));
  runTask(preferences.setString("automation_mode", "CDP"));
  EXPECT_FALSE(runTask(isCdpAutomationMode(preferences)));
}

TEST_F(PatientValidatorTest, AnErrorWithItsStackTraceWritesTwoLinesOfOneTime) {
  // A clock apart from the fixture's, set to single-digit parts to show the padding: 9:05:07 and
  // 42 ms become "09:05:07.042".
  ManualClock march(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7, 42)));
  EmrLog emr(automation, march);
  emr.error(QStringLiteral("Reading failed"), QStringLiteral("at readFields"));
  // Filtering by the time stamp picks out both lines, which must therefore share it to the
  // millisecond.
  const QStringList lines = automationLog().filter("2025-03-04 09:05:07.042");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith("[2025-03-04 09:05:07.042] [ERROR] [EMR] Reading failed"));
  EXPECT_TRUE(lines[1].endsWith("[2025-03-04 09:05:07.042] [ERROR] [EMR_STACK] at readFields"));
}

}  // namespace
}  // namespace tirva
