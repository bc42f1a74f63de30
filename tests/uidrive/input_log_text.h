#pragma once

#include "native/desktop_sim/sim_input.h"

#include <string>
#include <vector>

namespace uidrive::test {

// The key events of an input log in a short readable form, for example
// "Ctrl+ A+ A- Ctrl-" (+ down, - up; U+00E4 for a Unicode event), each prefixed with
// "@<ms> " when `withTimes` is set. Mouse events are left out.
std::string keyEventsText(const std::vector<desktop_sim::InputRecord>& log, bool withTimes = false);

}  // namespace uidrive::test
