#pragma once

#include "app/automation/sequence_action.h"
#include "app/config/group_execution_config.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationDataService;

// Writes the sequence, as the doctor wrote it, and its group settings (an empty configuration
// removes the stored one) into the automation configuration; the other sections stay. A file
// that exists but cannot be read is never overwritten. Throws StorageError.
QCoro::Task<> saveSequenceWithGroups(AutomationDataService& data, QList<SequenceAction> sequence,
                                     GroupExecutionConfig groups);

}  // namespace tirva
