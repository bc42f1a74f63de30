/*
 * Drives the recording overlay on a simulated desktop and reads back the windows it leaves there.
 * A manual clock moves time, so the automatic hiding is checked to the millisecond. The tests
 * cover the look and duration of the states, the change between round window and banner, a hide
 * overtaken by a later state, and a refused window creation.
 */
#include "app/dictation/recording_overlay.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/desktop/simulated_native_desktop.h"
#include "native/desktop_sim/desktop_sim.h"

#include <gtest/gtest.h>

#include <functional>

namespace tirva {
namespace {

class RecordingOverlayTest : public ::testing::Test {
protected:
  // The windows that exist on the simulated desktop at the moment of the call; an empty list means
  // nothing is shown.
  std::vector<desktop_sim::Overlay> shown() const { return sim.overlays(); }

  // The overlay is built on the desktop wrapper and the clock, and the wrapper on the simulation,
  // so the overlay stands last and is destroyed first.
  desktop_sim::Desktop sim;
  Desktop desktop{createSimulatedNativeDesktop(sim)};
  ManualClock clock;
  RecordingOverlay overlay{desktop, clock};
};

struct StateCase {
  const char* name;
  // Holds a pointer to a member function; calling it with an overlay calls that method on it.
  std::function<void(RecordingOverlay&)> enter;
  OverlayState state;
  quint32 colour;
  int hideAfterMs;  // 0: stays
};

// Takes the members from the plain fixture and adds only the parameter, so TEST_F and TEST_P tests
// share one setup.
class OverlayStateTest : public RecordingOverlayTest,
                         public ::testing::WithParamInterface<StateCase> {};

TEST_P(OverlayStateTest, ShowsTheRoundWindowInItsColourAndHidesWhenDue) {
  const StateCase& c = GetParam();
  c.enter(overlay);
  ASSERT_EQ(shown().size(), 1u);
  // A copy, because shown() returns a temporary list that is gone after this statement.
  const desktop_sim::Overlay window = shown().front();
  EXPECT_FALSE(window.banner);
  EXPECT_TRUE(window.circular);
  // 116 is the width of 96 plus a margin of 20, so the window keeps the same distance from the
  // right edge as from the top.
  EXPECT_EQ(window.x, sim.screenWidth() - 116);
  EXPECT_EQ(window.y, 20);
  EXPECT_EQ(window.width, 96);
  EXPECT_EQ(window.dotColour, c.colour);
  EXPECT_EQ(overlay.state(), c.state);

  // A state that stays is watched for a minute instead. A state due after 1500 ms must still show
  // at 1499 and be gone at 1500.
  const int wait = c.hideAfterMs ? c.hideAfterMs : 60'000;
  clock.advance(std::chrono::milliseconds(wait - 1));
  EXPECT_EQ(shown().size(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(shown().empty(), c.hideAfterMs != 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, OverlayStateTest,
    ::testing::Values(StateCase{"connecting", &RecordingOverlay::showConnecting,
                                OverlayState::connecting, 0xFF840A, 0},
                      StateCase{"recording", &RecordingOverlay::showRecording,
                                OverlayState::recording, 0x59C734, 0},
                      StateCase{"silent", &RecordingOverlay::showRecordingSilent,
                                OverlayState::recordingSilent, 0x0095FF, 0},
                      StateCase{"processing", &RecordingOverlay::showProcessing,
                                OverlayState::processing, 0xFF840A, 0},
                      StateCase{"error", &RecordingOverlay::showError, OverlayState::error,
                                0x303BFF, 1500},
                      StateCase{"snippet", &RecordingOverlay::showSnippetInserted,
                                OverlayState::snippetInserted, 0xE65C5E, 1500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingOverlayTest, NoSignalReplacesTheRoundWindowByTheBannerForFourSeconds) {
  overlay.showRecording();
  overlay.showNoSignal(QStringLiteral("USB-Mikrofon"));
  // One window in all proves that the round one has gone and does not stand beside the banner.
  ASSERT_EQ(shown().size(), 1u);
  const desktop_sim::Overlay banner = shown().front();
  EXPECT_TRUE(banner.banner);
  // Again a margin of 20 at the right: 540 less the banner's width of 520.
  EXPECT_EQ(banner.x, sim.screenWidth() - 540);
  EXPECT_EQ(banner.width, 520);
  EXPECT_EQ(banner.height, 56);
  EXPECT_EQ(banner.bannerText, u"Kein Mikrofonsignal: USB-Mikrofon");
  clock.advance(std::chrono::milliseconds(3999));
  EXPECT_EQ(shown().size(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(overlay.state(), OverlayState::hidden);
}

TEST_F(RecordingOverlayTest, ALaterStateCancelsThePendingHide) {
  overlay.showError();
  clock.advance(std::chrono::milliseconds(1000));
  overlay.showConnecting();
  // The error's hide was due 500 ms after the new state began. Going 5000 ms further passes that
  // point, so a hide left pending would have removed the window.
  clock.advance(std::chrono::milliseconds(5000));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown().front().dotColour, RecordingOverlay::kBlue);
}

TEST_F(RecordingOverlayTest, AbsentErrorReasonShowsTheErrorStateNotTheBanner) {
  // With no error field the status alone decides, and the overlay shows the plain error; only the
  // reason no_audio leads to the banner.
  showServerErrorOnOverlay(overlay, Json{{"status", "error"}}, QStringLiteral("Mic"));
  EXPECT_EQ(overlay.state(), OverlayState::error);
  showServerErrorOnOverlay(overlay, Json{{"status", "error"}, {"error", "no_audio"}},
                           QStringLiteral("Mic"));
  EXPECT_EQ(overlay.state(), OverlayState::noSignal);
}

TEST_F(RecordingOverlayTest, ARefusedCreationIsTriedAgainOnTheNextShow) {
  // The refusal leaves no window, and the overlay must not take it for an existing one: the next
  // show has to create it.
  sim.refuseOverlayCreation(true);
  overlay.showConnecting();
  EXPECT_TRUE(shown().empty());
  sim.refuseOverlayCreation(false);
  overlay.showRecording();
  EXPECT_EQ(shown().size(), 1u);
}

}  // namespace
}  // namespace tirva
