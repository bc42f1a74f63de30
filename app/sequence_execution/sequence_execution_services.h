#pragma once

#include "app/automation/sequence_action.h"
#include "app/config/group_execution_config.h"
#include "app/platform/system/helper_programs.h"
#include "app/ui/screen_state.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tirva {

class AutomationDataService;
class Clock;
class LanguageState;
class NativeAutomationService;
class PreferencesStore;
class ScreenNavigation;
class SequenceExecutor;
class ToastSink;
class WindowUtils;

// What the sequence execution and group configuration screens use; composed in main.cpp.
struct SequenceExecutionServices {
  ScreenNavigation& navigation;
  const LanguageState& language;
  ToastSink& toasts;
  Clock& clock;
  PreferencesStore& preferences;
  NativeAutomationService& automation;
  AutomationDataService& data;
  WindowUtils& windows;
  SequenceExecutor& executor;
  // Notepad on the action log.
  HelperPrograms helperPrograms;
  // Saves the sequence with its group settings (an empty configuration removes the stored
  // one); throws with the reason when nothing was written.
  std::function<QCoro::Task<>(QList<SequenceAction> sequence, GroupExecutionConfig groups)>
      saveSequence;
};

QList<ScreenStateFactory> sequenceExecutionScreenStates(SequenceExecutionServices& services);

}  // namespace tirva
