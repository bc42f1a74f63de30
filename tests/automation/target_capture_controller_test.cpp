/*
 * Runs the capture controller against a simulated desktop and checks what it stores, which toasts
 * it shows and when capture mode ends. A test arms the controller with a kind of target, then
 * starts a capture, which reads the element under the cursor and may ask the host for a name. The
 * fake host and the toast list only record what they are given, so the checks come after the
 * capture task has finished. The host's prompt waits on a settlement that the test fills, before
 * the capture or while it is suspended.
 */
#include "app/automation/target_capture_controller.h"

#include "app/automation/target_info.h"
#include "app/platform/base/async.h"
#include "app/platform/base/manual_clock.h"
#include "app/ui/toast_sink.h"
#include "tests/automation/library_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/shown_toast.h"

namespace tirva::test {
namespace {

class RecordingToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append({kind, title, text});
  }
  QList<ShownToast> shown;
};

// The setup screen's side: a prompt answered when the test says, the targets it shows, a
// save that succeeds unless told otherwise.
class FakeCaptureHost final : public TargetCaptureHost {
public:
  QCoro::Task<std::optional<QString>> promptTargetName() override {
    ++prompts;
    co_return co_await answer->wait();
  }
  AutomationTargets recordedTargets() const override { return targets; }
  // The entry is recorded and put into the target map even when `saveSucceeds` is false, so
  // `stored` counts attempts and not successful saves.
  QCoro::Task<bool> storeTarget(QString id, Json entry) override {
    stored.push_back({id, entry});
    targets[id] = AutomationTargetData::fromJson(id, entry);
    co_return saveSucceeds;
  }
  void captureModeEnded() override { ++ended; }

  // Left empty, this suspends the capture at the prompt; filled beforehand, it lets the capture
  // run on without a stop.
  std::shared_ptr<Settlement<std::optional<QString>>> answer =
      std::make_shared<Settlement<std::optional<QString>>>();
  AutomationTargets targets;
  std::vector<std::pair<QString, Json>> stored;
  bool saveSucceeds = true;
  int prompts = 0;
  int ended = 0;
};

class TargetCaptureTest : public LibraryFixture {
protected:
  void SetUp() override {
    LibraryFixture::SetUp();
    window = desktop.addWindow({.title = u"Praxis - Akte"});
    desktop.setWindowBounds(window, {0, 0, 800, 600});
    const auto panel = desktop.addElement(
        window, {.controlType = 50033, .className = u"TPanel", .bounds = {0, 0, 400, 300}});
    // The edit lies inside the panel and the cursor at (50, 20) is within both, so the capture has
    // to pick the inner one. Neither element has an automation id.
    desktop.addElement(panel, {.controlType = desktop_sim::kEditControlType,
                               .className = u"TEdit",
                               .bounds = {10, 10, 210, 30}});
    desktop.setCursorPos(50, 20);
  }

  desktop_sim::Handle window = 0;
  ManualClock clock;
  RecordingToasts toasts;
  FakeCaptureHost host;
  QObject owner;
  // Declared last because it is built from the members above; it is also destroyed first, while
  // they still exist.
  TargetCaptureController controller{automation, host, toasts, clock, &owner};
};

TEST_F(TargetCaptureTest, ACaptureStoresATreePathTargetOnceEvenWithTwoHotkeyPresses) {
  controller.arm("generic", window);
  // The task starts at once and stops at the unanswered prompt, so it is kept and run to its end
  // only after the answer is set.
  auto first = controller.captureTargetAtCursor();
  runTask(controller.captureTargetAtCursor());  // pressed again while the name is asked
  // Capture mode is already off while the name is being asked, which is why the second press asks
  // for no second name.
  EXPECT_FALSE(controller.isCapturing());
  // The outer spaces are trimmed for the friendly name, and the id is the lower-case form with an
  // underscore: "Befund links" gives "befund_links".
  host.answer->setValue(QStringLiteral("  Befund links "));
  runTask(std::move(first));

  ASSERT_EQ(host.stored.size(), 1u);
  EXPECT_EQ(host.prompts, 1);
  const auto& [id, entry] = host.stored.front();
  EXPECT_EQ(id, "befund_links");
  EXPECT_EQ(entry["id"], "befund_links");
  EXPECT_EQ(entry["friendlyName"], "Befund links");
  EXPECT_EQ(entry["status"], "valid");
  const Json& native = entry["nativeTarget"];
  EXPECT_EQ(native["identificationMethod"], 3);
  EXPECT_EQ(native["pathLength"], native["treePath"].size());
  // The path runs from the outside in, so its last level is the captured edit.
  EXPECT_EQ(native["treePath"].back()["className"], "TEdit");
  EXPECT_EQ(host.ended, 1);
  // This compares with zero rather than an earlier count, so a record still held anywhere in the
  // process would fail it.
  EXPECT_EQ(liveTargetInfoRecords(), 0);
  EXPECT_EQ(toasts.shown.back(),
            (ShownToast{"success", "Captured! \"Befund links\" recorded successfully."}));
}

