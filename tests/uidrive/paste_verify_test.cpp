// Pasting into targets with and without verification, and the copy-back verification.
#include "native/uidrive/paste/copy_back.h"
#include "native/uidrive/paste/paste_to_target.h"
#include "tests/uidrive/library_fixture.h"

#include <algorithm>

namespace uidrive::test {
namespace {

class PasteVerifyTest : public LibraryFixture {
protected:
  // A field that takes no paste itself: what it shows is scripted on the clock.
  desktop_sim::ElementId addScriptedField(std::u16string value) {
    // Being read-only, the field ignores the paste keys, so its value changes just when a test
    // calls setElementValue. That lets a test choose both the moment and the result of a paste.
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
  // The change is scheduled before the call, as the paste runs on this thread and its waiting is
  // what moves the virtual clock. It therefore falls inside the wait, and success must come at 30
  // ms or later but before the limit of 150.
  desktop.clock().at(30, [&] { desktop.setElementValue(field, u"Befund links"); });

  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveSuccess);
  EXPECT_GE(desktop.clock().nowMs(), 30);
  EXPECT_LT(desktop.clock().nowMs(), 150);
  EXPECT_EQ(logCount("Befund"), 0u);  // the text itself never reaches the log
  // The log gives the length in place of the text: "Befund links" counts 12.
  EXPECT_EQ(logCount("Clipboard text retrieved: 12 characters"), 1u);
}

// "Befund links" has 12 code units: its second half is " links". Only a change counts: a value
// that already showed the text before the keys went proves nothing.
TEST_F(PasteVerifyTest, AValueThePasteChangedToHoldTheSecondHalfOrAPartOfTheTextVerifies) {
  // Without a value in after, no change is scheduled and the field keeps showing before until the
  // wait runs out.
  struct Case {
    const char* name;
    std::u16string before;
    std::optional<std::u16string> after;
    int code;
  };
  // Two examples of the rule: "Befund" is itself a piece of "Befund links" and passes, while
  // "Befund rechts" neither holds " links" nor is a piece of the text and fails. In the 12:00 case
  // the field did change, but what arrived is " 12:00", which is not the paste.
  const Case cases[] = {
      {"never shows a value", u"", std::nullopt, kUidriveFailure},
      {"already there, nothing arrives", u"Befund links", std::nullopt, kUidriveFailure},
      {"already there, the paste arrives", u"Befund links", u"Befund linksBefund links",
       kUidriveSuccess},
      {"a blank the text contains", u" ", std::nullopt, kUidriveFailure},
      {"a blank, then the paste", u" ", u" Befund links", kUidriveSuccess},
      {"a part of the text", u"", u"Befund", kUidriveSuccess},
      {"whole text after other text", u"Alt", u"Alt Befund links", kUidriveSuccess},
      {"second half after other text", u"", u"Kein Befund links", kUidriveSuccess},
      {"first half and something else", u"", u"Befund rechts", kUidriveFailure},
      {"the text, then something else", u"Befund links", u"Befund links 12:00", kUidriveFailure},
      {"before text that repeats its start", u"Befund", u"Befund linksBefund", kUidriveSuccess},
      {"all replaced, by the old text's end", u"Alter Befund links", u"Befund links",
       kUidriveSuccess},
  };
  for (const Case& c : cases) {
    // Each case starts from a new desktop, because the change is set for the absolute time 10 and
    // the bounds below count from zero. Virtual time, the window and its bounds have to be set up
    // again after the reset.
    desktop.reset();
    desktop.clock().useVirtualTime(kWallStartMs);
    window = desktop.addWindow({.title = u"Akte", .className = u"TMain"});
    desktop.setWindowBounds(window, {0, 0, 800, 600});
    const auto field = addScriptedField(c.before);
    desktop.setClipboard(u"Befund links");
    if (c.after) desktop.clock().at(10, [&] { desktop.setElementValue(field, *c.after); });

    // A wait of 0 does not mean no wait: the failing cases below show that at least 150 ms pass
    // before the answer.
    EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 0), c.code) << c.name;
    if (c.code == kUidriveFailure) {
      EXPECT_GE(desktop.clock().nowMs(), 150) << c.name;
    } else {
      EXPECT_GE(desktop.clock().nowMs(), 10) << c.name;
    }
    // The next case describes a new element with the same target, so whatever was cached for this
    // one has to go first.
    library.cache().clear(library.log());
  }
}

