#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/frame/library.h"
#include "tests/uidrive/sim_fixture.h"

#include <string>

namespace uidrive::test {

// The library's whole state over the fixture's desktop, its action log open, with a practice
// window "TMain" of 800 x 600 at the origin to put fields into.
class LibraryFixture : public SimFixture {
protected:
  LibraryFixture();
  ~LibraryFixture() override;

  desktop_sim::ElementId addEdit(desktop_sim::ElementId parent, const std::u16string& automationId,
                                 desktop_sim::Rect bounds, std::u16string value = u"");
  // A record found by AutomationId at no point.
  static TargetInfo idTarget(const std::u16string& automationId);
  // How often the log holds the text.
  std::size_t logCount(const std::string& text) const;

  Library library{platform};
  desktop_sim::Handle window = 0;
};

}  // namespace uidrive::test
