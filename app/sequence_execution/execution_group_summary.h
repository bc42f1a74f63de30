#pragma once

#include "app/automation/sequence_groups.h"

#include <QString>

namespace tirva {

// The one-line summary of a group on the execution screen: the first paste or key-sequence
// action names its placeholder (or its text, cut to 30 characters), else the first action's type.
QString executionGroupSummary(const ActionGroup& group);

// The action's text parameter `key`; empty when missing or not a text.
QString textParameter(const SequenceAction& action, const char* key);

// A text longer than 30 characters as its first 27 and "...".
QString shortenedActionText(const QString& text);

}  // namespace tirva
