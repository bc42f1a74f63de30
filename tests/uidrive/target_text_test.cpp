// What a target shows, the yes/no questions on it and the waits on the virtual clock.
#include "native/uidrive/text/target_text.h"
#include "tests/uidrive/library_fixture.h"

namespace uidrive::test {
namespace {

class TargetTextTest : public LibraryFixture {
protected:
  // A missing value makes an element that has just a label, like a button, while an empty string
  // makes a field that is there and empty. The tests rely on this difference.
  desktop_sim::ElementId addField(std::optional<std::u16string> value, std::u16string name) {
    return desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                                       .className = u"Edit",
                                       .automationId = u"feld",
                                       .name = std::move(name),
                                       .value = std::move(value),
                                       .bounds = {10, 10, 210, 30}});
  }

  const TargetInfo target = idTarget(u"feld");
};

TEST_F(TargetTextTest, AFieldWithAValueShowsItAndOtherElementsTheirLabel) {
  struct Case {
    const char* name;
    std::optional<std::u16string> value;
    std::u16string label;
    std::optional<std::u16string> text;
    int empty;
  };
  // The value wins over the label even when it is empty, so the labelled edit reads as "" and not
  // as "Diagnose". The label is used just when there is no value, and with neither there is no
  // text and the question answers not found. White space is returned unchanged but counts as
  // empty.
  const Case cases[] = {
      {"empty edit labelled Diagnose", u"", u"Diagnose", u"", 1},
      {"edit with a value", u"Befund links", u"Diagnose", u"Befund links", 0},
      {"white space only", u" \t\r\n", u"", u" \t\r\n", 1},
      {"a button", std::nullopt, u"Speichern", u"Speichern", 0},
      {"nothing at all", std::nullopt, u"", std::nullopt, kUidriveNotFound},
  };
  for (const Case& c : cases) {
    const auto field = addField(c.value, c.label);
    EXPECT_EQ(targetText(library, &target, window), c.text) << c.name;
    EXPECT_EQ(isTargetEmpty(library, &target, window), c.empty) << c.name;
    // The next field carries the same automationId, so this one has to go first for the search to
    // have a single candidate.
    desktop.removeElement(field);
  }
  // Neither the value nor the label that was read may appear in the log.
  EXPECT_EQ(logCount("Befund"), 0u);
  EXPECT_EQ(logCount("Speichern"), 0u);
}

