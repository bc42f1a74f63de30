// The clipboard: text with read-back, the HTML version beside it, retries and clean failure.
#include "native/uidrive/clipboard/clipboard_access.h"

#include "native/uidrive/clipboard/cf_html.h"
#include "tests/uidrive/sim_fixture.h"

namespace uidrive::test {
namespace {

// Every test starts with a text and an HTML version on the clipboard, so it shows whether a call
// replaced the old content, emptied it or left it alone. The setters answer 0 for success, -2 for
// null arguments and -3 when a step fails, and each failure writes one line to the log. The number
// of live memory blocks shows who owns what: blocks the clipboard took stay alive, and the setter
// has to free the others.
class ClipboardTest : public SimFixture {
protected:
  void SetUp() override {
    openLog();
    desktop.setClipboard(u"vorher", "<i>vorher</i>");
  }
  // For calls that must fail before the clipboard is emptied: both old formats are there and
  // nothing was left open or allocated.
  void expectUnchanged() {
    EXPECT_EQ(desktop.clipboardText(), u"vorher");
    EXPECT_EQ(desktop.clipboardHtml(), "<i>vorher</i>");
    EXPECT_EQ(desktop.memory().liveBlocks(), 2u);  // only the clipboard's own
    EXPECT_FALSE(desktop.clipboard().isOpen());
  }
};

TEST_F(ClipboardTest, TextReplacesTheWholeContentAndIsReadBack) {
  EXPECT_EQ(setClipboardText(platform, log, u"Befund links"), 0);
  EXPECT_EQ(desktop.clipboardText(), u"Befund links");
  // The old HTML has to go with the old text, or a program that prefers HTML would paste "vorher".
  EXPECT_EQ(desktop.clipboardHtml(), std::nullopt);
  EXPECT_EQ(readClipboardText(platform), u"Befund links");
  EXPECT_EQ(setClipboardText(platform, log, u""), 0);  // an empty text is a text
  EXPECT_EQ(desktop.clipboardText(), u"");
  EXPECT_FALSE(desktop.clipboard().isOpen());
  // Success writes nothing to the log.
  EXPECT_EQ(logText(), "");
}

TEST_F(ClipboardTest, TheHtmlDocumentGoesBesideTheText) {
  EXPECT_EQ(setClipboardTextAndHtml(platform, log, u"Akte!", "<b>Akte</b>!"), 0);
  EXPECT_EQ(desktop.clipboardText(), u"Akte!");
  // The caller passes the bare fragment; the header with the offsets is put around it on the way.
  EXPECT_EQ(desktop.clipboardHtml(), buildCfHtml("<b>Akte</b>!"));
  EXPECT_EQ(desktop.memory().liveBlocks(), 2u);
}

TEST_F(ClipboardTest, AClipboardHeldOpenElsewhereIsTriedThreeTimesThenGivenUp) {
  desktop.clipboard().holdOpenElsewhere(true);
  EXPECT_EQ(setClipboardText(platform, log, u"neu"), -3);
  // Three tries have two pauses between them and none after the last.
  EXPECT_EQ(desktop.clock().nowMs(), 2 * kRetryPauseMs);
  std::string expected =
      errorLine("setClipboardText", -3, "Failed to open clipboard after retries");
  EXPECT_EQ(setClipboardTextAndHtml(platform, log, u"neu", "<b>neu</b>"), -3);
  expected += errorLine("setClipboardTextAndHtml", -3, "Failed to open clipboard after retries");
  desktop.clipboard().holdOpenElsewhere(false);
  expectUnchanged();
  EXPECT_EQ(logText(), expected);
}

TEST_F(ClipboardTest, AClipboardReleasedWithinTheRetriesIsTaken) {
  desktop.clipboard().holdOpenElsewhere(true);
  // The hold ends at 6 ms of virtual time. Nothing but the pauses between the tries moves the
  // clock here, so the first try fails and a later one succeeds.
  desktop.clock().at(6, [this] { desktop.clipboard().holdOpenElsewhere(false); });
  EXPECT_EQ(setClipboardText(platform, log, u"neu"), 0);
  EXPECT_EQ(desktop.clipboardText(), u"neu");
}

TEST_F(ClipboardTest, WithoutTheHtmlFormatTheTextIsStillSet) {
  desktop.clipboard().refuseFormatRegistration(true);
  // A missing HTML format is not a failure: the answer is still 0.
  EXPECT_EQ(setClipboardTextAndHtml(platform, log, u"neu", "<b>neu</b>"), 0);
  EXPECT_EQ(desktop.clipboardText(), u"neu");
  EXPECT_EQ(desktop.clipboardHtml(), std::nullopt);
  EXPECT_EQ(desktop.memory().liveBlocks(), 1u);  // the HTML block was freed
}

TEST_F(ClipboardTest, NullArgumentsAreRefusedAndLeaveTheClipboardAlone) {
  EXPECT_EQ(setClipboardText(platform, log, nullptr), -2);
  EXPECT_EQ(setClipboardTextAndHtml(platform, log, u"neu", nullptr), -2);
  EXPECT_EQ(setClipboardTextAndHtml(platform, log, nullptr, "<b>neu</b>"), -2);
  // Nulls are refused before the old content is touched, even when only one of the two arguments
  // is null.
  expectUnchanged();
  EXPECT_EQ(logText(), errorLine("setClipboardText", -2, "Invalid text parameter") +
                           errorLine("setClipboardTextAndHtml", -2, "Invalid parameter") +
                           errorLine("setClipboardTextAndHtml", -2, "Invalid parameter"));
}

// One step that fails, with the message and the number of blocks it must leave behind.
struct FailureCase {
  const char* name;
  bool withHtml;
  std::size_t allocations;  // allocations that succeed before the rest fail
  bool refuseData;
  const char* details;
  std::size_t blocksLeft;  // the clipboard's: still the old content, or emptied
};

class ClipboardFailures : public ClipboardTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClipboardFailures, FreeEveryBlockTheClipboardDidNotTake) {
  const FailureCase& failure = GetParam();
  // Counted from here on, so the blocks that SetUp put on the clipboard don't use up the number.
  desktop.memory().failAllocationsAfter(failure.allocations);
  desktop.clipboard().refuseData(failure.refuseData);
  const int code = failure.withHtml ? setClipboardTextAndHtml(platform, log, u"neu", "<b>neu</b>")
                                    : setClipboardText(platform, log, u"neu");
  EXPECT_EQ(code, -3);
  // Memory is allocated before the clipboard is emptied, so a failed allocation keeps the two old
  // blocks. Refused data comes after the emptying, so the old content is gone, the new blocks are
  // freed and none is left.
  EXPECT_EQ(desktop.memory().liveBlocks(), failure.blocksLeft);
  EXPECT_FALSE(desktop.clipboard().isOpen());
  EXPECT_EQ(logText(), errorLine(failure.withHtml ? "setClipboardTextAndHtml" : "setClipboardText",
                                 -3, failure.details));
}

// Nine allocations are more than a call needs, so there only the refused data fails. In HtmlMemory
// the text block succeeds and the HTML block fails; the count of 2 shows that the text block was
// freed too.
INSTANTIATE_TEST_SUITE_P(
    Steps, ClipboardFailures,
    ::testing::Values(
        FailureCase{"TextMemory", false, 0, false, "Failed to allocate global memory", 2},
        FailureCase{"TextData", false, 9, true, "Failed to set clipboard data", 0},
        FailureCase{"HtmlTextMemory", true, 0, false, "Failed to allocate global memory (text)", 2},
        FailureCase{"HtmlMemory", true, 1, false, "Failed to allocate global memory (html)", 2},
        FailureCase{"HtmlTextData", true, 9, true, "Failed to set unicode clipboard data", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uidrive::test
