// Picking a window by the user's click and describing a window, through the loaded library.
#include "tests/uidrive/exports_fixture.h"
#include "tests/uidrive/sim_fixture.h"

namespace uidrive::test {
namespace {

// The virtual-key code of the left mouse button: the press is given as key state, not as a mouse
// event.
constexpr int kLeftButton = 0x01;

void* argumentOf(desktop_sim::Handle window) {
  return reinterpret_cast<void*>(window);
}

using WindowInfoOf = std::int32_t (*)(void*, NativeWindowInfo*);

// Without an image the process has no path to read, the case that must answer Unknown.
struct ImageCase {
  std::optional<std::u16string> image;
  std::u16string processName;
};

class WindowInfoTest : public ExportsTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(WindowInfoTest, GivesTheTitleAndTheImageFileName) {
  const auto info = exportOf<WindowInfoOf>("getWindowInfo");
  const auto window = desktop.addWindow({.title = u"Praxis - Akte", .processId = 42});
  if (GetParam().image) desktop.setProcessImage(42, *GetParam().image);

  NativeWindowInfo record{};
  // A mark in the name field, so a call that left the field untouched would not pass.
  record.processName[0] = u'x';
  ASSERT_EQ(info(argumentOf(window), &record), kUidriveSuccess);
  EXPECT_EQ(std::u16string(record.title), u"Praxis - Akte");
  EXPECT_EQ(std::u16string(record.processName), GetParam().processName);
  EXPECT_EQ(record.hwnd, window);
}

// A full path is cut to what follows its last backslash, and a bare file name stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Images, WindowInfoTest,
    ::testing::Values(ImageCase{u"C:\\Programme\\Praxis\\praxis.exe", u"praxis.exe"},
                      ImageCase{u"praxis.exe", u"praxis.exe"},
                      ImageCase{std::nullopt, u"Unknown"}));  // a process that may not be opened

TEST_F(ExportsTest, WindowInfoRefusesANullWindowOrRecordAndCutsALongTitle) {
  const auto info = exportOf<WindowInfoOf>("getWindowInfo");
  const auto window = desktop.addWindow({.title = std::u16string(300, u'T')});
  NativeWindowInfo record{};
  EXPECT_EQ(info(nullptr, &record), kUidriveInvalidParameter);
  EXPECT_EQ(info(argumentOf(window), nullptr), kUidriveInvalidParameter);

  ASSERT_EQ(info(argumentOf(window), &record), kUidriveSuccess);
  // Of 300 characters 255 remain. Building the string from the record reads up to the terminator,
  // so the cut must leave one in place.
  EXPECT_EQ(std::u16string(record.title), std::u16string(255, u'T'));
}

TEST_F(ExportsTest, AClickOnAChildControlOfAnOwnedPopupPicksTheTopLevelOwner) {
  const auto pick = exportOf<void* (*)()>("findWindowByClick");
  // The point (130, 130) lies in all three: the main window, the popup and the field, which has a
  // window of its own. The pick has to climb from the field to the popup and on to its owner, so
  // answering with the window directly under the cursor would fail.
  const auto main = desktop.addWindow({.title = u"Praxis"});
  desktop.setWindowBounds(main, {0, 0, 800, 600});
  const auto popup = desktop.addWindow({.title = u"Auswahl", .owner = main});
  desktop.setWindowBounds(popup, {100, 100, 400, 300});
  desktop.addElement(popup, {.controlType = desktop_sim::kEditControlType,
                             .automationId = u"feld",
                             .bounds = {120, 120, 300, 140},
                             .ownWindow = true});
  desktop.setCursorPos(130, 130);
  // The pick blocks until a press, so the press is scheduled beforehand and happens at 250 ms of
  // virtual time, while the call waits.
  desktop.clock().at(250, [this] { desktop.setKeyDown(kLeftButton, true); });

  EXPECT_EQ(pick(), argumentOf(main));
  EXPECT_EQ(desktop.clock().nowMs(), 250);  // it waited for the press, no longer
}

TEST_F(ExportsTest, APickWithoutAPressOrOverNoWindowAnswersNull) {
  const auto pick = exportOf<void* (*)()>("findWindowByClick");
  // With no press the wait must end by itself; it runs on virtual time, so the test does not sit
  // through it.
  EXPECT_EQ(pick(), nullptr);

  // Now there is a press, but no window lies at this point.
  desktop.setCursorPos(5000, 5000);
  desktop.setKeyDown(kLeftButton, true);
  EXPECT_EQ(pick(), nullptr);
}

}  // namespace
}  // namespace uidrive::test
