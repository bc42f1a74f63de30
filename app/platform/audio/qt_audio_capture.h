#pragma once

#include "app/platform/audio/audio_capture.h"

namespace tirva {

// The microphone through Qt Multimedia: 16-bit PCM from a QAudioSource in pull mode.
// Qt has no permission query and no automatic gain here: permission reads as granted (the
// operating system's own refusal shows as a stream that does not start), the gain as asked.
class QtAudioCaptureBackend final : public AudioCaptureBackend {
public:
  std::unique_ptr<AudioRecorder> createRecorder() override;
};

}  // namespace tirva
