/*
 * Presents a tree of SimWindow values as a desktop in which word processor instances can be looked
 * for. A caller reaches an instance either by walking from topLevelWindows through
 * visitDescendants to a window that nativeObject answers for, or directly through activeObject.
 * Both ways pass the call rules' system step before an object is made, so a rule can make either
 * of them fail.
 */
#include "native/wordsim/sim_desktop.h"

#include "native/wordsim/application_objects.h"
#include "native/wordsim/word_sim.h"

namespace wordsim {
namespace {

const SimWindow& windowAt(docfill::WordDesktop::Window handle) {
  return *reinterpret_cast<const SimWindow*>(handle);
}

docfill::WordDesktop::Window handleOf(const SimWindow& window) {
  return reinterpret_cast<docfill::WordDesktop::Window>(&window);
}

// Depth first, parents before their children, as the desktop enumerates descendants.
bool visitTree(const std::vector<SimWindow>& windows,
               const std::function<bool(docfill::WordDesktop::Window)>& visit) {
  for (const SimWindow& window : windows) {
    // A false from the visitor passes up through all levels of the recursion and ends the whole
    // walk, so no later sibling is visited.
    if (!visit(handleOf(window)) || !visitTree(window.children, visit)) return false;
  }
  return true;
}

}  // namespace

SimWindow mainWindowOf(std::shared_ptr<ApplicationModel> application) {
  // Only the innermost window carries the application; nativeObject answers kFail for the two
  // around it.
  return {u"OpusApp", nullptr, {{u"_WwF", nullptr, {{u"_WwG", std::move(application), {}}}}}};
}

std::vector<docfill::WordDesktop::Window> SimDesktop::topLevelWindows() {
  std::vector<Window> handles;
  for (const SimWindow& window : windows) handles.push_back(handleOf(window));
  return handles;
}

void SimDesktop::visitDescendants(Window parent, const std::function<bool(Window)>& visit) {
  visitTree(windowAt(parent).children, visit);
}

std::optional<std::u16string> SimDesktop::className(Window window) {
  return windowAt(window).className;
}

docfill::HResult SimDesktop::nativeObject(Window window, docfill::ObjectRef& object) {
  const std::shared_ptr<ApplicationModel>& application = windowAt(window).application;
  if (!application) return docfill::hresult::kFail;
  // The window is asked for its object: a call into the word processor's process.
  if (const docfill::HResult step =
          WordSim::instance().rules().onSystemStep(u"AccessibleObjectFromWindow");
      !docfill::succeeded(step)) {
    return step;
  }
  object = makeDocumentWindowObject(application);
  return docfill::hresult::kOk;
}

docfill::HResult SimDesktop::activeObject(const char16_t* programId, docfill::ObjectRef& object) {
  if (std::u16string_view(programId) != u"Word.Application") {
    return docfill::hresult::kInvalidClassString;
  }
  // A configured failure wins over a missing instance, and neither of them reaches the system step
  // below.
  if (!docfill::succeeded(activeLookupFailure)) return activeLookupFailure;
  if (!activeInstance) return docfill::hresult::kUnavailable;
  if (const docfill::HResult step = WordSim::instance().rules().onSystemStep(u"GetActiveObject");
      !docfill::succeeded(step)) {
    return step;
  }
  object = makeApplicationObject(activeInstance);
  return docfill::hresult::kOk;
}

void SimDesktop::reset() {
  windows.clear();
  activeInstance.reset();
  activeLookupFailure = docfill::hresult::kOk;
}

}  // namespace wordsim
