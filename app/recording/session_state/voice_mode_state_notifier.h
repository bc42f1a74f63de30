#pragma once

#include "app/recording/session_state/voice_mode_state.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

// The observable voice mode. Entering "sweep" starts a guard: when no other mode arrives
// within kSweepGuard, the mode falls back to idle, so a lost end-of-sweep message cannot leave
// the screen sweeping. A repeated "sweep" restarts the guard.
class VoiceModeNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString mode READ modeName NOTIFY stateChanged)
  Q_PROPERTY(QString category READ categoryText NOTIFY stateChanged)

public:
  static constexpr std::chrono::milliseconds kSweepGuard{6000};

  explicit VoiceModeNotifier(Clock& clock, QObject* parent = nullptr);
  ~VoiceModeNotifier() override;

  const VoiceModeState& state() const { return state_; }
  QString modeName() const { return voiceModeName(state_.mode); }
  QString categoryText() const { return state_.category.value_or(QString()); }

  void setMode(std::optional<QString> category, VoiceMode mode);
  void reset();

signals:
  void stateChanged();

private:
  std::unique_ptr<ClockTimer> sweepGuard_;
  VoiceModeState state_;
};

}  // namespace tirva
