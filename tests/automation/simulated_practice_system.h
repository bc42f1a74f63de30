#pragma once

#include "native/desktop_sim/desktop_sim.h"

#include <map>
#include <string>

namespace tirva::test {

// A practice system's record window on the simulated desktop: labelled edit fields (each an
// element with its automation id), a tab and a list. What was pasted shows in a field's value.
// `recreate` closes the window and opens it again with a new handle, as a practice system does
// when it reloads a record.
class SimulatedPracticeSystem {
public:
  static constexpr char16_t kTitle[] = u"Praxis - Akte Mustermann";

  explicit SimulatedPracticeSystem(desktop_sim::Desktop& desktop) : desktop_(desktop) { open(); }

  desktop_sim::Handle window() const { return window_; }
  std::u16string field(const std::u16string& id) const {
    const auto element = desktop_.element(fields_.at(id));
    return element && element->spec.value ? *element->spec.value : std::u16string();
  }
  // What the practice system shows in a field before the run.
  void setField(const std::u16string& id, std::u16string text) {
    desktop_.setElementValue(fields_.at(id), std::move(text));
  }
  void recreate() {
    desktop_.closeWindow(window_);
    open();
  }

private:
  void open() {
    window_ = desktop_.addWindow({.title = kTitle});
    desktop_.setWindowBounds(window_, {0, 0, 800, 600});
    desktop_.addElement(window_, {.controlType = 50019,
                                  .automationId = u"tabBefund",
                                  .name = u"Befund",
                                  .bounds = {0, 0, 100, 20}});
    desktop_.addElement(
        window_,
        {.controlType = 50008, .automationId = u"lstDiagnosen", .bounds = {500, 40, 780, 300}});
    int top = 40;
    for (const char16_t* id : {u"anamnese", u"diagnose"}) {
      fields_[id] = desktop_.addElement(window_, {.controlType = desktop_sim::kEditControlType,
                                                  .automationId = id,
                                                  .value = u"",
                                                  .bounds = {10, top, 410, top + 30}});
      top += 50;
    }
  }

  desktop_sim::Desktop& desktop_;
  desktop_sim::Handle window_ = 0;
  std::map<std::u16string, desktop_sim::ElementId> fields_;
};

}  // namespace tirva::test
