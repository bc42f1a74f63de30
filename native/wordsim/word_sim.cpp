/*
 * Holds the single simulation of the process and keeps instances and desktop windows in step.
 */
#include "native/wordsim/word_sim.h"

#include "native/wordsim/application_objects.h"
#include "native/wordsim/sim_object.h"

namespace wordsim {

WordSim& WordSim::instance() {
  static WordSim sim;
  return sim;
}

// The returned reference survives later additions, since each model has its own allocation. Window
// handles may not, as push_back can move the windows.
ApplicationModel& WordSim::addInstance() {
  const std::shared_ptr<ApplicationModel>& added =
      instances_.emplace_back(std::make_shared<ApplicationModel>());
  desktop_.windows.push_back(mainWindowOf(added));
  return *added;
}

docfill::ObjectRef WordSim::applicationObject(const ApplicationModel& instance) {
  for (const std::shared_ptr<ApplicationModel>& candidate : instances_) {
    if (candidate.get() == &instance) return makeApplicationObject(candidate);
  }
  // A model that is not registered here gives a null reference.
  return nullptr;
}

int WordSim::liveObjects() {
  return SimObject::liveObjects();
}

void WordSim::reset() {
  desktop_.reset();
  instances_.clear();
  rules_.reset();
}

}  // namespace wordsim
