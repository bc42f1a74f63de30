#pragma once

#include "app/recording/session_state/recording_state.h"

#include <QString>

#include <chrono>

namespace tirva {

// What a press of the record button does: start a recording while the session is idle, stop
// the session in every other state.
enum class RecordPress { start, stop };
RecordPress recordPressFor(RecordingState state);
QString recordPressName(RecordPress press);

// What the record button shows for the session's state: its label (a translation key), its
// background colour, its icon (a name of the icon set) and whether it can be pressed.
struct RecordButtonLook {
  QString labelKey;
  QString color;
  QString icon;
  bool enabled = false;
  // The elapsed time is shown during a main recording and whenever some time was recorded.
  bool showsElapsed = false;
  bool operator==(const RecordButtonLook&) const = default;
};

// `openedWithRawIdentifier`: the screen was opened by an import, so while it loads it is
// creating or finding the patient.
RecordButtonLook recordButtonLook(const RecordingStateData& session, bool isLoading,
                                  bool openedWithRawIdentifier);

// "mm:ss", from one hour on "h:mm:ss"; parts are cut, never rounded.
QString formatDuration(std::chrono::microseconds duration);

}  // namespace tirva
