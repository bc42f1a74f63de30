#pragma once

#include "app/automation/sequence_action.h"
#include "app/config/group_execution_config.h"

#include <QList>
#include <QMetaType>
#include <QVariant>

#include <functional>
#include <optional>

namespace tirva {

// What "/automatisierung/group-configuration" hands back: the settings it saved (without
// entries when every group runs once, which removed the stored ones), or none when cancelled.
using GroupConfigurationCallback = std::function<void(std::optional<GroupExecutionConfig>)>;

// The route's arguments: {"sequence": the actions, "onConfigurationComplete": the callback,
// "onReturn": the callback "Back to Sequence Builder" calls before it closes the screen, with
// the settings it saved or none when its save failed (the screen showed why)}.
QVariantMap groupConfigurationArguments(QList<SequenceAction> sequence,
                                        GroupConfigurationCallback onComplete,
                                        GroupConfigurationCallback onReturn = {});

struct GroupConfigurationInputs {
  QList<SequenceAction> sequence;
  GroupConfigurationCallback onConfigurationComplete;
  GroupConfigurationCallback onReturn = {};
};
// The inputs in the route's arguments; "sequence" may also be a list of action objects as
// stored. Unreadable actions throw ConfigFormatError.
GroupConfigurationInputs groupConfigurationInputs(const QVariant& arguments);

}  // namespace tirva

Q_DECLARE_METATYPE(tirva::GroupConfigurationCallback)
Q_DECLARE_METATYPE(QList<tirva::SequenceAction>)
