/*
 * Presents the sample player as an audio recorder: start() launches a playback whose chunks, end
 * and errors are re-emitted as the recorder's signals. The playback runs on after start() has
 * returned, so its callbacks hold a guarded pointer to the recorder. stop(), release() and the
 * destructor share one path that silences the recorder and then ends the playback. Each recorder
 * has its own player, but the playing state behind it is process-wide, so a second recorder
 * started meanwhile gets no chunks.
 */
#include "app/recording/audio/test_audio_capture.h"

#include <QPointer>

namespace tirva {

namespace {

class TestAudioRecorder final : public AudioRecorder {
public:
  TestAudioRecorder(Clock& clock, const QString& assetFolder) : player_(clock, assetFolder) {}
  ~TestAudioRecorder() override { stopPlaying(); }

  QCoro::Task<bool> hasPermission() override { co_return true; }
  QCoro::Task<QList<AudioInputDevice>> listInputDevices() override { co_return {}; }
  QCoro::Task<> start(AudioCaptureConfig) override {
    // Set before the player starts, because the first chunk can arrive while streamPcmFile() is
    // still being called, and chunks are dropped while this is false.
    recording_ = true;
    QPointer<TestAudioRecorder> self(this);
    player_.streamPcmFile(
        [self](const QByteArray& pcm) {
          if (!self || !self->recording_) return;
          // Marked on the first chunk received, not on the request: a request ignored because
          // another playback runs never calls back, so this recorder doesn't claim that playback.
          self->playing_ = true;
          emit self->chunk(pcm);
        },
        [self] {
          if (self) emit self->ended();
        },
        [self](const QString& error) {
          if (self) emit self->streamError(error);
        });
    co_return;
  }
  QCoro::Task<bool> isRecording() override { co_return recording_; }
  QCoro::Task<> stop() override {
    stopPlaying();
    co_return;
  }
  // Fixed values that match the sample: 16,000 Hz, one channel, 16 bits.
  QCoro::Task<NegotiatedAudioFormat> negotiatedFormat() override { co_return {16000, 1, 16}; }
  QCoro::Task<> release() override {
    stopPlaying();
    co_return;
  }

private:
  void stopPlaying() {
    recording_ = false;
    // Only a playback of this recorder's own is ended: another may belong to a consultation.
    if (std::exchange(playing_, false)) TestAudio::stop();
  }

  TestAudio player_;
  bool recording_ = false;
  bool playing_ = false;
};

}  // namespace

std::unique_ptr<AudioRecorder> TestAudioCaptureBackend::createRecorder() {
  return std::make_unique<TestAudioRecorder>(clock_, assetFolder_);
}

}  // namespace tirva
