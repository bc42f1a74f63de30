#pragma once

#include "app/automation/execution_result.h"
#include "app/automation/paste_text.h"
#include "app/automation/sequence_action.h"
#include "app/config/group_execution_config.h"
#include "app/platform/desktop/desktop.h"
#include "app/recording/form/patient_form_data.h"

#include <QList>
#include <QSet>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// What a run fills its placeholders from and which groups it runs.
struct SequenceRunInputs {
  std::optional<PatientFormData> formData;  // none: the built-in sample patient
  std::optional<PatientGender> gender;      // the patient's, for the template blocks
  std::optional<QSet<int>> selectedGroups;  // none: every group
};

// Runs a recorded sequence against the practice system's window (0: the library's default
// window). A run's failure is its result, never an error.
class SequenceExecutor {
public:
  virtual ~SequenceExecutor() = default;
  virtual QCoro::Task<ExecutionResult> executeSequence(QList<SequenceAction> actions,
                                                       WindowHandle window, bool clearCache,
                                                       std::optional<GroupExecutionConfig> groups,
                                                       SequenceRunInputs inputs) = 0;
};

}  // namespace tirva
