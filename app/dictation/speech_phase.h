#pragma once

#include <QString>

namespace tirva {

// The step a dictation last passed, finer than its state (speech_state.h); only reported, in
// the state description of the diagnostic log.
enum class SpeechPhase {
  idle,
  hotkeyDownObserved,
  hotkeyUpObserved,
  startRequested,
  authTokenAwait,
  patientIdRead,
  wsCreated,
  wsReadyAwait,
  wsReadyOk,
  wsReadyFailed,
  initSent,
  audioConfigSent,
  micLookupBegin,
  micLookupEnd,
  audioStartAwait,
  audioStartOk,
  audioStartFailed,
  recording,
  stopRequested,
  audioStopAwait,
  audioStopDone,
  recordingStoppedSent,
  processingTimerArmed,
  serverMessageReceived,
  insertTextBegin,
  insertTextEnd,
  cleanupBegin
};
// "SpeechPhase.wsReadyAwait".
QString speechPhaseText(SpeechPhase phase);
// "wsReadyAwait".
QString speechPhaseName(SpeechPhase phase);

}  // namespace tirva