// A practice system that handles its keys late: the paste is proven only once its keys have
// arrived, also into a field that already held the text (a resend). Keys later than the wait
// fail it, and the paste still lands afterwards.
TEST_F(PasteVerifyTest, LateKeysIntoAPrefilledFieldVerifyOnlyOnceTheyArrived) {
  struct Case {
    const char* name;
    std::u16string shown;
    std::u16string text;
    std::int64_t delayMs;
    int code;
  };
  // The wait is 150 ms, so keys at 60 arrive in time and keys at 400 do not. In the last case the
  // field's "\n" is already a piece of the text, which would pass at once if the value before the
  // keys were not taken into account.
  const Case cases[] = {
      {"a resend, keys within the wait", u"Befund links", u"Befund links", 60, kUidriveSuccess},
      {"a resend, keys after the wait", u"Befund links", u"Befund links", 400, kUidriveFailure},
      {"a line break the text holds", u"\n", u"Befund\nlinks", 60, kUidriveSuccess},
  };
  for (const Case& c : cases) {
    const auto field = addEdit(window, u"befund", {10, 10, 210, 30}, c.shown);
    desktop.setClipboard(c.text);
    desktop.setKeyDeliveryDelay(c.delayMs);
    const std::int64_t sent = desktop.clock().nowMs();

    EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), c.code) << c.name;
    // A success may not come before the keys do, and a failure may not come before the wait is
    // used up: the bound is 60 for a delay of 60, and 150 for a delay of 400.
    EXPECT_GE(desktop.clock().nowMs() - sent, std::min<std::int64_t>(c.delayMs, 150)) << c.name;
    // Moving on by the full delay makes sure that keys still under way after a failed verification
    // have landed before the value is read.
    desktop.clock().advance(c.delayMs);
    // The paste is inserted behind the old content, so a resend leaves the text in the field
    // twice.
    EXPECT_EQ(valueOf(field), c.shown + c.text) << c.name;
    desktop.removeElement(field);
    library.cache().clear(library.log());
  }
}

// Controls that take a paste in their own way: each paste arrives as well as the control allows,
// and neither export calls that a failure.
TEST_F(PasteVerifyTest, ControlsThatReshapeOrHideTheTextStillTakeThePaste) {
  const std::u16string text = u"Zeile eins\r\nZeile zwei";
  struct Case {
    const char* name;
    desktop_sim::ElementSpec control;
    int verified;
    std::u16string shown;
  };
  // The plain edit from which the three controls are made; each copy changes a single trait, so a
  // differing result comes from that trait.
  const desktop_sim::ElementSpec edit{.controlType = desktop_sim::kEditControlType,
                                      .className = u"Edit",
                                      .automationId = u"befund",
                                      .value = u"",
                                      .bounds = {10, 10, 210, 30},
                                      .ownWindow = true};
  // This control keeps the CR LF as a lone CR, so the verification has to treat the two kinds of
  // line break as equal to find the text.
  auto richText = edit;
  richText.carriageReturnBreaks = true;
  // "Zeile eins" is exactly ten characters. The cut value passes because it is a piece of the
  // pasted text.
  auto limited = edit;
  limited.maxLength = 10;
  // With no value to read, the verifying paste cannot prove anything and answers failure, whereas
  // the direct paste answers success without such proof.
  auto valueless = edit;
  valueless.value = std::nullopt;
  const Case cases[] = {
      {"rich text", richText, kUidriveSuccess, u"Zeile eins\rZeile zwei"},
      {"ten characters at most", limited, kUidriveSuccess, u"Zeile eins"},
      {"no value", valueless, kUidriveFailure, u"<none>"},
  };
  for (const Case& c : cases) {
    // Mode 0 replaces and mode 1 inserts. On an empty field both must show the same, so each run
    // gets a new element; otherwise the second would add to the first one's text.
    for (const int mode : {0, 1}) {
      const auto field = desktop.addElement(window, c.control);
      EXPECT_EQ(pasteToTargetDirect(library, &target, window, text.c_str(), mode), kUidriveSuccess)
          << c.name << ", mode " << mode;
      EXPECT_EQ(valueOf(field), c.shown) << c.name << ", mode " << mode;
      desktop.removeElement(field);
    }
    const auto field = desktop.addElement(window, c.control);
    desktop.setClipboard(text);
    EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), c.verified) << c.name;
    EXPECT_EQ(valueOf(field), c.shown) << c.name;
    desktop.removeElement(field);
    library.cache().clear(library.log());
  }
  // Nine pastes run above, three per control, and just the verifying one into the control without
  // a value reads null on its first poll.
  EXPECT_EQ(logCount("getInputTargetText returned null (poll #1)"), 1u);
}

