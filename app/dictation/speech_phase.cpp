/*
 * Turns a phase into its name for log lines by using the enumerator's value as an index into a
 * table, with a plain form and a prefixed one built on it.
 */
#include "app/dictation/speech_phase.h"

namespace tirva {

QString speechPhaseName(SpeechPhase phase) {
  // The 27 names must stand in the order of SpeechPhase, because nothing here checks the index:
  // wsReadyAwait has the value 7 and reads the eighth entry. An enumerator added in the middle
  // needs its name at the same place, or the later phases would be reported under the wrong name;
  // one added at the end without a name would read past the table.
  static const char* const names[] = {"idle",
                                      "hotkeyDownObserved",
                                      "hotkeyUpObserved",
                                      "startRequested",
                                      "authTokenAwait",
                                      "patientIdRead",
                                      "wsCreated",
                                      "wsReadyAwait",
                                      "wsReadyOk",
                                      "wsReadyFailed",
                                      "initSent",
                                      "audioConfigSent",
                                      "micLookupBegin",
                                      "micLookupEnd",
                                      "audioStartAwait",
                                      "audioStartOk",
                                      "audioStartFailed",
                                      "recording",
                                      "stopRequested",
                                      "audioStopAwait",
                                      "audioStopDone",
                                      "recordingStoppedSent",
                                      "processingTimerArmed",
                                      "serverMessageReceived",
                                      "insertTextBegin",
                                      "insertTextEnd",
                                      "cleanupBegin"};
  return QLatin1String(names[static_cast<int>(phase)]);
}

QString speechPhaseText(SpeechPhase phase) {
  return QStringLiteral("SpeechPhase.") + speechPhaseName(phase);
}

}  // namespace tirva
