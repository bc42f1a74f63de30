/*
 * Builds the library's state over the simulated desktop for tests that call its parts directly,
 * and takes it down again. The constructor opens the log, starts the session and adds the window;
 * the helpers then add edits, make target records and count log entries.
 */
#include "tests/uidrive/library_fixture.h"

#include "native/uidrive/targets/target_fields.h"

namespace uidrive::test {

LibraryFixture::LibraryFixture() {
  // The log opens before the session starts, so that it is ready for anything the start reports.
  library.log().open(logPath().u16string().c_str());
  library.session().initialize();
  window = desktop.addWindow({.title = u"Akte", .className = u"TMain"});
  desktop.setWindowBounds(window, {0, 0, 800, 600});
}

LibraryFixture::~LibraryFixture() {
  library.cleanup();
}

desktop_sim::ElementId LibraryFixture::addEdit(desktop_sim::ElementId parent,
                                               const std::u16string& automationId,
                                               desktop_sim::Rect bounds, std::u16string value) {
  return desktop.addElement(parent, {.controlType = desktop_sim::kEditControlType,
                                     .className = u"Edit",
                                     .automationId = automationId,
                                     .value = std::move(value),
                                     .bounds = bounds});
}

TargetInfo LibraryFixture::idTarget(const std::u16string& automationId) {
  // Zeroed first, so the record carries nothing but the AutomationId to be found by.
  TargetInfo target{};
  setFieldText(target.automationId, automationId);
  target.identificationMethod = 0;
  return target;
}

std::size_t LibraryFixture::logCount(const std::string& text) const {
  const std::string log = logText();
  std::size_t count = 0;
  // The search resumes one character after each hit, so overlapping matches count too: aa occurs
  // twice in aaa.
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
    ++count;
  return count;
}

}  // namespace uidrive::test
