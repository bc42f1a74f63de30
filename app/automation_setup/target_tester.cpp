/*
 * Tests one target and packs what was read into a result for the page. Patient-name and
 * window-title targets are read through the validator's detection, the others natively from a
 * window looked up for this test. Problems found on the way, such as a missing window, come back
 * as a text starting with "Error: "; only an exception makes the result unsuccessful. Patient
 * names and natively read texts are logged by their length, not their content.
 */
#include "app/automation_setup/target_tester.h"

#include "app/automation/native_automation_service.h"
#include "app/automation/target_info.h"
#include "app/config/automation_target_data.h"
#include "app/config/patient_name_config.h"
#include "app/detection/patient_validator.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[TEST_TARGET] ");

void logTest(const QString& text) {
  logInfo(kTag + text);
}

// Falls back to 0 when the native part or its method is missing or of the wrong type, which sends
// the target to the native read.
int methodOf(const Json& target) {
  const auto native = target.find("nativeTarget");
  if (native == target.end() || !native->is_object()) return 0;
  const auto method = native->find("identificationMethod");
  return method != native->end() && method->is_number_integer() ? method->get<int>() : 0;
}

}  // namespace

QVariantMap TargetTestResult::toVariant() const {
  return {{QStringLiteral("targetName"), targetName},
          {QStringLiteral("text"), text},
          {QStringLiteral("success"), success},
          {QStringLiteral("error"), error}};
}

TargetTester::TargetTester(NativeAutomationService& automation, PatientValidator& validator,
                           Clock& clock)
    : automation_(automation), validator_(validator), clock_(clock) {}

// Gives the detected patient and insurance as two lines of text. A failed detection is also
// answered as text, not thrown; failureText is used only when the validator gives no message of
// its own.
QCoro::Task<QString> TargetTester::readThroughDetection(const char* failureText) {
  const qint64 started = clock_.elapsedMs();
  const EMRInfo info = co_await validator_.extractEMRInfo(true);
  logTest(QStringLiteral("PatientValidator.extractEMRInfo took %1ms")
              .arg(clock_.elapsedMs() - started));
  if (info.isValid) {
    logTest(QStringLiteral("EMR info extracted: name of %1 characters, insurance %2")
                .arg(info.patientName.size())
                .arg(info.insuranceType));
    co_return QStringLiteral("Patient: ") + info.patientName + QStringLiteral("\nInsurance: ") +
        info.insuranceType;
  }
  logTest(QStringLiteral("EMR extraction failed: ") + info.errorMessage);
  co_return QStringLiteral("Error: ") +
      (info.errorMessage.isEmpty() ? QString::fromLatin1(failureText) : info.errorMessage);
}

// Reads the target twice, before and after the window is focused, and returns only the second
// text. The log then shows by length and duration whether focus changes what can be read.
QString TargetTester::readNative(const QString& id, const Json& target, WindowHandle window) {
  const AutomationTargetData data = AutomationTargetData::fromJson(id, target);
  const TargetInfoRecord record = toTargetInfo(data);
  logTest(QStringLiteral("Current target configuration: method %1, hwnd %2, x %3, y %4, "
                         "automation id of %5 characters, %6 tree levels")
              .arg(data.identificationMethod)
              .arg(data.hwnd)
              .arg(data.x)
              .arg(data.y)
              .arg(data.automationId.size())
              .arg(data.treePath ? data.treePath->size() : 0));
  logTest(QStringLiteral("=== EXECUTION CONTEXT ANALYSIS ==="));
  logTest(QStringLiteral("Context: Setup Screen Manual Test"));
  // The handle is logged in decimal and hexadecimal: 255 appears as "255 (0xff)".
  logTest(QStringLiteral("Fresh window handle: %1 (0x%2)").arg(window).arg(window, 0, 16));
  const auto read = [&](const char* phase) {
    const qint64 started = clock_.elapsedMs();
    // No text and an empty text are both logged as length 0.
    const std::optional<QString> text = automation_.getTargetText(*record, window);
    logTest(QStringLiteral("Length %1 focus: %2 (took %3ms)")
                .arg(QString::fromLatin1(phase))
                .arg(text ? text->size() : 0)
                .arg(clock_.elapsedMs() - started));
    return text;
  };
  logTest(QStringLiteral("=== BEFORE FOCUS TEST ==="));
  // Run for its log line only; the text is dropped.
  read("BEFORE");
  logTest(QStringLiteral("=== ENSURING WINDOW FOCUS ==="));
  const qint64 started = clock_.elapsedMs();
  // The result is only logged: the second read follows whatever it is.
  const int focus = automation_.ensureWindowFocus(window);
  logTest(QStringLiteral("Window focus result: %1 (took %2ms)")
              .arg(focus)
              .arg(clock_.elapsedMs() - started));
  logTest(QStringLiteral("=== AFTER FOCUS TEST ==="));
  const std::optional<QString> text = read("AFTER");
  logTest(QStringLiteral("=== END CONTEXT ANALYSIS ==="));
  // No text becomes an empty string, which test() reports as a target without text content.
  return text.value_or(QString());
}

