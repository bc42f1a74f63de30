#pragma once

#include "native/docfill/instances/word_desktop.h"
#include "native/wordsim/application_model.h"

#include <memory>
#include <string>
#include <vector>

namespace wordsim {

// A window of the simulated desktop.
struct SimWindow {
  std::u16string className;
  // The instance whose object model the window leads to; none for a window without one.
  std::shared_ptr<ApplicationModel> application;
  std::vector<SimWindow> children;
};

// The word processor's main window: a frame whose document window sits two levels down.
SimWindow mainWindowOf(std::shared_ptr<ApplicationModel> application);

// The simulation's windows and running-object table as the library's desktop. Windows are
// handed out as their addresses, so they must not change while a job runs.
class SimDesktop final : public docfill::WordDesktop {
public:
  std::vector<SimWindow> windows;  // top-level, in the order the desktop lists them
  // The instance registered as the running object, and a failure the lookup answers instead.
  std::shared_ptr<ApplicationModel> activeInstance;
  docfill::HResult activeLookupFailure = docfill::hresult::kOk;

  std::vector<Window> topLevelWindows() override;
  void visitDescendants(Window parent, const std::function<bool(Window)>& visit) override;
  std::optional<std::u16string> className(Window window) override;
  docfill::HResult nativeObject(Window window, docfill::ObjectRef& object) override;
  docfill::HResult activeObject(const char16_t* programId, docfill::ObjectRef& object) override;

  void reset();
};

}  // namespace wordsim