TEST_F(PasteVerifyTest, ARealPasteIntoAnEditVerifiesAndEscapeStopsTheWait) {
  const auto field = addEdit(window, u"befund", {10, 10, 210, 30});
  desktop.setClipboard(u"Befund links");
  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveSuccess);
  EXPECT_EQ(valueOf(field), u"Befund links");

  // 27 is the virtual key code of Escape. The key is down before the monitor starts, and the clock
  // settles before the paste, so the cancel is already pending when the paste begins.
  desktop.setKeyDown(27, true);
  library.monitor().start();
  desktop.clock().settle();
  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveCancelled);
  library.monitor().stop();
  // The cancel surfaces in the click that comes before the paste keys, which is why the log names
  // clickTarget with -4.
  EXPECT_EQ(logCount("clickTarget failed with code: -4"), 1u);
}

// Its lines say how many events SendInput inserted, and the clipboard text's own length and
// middle (here 22 code units with a CR LF, which the comparison folds to one).
TEST_F(PasteVerifyTest, ItsLinesGiveTheInsertedEventsAndTheTextsOwnLength) {
  addEdit(window, u"befund", {10, 10, 210, 30});
  desktop.setClipboard(u"Zeile eins\r\nZeile zwei");
  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveSuccess);
  // 10 + 2 + 10 units make 22, and half of that is 11. Measured after folding the CR LF, the line
  // would say 21 and 10.
  EXPECT_EQ(logCount("Expected text length: 22, partial start index: 11"), 1u);

  library.cache().clear(library.log());
  // The click uses up both permitted events, so it succeeds, and the four events of the paste
  // shortcut are refused together: 4 expected, 0 inserted.
  desktop.refuseInputAfter(2);  // the click's button down and up, then nothing
  EXPECT_EQ(pasteToTargetWithVerifyEx(library, &target, window, 150), kUidriveFailure);
  EXPECT_EQ(logCount("SendInput failed - expected 4, got: 0"), 1u);
}

TEST_F(PasteVerifyTest, TheDirectPasteReplacesOrInsertsAndAnswersSuccessEitherWay) {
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
    std::u16string shown;
  };
  // Mode 1 inserts at the end of "alt ", giving "alt neu"; 0 and -1 both replace. The read-only
  // control keeps its old value and the answer is still success, so this export's success does not
  // prove that the text arrived.
  const Case cases[] = {{"replace", false, 0, u"neu"},
                        {"replace, any other mode", false, -1, u"neu"},
                        {"insert", false, 1, u"alt neu"},
                        {"ignored by the control", true, 0, u"alt "}};
  for (const Case& c : cases) {
    const auto field = control(c.readOnly);
    EXPECT_EQ(pasteToTargetDirect(library, &target, window, u"neu", c.mode), kUidriveSuccess)
        << c.name;
    EXPECT_EQ(valueOf(field), c.shown) << c.name;
    desktop.removeElement(field);
  }
  // No field is left at this point. The null text and the zero window are still answered as
  // invalid parameters, so they are checked before the target is searched; with valid arguments
  // the search itself fails.
  EXPECT_EQ(pasteToTargetDirect(library, &target, window, nullptr, 0), kUidriveInvalidParameter);
  EXPECT_EQ(pasteToTargetDirect(library, &target, 0, u"neu", 0), kUidriveInvalidParameter);
  EXPECT_EQ(pasteToTargetDirect(library, &target, window, u"neu", 0), kUidriveNotFound);
}

