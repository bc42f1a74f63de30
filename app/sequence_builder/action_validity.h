#pragma once

#include "app/automation/sequence_action.h"

#include <QStringList>

namespace tirva {

// What an action of its type still lacks, as readable messages in a fixed order; empty when the
// action can run. Stored sequences are re-checked with these rules before they are saved and
// before chain copies are appended.
QStringList actionValidationErrors(const SequenceAction& action);

inline bool isActionValid(const SequenceAction& action) {
  return actionValidationErrors(action).isEmpty();
}

}  // namespace tirva
