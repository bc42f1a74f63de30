#pragma once

#include "app/automation/automation_cache_service.h"
#include "app/automation/native_automation_service.h"
#include "app/automation/native_sequence_executor.h"
#include "app/config/automation_data_service.h"
#include "tests/automation/simulated_practice_system.h"
#include "tests/sendflow/send_flow_fixture.h"

namespace tirva::test {

// A target of the recorded sequence: the practice system's field with `automationId`.
inline Json practiceFieldTarget(const char* automationId) {
  return {{"friendlyName", automationId},
          {"type", "generic"},
          {"status", "valid"},
          {"nativeTarget", {{"automationId", automationId}, {"identificationMethod", 0}}}};
}
// One action of the recorded sequence; an empty `targetId` names none.
inline Json sequenceStep(const char* type, const char* targetId,
                         const Json& parameters = Json::object()) {
  Json action{{"type", type}, {"parameters", parameters}};
  if (*targetId) action["targetId"] = targetId;
  return action;
}

// The send flow with the "native" mode as the application composes it: the recorded sequence runs
// through the UI automation library into the simulated practice system's record window, whose
// fields "anamnese" and "diagnose" are the sequence's targets.
class NativeSendFixture : public SendFlowFixture {
protected:
  static constexpr std::int64_t kWallStartMs = 1'741'082'400'000;

  // Opens the practice system's window and the library; the mode is "native" from here on.
  void startNativeAutomation() {
    sim.clock().useVirtualTime(kWallStartMs);
    practice.emplace(sim);
    ASSERT_EQ(library.initializeAutomation(), 0);
    nativeStarted_ = true;
    sequence.runner = &executor;
    runTask(preferences.setString(QStringLiteral("automation_mode"), QStringLiteral("native")));
    writeAutomationConfig({{"targets",
                            {{"anamnese", practiceFieldTarget("anamnese")},
                             {"diagnose", practiceFieldTarget("diagnose")}}}});
  }
  void TearDown() override {
    if (nativeStarted_) library.dispose();
    practice.reset();
    SendFlowFixture::TearDown();
  }

  // The send as the screen hands it over once the doctor confirmed, for the window it was
  // opened for; the clock runs on while the run waits on it.
  void sendNatively(ConversationPageState& page) {
    SendAction action = confirmedAction(page);
    action.windowHandle = static_cast<qint64>(practice->window());
    bool finished = false;
    const auto sending = [&]() -> QCoro::Task<> {
      co_await flow.executeSendAction(&page, action);
      finished = true;
    };
    QCoro::Task<> running = sending();
    ASSERT_TRUE(runUntil([&] { return finished; }));
  }

  NativeAutomationService library{QStringLiteral(UIDRIVE_LIBRARY_FILE)};
  AutomationDataService data{clock, loader};
  std::function<QCoro::Task<EMRInfo>()> detectPracticeWindow = [this] {
    return detection.validator.extractEMRInfo(true);
  };
  AutomationCacheService cache{library, loader, detection.windows, detectPracticeWindow, clock};
  NativeSequenceExecutor executor{{library, data, detection.windows, detectPracticeWindow, clock},
                                  cache};
  std::optional<SimulatedPracticeSystem> practice;  // opened once the desktop was reset

private:
  bool nativeStarted_ = false;
};

}  // namespace tirva::test
