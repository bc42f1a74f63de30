// uidrive_native loaded by file name and driven through its exports on the simulated desktop.
#include "tests/uidrive/export_names.h"
#include "tests/uidrive/exports_fixture.h"
#include "tests/uidrive/input_log_text.h"
#include "tests/uidrive/sim_fixture.h"

#include <cstdlib>
#include <functional>

namespace uidrive::test {
namespace {

using Status = std::int32_t (*)();

// EXPECT rather than ASSERT, so one run reports every missing name.
TEST_F(ExportsTest, EveryExportIsFoundByItsName) {
  for (const char* name : kExportNames) EXPECT_NE(exportAddress(name), nullptr) << name;
}

TEST_F(ExportsTest, AClickOnTheSecondOfTwoEditsThenTypingFillsThatEdit) {
  const auto window = desktop.addWindow({.title = u"Akte", .className = u"TMain"});
  desktop.setWindowBounds(window, {0, 0, 640, 480});
  // Each edit is 24 high, so the two span 20 to 44 and 60 to 84 and do not overlap.
  const auto addEdit = [&](const std::u16string& id, int top) {
    return desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                                       .className = u"Edit",
                                       .automationId = id,
                                       .value = u"",
                                       .bounds = {20, top, 300, top + 24}});
  };
  const auto first = addEdit(u"anamnese", 20);
  const auto second = addEdit(u"befund", 60);
  // The focus starts on the other edit, so the typing reaches the second one only if the click
  // moved it.
  desktop.focusElement(first);

  desktop.setCursorPos(100, 70);
  desktop.sendMouseInput(desktop_sim::MouseButtonEvent::leftDown);
  desktop.sendMouseInput(desktop_sim::MouseButtonEvent::leftUp);
  // The second argument is the pause between characters in milliseconds, which puts the three keys
  // at 0, 3 and 6.
  EXPECT_EQ(exportOf<std::int32_t (*)(const char16_t*, std::int32_t)>("sendKeySequence")(u"abc", 3),
            0);

  EXPECT_EQ(*desktop.element(second)->spec.value, u"abc");
  EXPECT_EQ(*desktop.element(first)->spec.value, u"");
  const std::vector<desktop_sim::InputRecord> log = desktop.inputLog();
  // Two mouse records and a down and an up for each of three characters; lower-case letters need
  // no Shift.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].kind, desktop_sim::InputRecord::Kind::leftDown);
  EXPECT_EQ(log[0].element, second);
  for (std::size_t i = 2; i < log.size(); ++i) EXPECT_EQ(log[i].element, second);
  EXPECT_EQ(keyEventsText(log, true), "@0 A+ @0 A- @3 B+ @3 B- @6 C+ @6 C-");
}

TEST_F(ExportsTest, EscapeHeldFromTheStartCancelsWithinOnePollAndStaysCancelled) {
  const auto start = exportOf<void (*)()>("startCancelMonitor");
  const auto stop = exportOf<void (*)()>("stopCancelMonitor");
  const auto cancelled = exportOf<bool (*)()>("isCancelled");
  // 27 is the virtual-key code of Escape. It is down before the monitor starts, so the first poll
  // must already see it.
  desktop.setKeyDown(27, true);
  start();
  // Settling lets the monitor do its due work without moving the time, which is why the clock
  // still reads 0 below.
  desktop.clock().settle();
  EXPECT_TRUE(cancelled());
  EXPECT_EQ(desktop.clock().nowMs(), 0);

  desktop.clock().advance(3000);
  stop();
  exportOf<void (*)()>("cleanupAutomation")();
  // Neither stopping the monitor nor cleaning up the library takes the cancellation back; the next
  // start does.
  EXPECT_TRUE(cancelled());

  // The key has to come up before the restart, or the new monitor would find it held and cancel
  // again.
  desktop.setKeyDown(27, false);
  start();
  EXPECT_FALSE(cancelled());
  stop();
}

