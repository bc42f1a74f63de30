#pragma once

#include "native/docfill/dispatch/automation_calls.h"
#include "native/docfill/instances/word_desktop.h"

#include <vector>

namespace docfill {

// The running word-processor instances, one "Application" each, distinct by identity; an
// instance's position is its number within one job.
using InstanceList = std::vector<ObjectRef>;

// Finds the instances behind the word processor's document windows, in window order, then
// the one running as "Word.Application" if it is new. Succeeds when it found any; otherwise
// answers the failure of the running-object lookup, or MK_E_UNAVAILABLE when that lookup
// succeeded. A window that leads to no instance is passed over.
HResult connectWordInstances(const AutomationCalls& calls, WordDesktop& desktop,
                             InstanceList& instances);

}  // namespace docfill
