#pragma once

#include "app/automation/sequence_action.h"

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

using ActionGroup = QList<SequenceAction>;

// The groups between separator delays, numbered from 0; separators are dropped and never make
// an empty group.
QList<ActionGroup> splitIntoGroups(const QList<SequenceAction>& actions);

// The action's "text" parameter, else its "sequence" parameter, when it is a text holding both
// "{" and "}".
std::optional<QString> placeholderTextOf(const SequenceAction& action);
// The first action of the group that carries a placeholder.
std::optional<SequenceAction> findPlaceholderAction(const ActionGroup& group);
// The name between the first "{" and the "}" after it, cut at "[" and without a trailing
// "_value"; empty when the text has no such pair.
QString placeholderNameOf(const QString& text);

}  // namespace tirva
