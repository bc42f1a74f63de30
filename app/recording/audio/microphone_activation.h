#pragma once

#include "app/platform/audio/audio_capture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AudioHelper;
class Clock;
class PreferencesStore;

inline constexpr std::chrono::milliseconds kMicrophoneRetryDelay{750};

// Starts `helper` on `device`. A refused permission fails at once; a start that fails for any
// reason but access denied ("0x80070005") is tried once more after kMicrophoneRetryDelay.
// Throws MicrophoneStartException with the code the user sees. `stillWanted` is asked after
// every wait: once it answers false the activation ends quietly.
QCoro::Task<> activateMicrophone(Clock& clock, std::shared_ptr<AudioHelper> helper,
                                 std::optional<AudioInputDevice> device,
                                 std::function<bool()> stillWanted);

// The saved microphone ("selected_mic_id") among the capture facility's devices; none for the
// system default (nothing saved, or the saved device is gone). An error of the device list is
// passed on after the temporary recorder was released.
QCoro::Task<std::optional<AudioInputDevice>> savedMicrophone(PreferencesStore& preferences,
                                                             AudioCaptureBackend& capture);

}  // namespace tirva
