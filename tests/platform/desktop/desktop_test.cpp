/*
 * Runs the Desktop wrapper against a simulated native desktop. Each test sets up or changes state
 * on the simulation and reads it through the wrapper, or acts through the wrapper and looks at the
 * simulation, so both directions of every call are covered. Refusals come back as values: false,
 * an empty text, or 0 for a hotkey id or an overlay window.
 */
#include "app/platform/desktop/desktop.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "native/desktop_sim/desktop_sim.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The simulation must stay declared first: the wrapper is built on it and has to be destroyed
// before it.
class DesktopTest : public ::testing::Test {
protected:
  desktop_sim::Desktop sim;
  Desktop desktop{createSimulatedNativeDesktop(sim)};
};

TEST_F(DesktopTest, WindowsComeTopmostFirstWithTheirTextsAndProcess) {
  sim.setProcessImage(7, uR"(C:\Programme\Praxis\praxis.exe)");
  // The title mixes a dash, Nordic letters and an emoji that takes two UTF-16 units, so a
  // conversion that loses or splits characters shows.
  const auto first =
      sim.addWindow({.title = u"Akte – Ærø 😀", .className = u"TMain", .processId = 7});
  const auto second = sim.addWindow({.title = u"Kalender", .className = std::u16string(300, u'K')});

  EXPECT_EQ(desktop.topLevelWindows(), (QList<WindowHandle>{second, first}));
  EXPECT_EQ(desktop.title(first), QStringLiteral("Akte – Ærø 😀"));
  EXPECT_EQ(desktop.className(second).size(), 256);  // what GetClassNameW reads at most
  EXPECT_EQ(desktop.processImagePath(desktop.processId(first)),
            QStringLiteral(R"(C:\Programme\Praxis\praxis.exe)"));
  // No image was set for the second window's process, so its path is empty.
  EXPECT_EQ(desktop.processImagePath(desktop.processId(second)), QString());

  sim.raise(first);
  EXPECT_EQ(desktop.topLevelWindows().front(), first);
  sim.closeWindow(first);
  EXPECT_FALSE(desktop.isWindow(first));
  // A handle may outlive its window; asking for the title then gives an empty text.
  EXPECT_EQ(desktop.title(first), QString());
}

TEST_F(DesktopTest, RestoreAndForeground) {
  const auto window = sim.addWindow({.title = u"Praxis"});
  const auto other = sim.addWindow({.title = u"Kalender"});
  sim.setIconic(window, true);
  EXPECT_TRUE(desktop.isIconic(window));
  desktop.restore(window);
  EXPECT_FALSE(desktop.isIconic(window));
  // The window added last holds the foreground until another is activated.
  EXPECT_EQ(sim.foreground(), other);  // restoring does not activate

  EXPECT_TRUE(desktop.setForeground(window));
  EXPECT_EQ(sim.foreground(), window);
  sim.refuseForeground(true);
  EXPECT_FALSE(desktop.setForeground(other));
  sim.setVisible(other, false);
  // The refusal is lifted first, so that being hidden is the only reason left for the next call to
  // fail.
  sim.refuseForeground(false);
  EXPECT_FALSE(desktop.setForeground(other));  // a hidden window never takes the foreground
}

TEST_F(DesktopTest, MaximizeShowsAMinimisedWindowFullSize) {
  const auto window = sim.addWindow({.title = u"Tirva", .iconic = true});
  desktop.maximize(window);
  EXPECT_TRUE(sim.window(window)->spec.maximised);
  EXPECT_FALSE(desktop.isIconic(window));
  // Restoring a maximised window brings it back to its normal size, just as it brings back a
  // minimised one.
  desktop.restore(window);
  EXPECT_FALSE(sim.window(window)->spec.maximised);
}

TEST_F(DesktopTest, HotkeysFireTheirCallbackAndAChordIsHeldOnce) {
  int presses = 0;
  const int id = desktop.registerHotkey(0x72, kModControl | kModShift, [&] { ++presses; });
  ASSERT_GT(id, 0);
  // The chord is already held, so the second registration gets 0, which is never a valid id.
  EXPECT_EQ(desktop.registerHotkey(0x72, kModControl | kModShift, [] {}), 0);
  EXPECT_TRUE(sim.pressHotkey(0x72, desktop_sim::kControl | desktop_sim::kShift));
  // The modifiers must match exactly: Ctrl alone does not trigger Ctrl+Shift.
  EXPECT_FALSE(sim.pressHotkey(0x72, desktop_sim::kControl));
  EXPECT_EQ(presses, 1);

  EXPECT_TRUE(desktop.unregisterHotkey(id));
  // An id is good for one release. After it the chord no longer fires.
  EXPECT_FALSE(desktop.unregisterHotkey(id));
  EXPECT_FALSE(sim.pressHotkey(0x72, desktop_sim::kControl | desktop_sim::kShift));

  sim.occupyHotkey(0x73, 0);  // another program holds F4
  EXPECT_EQ(desktop.registerHotkey(0x73, 0, [] {}), 0);
}

