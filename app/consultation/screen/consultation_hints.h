#pragma once

#include "app/recording/session_state/recording_state.h"
#include "app/recording/session_state/session_phase_state.h"
#include "app/recording/session_state/voice_mode_state.h"

#include <QObject>
#include <QString>

namespace tirva {

class RecordingSubsystem;

// The one hint floating over the documentation: a coach card while a recording runs in the
// normal phase, a wrap-up toast once the backend thinks the consultation is ending.
enum class ConsultationHint { none, coachCard, wrapUpToast };

// Nothing while a voice command is handled; the wrap-up toast near the end (also after the
// recording stopped) unless dismissed; the coach card during a recording unless dismissed.
ConsultationHint chooseConsultationHint(VoiceMode voiceMode, const SessionPhaseState& phase,
                                        RecordingState recording);

// The hint of the open consultation, following the session's phase, voice mode and state,
// and whether a session runs (the empty documentation then shows the listening animation).
class ConsultationHints : public QObject {
  Q_OBJECT
  // "coachCard", "wrapUpToast" or "".
  Q_PROPERTY(QString hint READ hintName NOTIFY changed)
  Q_PROPERTY(bool sessionActive READ sessionActive NOTIFY changed)

public:
  explicit ConsultationHints(RecordingSubsystem& recording, QObject* parent = nullptr);

  ConsultationHint hint() const;
  QString hintName() const;
  // The session is in any state but idle.
  bool sessionActive() const;

  // A dismissal holds until the session phase is reset (a new patient, a cleared session).
  Q_INVOKABLE void dismissCoachCard();
  Q_INVOKABLE void dismissWrapUpToast();

signals:
  void changed();

private:
  RecordingSubsystem& recording_;
};

}  // namespace tirva
