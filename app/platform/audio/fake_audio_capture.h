#pragma once

#include "app/platform/audio/audio_capture.h"
#include "app/platform/base/async.h"

#include <QPointer>

namespace tirva {

class FakeAudioRecorder;

// A capture facility that plays what a test or a benchmark feeds it: PCM bytes or a file, in
// chunks of a chosen size, whenever the caller says so (the caller owns the timing).
class FakeAudioCaptureBackend final : public AudioCaptureBackend {
public:
  std::unique_ptr<AudioRecorder> createRecorder() override;

  // What the recorders answer.
  bool permission = true;
  QList<AudioInputDevice> devices;
  bool failDeviceList = false;
  bool failStart = false;
  // The next starts that fail, each with `startFailure` as the error.
  int failNextStarts = 0;
  QString startFailure = QStringLiteral("The audio input did not start");
  NegotiatedAudioFormat format{16000, 1, 16};
  bool failFormatQuery = false;
  // While set and unsettled, a recorder's start waits for it (a device slow to open) ...
  std::shared_ptr<Settlement<void>> startGate;
  // ... and its stop (a device slow to stop).
  std::shared_ptr<Settlement<void>> stopGate;

  // The newest recorder, while it lives.
  FakeAudioRecorder* recorder() const { return newest_; }
  int recordersCreated() const { return created_; }
  int recordersAlive() const { return alive_; }
  // Every config a recorder was started with.
  QList<AudioCaptureConfig> starts;

private:
  friend class FakeAudioRecorder;
  QPointer<FakeAudioRecorder> newest_;
  int created_ = 0;
  int alive_ = 0;
};

class FakeAudioRecorder final : public AudioRecorder {
  Q_OBJECT
public:
  explicit FakeAudioRecorder(FakeAudioCaptureBackend& backend);
  ~FakeAudioRecorder() override;

  QCoro::Task<bool> hasPermission() override;
  QCoro::Task<QList<AudioInputDevice>> listInputDevices() override;
  QCoro::Task<> start(AudioCaptureConfig config) override;
  QCoro::Task<bool> isRecording() override;
  QCoro::Task<> stop() override;
  QCoro::Task<NegotiatedAudioFormat> negotiatedFormat() override;
  QCoro::Task<> release() override;

  bool recording() const { return recording_; }
  // Delivers one chunk now, when recording.
  void deliver(const QByteArray& pcm);
  // Delivers `pcm` at once as chunks of `chunkSize` bytes (the last one shorter).
  void deliverAll(const QByteArray& pcm, int chunkSize);
  // Ends the stream as a device that went away would.
  void endStream();

private:
  FakeAudioCaptureBackend& backend_;
  bool recording_ = false;
};

// Reads a raw PCM file for feeding the fake; throws AudioCaptureError when it cannot.
QByteArray readPcmFile(const QString& path);

}  // namespace tirva
