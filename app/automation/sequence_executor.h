#pragma once

#include "app/automation/execution_result.h"
#include "app/automation/paste_text.h"
#include "app/automation/sequence_action.h"
#include "app/config/group_execution_config.h"
#include "app/platform/desktop/desktop.h"
#include "app/recording/form/patient_form_data.h"

#include <QList>
#include <QSet>

#include <functional>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// Whether the patient a practice-system window shows (its detected name) is the one a run was
// confirmed for.
using RunPatientCheck = std::function<bool(const QString& windowPatient)>;

// What a run fills its placeholders from, which groups it runs, and whose window it may go on
// in after the window was found again.
struct SequenceRunInputs {
  std::optional<PatientFormData> formData;  // none: the built-in sample patient
  std::optional<PatientGender> gender;      // the patient's, for the template blocks
  std::optional<QSet<int>> selectedGroups;  // none: every group
  RunPatientCheck showsRunPatient;          // none: any window (a test run)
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
