/*
 * Checks the value semantics of the recording state: partial copies, equality, hashes and the two
 * text forms written from it. The tests build states from a default one through copyWith and
 * compare whole values, so no clock, socket or notifier takes part.
 */
#include "app/recording/session_state/recording_snapshot.h"
#include "app/recording/session_state/recording_state.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

// A nullable field has three cases in copyWith: left out keeps the old value, a given value
// replaces it, and a given empty optional clears it.
TEST(RecordingStateData, CopyKeepsOmittedFieldsAndClearsGivenNones) {
  RecordingStateData data;
  data = data.copyWith({.state = RecordingState::recording,
                        .patientId = std::optional<QString>(QStringLiteral("p1")),
                        .targetFieldName = std::optional<QString>(QStringLiteral("findings"))});
  const RecordingStateData kept = data.copyWith({.elapsed = 5s});
  EXPECT_EQ(kept.patientId, QStringLiteral("p1"));
  EXPECT_EQ(kept.targetFieldName, QStringLiteral("findings"));
  EXPECT_EQ(kept.state, RecordingState::recording);
  // The empty optional is wrapped on purpose. A bare std::nullopt would read as a field that was
  // not given and keep "findings".
  const RecordingStateData cleared =
      kept.copyWith({.targetFieldName = std::optional<QString>(std::nullopt)});
  EXPECT_EQ(cleared.targetFieldName, std::nullopt);
  EXPECT_EQ(cleared.patientId, QStringLiteral("p1"));
  EXPECT_NE(cleared, kept);
  EXPECT_EQ(cleared, cleared.copyWith({}));
  // Equal states must hash alike, or lookups in hashed containers would miss them.
  EXPECT_EQ(qHash(cleared), qHash(cleared.copyWith({})));
}

TEST(RecordingStateData, TextFormListsTheFieldsInOrder) {
  EXPECT_EQ(RecordingStateData{}.toString(),
            QStringLiteral("RecordingStateData(state: RecordingState.idle, patientId: null, "
                           "pendingAction: RecordingAction.none, targetFieldName: null, "
                           "fieldCurrentContent: null, fieldPatientId: null, "
                           "silentAudioDetected: false, fieldCorrectionSucceeded: false, "
                           "elapsed: 0)"));
}

TEST(RecordingSnapshot, TellsTheMainRecordingFromTheFieldDictation) {
  const RecordingStateData recording =
      RecordingStateData{}.copyWith({.state = RecordingState::recording});
  const RecordingStateData dictating =
      recording.copyWith({.targetFieldName = QStringLiteral("icd")});
  // A target field alone is no dictation: while idle, both flags stay false.
  const RecordingStateData idleWithField =
      RecordingStateData{}.copyWith({.targetFieldName = QStringLiteral("icd")});
  const QString form = QStringLiteral("17");
  EXPECT_EQ(describeRecordingSnapshot(recording, form),
            QStringLiteral("state=RecordingState.recording patientId=17 targetField=- "
                           "isFieldRecording=false isMainRecording=true"));
  EXPECT_EQ(describeRecordingSnapshot(dictating, form),
            QStringLiteral("state=RecordingState.recording patientId=17 targetField=icd "
                           "isFieldRecording=true isMainRecording=false"));
  // A missing form id prints as <unavailable>, while a missing target field prints as a dash.
  EXPECT_EQ(describeRecordingSnapshot(idleWithField, std::nullopt),
            QStringLiteral("state=RecordingState.idle patientId=<unavailable> targetField=icd "
                           "isFieldRecording=false isMainRecording=false"));
}

}  // namespace
}  // namespace tirva
