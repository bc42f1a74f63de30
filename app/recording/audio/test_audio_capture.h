#pragma once

#include "app/platform/audio/audio_capture.h"
#include "app/recording/audio/test_audio.h"

#include <QString>

namespace tirva {

class Clock;

// A capture facility whose recorders play the sample consultation ("test_audio.pcm") in place
// of a microphone, for runs without a sound device (the preference "use_test_audio").
class TestAudioCaptureBackend final : public AudioCaptureBackend {
public:
  TestAudioCaptureBackend(Clock& clock, QString assetFolder)
      : clock_(clock), assetFolder_(std::move(assetFolder)) {}
  std::unique_ptr<AudioRecorder> createRecorder() override;

private:
  Clock& clock_;
  const QString assetFolder_;
};

}  // namespace tirva
