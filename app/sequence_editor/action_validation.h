#pragma once

#include "app/automation/sequence_action.h"

#include <QStringList>

namespace tirva {

// Every problem of one action as a readable message, in a fixed order per type; empty when the
// action has what its type needs. Only the parameters a type needs are looked at; a text
// parameter may be empty except a key sequence. An unknown type is never valid.
QStringList validationErrors(const SequenceAction& action);
bool isValid(const SequenceAction& action);

}  // namespace tirva
