#pragma once

#include "app/detection/active_cdp_connection.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/detection/emr_log.h"
#include "app/detection/patient_validator.h"
#include "app/detection/window_utils.h"

namespace tirva {

class AutomationConfigLoader;
class AutomationService;
class Clock;
class Desktop;
class PreferencesStore;

// What the detection of the open patient works with, from the composition root.
struct PatientDetectionPlatform {
  Clock& clock;
  PreferencesStore& preferences;
  AutomationConfigLoader& loader;
  Desktop& desktop;
  AutomationService& automation;
};

// The detection's services for one run, wired to each other.
struct PatientDetection {
  explicit PatientDetection(PatientDetectionPlatform platform)
      : windows(platform.desktop, platform.automation),
        emrLog(platform.automation, platform.clock),
        browser(platform.preferences, activeCdp, platform.clock),
        validator({platform.clock, platform.preferences, platform.loader, platform.desktop, windows,
                   platform.automation, browser, emrLog}) {}

  WindowUtils windows;
  EmrLog emrLog;
  ActiveCdpConnection activeCdp;
  CdpPatientValidator browser;
  PatientValidator validator;
};

}  // namespace tirva