// The id and the target are taken by value, so the coroutine keeps its own copies while it is
// suspended and the caller's may go away.
QCoro::Task<TargetTestResult> TargetTester::test(QString id, Json target) {
  logTest(QStringLiteral("Starting test for target: ") + id);
  TargetTestResult result;
  const auto name = target.find("friendlyName");
  // The type is checked before get, which would throw on a non-string, and this line is outside
  // the try block. A missing, empty or non-string name falls back to the id.
  result.targetName = name != target.end() && name->is_string() && !name->get<std::string>().empty()
                          ? QString::fromStdString(name->get<std::string>())
                          : id;
  try {
    const std::optional<PatientNameConfig> names = co_await validator_.loadPatientNameConfig();
    const auto type = target.find("type");
    const int method = methodOf(target);
    QString text;
    // Being listed as a patient-name target is checked first and wins over type and method: a
    // listed target with method 4 is still read through detection and does not get the removal
    // text.
    if (names && names->targetIds.contains(id)) {
      logTest(
          QStringLiteral("Target is configured as patient name target, using "
                         "PatientValidator.extractEMRInfo()"));
      text = co_await readThroughDetection("Failed to extract patient name");
    } else if (type != target.end() && *type == "window_title") {
      logTest(QStringLiteral("Testing window title target..."));
      text = co_await readThroughDetection("Failed to extract EMR info");
    } else if (method == 4) {
      logTest(QStringLiteral("Method 4 requested but has been removed"));
      text = QStringLiteral(
          "Error: Method 4 (CDP) has been removed. Use CDP automation mode instead.");
    } else {
      logTest(QStringLiteral("Testing regular target with fresh window handle (Method %1)...")
                  .arg(method));
      const qint64 started = clock_.elapsedMs();
      // The window is searched for again here, and its handle is the one that is focused and
      // passed to the reads, as a stored "hwnd" may belong to a window closed since.
      const std::optional<WindowHandle> window = co_await validator_.findTargetWindow(true);
      logTest(QStringLiteral("getEMRWindowHandle took %1ms").arg(clock_.elapsedMs() - started));
      if (!window) {
        logTest(QStringLiteral("Failed to get fresh window handle"));
        text = QStringLiteral("Error: EMR window not found");
      } else {
        text = readNative(id, target, *window);
      }
    }
    // Success means that nothing threw. A text such as "Error: EMR window not found" also passes
    // here, with success true and error empty.
    result.success = true;
    result.text = text;
    // An empty text stays a success but fills error too, so success alone does not tell that
    // something was read.
    if (text.isEmpty()) {
      logTest(QStringLiteral("Target found but no text content"));
      result.error = QStringLiteral("Target found but contains no text content");
    } else {
      logTest(QStringLiteral("Success! Extracted text of %1 characters").arg(text.size()));
    }
  } catch (...) {
    const QString error = describeError(std::current_exception());
    logTest(QStringLiteral("ERROR: Exception caught: ") + error);
    // The new value is built before it is assigned, so the target's name is carried over while the
    // text is cleared.
    result = {result.targetName, QString(), false,
              QStringLiteral("Error testing target: ") + error};
  }
  logTest(QStringLiteral("Test completed for target: ") + id);
  co_return result;
}

}  // namespace tirva
