#pragma once

#include "app/platform/audio/audio_capture.h"
#include "app/platform/base/clock.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/recording/audio/audio_format_check.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The device speech-to-cursor shows: the saved one (if it still exists), all devices, and the
// label to show ("Systemstandard" for the system default).
struct InputDeviceChoice {
  std::optional<AudioInputDevice> selected;
  QList<AudioInputDevice> devices;
  QString label;
};

// Microphone capture for one recording: 16 kHz mono PCM16 chunks to `onData`, watched for
// sustained silence (35 s), a silent start (first 2 s) and a data rate that does not match the
// requested format. Findings go to the callbacks and to the diagnostic log file.
class AudioHelper : public QObject {
  Q_OBJECT
public:
  static inline const QString kAutoGainKey = QStringLiteral("audio_auto_gain");
  static inline const QString kSelectedMicKey = QStringLiteral("selected_mic_id");
  static constexpr double kSilenceFloor = 0.00002;
  static constexpr qint64 kSilenceWarningMs = 35'000;
  static constexpr qint64 kMissingDataMs = 5'000;
  static constexpr qint64 kStartupWindowMs = 2'000;

  struct Callbacks {
    std::function<void(const QByteArray&)> onData;  // required
    std::function<void()> onAudioResumed;           // required
    std::function<void(double level)> onSilentAudio;
    std::function<void(double level)> onStartupSilence;
    std::function<void(const QString& anomaly)> onFormatAnomaly;
  };

  AudioHelper(Clock& clock, AudioCaptureBackend& capture, PreferencesStore& preferences,
              DiagnosticLog& diagnostics, Callbacks callbacks, QObject* parent = nullptr);
  ~AudioHelper() override;

  // Starts capture on `device` (none: the system default). Throws AudioCaptureError
  // ("Microphone permission not granted" or the facility's own error).
  QCoro::Task<> startRecording(std::optional<AudioInputDevice> device = std::nullopt,
                               std::optional<QString> deviceLabel = std::nullopt);
  QCoro::Task<> stopRecording();
  QCoro::Task<> dispose();
  QCoro::Task<bool> hasPermission();

  static QCoro::Task<InputDeviceChoice> listInputDevices(AudioCaptureBackend& capture,
                                                         PreferencesStore& preferences);

  // The negotiated format, or the one the data-rate check detected; each may be unknown.
  std::optional<int> sampleRate() const { return sampleRate_; }
  std::optional<int> channels() const { return channels_; }
  std::optional<int> bitsPerSample() const { return bitsPerSample_; }
  bool isCapturing() const { return subscribed_; }

private:
  void onChunk(const QByteArray& chunk);
  void handleChunk(const QByteArray& chunk);
  void trackSilence(bool silent, double level);
  void onWatchdog();
  void feedStartupCheck(qsizetype bytes, double level);
  void checkDataRate(qsizetype bytes);
  void applyVerdict(const DataRateVerdict& verdict);
  QCoro::Task<> queryNegotiatedFormat();
  void subscribe();
  void unsubscribe();
  void resetChecks();
  qint64 nowMs() const { return clock_.elapsedMs(); }

  Clock& clock_;
  PreferencesStore& preferences_;
  DiagnosticLog& diagnostics_;
  const Callbacks callbacks_;
  const int identity_;
  std::unique_ptr<AudioRecorder> recorder_;
  std::unique_ptr<ClockTimer> watchdog_;
  bool subscribed_ = false;
  bool disposed_ = false;

  int chunkCount_ = 0;
  std::optional<qint64> startedAtMs_;
  std::optional<qint64> lastChunkAtMs_;
  std::optional<qint64> silenceStartedAtMs_;
  bool silenceWarned_ = false;

  bool startupCheckDone_ = false;
  std::optional<qint64> startupWindowStartMs_;
  double startupSumSquares_ = 0;
  qint64 startupSamples_ = 0;
  int startupChunks_ = 0;
  bool startupSilenceWarned_ = false;

  bool formatVerified_ = false;
  DataRateCheck dataRate_;

  std::optional<int> sampleRate_;
  std::optional<int> channels_;
  std::optional<int> bitsPerSample_;
};

}  // namespace tirva
