/*
 * Holds the current voice mode and announces changes through stateChanged(). Both setMode() and
 * reset() stop the sweep guard before anything else, and a timeout of that guard goes through
 * reset() like a call from outside.
 */
#include "app/recording/session_state/voice_mode_state_notifier.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"

namespace tirva {

VoiceModeNotifier::VoiceModeNotifier(Clock& clock, QObject* parent)
    : QObject(parent), sweepGuard_(clock.createTimer()) {
  connect(sweepGuard_.get(), &ClockTimer::timeout, this, [this] {
    logWarning(QStringLiteral("[VOICE_MODE] Sweep guard timeout fired — forcing reset"));
    reset();
  });
}

// Destroying the guard timer cancels it.
VoiceModeNotifier::~VoiceModeNotifier() = default;

void VoiceModeNotifier::setMode(std::optional<QString> category, VoiceMode mode) {
  sweepGuard_->stop();
  const VoiceModeState next{mode, std::move(category)};
  if (next != state_) {
    logInfo(
        QStringLiteral("[VOICE_MODE] State change: %1 → %2").arg(state_.logText(), next.logText()));
    // Stored before the signal, so slots that read state() see the new mode.
    state_ = next;
    emit stateChanged();
  }
  if (mode == VoiceMode::sweep) sweepGuard_->start(kSweepGuard, true);
}

void VoiceModeNotifier::reset() {
  sweepGuard_->stop();
  // An idle mode that still carries a category differs from the default, so it is cleared and
  // announced too.
  if (state_ == VoiceModeState{}) return;
  logInfo(QStringLiteral("[VOICE_MODE] Reset: %1 → idle").arg(state_.logText()));
  state_ = {};
  emit stateChanged();
}

}  // namespace tirva
