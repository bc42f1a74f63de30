/*
 * Maps a recording session to the look of the record button and the meaning of a press. One
 * ordered chain of checks picks label, colour and icon, and the public function then adds the
 * enabled and elapsed flags from the same session. The meaning of a press is worked out
 * separately, from the state alone. Nothing is stored between calls, so equal inputs give equal
 * looks.
 */
#include "app/consultation/screen/record_button.h"

namespace tirva {

namespace {

const QString kOrange = QStringLiteral("#FF9800");
const QString kRed = QStringLiteral("#D9534F");
const QString kGreen = QStringLiteral("#16A34A");

RecordButtonLook look(const char* labelKey, const QString& color, const char* icon) {
  return {QString::fromLatin1(labelKey), color, QString::fromLatin1(icon)};
}

// The first match wins. The loading check stands before the recording one, so a screen opened by
// an import shows the initializing label while it loads, even if a recording runs.
RecordButtonLook labelled(const RecordingStateData& session, bool isLoading,
                          bool openedWithRawIdentifier) {
  // A per-field dictation runs on its own; the main button then only offers a recording.
  const bool fieldDictation = session.targetFieldName.has_value();
  const RecordingState state = session.state;
  if (!fieldDictation && state == RecordingState::connecting)
    return look("recording.connecting", kOrange, "hourglass_empty");
  if (!fieldDictation && state == RecordingState::waitingForTranscript)
    return look("recording.waitingForTranscript", kOrange, "hourglass_bottom");
  if (!fieldDictation && state == RecordingState::processing)
    return look("conversation.initializing", kOrange, "hourglass_bottom");
  if (isLoading && openedWithRawIdentifier)
    return look("conversation.initializing", kOrange, "hourglass_bottom");
  if (!fieldDictation && state == RecordingState::recording)
    return look("recording.stop", kRed, "stop");
  if (!fieldDictation && state == RecordingState::reconnecting)
    return look("recording.reconnecting", kOrange, "stop");
  return look("recording.title", kGreen, "mic");
}

}  // namespace

RecordPress recordPressFor(RecordingState state) {
  return state == RecordingState::idle ? RecordPress::start : RecordPress::stop;
}

QString recordPressName(RecordPress press) {
  return press == RecordPress::start ? QStringLiteral("start") : QStringLiteral("stop");
}

RecordButtonLook recordButtonLook(const RecordingStateData& session, bool isLoading,
                                  bool openedWithRawIdentifier) {
  RecordButtonLook button = labelled(session, isLoading, openedWithRawIdentifier);
  const RecordingState state = session.state;
  // Loading disables the button in every state, whatever label was picked above.
  button.enabled =
      !isLoading && (state == RecordingState::idle || state == RecordingState::recording ||
                     state == RecordingState::reconnecting);
  const bool mainRecording =
      state == RecordingState::recording && !session.targetFieldName.has_value();
  // A main recording shows its time from zero on; afterwards the time stays visible as long as the
  // session keeps a non-zero value.
  button.showsElapsed = mainRecording || session.elapsed.count() > 0;
  return button;
}

// 3725 s gives 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05"; 59.9 s is cut to "00:59".
QString formatDuration(std::chrono::microseconds duration) {
  const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  const qint64 hours = totalSeconds / 3600;
  const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                        .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
  return hours < 1 ? minutesAndSeconds : QString::number(hours) + u':' + minutesAndSeconds;
}

}  // namespace tirva