TEST_F(TargetTextTest, ContainsAsksEitherWayAndEqualityExactly) {
  addField(u"Befund links", u"");
  struct Case {
    const char16_t* given;
    int partial;
    int equal;
  };
  // The partial check passes when either text holds the other: the field's "Befund links" is found
  // inside "Befund links oben". An empty text is part of any other, which gives 1 for partial and
  // 0 for equal. Case counts in both, so "befund" finds nothing.
  const Case cases[] = {{u"Befund", 1, 0},
                        {u"Befund links oben", 1, 0},
                        {u"Befund links", 1, 1},
                        {u"", 1, 0},
                        {u"befund", 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(targetContainsPartialText(library, &target, window, c.given), c.partial);
    EXPECT_EQ(targetContainsText(library, &target, window, c.given), c.equal);
  }
  EXPECT_EQ(targetContainsText(library, &target, window, nullptr), kUidriveInvalidParameter);
  // A target that is not there answers with its own code and not 0, so a caller can tell it from a
  // text that differs.
  const TargetInfo missing = idTarget(u"fehlt");
  EXPECT_EQ(targetContainsText(library, &missing, window, u"x"), kUidriveNotFound);
}

// An empty field reads as empty, but it holds no text to compare: no check finds a search text
// in it and no wait on it ends before its time.
TEST_F(TargetTextTest, AnEmptyFieldContainsNoSearchText) {
  addField(u"", u"Diagnose");
  struct Case {
    const char* name;
    std::function<int()> check;
    int code;
  };
  // The immediate checks answer not found, while the waits treat the same state as not yet
  // fulfilled and answer failure at their end. Even a change from "alt" does not count when the
  // field is empty, since there is no text to compare with the old one.
  const Case cases[] = {
      {"contains partial",
       [&] { return targetContainsPartialText(library, &target, window, u"J32"); },
       kUidriveNotFound},
      {"contains an empty text",
       [&] { return targetContainsPartialText(library, &target, window, u""); }, kUidriveNotFound},
      {"contains", [&] { return targetContainsText(library, &target, window, u""); },
       kUidriveNotFound},
      {"wait for partial",
       [&] { return waitForTargetContainsPartialText(library, &target, window, u"J32", 0); },
       kUidriveFailure},
      {"wait for an empty text",
       [&] { return waitForTargetContainsPartialText(library, &target, window, u"", 0); },
       kUidriveFailure},
      {"wait for equal",
       [&] { return waitForTargetContainsText(library, &target, window, u"", 0); },
       kUidriveFailure},
      {"wait for a change from empty",
       [&] { return waitForFieldChange(library, &target, window, u"", 0); }, kUidriveFailure},
      {"wait for a change from a text",
       [&] { return waitForFieldChange(library, &target, window, u"alt", 0); }, kUidriveFailure},
  };
  for (const Case& c : cases) {
    const std::int64_t start = desktop.clock().nowMs();
    EXPECT_EQ(c.check(), c.code) << c.name;
    // Only the waits have this code in the table. They pass 0 and must then last the default time,
    // measured from start because the clock runs on from case to case.
    if (c.code == kUidriveFailure) {
      EXPECT_GE(desktop.clock().nowMs() - start, kDefaultWaitMs) << c.name;
    }
  }
  // The questions about emptiness do accept the same field, so the refusals above come from
  // comparing text and not from a failed search.
  EXPECT_EQ(isTargetEmpty(library, &target, window), 1);
  EXPECT_EQ(waitForFieldEmpty(library, &target, window, 0), kUidriveSuccess);
}

TEST_F(TargetTextTest, WaitsHoldWhenTheFieldChangesAndRunOutOtherwise) {
  const auto field = addField(u"alt", u"");
  // The new value appears at 40 ms, inside the wait of 100, so the wait must end between the two.
  desktop.clock().at(40, [&] { desktop.setElementValue(field, u"neu"); });
  EXPECT_EQ(waitForFieldChange(library, &target, window, u"alt", 100), kUidriveSuccess);
  EXPECT_GE(desktop.clock().nowMs(), 40);
  EXPECT_LT(desktop.clock().nowMs(), 100);

  const std::int64_t start = desktop.clock().nowMs();
  EXPECT_EQ(waitForTargetContainsText(library, &target, window, u"nie", 0), kUidriveFailure);
  EXPECT_GE(desktop.clock().nowMs() - start, kDefaultWaitMs);

  // Times for the clock are absolute, and the wait before has moved it on, so the 20 ms are added
  // to the present time.
  desktop.clock().at(desktop.clock().nowMs() + 20, [&] { desktop.setElementValue(field, u""); });
  EXPECT_EQ(waitForFieldEmpty(library, &target, window, 100), kUidriveSuccess);
  EXPECT_EQ(waitForTargetContainsPartialText(library, &target, window, nullptr, 10),
            kUidriveInvalidParameter);
}

TEST(WaitUntilTest, TheConditionIsAskedAtOnceAndEveryPauseUntilTheTimeOut) {
  desktop_sim::Desktop desktop;
  desktop.clock().useVirtualTime(kWallStartMs);
  SimPlatform platform{desktop};
  int asked = 0;
  // The comma counts the question and then answers false. With a pause of 5, for example, it would
  // be asked at 0 and 5 but not again at 10, which makes 10 / 5 = 2.
  EXPECT_FALSE(waitUntil(platform, 10, [&] { return ++asked, false; }));
  EXPECT_EQ(asked, 10 / kPollPauseMs);
  asked = 0;
  EXPECT_TRUE(waitUntil(platform, 10, [&] { return ++asked == 1; }));
  // The first wait used exactly its 10 ms. The second was fulfilled at the first question and must
  // not have added a pause.
  EXPECT_EQ(desktop.clock().nowMs(), 10);
}

}  // namespace
}  // namespace uidrive::test
