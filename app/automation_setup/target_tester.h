#pragma once

#include "app/platform/base/json.h"
#include "app/platform/desktop/desktop.h"

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class NativeAutomationService;
class PatientValidator;

// What the test result dialog shows.
struct TargetTestResult {
  QString targetName;
  QString text;
  bool success = false;
  QString error;  // empty for none
  QVariantMap toVariant() const;
};

// Reads a target the way a run would: patient-name and window-title targets through the patient
// detection, every other target from a freshly found practice-system window, before and after
// focusing it. Readings that find nothing are outcomes ("Error: ..." as the text); only an
// exception fails the test. Logs carry lengths and codes, never the texts read.
class TargetTester {
public:
  TargetTester(NativeAutomationService& automation, PatientValidator& validator, Clock& clock);

  QCoro::Task<TargetTestResult> test(QString id, Json target);

private:
  QCoro::Task<QString> readThroughDetection(const char* failureText);
  QString readNative(const QString& id, const Json& target, WindowHandle window);

  NativeAutomationService& automation_;
  PatientValidator& validator_;
  Clock& clock_;
};

}  // namespace tirva