TEST_F(PasteVerifyTest, TheSimplePasteNeedsOnlyAWindow) {
  const auto field = addEdit(window, u"befund", {10, 10, 210, 30});
  desktop.focusElement(field);
  desktop.setClipboard(u"Text");
  EXPECT_EQ(pasteToTargetSimple(library, &target, 0), kUidriveInvalidParameter);
  // The zero window is refused before any input is sent. Otherwise the clipboard text could land
  // in whichever field has the focus.
  EXPECT_TRUE(desktop.inputLog().empty());
  EXPECT_EQ(pasteToTargetSimple(library, &target, window), kUidriveSuccess);
  EXPECT_EQ(valueOf(field), u"Text");
}

TEST_F(PasteVerifyTest, CopyBackComparesTheFocusedFieldsCopyTolerantly) {
  // The doubled blank and the trailing line break differ from the expected text on purpose: the
  // comparison has to ignore both.
  const auto field = addEdit(window, u"befund", {10, 10, 210, 30}, u"Befund  links\n");
  desktop.focusElement(field);
  EXPECT_EQ(verifySimple(library, u"Befund links", window), kUidriveSuccess);
  EXPECT_GE(desktop.clock().nowMs(), 150);
  EXPECT_EQ(logCount("  Match: TRUE"), 1u);
  EXPECT_EQ(logCount("Befund"), 0u);

  // The first check has copied the matching text, so an empty field must not pass on the strength
  // of that earlier copy.
  desktop.setElementValue(field, u"");
  EXPECT_EQ(verifySimple(library, u"Befund links", window), kUidriveFailure);
  EXPECT_EQ(verifySimple(library, u"Befund links", 0), kUidriveInvalidParameter);
}

// A verify step whose text is empty for this consultation (an empty placeholder) passes, on an
// empty field as on one with text.
TEST_F(PasteVerifyTest, NothingExpectedMatchesAnyField) {
  const auto field = addEdit(window, u"befund", {10, 10, 210, 30});
  desktop.focusElement(field);
  for (const std::u16string shown : {u"", u" \n", u"Befund links"}) {
    desktop.setElementValue(field, shown);
    // Blanks, line breaks and braces do not survive normalising, so each of the three counts as
    // nothing expected, just like the empty text.
    for (const char16_t* expected : {u"", u" \r\n", u"{}"}) {
      EXPECT_EQ(verifySimple(library, expected, window), kUidriveSuccess)
          << std::string(shown.begin(), shown.end());
    }
  }
}

TEST(CopyMatchTest, EitherNormalisedTextMustHoldTheOther) {
  struct Case {
    std::u16string copy;
    std::u16string expected;
    bool match;
  };
  // Blanks and ASCII case are dropped: "Größe: 1,80 m!" and "größe:1,80m!" both become
  // "größe:1,80m!". Umlauts are kept as they are; if they were removed, "Ärztin" and "ärztin"
  // would both become "rztin" and match. An empty copy would be contained in every text, so it
  // needs its own refusal when something is expected, while an empty expected text matches
  // whatever was copied.
  const Case cases[] = {
      {u"Befund\nlinks", u"Befund links", true},
      {u"befund links, oben", u"BEFUND LINKS", true},
      {u"Befund", u"Befund links", true},  // a field that cut the text short
      {u"Befund rechts", u"Befund links", false},
      {u" \r\n ", u"Befund", false},  // a blank field is not the text
      {u"Befund", u" \n", true},      // nothing to look for
      {u"Befund", u"", true},         // a placeholder empty in this consultation
      {u" ", u"", true},
      {u"Жалоба", u"Жалоба", true},   // nothing survives normalising
      {u"Ärztin", u"ärztin", false},  // umlauts keep their case
      {u"Größe: 1,80 m!", u"größe:1,80m!", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(copyMatches(c.copy, c.expected), c.match)
        << std::string(c.copy.begin(), c.copy.end());
}

}  // namespace
}  // namespace uidrive::test
