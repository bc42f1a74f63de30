#pragma once

#include "app/platform/base/json.h"
#include "app/platform/desktop/desktop.h"

#include <QString>

#include <chrono>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

enum class OverlayState {
  hidden,
  connecting,
  recording,
  recordingSilent,
  processing,
  error,
  snippetInserted,
  noSignal
};
// "OverlayState.recordingSilent".
QString overlayStateText(OverlayState state);

// The small always-on-top indicator of a dictation in the top right corner of the primary
// screen: a round window whose centre dot shows the state, or a wide orange banner when no
// microphone signal arrived. Errors and notices hide by themselves. Drawn through the desktop,
// which never gives it the focus.
class RecordingOverlay {
public:
  static constexpr int kRoundSize = 96;
  static constexpr int kBannerWidth = 520;
  static constexpr int kBannerHeight = 56;
  static constexpr int kMargin = 20;
  static constexpr std::chrono::milliseconds kNoticeHide{1500};
  static constexpr std::chrono::milliseconds kNoSignalHide{4000};
  static inline const QString kNoSignalPrefix = QStringLiteral("Kein Mikrofonsignal: ");
  // COLORREF values, 0x00BBGGRR.
  static constexpr quint32 kBlue = 0xFF840A;
  static constexpr quint32 kGreen = 0x59C734;
  static constexpr quint32 kOrange = 0x0095FF;
  static constexpr quint32 kRed = 0x303BFF;
  static constexpr quint32 kPurple = 0xE65C5E;

  RecordingOverlay(Desktop& desktop, Clock& clock);
  ~RecordingOverlay();

  void showConnecting();
  void showRecording();
  void showRecordingSilent();
  void showProcessing();
  void showError();
  void showSnippetInserted();
  void showNoSignal(const QString& deviceName);
  void hide();
  void cancelAutoHide();
  void dispose();

  OverlayState state() const { return state_; }
  bool isVisible() const { return visible_; }
  quint32 color() const { return color_; }
  const QString& bannerText() const { return bannerText_; }

private:
  void enter(OverlayState state, quint32 color, std::chrono::milliseconds autoHide = {});
  void show();
  void createWindow(NativeOverlayKind kind);

  Desktop& desktop_;
  std::unique_ptr<ClockTimer> autoHide_;
  WindowHandle window_ = 0;
  NativeOverlayKind windowKind_ = NativeOverlayKind::round;
  bool visible_ = false;
  OverlayState state_ = OverlayState::hidden;
  quint32 color_ = 0;
  QString bannerText_;
};

// The backend's error answer on the overlay: reason "no_audio" (in "error") shows the banner
// with the device name, any other or no reason the error state.
void showServerErrorOnOverlay(RecordingOverlay& overlay, const Json& message,
                              const QString& deviceName);

}  // namespace tirva
