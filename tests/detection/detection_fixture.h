#pragma once

#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/detection/patient_detection.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "app/platform/storage/preferences_store.h"
#include "native/desktop_sim/desktop_sim.h"
#include "tests/support/simulated_automation_service.h"

#include "tests/support/automation_config_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tirva::test {

// A simulated desktop with its UI automation, a configuration folder and the detection over
// them. Every text a test registers in `patientTexts` must appear in no log line and no line of
// the automation log by the end of the test.
class DetectionFixture : public ::testing::Test {
protected:
  void SetUp() override {
    resetConfigPathForTesting();
    folder.bindVariable("APPDATA", "roaming");
  }

  void TearDown() override {
    // The shared browser connection goes before the test's own network does.
    detection.activeCdp.set(nullptr);
    QStringList written = log.lines();
    written << automationLog();
    for (const QString& text : patientTexts)
      for (const QString& line : written)
        EXPECT_FALSE(line.contains(text, Qt::CaseInsensitive))
            << "a log line carries patient data: " << line.toStdString();
    resetConfigPathForTesting();
  }

  void writeConfig(const Json& document) { writeAutomationConfig(document); }

  // A visible practice-system window on top of the others.
  desktop_sim::Handle addWindow(const QString& title, const QString& className = "PraxisMain",
                                const QString& image = R"(C:\Programme\Praxis\praxis.exe)",
                                std::uint32_t processId = 4711) {
    if (!image.isEmpty()) sim.setProcessImage(processId, image.toStdU16String());
    return sim.addWindow({.title = title.toStdU16String(),
                          .className = className.toStdU16String(),
                          .processId = processId});
  }

  QStringList automationLog() const {
    QFile file(automationLogFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  TempFolder folder;
  QString automationLogFile = folder.filePath("automation_execution.log");
  LogCapture log;
  QStringList patientTexts;
  ManualClock clock;
  SettingsPreferencesStore preferences{folder.filePath("preferences.ini")};
  desktop_sim::Desktop sim;
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  SimulatedAutomationService automation{sim, [this] { return automationLogFile; }};
  AutomationConfigLoader loader{clock};
  PatientDetection detection{{clock, preferences, loader, desktop, automation}};
};

}  // namespace tirva::test
