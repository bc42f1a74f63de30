#pragma once

#include "native/docfill/dispatch/automation_object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace docfill {

// The desktop as the search for running word-processor instances sees it: its windows, the
// automation object behind a window and the running-object table. Win32 on Windows, the
// simulated word processor elsewhere.
class WordDesktop {
public:
  using Window = std::uintptr_t;

  virtual ~WordDesktop() = default;

  // Every top-level window, hidden ones included, in the desktop's order.
  virtual std::vector<Window> topLevelWindows() = 0;
  // Visits the descendants of `parent` in the desktop's order until `visit` answers false.
  virtual void visitDescendants(Window parent, const std::function<bool(Window)>& visit) = 0;
  // A window's class name, or none when it cannot be read.
  virtual std::optional<std::u16string> className(Window window) = 0;
  // The word processor's own object model behind a window (its document window object).
  virtual HResult nativeObject(Window window, ObjectRef& object) = 0;
  // The object running under a program identifier, as a dispatch object.
  virtual HResult activeObject(const char16_t* programId, ObjectRef& object) = 0;
};

// The desktop of this process.
WordDesktop& processDesktop();

}  // namespace docfill
