#pragma once

// A UI Automation of our own over a small tree of elements, for the Windows platform's element
// calls: it answers through the interfaces the library declares, hands out a new COM object for
// every element reference (as UI Automation does), evaluates the property, "and" and true
// conditions it was given, and counts every reference so that a test can see each AddRef
// matched by one Release. Registered as the class object of UI Automation, CoCreateInstance
// in this process makes it.
#include "native/uidrive/platform/uia_interfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uidrive::wintest {

struct FakeNode {
  std::u16string automationId;
  std::u16string name;
  std::u16string className;
  std::optional<std::u16string> value;  // the value pattern's text, for an edit
  int controlType = 0;
  RECT bounds{};
  std::uintptr_t window = 0;
  bool clickable = true;
  int parent = -1;  // index in the tree; -1 for the root
  // The value is what the window control shows now (an edit control), not `value`.
  bool valueFromWindow = false;
};

// `refuse`: the class object makes no automation object, as where UI Automation is missing.
enum class FactoryMode { automation, refuse };

// Registers the fake as UI Automation's class object for this process until destroyed.
class FakeAutomationRegistration {
public:
  FakeAutomationRegistration(std::vector<FakeNode> tree, FactoryMode mode);
  ~FakeAutomationRegistration();
  FakeAutomationRegistration(const FakeAutomationRegistration&) = delete;
  FakeAutomationRegistration& operator=(const FakeAutomationRegistration&) = delete;

  bool registered() const { return cookie_ != 0; }
  // The automation objects, elements, walkers, conditions, arrays and "not supported" values
  // handed out and not released yet (the class object is not counted).
  int live() const;
  bool overReleased() const;
  // Property conditions whose value had the wrong VARIANT type for the property.
  int mistypedConditions() const;

  struct State;

private:
  std::unique_ptr<State> state_;
  IUnknown* factory_ = nullptr;
  DWORD cookie_ = 0;
};

}  // namespace uidrive::wintest
