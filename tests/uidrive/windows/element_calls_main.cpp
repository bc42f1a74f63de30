// The Windows platform's UI Automation element calls, run under Wine against a UI Automation of
// our own (fake_automation.h) that CoCreateInstance makes in this process: conditions reach it
// as typed VARIANTs joined by "and", texts come back from BSTRs, arrays become element lists,
// and every reference handed out is released exactly once. Where UI Automation cannot be made,
// the platform gives no automation object, so every search of the library finds nothing.
#include "native/uidrive/platform/platform.h"
#include "tests/docfill/windows/checks.h"
#include "tests/uidrive/windows/fake_automation.h"

#include <cstdio>

namespace uidrive::wintest {

namespace {

using docfill::wintest::Checks;

constexpr int kWindowType = 50032;
constexpr int kEditType = 50004;
constexpr int kButtonType = 50000;
constexpr int kPaneType = 50033;
constexpr WindowHandle kWindow = 0x1000;
constexpr WindowHandle kEditWindow = 0x1001;

// A window with a named edit, a windowless button that has no clickable point, and a pane
// holding two more edits, one without an AutomationId.
std::vector<FakeNode> practiceWindow() {
  // The last field of a node is its parent's index in this list, with -1 for the top. Parents
  // stand before their children because the fake's point lookup keeps the last node that holds the
  // point. The two edits with parent 3 are thus grandchildren of the window.
  return {
      {u"", u"Praxis \u00c4rztehaus", u"PraxisFenster", std::nullopt, kWindowType,
       RECT{0, 0, 800, 600}, kWindow, true, -1},
      {u"befundFeld", u"Befund", u"Edit", u"Befund links", kEditType, RECT{10, 10, 210, 40},
       kEditWindow, true, 0},
      {u"senden", u"Senden", u"Button", std::nullopt, kButtonType, RECT{10, 50, 110, 80}, 0, false,
       0},
      {u"", u"", u"Pane", std::nullopt, kPaneType, RECT{300, 300, 500, 500}, 0, true, 0},
      {u"", u"", u"Edit", u"", kEditType, RECT{310, 310, 400, 340}, 0, true, 3},
      {u"zweites", u"", u"Edit", u"", kEditType, RECT{310, 350, 400, 380}, 0, true, 3},
  };
}

// Turns an element into a text the checks can compare. A null element gives "(none)", an element
// without an id text gives "?", and an empty id stays empty, so the three outcomes cannot be
// mistaken for one another.
std::u16string idOf(Platform& platform, const ElementRef& element) {
  return element ? platform.textProperty(*element, TextProperty::automationId).value_or(u"?")
                 : u"(none)";
}

// The class is registered here, but its factory answers with an error before it makes any object,
// so the live count has to be 0 as well as the result null.
void checkRefused(Platform& platform, Checks& checks) {
  checks.section("UI Automation that cannot be made");
  FakeAutomationRegistration fake(practiceWindow(), FactoryMode::refuse);
  if (!CHECK(checks, fake.registered())) return;
  CHECK(checks, platform.createUiAutomation() == nullptr);
  CHECK(checks, fake.live() == 0);
}

void checkLookups(Platform& platform, UiAutomation& automation, Checks& checks) {
  const ElementRef window = platform.elementFromHandle(automation, kWindow);
  if (!CHECK(checks, window != nullptr)) return;
  // No node carries this handle, so the fake answers with an error code, which the platform must
  // turn into a null element.
  CHECK(checks, platform.elementFromHandle(automation, 0x9999) == nullptr);
  CHECK(checks, platform.controlType(*window) == kWindowType);
  CHECK(checks, platform.textProperty(*window, TextProperty::name) == u"Praxis \u00c4rztehaus");
  CHECK(checks, platform.nativeWindow(*window) == kWindow);
  CHECK(checks, platform.parentElement(automation, *window) == nullptr);  // above: nothing

  // The point lies inside both the window and the edit; the edit is listed later and wins.
  const ElementRef edit = platform.elementFromPoint(automation, ScreenPoint{20, 20});
  if (!CHECK(checks, edit != nullptr)) return;
  CHECK(checks, idOf(platform, edit) == u"befundFeld");
  CHECK(checks, platform.textProperty(*edit, TextProperty::className) == u"Edit");
  CHECK(checks, platform.textProperty(*edit, TextProperty::value) == u"Befund links");
  CHECK(checks, platform.nativeWindow(*edit) == kEditWindow);
  const auto bounds = platform.boundingRectangle(*edit);
  CHECK(checks, bounds && bounds->left == 10 && bounds->top == 10 && bounds->right == 210 &&
                    bounds->bottom == 40);
  // The fake reports the middle of the bounds: (10 + 210) / 2 = 110 and (10 + 40) / 2 = 25.
  CHECK(checks, (platform.clickablePoint(*edit) == ScreenPoint{110, 25}));
  const ElementRef parent = platform.parentElement(automation, *edit);
  // Each lookup makes a new COM object, so parent and window are two objects for node 0, and
  // equality has to come from the automation's comparison rather than from the pointers.
  CHECK(checks, parent && platform.sameElement(automation, *parent, *window));
  CHECK(checks, !platform.sameElement(automation, *edit, *window));

  const ElementRef button = platform.elementFromPoint(automation, ScreenPoint{20, 60});
  if (!CHECK(checks, button != nullptr)) return;
  // The button has no value at all, which must stay distinct from the empty text of the edit at
  // (320, 320) below.
  CHECK(checks, platform.textProperty(*button, TextProperty::value) == std::nullopt);
  CHECK(checks, platform.nativeWindow(*button) == 0);
  // The fake fills in a point even here and only its flag says that there is none, so the platform
  // has to go by the flag.
  CHECK(checks, platform.clickablePoint(*button) == std::nullopt);
  const ElementRef emptyEdit = platform.elementFromPoint(automation, ScreenPoint{320, 320});
  CHECK(checks, emptyEdit && platform.textProperty(*emptyEdit, TextProperty::value) == u"");
}

void checkSearches(Platform& platform, UiAutomation& automation, Checks& checks) {
  const ElementRef window = platform.elementFromHandle(automation, kWindow);
  if (!CHECK(checks, window != nullptr)) return;
  struct FirstCase {
    const char* name;
    TreeScope scope;
    ElementCondition condition;
    std::u16string found;
  };
  // A condition field left empty puts no limit on the search. The last case shows that the parts
  // are joined by "and": there is a button and there are nodes of class Edit, but no node is both.
  const FirstCase firstCases[] = {
      {"by id among children", TreeScope::children, {{}, {}, u"senden"}, u"senden"},
      {"a grandchild is no child", TreeScope::children, {{}, {}, u"zweites"}, u"(none)"},
      {"by id among descendants", TreeScope::descendants, {{}, {}, u"zweites"}, u"zweites"},
      {"type and class", TreeScope::children, {kEditType, u"Edit", {}}, u"befundFeld"},
      {"type, class and id", TreeScope::descendants, {kEditType, u"Edit", u"zweites"}, u"zweites"},
      {"a class of another type", TreeScope::descendants, {kButtonType, u"Edit", {}}, u"(none)"},
  };
  for (const FirstCase& test : firstCases)
    CHECK_CASE(checks,
               idOf(platform, platform.findFirst(automation, *window, test.scope,
                                                 test.condition)) == test.found,
               test.name);

  const auto edits = platform.findAll(automation, *window, TreeScope::descendants,
                                      ElementCondition{kEditType, u"Edit", {}});
  if (CHECK(checks, edits && edits->size() == 3)) {
    // Descendants come in document order: node 1 first, then nodes 4 and 5 from inside the pane.
    CHECK(checks, idOf(platform, (*edits)[0]) == u"befundFeld");
    CHECK(checks, idOf(platform, (*edits)[1]) == u"");
    CHECK(checks, idOf(platform, (*edits)[2]) == u"zweites");
    const ElementRef pane = platform.parentElement(automation, *(*edits)[2]);
    CHECK(checks, pane && platform.controlType(*pane) == kPaneType);
  }
  // Nodes 1, 2 and 3 are the direct children; the two edits inside the pane do not count.
  const auto children = platform.findAll(automation, *window, TreeScope::children, {});
  CHECK(checks, children && children->size() == 3);  // the true condition
}

void checkElementCalls(Platform& platform, Checks& checks) {
  checks.section("element calls against a UI Automation of our own");
  FakeAutomationRegistration fake(practiceWindow(), FactoryMode::automation);
  if (!CHECK(checks, fake.registered())) return;
  {
    // The inner block destroys the automation before the counts are read, while the fake outlives
    // it. Read inside the block, live() would still count the automation itself.
    std::unique_ptr<UiAutomation> automation = platform.createUiAutomation();
    if (!CHECK(checks, automation != nullptr)) return;
    checkLookups(platform, *automation, checks);
    checkSearches(platform, *automation, checks);
  }
  CHECK(checks, fake.live() == 0);  // every reference taken was released
  CHECK(checks, !fake.overReleased());
  CHECK(checks, fake.mistypedConditions() == 0);
}

}  // namespace

}  // namespace uidrive::wintest

int main() {
  using namespace uidrive::wintest;
  Checks checks;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::printf("FAILED: COM could not be started\n");
    return 1;
  }
  uidrive::Platform& platform = uidrive::processPlatform();
  // Both checks use the same platform object, so a refusal in the first must not keep the second
  // from getting its automation. Each registration is revoked when its check returns, before COM
  // is shut down.
  checkRefused(platform, checks);
  checkElementCalls(platform, checks);
  CoUninitialize();
  std::printf("%d checks, %d failed\n", checks.count(), checks.failures());
  return checks.failures() == 0 ? 0 : 1;
}
