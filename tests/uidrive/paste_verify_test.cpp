// Pasting into targets with and without verification, and the copy-back verification.
#include "native/uidrive/paste/copy_back.h"
#include "native/uidrive/paste/paste_to_target.h"
#include "tests/uidrive/library_fixture.h"

namespace uidrive::test {
namespace {

class PasteVerifyTest : public LibraryFixture {
protected:
  // A field that takes no paste itself: what it shows is scripted on the clock.
  desktop_sim::ElementId addScriptedField(std::u16string value) {
    return desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                                       .className = u"Edit",
                                       .automationId = u"befund",
                                       .value = std::move(value),
                                       .bounds = {10, 10, 210, 30},
                                       .readOnly = true});
  }
  std::u16string valueOf(desktop_sim::ElementId element) const {
    return desktop.element(element)->spec.value.value_or(u"<none>");
  }

  const TargetInfo target = idTarget(u"befund");
};

TEST_F(PasteVerifyTest, AValueArrivingThirtyMillisecondsAfterThePasteVerifiesInTime) {
  const auto field = addScriptedField(u"");
  desktop.setClipboard(u"Befund links");
  desktop.clock().at(30, [&] { desktop.setElementValue(field, u"Befund links"); });

  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveSuccess);
  EXPECT_GE(desktop.clock().nowMs(), 30);
  EXPECT_LT(desktop.clock().nowMs(), 150);
  EXPECT_EQ(logCount("Befund"), 0u);  // the text itself never reaches the log
  EXPECT_EQ(logCount("Clipboard text retrieved: 12 characters"), 1u);
}

TEST_F(PasteVerifyTest, OnlyAChangedValueHoldingTheWholeTextVerifies) {
  struct Case {
    const char* name;
    std::u16string before;
    std::optional<std::u16string> after;
    int code;
  };
  const Case cases[] = {
      {"never changes", u"", std::nullopt, kUidriveFailure},
      {"already there", u"Befund links", std::nullopt, kUidriveFailure},
      {"a fragment arrives", u"", u"Befund", kUidriveFailure},
      {"whole text after other text", u"Alt", u"Alt Befund links", kUidriveSuccess},
  };
  for (const Case& c : cases) {
    desktop.reset();
    desktop.clock().useVirtualTime(kWallStartMs);
    window = desktop.addWindow({.title = u"Akte", .className = u"TMain"});
    desktop.setWindowBounds(window, {0, 0, 800, 600});
    const auto field = addScriptedField(c.before);
    desktop.setClipboard(u"Befund links");
    if (c.after) desktop.clock().at(10, [&] { desktop.setElementValue(field, *c.after); });

    EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 0), c.code) << c.name;
    if (c.code == kUidriveFailure) {
      EXPECT_GE(desktop.clock().nowMs(), 150) << c.name;
    }
    library.cache().clear(library.log());
  }
}

TEST_F(PasteVerifyTest, ARealPasteIntoAnEditVerifiesAndEscapeStopsTheWait) {
  const auto field = addEdit(window, u"befund", {10, 10, 210, 30});
  desktop.setClipboard(u"Befund links");
  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveSuccess);
  EXPECT_EQ(valueOf(field), u"Befund links");

  desktop.setKeyDown(27, true);
  library.monitor().start();
  desktop.clock().settle();
  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveCancelled);
  library.monitor().stop();
  EXPECT_EQ(logCount("clickTarget failed with code: -4"), 1u);
}

TEST_F(PasteVerifyTest, TheDirectPasteReadsBackWhatTheControlTook) {
  const auto control = [&](bool readOnly) {
    return desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                                       .className = u"Edit",
                                       .automationId = u"befund",
                                       .value = u"alt ",
                                       .bounds = {10, 10, 210, 30},
                                       .ownWindow = true,
                                       .readOnly = readOnly});
  };
  struct Case {
    const char* name;
    bool readOnly;
    int mode;
    int code;
    std::u16string shown;
  };
  const Case cases[] = {{"replace", false, 0, kUidriveSuccess, u"neu"},
                        {"replace, any other mode", false, -1, kUidriveSuccess, u"neu"},
                        {"insert", false, 1, kUidriveSuccess, u"alt neu"},
                        {"refused", true, 0, kUidriveFailure, u"alt "}};
  for (const Case& c : cases) {
    const auto field = control(c.readOnly);
    EXPECT_EQ(pasteToTargetDirect(library, &target, window, u"neu", c.mode), c.code) << c.name;
    EXPECT_EQ(valueOf(field), c.shown) << c.name;
    desktop.removeElement(field);
  }
  EXPECT_EQ(pasteToTargetDirect(library, &target, window, nullptr, 0), kUidriveInvalidParameter);
  EXPECT_EQ(pasteToTargetDirect(library, &target, 0, u"neu", 0), kUidriveInvalidParameter);
}

TEST_F(PasteVerifyTest, TheSimplePasteNeedsOnlyAWindow) {
  const auto field = addEdit(window, u"befund", {10, 10, 210, 30});
  desktop.focusElement(field);
  desktop.setClipboard(u"Text");
  EXPECT_EQ(pasteToTargetSimple(library, &target, 0), kUidriveInvalidParameter);
  EXPECT_TRUE(desktop.inputLog().empty());
  EXPECT_EQ(pasteToTargetSimple(library, &target, window), kUidriveSuccess);
  EXPECT_EQ(valueOf(field), u"Text");
}

TEST_F(PasteVerifyTest, CopyBackComparesTheFocusedFieldsCopyTolerantly) {
  const auto field = addEdit(window, u"befund", {10, 10, 210, 30}, u"Befund  links\n");
  desktop.focusElement(field);
  EXPECT_EQ(verifySimple(library, u"Befund links", window), kUidriveSuccess);
  EXPECT_GE(desktop.clock().nowMs(), 150);
  EXPECT_EQ(logCount("  Match: TRUE"), 1u);
  EXPECT_EQ(logCount("Befund"), 0u);

  desktop.setElementValue(field, u"");
  EXPECT_EQ(verifySimple(library, u"Befund links", window), kUidriveFailure);
  EXPECT_EQ(verifySimple(library, u"Befund links", 0), kUidriveInvalidParameter);
}

TEST(CopyMatchTest, TheWholeNormalisedExpectedTextMustBeInTheCopy) {
  struct Case {
    std::u16string copy;
    std::u16string expected;
    bool match;
  };
  const Case cases[] = {
      {u"Befund\nlinks", u"Befund links", true},
      {u"befund links, oben", u"BEFUND LINKS", true},
      {u"Befund", u"Befund links", false},  // a fragment of what should be there
      {u" \r\n ", u"Befund", false},        // a blank field
      {u"Befund", u" \n", false},           // nothing to compare
      {u"Жалоба", u"Жалоба", false},        // nothing survives normalising
      {u"Ärztin", u"ärztin", false},        // umlauts keep their case
      {u"Größe: 1,80 m!", u"größe:1,80m!", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(copyMatches(c.copy, c.expected), c.match)
        << std::string(c.copy.begin(), c.copy.end());
}

}  // namespace
}  // namespace uidrive::test