// A scheduled change is in force once its tick has run, and ticks count from 1. Escape goes down
// on tick 2 and up on tick 4, so the five readings are up, down, down, up, up. Space goes down on
// tick 4 and stays down until it is released by hand.
TEST_F(DesktopTest, ScriptedKeysChangeOnTheirTick) {
  sim.scheduleKey(2, 0x1B, true);
  sim.scheduleKey(4, 0x1B, false);
  sim.scheduleKey(4, 0x20, true);
  QList<bool> escape;
  for (int tick = 0; tick < 5; ++tick) {
    sim.tick();
    escape << desktop.isKeyDown(0x1B);
  }
  EXPECT_EQ(escape, (QList<bool>{false, true, true, false, false}));
  EXPECT_TRUE(desktop.isKeyDown(0x20));
  sim.setKeyDown(0x20, false);
  EXPECT_FALSE(desktop.isKeyDown(0x20));
}

TEST_F(DesktopTest, OverlaysAreCreatedPaintedAndDestroyed) {
  sim.setScreenSize(1280, 800);
  EXPECT_EQ(desktop.screenWidth(), 1280);
  const NativeOverlayCreation round =
      desktop.createOverlay(NativeOverlayKind::round, 1280 - 116, 20, 96, 96);
  ASSERT_NE(round.window, 0u);
  EXPECT_TRUE(round.circular);
  // A round overlay shows only its colour, so the text passed here must not turn up in it.
  desktop.paintOverlay(round.window, NativeOverlayKind::round, 0x59C734, "ignored");
  const NativeOverlayCreation banner =
      desktop.createOverlay(NativeOverlayKind::banner, 1280 - 540, 20, 520, 56);
  EXPECT_FALSE(banner.circular);
  desktop.paintOverlay(banner.window, NativeOverlayKind::banner, 0, "Kein Mikrofonsignal: USB");

  const std::vector<desktop_sim::Overlay> overlays = sim.overlays();
  ASSERT_EQ(overlays.size(), 2u);
  // 1280 - 116 = 1164, so the position arrives unchanged.
  EXPECT_EQ(overlays[0].x, 1164);
  EXPECT_EQ(overlays[0].dotColour, 0x59C734u);
  EXPECT_EQ(overlays[0].bannerText, u"");
  EXPECT_EQ(overlays[1].bannerText, u"Kein Mikrofonsignal: USB");

  desktop.destroyOverlay(round.window);
  EXPECT_EQ(sim.overlays().size(), 1u);
  sim.refuseOverlayCreation(true);
  const NativeOverlayCreation refused =
      desktop.createOverlay(NativeOverlayKind::round, 0, 0, 96, 96);
  // A failed creation is told by window 0, with the reason in the error code.
  EXPECT_EQ(refused.window, 0u);
  EXPECT_NE(refused.errorCode, 0u);
}

TEST_F(DesktopTest, SoundsArePlayedInOrder) {
  EXPECT_TRUE(desktop.beep(880, 150));
  EXPECT_TRUE(desktop.playFile(QStringLiteral("assets/sounds/no_audio_cue.wav")));
  // Beeps and files share one list, which is what makes their order visible.
  const std::vector<desktop_sim::Sound> sounds = sim.sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].frequency, 880u);
  EXPECT_EQ(sounds[0].durationMs, 150u);
  EXPECT_EQ(sounds[1].kind, desktop_sim::Sound::Kind::file);
  EXPECT_EQ(sounds[1].path, u"assets/sounds/no_audio_cue.wav");
}

// The shared desktop outlives a single test, so reset has to clear windows, clipboard and hotkeys
// alike. It empties the object in place: references taken earlier stay valid.
TEST(DesktopSimulationTest, ResetEmptiesTheSharedDesktop) {
  desktop_sim::Desktop& shared = desktop_sim::shared();
  shared.addWindow({.title = u"Praxis"});
  shared.setClipboard(u"Befund", "<b>Befund</b>");
  shared.registerHotkey(0x72, 0, [] {});
  shared.reset();
  EXPECT_TRUE(shared.windowsInZOrder().empty());
  EXPECT_FALSE(shared.clipboardText());
  EXPECT_EQ(shared.registeredHotkeyCount(), 0u);
  EXPECT_EQ(&shared, &desktop_sim::shared());
}

}  // namespace
}  // namespace tirva
