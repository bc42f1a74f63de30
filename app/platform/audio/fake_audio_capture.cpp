/*
 * Simulates a microphone whose answers, failures and delays are set on the backend. Each recorder
 * keeps a reference to its backend and reads those settings at the moment of the call, so the
 * backend must outlive its recorders. A successful start sets recording_, which lets deliver emit
 * chunks until stop, release or endStream clears it.
 */
#include "app/platform/audio/fake_audio_capture.h"

#include <QFile>

namespace tirva {

std::unique_ptr<AudioRecorder> FakeAudioCaptureBackend::createRecorder() {
  auto recorder = std::make_unique<FakeAudioRecorder>(*this);
  newest_ = recorder.get();
  return recorder;
}

FakeAudioRecorder::FakeAudioRecorder(FakeAudioCaptureBackend& backend) : backend_(backend) {
  ++backend_.created_;
  ++backend_.alive_;
}

FakeAudioRecorder::~FakeAudioRecorder() {
  --backend_.alive_;
}

QCoro::Task<bool> FakeAudioRecorder::hasPermission() {
  co_return backend_.permission;
}

QCoro::Task<QList<AudioInputDevice>> FakeAudioRecorder::listInputDevices() {
  if (backend_.failDeviceList) throw AudioCaptureError(QStringLiteral("device list unavailable"));
  // A copy: QCoro 0.8 moves from an lvalue given to co_return.
  QList<AudioInputDevice> devices = backend_.devices;
  co_return devices;
}

QCoro::Task<> FakeAudioRecorder::start(AudioCaptureConfig config) {
  // Noted before any failure or wait, so failed starts are in the list too.
  backend_.starts.append(config);
  if (backend_.failNextStarts > 0) {
    --backend_.failNextStarts;
    throw AudioCaptureError(backend_.startFailure);
  }
  if (backend_.failStart) throw AudioCaptureError(backend_.startFailure);
  if (std::shared_ptr<Settlement<void>> gate = backend_.startGate) {
    // The recorder may be destroyed while it waits at the gate; the guard keeps the resumed
    // coroutine from writing to it.
    QPointer<FakeAudioRecorder> self(this);
    co_await gate->wait();
    if (!self) co_return;
  }
  recording_ = true;
}

QCoro::Task<bool> FakeAudioRecorder::isRecording() {
  co_return recording_;
}

QCoro::Task<> FakeAudioRecorder::stop() {
  if (std::shared_ptr<Settlement<void>> gate = backend_.stopGate) {
    QPointer<FakeAudioRecorder> self(this);
    co_await gate->wait();
    if (!self) co_return;
  }
  recording_ = false;
}

QCoro::Task<NegotiatedAudioFormat> FakeAudioRecorder::negotiatedFormat() {
  if (backend_.failFormatQuery) throw AudioCaptureError(QStringLiteral("format query failed"));
  NegotiatedAudioFormat format = backend_.format;
  co_return format;
}

QCoro::Task<> FakeAudioRecorder::release() {
  recording_ = false;
  co_return;
}

void FakeAudioRecorder::deliver(const QByteArray& pcm) {
  if (recording_) emit chunk(pcm);
}

void FakeAudioRecorder::deliverAll(const QByteArray& pcm, int chunkSize) {
  // With chunkSize 4, 10 bytes go out as 4, 4 and 2. chunkSize must be positive for the offset to
  // advance. A receiver that stops the recorder ends the loop early.
  for (qsizetype offset = 0; offset < pcm.size() && recording_; offset += chunkSize) {
    deliver(pcm.mid(offset, chunkSize));
  }
}

void FakeAudioRecorder::endStream() {
  // Cleared first, so receivers of ended already find the recorder stopped.
  recording_ = false;
  emit ended();
}

QByteArray readPcmFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw AudioCaptureError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
  }
  return file.readAll();
}

}  // namespace tirva