TEST_F(ExportsTest, TheActionLineOfAGivenTimeIsUtcInSingleBytes) {
  const TempFolder folder;
  const std::filesystem::path path = folder.path() / "automation_execution.log";
  exportOf<void (*)(const char16_t*)>("initializeLog")(path.u16string().c_str());
  const auto logAt = exportOf<void (*)(const char16_t*, std::int32_t, std::int32_t, std::int64_t)>(
      "logActionWithTimestamp");
  // The time is in milliseconds since 1970: 1'719'835'200 seconds are 2024-07-01 12:00:00 UTC, and
  // the remaining 123 become the fraction.
  logAt(u"pasteToTarget Befund ä", -4, 0, 1'719'835'200'123);
  // A null action writes no line, neither here nor through logAction: the comparison below covers
  // the whole file, which holds just the first call's line. The ä appears there as the one byte
  // E4, where UTF-8 would need two.
  logAt(nullptr, 0, 0, 0);
  exportOf<void (*)(const char16_t*, std::int32_t, std::int32_t)>("logAction")(nullptr, 0, 0);
  EXPECT_EQ(fileBytes(path),
            "2024-07-01 12:00:00.123 - pasteToTarget Befund \xE4 | Result: -4 | Duration: 0ms\r\n");

  exportOf<void (*)()>("cleanupAutomation")();  // closes the log
  logAt(u"after cleanup", 0, 0, 0);
  EXPECT_EQ(fileBytes(path).find("after cleanup"), std::string::npos);
}

TEST_F(ExportsTest, ATwelveByteFragmentIsPutWithItsOffsets) {
  const auto set =
      exportOf<std::int32_t (*)(const char16_t*, const char*)>("setClipboardTextAndHtml");
  EXPECT_EQ(set(u"Akte!", "<b>Akte</b>!"), 0);
  // A missing HTML format becomes an empty string, so it fails the comparison instead of throwing.
  const std::string document = desktop.clipboardHtml().value_or("");
  // The header is 105 bytes long, so StartHTML is 105. The fragment runs from 139 to 151, its 12
  // bytes, with 34 bytes of wrapping on either side: 105 + 34 + 12 + 34 = 185, the end and the
  // full size. Ten digits for each offset keep the header's length the same whatever the numbers
  // are.
  EXPECT_EQ(document.substr(0, 105),
            "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000185\r\n"
            "StartFragment:0000000139\r\nEndFragment:0000000151\r\n");
  EXPECT_EQ(document.size(), 185u);
  EXPECT_EQ(desktop.clipboardText(), u"Akte!");
}

TEST_F(ExportsTest, AClipboardHeldOpenAnswersMinusThreeWithItsLine) {
  const TempFolder folder;
  const std::filesystem::path path = folder.path() / "automation_execution.log";
  exportOf<void (*)(const char16_t*)>("initializeLog")(path.u16string().c_str());
  desktop.setClipboard(u"vorher");
  desktop.clipboard().holdOpenElsewhere(true);
  EXPECT_EQ(exportOf<std::int32_t (*)(const char16_t*)>("setClipboardText")(u"neu"), -3);
  // The clipboard never opened, so the earlier text must still be there.
  EXPECT_EQ(desktop.clipboardText(), u"vorher");
  const std::string line = fileBytes(path);
  EXPECT_NE(line.find(" ERROR setClipboardText Code:-3 Details:Failed to open clipboard after "
                      "retries\r\n"),
            std::string::npos);
  // The first line break is also the last byte, so the retries add no lines of their own.
  EXPECT_EQ(line.find('\n'), line.size() - 1);  // one line
}

// An export without arguments and the events it must send, in the notation of keyEventsText.
struct ChordCase {
  const char* name;
  const char* events;
};

class Chords : public ExportsTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(Chords, SendTheirEventsInOneCall) {
  EXPECT_EQ(exportOf<Status>(GetParam().name)(), 0);
  EXPECT_EQ(keyEventsText(desktop.inputLog()), GetParam().events);
  // From here on no input call is accepted, so the same export must answer -3. The events were
  // compared before this, while the log held just the first call.
  desktop.refuseInputAfter(0);
  EXPECT_EQ(exportOf<Status>(GetParam().name)(), -3);
}

