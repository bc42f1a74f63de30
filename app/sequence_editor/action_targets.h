#pragma once

#include "app/platform/base/json.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

namespace tirva {

class AutomationDataService;

// A recorded target as the action editor offers it.
struct ActionTargetChoice {
  QString id;
  QString name;
  bool operator==(const ActionTargetChoice&) const = default;
};

// One choice per entry of the "targets" section, in stored order, named by its
// "friendlyName" (its id when it has none or it is no text).
QList<ActionTargetChoice> actionTargetChoices(const Json& targets);

// The recorded targets of the stored setup; none when it cannot be read.
QCoro::Task<QList<ActionTargetChoice>> loadActionTargets(AutomationDataService& data);

}  // namespace tirva
