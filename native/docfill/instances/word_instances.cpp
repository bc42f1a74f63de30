#include "native/docfill/instances/word_instances.h"

#include "native/docfill/dispatch/call_watch.h"

#include <algorithm>
#include <string_view>

namespace docfill {
namespace {

constexpr std::u16string_view kMainWindowClass = u"OpusApp";
constexpr std::u16string_view kDocumentWindowClass = u"_WwG";
constexpr const char16_t* kProgramId = u"Word.Application";

// A step of the connection that reaches into a word-processor process (its window's object,
// the running object, an object's identity) is a call like any other: under the thread's watch,
// so that a hang gives the job up, and never made by a job already given up.
template <typename Step>
HResult watchedStep(Step step) {
  if (threadJobGivenUp()) return hresult::kAbort;
  const WatchedCall watched;
  return step();
}

// Class names are compared whole and case-sensitively.
bool hasClass(WordDesktop& desktop, WordDesktop::Window window, std::u16string_view name) {
  const std::optional<std::u16string> className = desktop.className(window);
  return className && *className == name;
}

std::optional<WordDesktop::Window> documentWindowOf(WordDesktop& desktop,
                                                    WordDesktop::Window mainWindow) {
  std::optional<WordDesktop::Window> found;
  desktop.visitDescendants(mainWindow, [&](WordDesktop::Window child) {
    if (!hasClass(desktop, child, kDocumentWindowClass)) return true;
    found = child;
    return false;
  });
  return found;
}

class InstanceCollector {
public:
  explicit InstanceCollector(InstanceList& instances) : instances_(instances) {}

  // Keeps the instance unless it is known already or has no identity.
  void add(ObjectRef application) {
    std::uintptr_t identity = 0;
    if (!succeeded(watchedStep([&] { return application->identity(identity); }))) return;
    if (std::find(identities_.begin(), identities_.end(), identity) != identities_.end()) return;
    identities_.push_back(identity);
    instances_.push_back(std::move(application));
  }

private:
  InstanceList& instances_;
  // Each stays valid while its instance is held in the list.
  std::vector<std::uintptr_t> identities_;
};

}  // namespace

HResult connectWordInstances(const AutomationCalls& calls, WordDesktop& desktop,
                             InstanceList& instances) {
  instances.clear();
  InstanceCollector collector(instances);
  std::vector<WordDesktop::Window> mainWindows = desktop.topLevelWindows();
  std::erase_if(mainWindows, [&](WordDesktop::Window window) {
    return !hasClass(desktop, window, kMainWindowClass);
  });
  for (WordDesktop::Window mainWindow : mainWindows) {
    const std::optional<WordDesktop::Window> documentWindow = documentWindowOf(desktop, mainWindow);
    if (!documentWindow) continue;
    ObjectRef windowObject;
    if (!succeeded(
            watchedStep([&] { return desktop.nativeObject(*documentWindow, windowObject); })))
      continue;
    ObjectRef application;
    if (!succeeded(calls.getObjectProperty(windowObject.get(), u"Application", application))) {
      continue;
    }
    collector.add(std::move(application));
  }
  ObjectRef active;
  const HResult lookup = watchedStep([&] { return desktop.activeObject(kProgramId, active); });
  if (succeeded(lookup) && active) collector.add(std::move(active));
  if (!instances.empty()) return hresult::kOk;
  return succeeded(lookup) ? hresult::kUnavailable : lookup;
}

}  // namespace docfill
