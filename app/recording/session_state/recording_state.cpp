/*
 * Turns the recording enums into text through constant tables and builds changed copies of the
 * state record. The qualified text and the bare name come from the same table row, so the two
 * cannot drift apart. copyWith() leaves its source untouched and applies only the changes that
 * were given.
 */
#include "app/recording/session_state/recording_state.h"

#include "app/core/enum_table.h"

namespace tirva {

namespace {

// A new enumerator needs a row here and a higher count in the type.
constexpr EnumTable<RecordingState, 6> kStates{
    "RecordingState",
    {{{RecordingState::idle, "idle", "idle"},
      {RecordingState::connecting, "connecting", "connecting"},
      {RecordingState::recording, "recording", "recording"},
      {RecordingState::reconnecting, "reconnecting", "reconnecting"},
      {RecordingState::processing, "processing", "processing"},
      {RecordingState::waitingForTranscript, "waitingForTranscript", "waitingForTranscript"}}}};

constexpr EnumTable<RecordingAction, 3> kActions{
    "RecordingAction",
    {{{RecordingAction::none, "none", "none"},
      {RecordingAction::shouldShowSendDialog, "shouldShowSendDialog", "shouldShowSendDialog"},
      {RecordingAction::shouldStop, "shouldStop", "shouldStop"}}}};

// Only the outer optional is tested. For the optional texts T is itself an optional: an empty
// std::optional<QString> given as the change clears the field, while a plain std::nullopt leaves
// the outer one empty and so keeps it.
template <typename T>
void take(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

}  // namespace

QString recordingStateText(RecordingState state) {
  return kStates.text(state);
}

QString recordingStateName(RecordingState state) {
  return kStates.stored(state);
}

QString recordingActionText(RecordingAction action) {
  return kActions.text(action);
}

RecordingStateData RecordingStateData::copyWith(const Changes& changes) const {
  RecordingStateData next = *this;
  // A member added to Changes needs its own line here, or its change is silently lost.
  take(next.state, changes.state);
  take(next.patientId, changes.patientId);
  take(next.pendingAction, changes.pendingAction);
  take(next.targetFieldName, changes.targetFieldName);
  take(next.fieldCurrentContent, changes.fieldCurrentContent);
  take(next.fieldPatientId, changes.fieldPatientId);
  take(next.silentAudioDetected, changes.silentAudioDetected);
  take(next.fieldCorrectionSucceeded, changes.fieldCorrectionSucceeded);
  take(next.elapsed, changes.elapsed);
  return next;
}

}  // namespace tirva
