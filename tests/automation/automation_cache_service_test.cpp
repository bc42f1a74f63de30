/*
 * Tests the warming of the automation cache against a simulated desktop with one practice window.
 * The fixture writes a configuration whose targets partly exist in that window, and the service
 * detects the window, looks each usable target up and counts successes and errors. Tests swap the
 * detection to delay it or let it fail, then read the outcome from the captured log and the action
 * log file.
 */
#include "app/automation/automation_cache_service.h"

#include "app/automation/target_info.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/detection/window_utils.h"
#include "app/platform/base/async.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "tests/automation/library_fixture.h"
#include "tests/support/automation_config_file.h"
#include "tests/support/run_task.h"

namespace tirva::test {
namespace {

// The id also serves as the friendly name. Entries under different keys may point to the same
// element, so that only key or status tells them apart.
Json targetEntry(const char* automationId, const char* status = "valid") {
  return {{"friendlyName", automationId},
          {"type", "generic"},
          {"status", status},
          {"nativeTarget", {{"automationId", automationId}, {"identificationMethod", 0}}}};
}

class AutomationCacheServiceTest : public LibraryFixture {
protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    // Reset before and after each test, so that a configuration path found under one test's
    // APPDATA is not carried into another. The variable must be bound before the configuration is
    // written.
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
    window = desktop.addWindow({.title = u"Praxis - Akte"});
    desktop.setWindowBounds(window, {0, 0, 800, 600});
    for (const char16_t* id : {u"befund", u"diagnose"})
      desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                                  .automationId = id,
                                  .bounds = {10, 10, 210, 30}});
    // Three of the five are to be warmed: entwurf is a draft and patient_name is left out although
    // its element exists. Of those three, fehlt has no element in the window and gives the one
    // error.
    writeAutomationConfig({{"targets",
                            {{"befund", targetEntry("befund")},
                             {"diagnose", targetEntry("diagnose")},
                             {"fehlt", targetEntry("fehlt")},
                             {"entwurf", targetEntry("befund", "draft")},
                             {"patient_name", targetEntry("befund")}}}});
  }
  void TearDown() override {
    resetConfigPathForTesting();
    LibraryFixture::TearDown();
  }

  EMRInfo practice() const {
    EMRInfo info;
    info.patientName = QStringLiteral("Erika Mustermann");
    info.insuranceType = QStringLiteral("GKV");
    info.windowHandle = window;
    info.isValid = true;
    return info;
  }
  QStringList actionLog() const {
    QFile file(automationLogPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  desktop_sim::Handle window = 0;
  ManualClock clock;
  Desktop windowsDesktop{createSimulatedNativeDesktop(desktop)};
  WindowUtils windows{windowsDesktop, automation};
  AutomationConfigLoader loader{clock};
  // The closure has to outlive its suspended coroutine, which reaches `this` through it; as a
  // member it does, as long as no test replaces it meanwhile.
  std::function<QCoro::Task<EMRInfo>()> detect = [this]() -> QCoro::Task<EMRInfo> {
    co_return practice();
  };
  // Detection is looked up at each call, so a test can assign `detect` after the service was
  // built. The members it refers to are declared above it and so exist first.
  AutomationCacheService cache{automation, loader, windows, [this] { return detect(); }, clock};
};

TEST_F(AutomationCacheServiceTest, WarmsEveryUsableTargetCountsTheMissingOneAndFreesEveryRecord) {
  runTask(cache.warmCache());

  EXPECT_TRUE(log.contains("[CACHE_SERVICE] Found 3 valid targets to warm"));
  EXPECT_TRUE(log.contains("[CACHE_SERVICE] Cache warming completed: 2 successful, 1 errors"));
  EXPECT_TRUE(log.contains("[CACHE_SERVICE] Failed to warm target: fehlt (error: -1)"));
  EXPECT_EQ(liveTargetInfoRecords(), 0);
  EXPECT_FALSE(cache.warmingInProgress());
  EXPECT_EQ(cache.lastWarmDurationMs(), 0);  // the manual clock did not move

  const QStringList lines = actionLog();
  EXPECT_TRUE(lines.filter("CACHE: warmed befund").size() == 1);
  EXPECT_TRUE(lines.filter("CACHE: Completed cache warming - success=2, errors=1").size() == 1);
  // "Erika Mustermann" has 5 + 1 + 10 = 16 characters. The log may give the length of a patient's
  // name but not the name, which the loop checks in both logs.
  EXPECT_EQ(lines.filter(QStringLiteral("patient=16 characters")).size(), 1);
  for (const QString& line : log.lines() + lines)
    EXPECT_FALSE(line.contains("Mustermann")) << line.toStdString();
}

TEST_F(AutomationCacheServiceTest, ASecondRequestWhileWarmingIsDroppedAndAClosedWindowStopsIt) {
  auto detected = std::make_shared<Settlement<EMRInfo>>();
  detect = [detected] { return detected->wait(); };
  // Runs up to the unanswered detection and stays there, which keeps the service busy for the
  // second request.
  auto first = cache.warmCache();
  EXPECT_TRUE(cache.warmingInProgress());
  runTask(cache.warmCache());
  EXPECT_TRUE(log.contains("[CACHE_SERVICE] Cache warming already in progress, skipping"));

  // The window has to close before the detection answers, since the answer lets warming go on. It
  // still carries the old handle and claims to be valid, so the service must check the window
  // itself.
  desktop.closeWindow(window);
  detected->setValue(practice());
  runTask(std::move(first));
  EXPECT_TRUE(log.contains("[CACHE_SERVICE] Error: Window handle is invalid"));
  EXPECT_FALSE(log.contains("Warming target:"));
  EXPECT_FALSE(cache.warmingInProgress());
}

TEST_F(AutomationCacheServiceTest, WithoutAPracticeWindowEveryTargetIsRefused) {
  detect = []() -> QCoro::Task<EMRInfo> { co_return EMRInfo::invalid("EMR window not found"); };
  runTask(cache.warmCache());
  // The targets are still counted, each as an error, but the reason is written to the action log
  // once and not three times.
  EXPECT_TRUE(log.contains("Cache warming completed: 0 successful, 3 errors"));
  EXPECT_EQ(actionLog().filter("CACHE: EMR window not available - EMR window not found").size(), 1);
}

}  // namespace
}  // namespace tirva::test
