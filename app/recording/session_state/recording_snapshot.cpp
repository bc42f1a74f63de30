/*
 * Formats the recording state and the form's patient id as one log line, telling a field recording
 * from a main one by whether a target field is set.
 */
#include "app/recording/session_state/recording_snapshot.h"

namespace tirva {

namespace {

QString flag(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QString describeRecordingSnapshot(const RecordingStateData& state,
                                  const std::optional<QString>& formPatientId) {
  // Both flags need the recording state itself: while reconnecting, a target field is still
  // printed but isFieldRecording and isMainRecording are both false.
  const bool recording = state.state == RecordingState::recording;
  const bool hasTarget = state.targetFieldName.has_value();
  return QStringLiteral("state=") + recordingStateText(state.state) +
         QStringLiteral(" patientId=") + formPatientId.value_or(QStringLiteral("<unavailable>")) +
         QStringLiteral(" targetField=") + state.targetFieldName.value_or(QStringLiteral("-")) +
         QStringLiteral(" isFieldRecording=") + flag(recording && hasTarget) +
         QStringLiteral(" isMainRecording=") + flag(recording && !hasTarget);
}

}  // namespace tirva
