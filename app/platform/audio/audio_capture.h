#pragma once

#include "app/platform/base/errors.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// One input device as the capture facility names it.
struct AudioInputDevice {
  QString id;
  QString label;
  bool operator==(const AudioInputDevice&) const = default;
};

// What a recording asks of the capture facility.
struct AudioCaptureConfig {
  int sampleRate = 16000;
  int channels = 1;
  int bitRate = 128000;
  bool autoGain = false;
  bool echoCancel = false;
  bool noiseSuppress = false;
  std::optional<QString> deviceId;  // none: the system default
};

// The format the facility actually delivers; each part may be unknown.
struct NegotiatedAudioFormat {
  std::optional<int> sampleRate;
  std::optional<int> channels;
  std::optional<int> bitsPerSample;
};

// The capture facility failed (no device, stream did not start, ...).
class AudioCaptureError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// One recorder of the capture facility. A started recorder emits its PCM chunks as `chunk`
// on the UI thread, in order, and `ended` once when its stream ends.
class AudioRecorder : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  virtual QCoro::Task<bool> hasPermission() = 0;
  virtual QCoro::Task<QList<AudioInputDevice>> listInputDevices() = 0;
  // Throws AudioCaptureError when the stream does not start.
  virtual QCoro::Task<> start(AudioCaptureConfig config) = 0;
  virtual QCoro::Task<bool> isRecording() = 0;
  virtual QCoro::Task<> stop() = 0;
  virtual QCoro::Task<NegotiatedAudioFormat> negotiatedFormat() = 0;
  // Gives the device back; the recorder is not used afterwards.
  virtual QCoro::Task<> release() = 0;

signals:
  void chunk(const QByteArray& pcm);
  void streamError(const QString& error);
  void ended();
};

// Creates recorders; the one seam between the application and the microphone.
class AudioCaptureBackend {
public:
  virtual ~AudioCaptureBackend() = default;
  virtual std::unique_ptr<AudioRecorder> createRecorder() = 0;
};

}  // namespace tirva
