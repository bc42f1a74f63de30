/*
 * Records from an input device through a QAudioSource and passes its data on as signals. After
 * start, readable data becomes chunk, and a stop that the source makes by itself becomes ended.
 * Every way down goes through stopSource, which start also uses, so a recorder has at most one
 * source at a time.
 */
#include "app/platform/audio/qt_audio_capture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

namespace tirva {

namespace {

class QtAudioRecorder final : public AudioRecorder {
public:
  QCoro::Task<bool> hasPermission() override { co_return true; }

  QCoro::Task<QList<AudioInputDevice>> listInputDevices() override {
    QList<AudioInputDevice> devices;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
      devices.append({QString::fromUtf8(device.id()), device.description()});
    }
    co_return devices;
  }

  QCoro::Task<> start(AudioCaptureConfig config) override {
    // A second start replaces the running stream without emitting ended.
    stopSource();
    const QAudioDevice device = findDevice(config.deviceId);
    if (device.isNull()) throw AudioCaptureError(QStringLiteral("No audio input device"));
    QAudioFormat format;
    format.setSampleRate(config.sampleRate);
    format.setChannelCount(config.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    source_ = std::make_unique<QAudioSource>(device, format);
    // The returned device belongs to the source, so io_ is valid only as long as source_ lives.
    io_ = source_->start();
    if (!io_ || source_->error() != QAudio::NoError) {
      stopSource();
      throw AudioCaptureError(QStringLiteral("The audio input did not start"));
    }
    connect(io_, &QIODevice::readyRead, this, [this] {
      const QByteArray data = io_->readAll();
      if (!data.isEmpty()) emit chunk(data);
    });
    connect(source_.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
      // stopSource disconnects first, so a stopped state seen here came from the source itself. An
      // error is told before the end.
      if (state != QAudio::StoppedState || !source_) return;
      if (source_->error() != QAudio::NoError)
        emit streamError(QStringLiteral("audio input error"));
      emit ended();
    });
    co_return;
  }

  QCoro::Task<bool> isRecording() override {
    co_return source_ && source_->state() != QAudio::StoppedState;
  }

  QCoro::Task<> stop() override {
    stopSource();
    co_return;
  }

  QCoro::Task<NegotiatedAudioFormat> negotiatedFormat() override {
    if (!source_) co_return NegotiatedAudioFormat{};
    const QAudioFormat format = source_->format();
    // Int16 has 2 bytes per sample, which gives 16 bits.
    co_return NegotiatedAudioFormat{format.sampleRate(), format.channelCount(),
                                    format.bytesPerSample() * 8};
  }

  QCoro::Task<> release() override {
    stopSource();
    co_return;
  }

private:
  // No id means the system default. An id that matches no present device answers a null device,
  // which start reports as an error instead of recording from another one. The ids compare in the
  // same UTF-8 form that listInputDevices gives out.
  static QAudioDevice findDevice(const std::optional<QString>& id) {
    if (!id) return QMediaDevices::defaultAudioInput();
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
      if (QString::fromUtf8(device.id()) == *id) return device;
    }
    return {};
  }

  void stopSource() {
    if (!source_) return;
    // Our own stop is no end of the stream.
    source_->disconnect(this);
    source_->stop();
    source_.reset();
    io_ = nullptr;
  }

  std::unique_ptr<QAudioSource> source_;
  QIODevice* io_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioRecorder> QtAudioCaptureBackend::createRecorder() {
  return std::make_unique<QtAudioRecorder>();
}

}  // namespace tirva
