#pragma once

#include "app/automation/action_log.h"
#include "app/automation/sequence_action.h"

namespace tirva {

class Clock;

// The run-time application of an action's transformation to every text parameter (in the
// parameters' order, "skipIfEmpty" included), after its placeholders were filled. A failing
// parameter keeps its untransformed text: the run goes on, and the action log gets the error,
// its stack, the fallback and the recovery (the content only by its length). A parameter that
// took more than 1 ms is logged as a performance warning. `index` is the action's position.
SequenceAction applyTransformations(const SequenceAction& action, int index, ActionLogSink& log,
                                    const Clock& clock);

}  // namespace tirva
