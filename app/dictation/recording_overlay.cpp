/*
 * Shows the state of a dictation as a native overlay window in the top right corner of the screen.
 * The show methods go through enter, which stores the state and colour and calls show; show
 * replaces a window of the wrong kind, creates one if there is none, and paints it. A window
 * handle of 0 means no window, and show, createWindow and hide all rely on that. Errors, snippet
 * notices and the no-signal banner also start a timer that ends in hide.
 */
#include "app/dictation/recording_overlay.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

const QString kOverlayTag = QStringLiteral("[RecordingOverlay] ");

}  // namespace

// The enumerator's value is the index, so the names must stand in the order of OverlayState:
// recordingSilent is 3 and gives "OverlayState.recordingSilent". A new enumerator needs its name
// at the same position.
QString overlayStateText(OverlayState state) {
  static const char* const names[] = {"hidden",          "connecting", "recording",
                                      "recordingSilent", "processing", "error",
                                      "snippetInserted", "noSignal"};
  return QStringLiteral("OverlayState.") + QLatin1String(names[static_cast<int>(state)]);
}

RecordingOverlay::RecordingOverlay(Desktop& desktop, Clock& clock)
    : desktop_(desktop), autoHide_(clock.createTimer()) {
  // The timer is its own context object and belongs to this overlay, so the connection ends before
  // the captured pointer can dangle.
  QObject::connect(autoHide_.get(), &ClockTimer::timeout, autoHide_.get(), [this] { hide(); });
}

RecordingOverlay::~RecordingOverlay() {
  dispose();
}

void RecordingOverlay::showConnecting() {
  enter(OverlayState::connecting, kBlue);
}
void RecordingOverlay::showRecording() {
  enter(OverlayState::recording, kGreen);
}
void RecordingOverlay::showRecordingSilent() {
  enter(OverlayState::recordingSilent, kOrange);
}
void RecordingOverlay::showProcessing() {
  enter(OverlayState::processing, kBlue);
}
void RecordingOverlay::showError() {
  enter(OverlayState::error, kRed, kNoticeHide);
}
void RecordingOverlay::showSnippetInserted() {
  enter(OverlayState::snippetInserted, kPurple, kNoticeHide);
}
void RecordingOverlay::showNoSignal(const QString& deviceName) {
  // Set before enter, which paints at once and would otherwise draw the previous text.
  bannerText_ = kNoSignalPrefix + deviceName;
  enter(OverlayState::noSignal, kOrange, kNoSignalHide);
}

void RecordingOverlay::enter(OverlayState state, quint32 color,
                             std::chrono::milliseconds autoHide) {
  // A timer left from an earlier notice would hide the new state: after an error at 0 ms and a
  // connecting at 1000 ms, the overlay would vanish at 1500 ms.
  cancelAutoHide();
  state_ = state;
  color_ = color;
  show();
  // The default of zero means the state stays up until the next one or a hide.
  if (autoHide.count() > 0) autoHide_->start(autoHide, true);
}

void RecordingOverlay::show() {
  try {
    const NativeOverlayKind kind =
        state_ == OverlayState::noSignal ? NativeOverlayKind::banner : NativeOverlayKind::round;
    // The two kinds differ in size, so a window of the other kind is destroyed rather than
    // repainted. The handle goes back to 0 to make the next step create a new one.
    if (window_ != 0 && windowKind_ != kind) {
      desktop_.destroyOverlay(window_);
      window_ = 0;
    }
    if (window_ == 0) createWindow(kind);
    if (window_ != 0) desktop_.paintOverlay(window_, kind, color_, bannerText_);
    visible_ = true;
    logInfo(kOverlayTag + QStringLiteral("Shown in state: ") + overlayStateText(state_));
  } catch (...) {
    // A failing overlay is logged and goes no further, so the dictation that called it carries on.
    logWarning(kOverlayTag + QStringLiteral("Error showing: ") + describeError(std::current_exception()));
  }
}

void RecordingOverlay::createWindow(NativeOverlayKind kind) {
  const bool banner = kind == NativeOverlayKind::banner;
  const int width = banner ? kBannerWidth : kRoundSize;
  const int height = banner ? kBannerHeight : kRoundSize;
  // Places the window kMargin from the right and top edges. On a screen 1920 wide the round window
  // starts at x = 1920 - 96 - 20 = 1804, the banner at 1380.
  const NativeOverlayCreation created = desktop_.createOverlay(
      kind, desktop_.screenWidth() - width - kMargin, kMargin, width, height);
  if (created.window == 0) {
    // The next show tries again.
    logWarning(kOverlayTag +
               QStringLiteral("CreateWindowEx failed with error: %1").arg(created.errorCode));
    return;
  }
  window_ = created.window;
  windowKind_ = kind;
  if (!banner) {
    logInfo(kOverlayTag + (created.circular ? QStringLiteral("Applied circular region")
                                     : QStringLiteral("Failed to create elliptic region")));
  }
}

void RecordingOverlay::hide() {
  cancelAutoHide();
  // Set before the early return, so the state reads hidden even when there was no window to
  // remove.
  state_ = OverlayState::hidden;
  // A repeated hide ends here, which lets the destructor call dispose again after an explicit one.
  if (!visible_ && window_ == 0) return;
  try {
    if (window_ != 0) desktop_.destroyOverlay(window_);
    window_ = 0;
    windowKind_ = NativeOverlayKind::round;
    visible_ = false;
    logInfo(kOverlayTag + QStringLiteral("Hidden"));
  } catch (...) {
    logWarning(kOverlayTag + QStringLiteral("Error hiding: ") + describeError(std::current_exception()));
  }
}

void RecordingOverlay::cancelAutoHide() {
  autoHide_->stop();
}

void RecordingOverlay::dispose() {
  cancelAutoHide();
  hide();
}

void showServerErrorOnOverlay(RecordingOverlay& overlay, const Json& message,
                              const QString& deviceName) {
  // The type is checked before the value is read, since asking a JSON number for a string would
  // throw. A reason that is missing or not a string counts as an ordinary error.
  const auto reason = message.find("error");
  const bool noAudio =
      reason != message.end() && reason->is_string() && reason->get<std::string>() == "no_audio";
  if (noAudio) {
    overlay.showNoSignal(deviceName);
  } else {
    overlay.showError();
  }
}

}  // namespace tirva
