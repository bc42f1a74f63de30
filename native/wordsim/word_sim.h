#pragma once

#include "native/docfill/dispatch/automation_value.h"
#include "native/wordsim/application_model.h"
#include "native/wordsim/call_rules.h"
#include "native/wordsim/sim_desktop.h"

#include <memory>
#include <mutex>
#include <vector>

namespace wordsim {

// The simulated word processor of the process: its running instances with their documents,
// answering the member names that the library calls late, and the rules by which it
// misbehaves. Tests set it up before a call and look at it after the answer.
class WordSim {
public:
  static WordSim& instance();

  // A new running instance with its main window, listed after the windows there are.
  ApplicationModel& addInstance();
  const std::vector<std::shared_ptr<ApplicationModel>>& instances() const { return instances_; }
  // The automation object ("Application") of an instance: a new reference.
  docfill::ObjectRef applicationObject(const ApplicationModel& instance);

  CallRules& rules() { return rules_; }
  // The windows and the running object the library finds instances by.
  SimDesktop& desktop() { return desktop_; }
  // Automation objects of the simulation that are still referenced.
  static int liveObjects();

  // No instances, no windows, no rules, an empty call log.
  void reset();

private:
  std::vector<std::shared_ptr<ApplicationModel>> instances_;
  CallRules rules_;
  SimDesktop desktop_;
};

}  // namespace wordsim
