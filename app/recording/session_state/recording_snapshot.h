#pragma once

#include "app/recording/session_state/recording_state.h"

#include <QString>

#include <optional>

namespace tirva {

// One diagnostic line about the recording for the speech-to-cursor log: "state=<state>
// patientId=<the form's patient> targetField=<field or -> isFieldRecording=<flag>
// isMainRecording=<flag>". `formPatientId` is none when the form could not be read.
QString describeRecordingSnapshot(const RecordingStateData& state,
                                  const std::optional<QString>& formPatientId);

}  // namespace tirva