// Modifiers come up in the reverse of the order they went down. The export's name also names the
// test, which works because GoogleTest wants unique names of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Exports, Chords,
    ::testing::Values(
        ChordCase{"sendAltA", "Alt+ A+ A- Alt-"}, ChordCase{"sendAltB", "Alt+ B+ B- Alt-"},
        ChordCase{"sendAltD", "Alt+ D+ D- Alt-"}, ChordCase{"sendAltE", "Alt+ E+ E- Alt-"},
        ChordCase{"sendAltP", "Alt+ P+ P- Alt-"}, ChordCase{"sendAltT", "Alt+ T+ T- Alt-"},
        ChordCase{"sendAltZ", "Alt+ Z+ Z- Alt-"}, ChordCase{"sendCtrlA", "Ctrl+ A+ A- Ctrl-"},
        ChordCase{"sendCtrlL", "Ctrl+ L+ L- Ctrl-"}, ChordCase{"sendCtrlN", "Ctrl+ N+ N- Ctrl-"},
        ChordCase{"sendCtrlQ", "Ctrl+ Q+ Q- Ctrl-"}, ChordCase{"sendCtrlS", "Ctrl+ S+ S- Ctrl-"},
        ChordCase{"sendCtrlV", "Ctrl+ V+ V- Ctrl-"},
        ChordCase{"sendCtrlAltN", "Ctrl+ Alt+ N+ N- Alt- Ctrl-"},
        ChordCase{"sendCtrlShiftF3", "Ctrl+ Shift+ F3+ F3- Shift- Ctrl-"},
        ChordCase{"sendShiftF2", "Shift+ F2+ F2- Shift-"},
        ChordCase{"sendShiftF4", "Shift+ F4+ F4- Shift-"},
        ChordCase{"sendShiftInsert", "Shift+ Insert+ Insert- Shift-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportsTest, InitialisationIsOnceAndTheCleanupBalancesCom) {
  const auto initialize = exportOf<Status>("initializeAutomation");
  EXPECT_EQ(initialize(), 0);
  // The second call succeeds without initialising COM again, so the count stays at 1 and a single
  // cleanup is enough to leave the apartment.
  EXPECT_EQ(initialize(), 0);
  EXPECT_EQ(desktop.com().initializations(), 1);
  EXPECT_EQ(desktop.com().liveAutomationObjects(), 1u);
  exportOf<void (*)()>("cleanupAutomation")();
  EXPECT_EQ(desktop.com().apartment(), desktop_sim::Apartment::none);
  EXPECT_EQ(desktop.com().liveAutomationObjects(), 0u);

  // When the automation object cannot be created, the call answers -3 and must also undo its own
  // COM initialisation: the apartment is none again without a cleanup in between.
  desktop.com().refuseAutomationCreation(true);
  EXPECT_EQ(initialize(), -3);
  // The default window is stored whatever the initialisation answered.
  exportOf<void (*)(void*)>("setTargetWindow")(reinterpret_cast<void*>(0x10010));
  EXPECT_EQ(desktop.com().apartment(), desktop_sim::Apartment::none);
}

TEST_F(ExportsTest, FocusDelayAndReleaseAnswerForTheirArguments) {
  const auto focus = exportOf<std::int32_t (*)(void*)>("ensureWindowFocus");
  const auto window = desktop.addWindow({.title = u"Praxis"});
  // Takes the foreground from the first window, so the focus call has something to do.
  desktop.addWindow({.title = u"Kalender"});
  EXPECT_EQ(focus(nullptr), -2);
  EXPECT_EQ(focus(reinterpret_cast<void*>(window)), 0);
  EXPECT_EQ(desktop.foreground(), window);

  const auto delay = exportOf<void (*)(std::int32_t)>("delay");
  delay(0);
  delay(-7);
  delay(20);
  // Counted from the start of the test, so the total includes the time spent in ensureWindowFocus
  // as well as the delays.
  EXPECT_EQ(desktop.clock().nowMs(), 120);

  const auto release = exportOf<void (*)(char16_t*)>("freeTextResult");
  release(nullptr);
  // The block comes from malloc because the export releases text on the C heap; memory from new
  // would not match.
  release(static_cast<char16_t*>(std::malloc(8)));

  EXPECT_EQ(exportOf<std::int32_t (*)(std::int32_t)>("sendKey")(0), -2);
  EXPECT_EQ(
      exportOf<std::int32_t (*)(const char16_t*, std::int32_t)>("sendKeySequence")(nullptr, 1), -2);
}

}  // namespace
}  // namespace uidrive::test
