#pragma once

#include "app/automation/execution_result.h"
#include "app/automation/sequence_action.h"
#include "app/automation/sequence_executor.h"
#include "app/config/group_execution_config.h"
#include "app/sendflow/send_route.h"

#include <QList>

#include <chrono>
#include <optional>

namespace tirva {

class AutomationDataService;
class Clock;
class LanguageState;
class PatientValidator;
class PreferencesStore;
class WindowUtils;

// The recorded automation of the "native" setup.
class SequenceSetupSource {
public:
  virtual ~SequenceSetupSource() = default;
  // The saved sequence; empty when there is none or it cannot be read.
  virtual QCoro::Task<QList<SequenceAction>> loadSequenceActions() = 0;
  // The saved group settings; none when there are none or they cannot be read.
  virtual QCoro::Task<std::optional<GroupExecutionConfig>> loadGroupExecutionConfig() = 0;
};

// The setup saved in the automation configuration.
class SavedSequenceSetup final : public SequenceSetupSource {
public:
  explicit SavedSequenceSetup(AutomationDataService& data) : data_(data) {}
  QCoro::Task<QList<SequenceAction>> loadSequenceActions() override;
  QCoro::Task<std::optional<GroupExecutionConfig>> loadGroupExecutionConfig() override;

private:
  AutomationDataService& data_;
};

struct SequenceRouteServices {
  PreferencesStore& preferences;
  SequenceSetupSource& setup;
  SequenceExecutor& executor;
  PatientValidator& validator;
  WindowUtils& windows;
  const LanguageState& language;
  Clock& clock;  // the time of the debug lines in the automation log
};

// "native" and every unknown mode: the recorded sequence runs with the form filtered by the
// patient's insurance, in the practice-system window last found (else the screen's). A run
// cancelled by the user is a toast, a failure an error message; neither counts as sent.
class SequenceSendRoute final : public SendRoute {
public:
  static constexpr std::chrono::milliseconds kCancelDuration{2000};
  static constexpr std::chrono::milliseconds kFailureDuration{4000};
  static constexpr std::chrono::milliseconds kNoSequenceDuration{3000};

  explicit SequenceSendRoute(SequenceRouteServices services) : services_(services) {}

  QCoro::Task<RouteOutcome> send(RouteRequest request) override;

private:
  quint64 windowHandle(const std::optional<qint64>& screenWindow);

  SequenceRouteServices services_;
};

}  // namespace tirva