struct CaptureRefusalCase {
  std::optional<QString> answer;
  bool saveSucceeds;
  ShownToast lastToast;
  // Expected number of `storeTarget` calls; the failed save therefore has 1 here, and the refused
  // names have 0.
  std::size_t stored;
};

class TargetCaptureRefusalTest : public TargetCaptureTest,
                                 public ::testing::WithParamInterface<CaptureRefusalCase> {};

TEST_P(TargetCaptureRefusalTest, EndsTheModeWithoutClaimingSuccess) {
  AutomationTargetData existing;
  existing.id = QStringLiteral("befund");
  existing.friendlyName = QStringLiteral("Befund");
  // Takes the id "befund", so that the answer "Befund" collides while "Diagnose" does not.
  host.targets["befund"] = existing;
  host.saveSucceeds = GetParam().saveSucceeds;
  host.answer->setValue(GetParam().answer);
  // No window is given, yet the capture still gets as far as the name prompt.
  controller.arm("generic", std::nullopt);
  runTask(controller.captureTargetAtCursor());

  EXPECT_EQ(host.stored.size(), GetParam().stored);
  EXPECT_EQ(toasts.shown.back(), GetParam().lastToast);
  EXPECT_EQ(host.ended, 1);
  EXPECT_FALSE(controller.isCapturing());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TargetCaptureRefusalTest,
    ::testing::Values(
        CaptureRefusalCase{QStringLiteral("   "),
                           true,
                           {"warning", "Target capture cancelled - no name provided"},
                           0},
        CaptureRefusalCase{
            std::nullopt, true, {"warning", "Target capture cancelled - no name provided"}, 0},
        CaptureRefusalCase{QStringLiteral("Befund"),
                           true,
                           {"warning",
                            "A target with name \"Befund\" already exists. Please "
                            "choose a different name."},
                           0},
        // The save's own toast tells the user; no success follows it.
        CaptureRefusalCase{QStringLiteral("Diagnose"), false, {"info", "Capturing target..."}, 1}));

TEST_F(TargetCaptureTest, APatientNameCaptureReplacesTheEarlierOneUnderItsFixedId) {
  for (int i = 0; i < 2; ++i) {
    // A finished capture ends the mode, so each round has to arm again.
    controller.arm("patient_name", window);
    runTask(controller.captureTargetAtCursor());
  }
  ASSERT_EQ(host.stored.size(), 2u);
  // The answer is never set in this test, so a prompt would leave the capture suspended. With a
  // fixed id and name none is needed, and the second entry overwrites the first: two stores, one
  // target.
  EXPECT_EQ(host.prompts, 0);
  EXPECT_EQ(host.stored.back().first, "patient_name");
  EXPECT_EQ(host.stored.back().second["friendlyName"], "Patient Name Field");
  EXPECT_EQ(host.targets.size(), 1);
}

TEST_F(TargetCaptureTest, AnUnarmedPressOrAFailedCaptureRecordsNothing) {
  runTask(controller.captureTargetAtCursor());
  EXPECT_TRUE(toasts.shown.isEmpty());

  NativeAutomationService missing(folder.filePath("libuidrive_native.so"));
  // A second controller on the same host and toasts, so the checks below cover both presses.
  TargetCaptureController unbound{missing, host, toasts, clock, &owner};
  unbound.arm("generic", window);
  runTask(unbound.captureTargetAtCursor());
  EXPECT_EQ(toasts.shown.back(),
            (ShownToast{"error", "Failed to capture target. Please try again."}));
  EXPECT_TRUE(host.stored.empty());
  // Only the armed capture ends a mode; the unarmed press before it adds nothing to the count.
  EXPECT_EQ(host.ended, 1);
}

}  // namespace
}  // namespace tirva::test
