/*
 * Runs one recorder and watches what it delivers. startRecording checks permission, clears the
 * checks, subscribes and starts the recorder; from then on each chunk passes through onChunk to
 * the format check, the silence tracker, the startup check and finally onData. A watchdog timer
 * feeds the same silence tracker when chunks stay away. The helper can be destroyed or disposed
 * during a wait, so coroutines that touch members afterwards first test a QPointer to it.
 * stopRecording keeps the recorder for another start, while dispose gives it up for good.
 */
#include "app/recording/audio/audio_helper.h"

#include "app/platform/audio/audio_input_devices.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

#include <QPointer>

#include <atomic>
#include <cmath>

using namespace std::chrono_literals;

namespace tirva {

namespace {

std::atomic<int> nextIdentity{1};

QString orUnknown(const std::optional<int>& value) {
  return value ? QString::number(*value) : QStringLiteral("?");
}

QString percent(double level) {
  return QString::number(level * 100, 'f', 3);
}

}  // namespace

AudioHelper::AudioHelper(Clock& clock, AudioCaptureBackend& capture, PreferencesStore& preferences,
                         DiagnosticLog& diagnostics, Callbacks callbacks, QObject* parent)
    : QObject(parent),
      clock_(clock),
      preferences_(preferences),
      diagnostics_(diagnostics),
      callbacks_(std::move(callbacks)),
      identity_(nextIdentity++),
      recorder_(capture.createRecorder()),
      watchdog_(clock.createTimer()) {
  QObject::connect(watchdog_.get(), &ClockTimer::timeout, this, [this] { onWatchdog(); });
}

AudioHelper::~AudioHelper() = default;

QCoro::Task<bool> AudioHelper::hasPermission() {
  // dispose moves the recorder out, so a disposed helper answers false here.
  if (!recorder_) co_return false;
  co_return co_await recorder_->hasPermission();
}

QCoro::Task<> AudioHelper::startRecording(std::optional<AudioInputDevice> device,
                                          std::optional<QString> deviceLabel) {
  logInfo(QStringLiteral("[AudioHelper] startRecording called - instance: %1").arg(identity_));
  if (disposed_) throw AudioCaptureError(QStringLiteral("The audio helper was disposed"));
  QPointer<AudioHelper> self(this);
  const bool permitted = co_await hasPermission();
  if (!self) co_return;
  if (!permitted) {
    diagnostics_.write(QStringLiteral(
        "[AUDIO] Stream start failed: microphone consent denied by Windows privacy settings"));
    throw AudioCaptureError(QStringLiteral("Microphone permission not granted"));
  }

  bool autoGain = false;
  try {
    // An unset or unreadable preference means no auto-gain; a failed read is logged and does not
    // stop the recording.
    autoGain = (co_await preferences_.getBool(kAutoGainKey)).value_or(false);
  } catch (...) {
    logWarning(QStringLiteral("[AUDIO] Could not read the auto-gain preference: ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  // Disposed during the waits: the recorder is gone or going, nothing may start on it.
  if (disposed_) throw AudioCaptureError(QStringLiteral("The audio helper was disposed"));
  AudioCaptureConfig config;
  config.autoGain = autoGain;
  if (device) config.deviceId = device->id;
  const QString label =
      deviceLabel ? *deviceLabel : (device ? device->label : QStringLiteral("default"));
  diagnostics_.write(QStringLiteral("[AUDIO] Starting recording with autoGain: %1, device: %2")
                         .arg(autoGain ? QStringLiteral("true") : QStringLiteral("false"), label));

  resetChecks();
  // Seeded with the start time so that a microphone that never delivers a first chunk is also
  // noticed by the watchdog.
  lastChunkAtMs_ = nowMs();
  watchdog_->start(1s, false);
  startedAtMs_ = nowMs();

  // Subscribed before the start, so no early chunk can slip past.
  subscribe();
  // C++ does not allow co_await inside a catch handler, so the exception is kept, the recording
  // stopped, and only then is the error rethrown.
  std::exception_ptr failure;
  try {
    co_await recorder_->start(config);
    if (!self || disposed_) co_return;
    co_await queryNegotiatedFormat();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    diagnostics_.write(QStringLiteral("[AUDIO] Stream start failed: ") + describeError(failure));
    co_await stopRecording();
    std::rethrow_exception(failure);
  }
}

// Puts the checks back to their initial state, so a restarted recording counts its chunks from 1
// and can report its once-only findings again.
void AudioHelper::resetChecks() {
  chunkCount_ = 0;
  startupCheckDone_ = false;
  startupWindowStartMs_.reset();
  startupSumSquares_ = 0;
  startupSamples_ = 0;
  startupChunks_ = 0;
  startupSilenceWarned_ = false;
  formatVerified_ = false;
  dataRate_ = DataRateCheck();
  silenceStartedAtMs_.reset();
  silenceWarned_ = false;
}

QCoro::Task<> AudioHelper::queryNegotiatedFormat() {
  QPointer<AudioHelper> self(this);
  // A failed query is logged and the capture goes on; a missing or non-positive rate leaves the
  // stored format as it was.
  try {
    const NegotiatedAudioFormat format = co_await recorder_->negotiatedFormat();
    if (!self || !format.sampleRate || *format.sampleRate <= 0) co_return;
    sampleRate_ = format.sampleRate;
    channels_ = format.channels.value_or(1);
    bitsPerSample_ = format.bitsPerSample;
    const QString text = QStringLiteral("%1Hz %2ch %3bit")
                             .arg(*sampleRate_)
                             .arg(*channels_)
                             .arg(orUnknown(bitsPerSample_));
    diagnostics_.write(QStringLiteral("[AUDIO FORMAT] Negotiated format from MF: ") + text);
    logInfo(QStringLiteral("[AUDIO FORMAT] Negotiated: ") + text);
  } catch (...) {
    logWarning(QStringLiteral("[AUDIO FORMAT] Failed to query negotiated format: ") +
               describeError(std::current_exception()));
  }
}

void AudioHelper::subscribe() {
  // Drops earlier connections first, so a repeated start does not deliver each chunk twice.
  unsubscribe();
  subscribed_ = true;
  QObject::connect(recorder_.get(), &AudioRecorder::chunk, this,
                   [this](const QByteArray& chunk) { onChunk(chunk); });
  // Errors in the stream are not fatal; its end is.
  QObject::connect(recorder_.get(), &AudioRecorder::ended, this, [this] { stopRecording(); });
}

void AudioHelper::unsubscribe() {
  if (recorder_) recorder_->disconnect(this);
  subscribed_ = false;
}

void AudioHelper::onChunk(const QByteArray& chunk) {
  // Nothing thrown while handling one chunk may end the capture.
  try {
    handleChunk(chunk);
  } catch (...) {
    logWarning(QStringLiteral("[AUDIO] Chunk handling failed: ") +
               describeError(std::current_exception()));
  }
}

void AudioHelper::handleChunk(const QByteArray& chunk) {
  ++chunkCount_;
  if (chunkCount_ == 1) {
    diagnostics_.write(
        QStringLiteral("[AUDIO] First chunk received after %1ms")
            .arg(startedAtMs_ ? QString::number(nowMs() - *startedAtMs_) : QStringLiteral("?")));
  }
  checkDataRate(chunk.size());
  const double level = pcmLevel(chunk);
  lastChunkAtMs_ = nowMs();
  // Silence means nearly all-zero samples, not a quiet room: a chunk holding only 1 and -1 has a
  // level of about 0.00003, above the 0.00002 floor.
  trackSilence(level <= kSilenceFloor, level);
  if (!startupCheckDone_) feedStartupCheck(chunk.size(), level);
  try {
    callbacks_.onData(chunk);
  } catch (...) {
    logWarning(QStringLiteral("[AUDIO] Audio consumer failed: ") +
               describeError(std::current_exception()));
  }
}

// Reports a silence once and its end once. Silence noted at 10000 ms triggers the warning with the
// first call from 45000 ms on, whether that comes from a chunk or the watchdog. One louder chunk
// restarts the count and, if a sustained or startup warning was out, calls onAudioResumed.
void AudioHelper::trackSilence(bool silent, double level) {
  if (!silent) {
    if (silenceStartedAtMs_)
      logDebug(QStringLiteral("[AUDIO] Audio detected, resetting silence tracker"));
    silenceStartedAtMs_.reset();
    if (!silenceWarned_ && !startupSilenceWarned_) return;
    silenceWarned_ = false;
    startupSilenceWarned_ = false;
    const QString line = QStringLiteral("[AUDIO] Audio resumed after a silence warning");
    logInfo(line);
    diagnostics_.write(line);
    callbacks_.onAudioResumed();
    return;
  }
  if (!silenceStartedAtMs_) {
    silenceStartedAtMs_ = nowMs();
    logDebug(QStringLiteral("[AUDIO] Digital silence started, tracking duration..."));
    return;
  }
  if (silenceWarned_) return;
  const qint64 silentMs = nowMs() - *silenceStartedAtMs_;
  if (silentMs < kSilenceWarningMs) return;
  // Set before the callback, so an exception from it does not repeat the warning with the next
  // chunk.
  silenceWarned_ = true;
  const qint64 seconds = silentMs / 1000;
  logWarning(QStringLiteral("[AUDIO] Sustained digital silence for %1s - triggering warning")
                 .arg(seconds));
  diagnostics_.write(
      QStringLiteral("[AUDIO] Sustained silence warning triggered after %1s").arg(seconds));
  if (callbacks_.onSilentAudio) callbacks_.onSilentAudio(level);
}

void AudioHelper::onWatchdog() {
  // A microphone that stops delivering counts as silent from its last chunk on.
  if (!lastChunkAtMs_ || nowMs() - *lastChunkAtMs_ < kMissingDataMs) return;
  // Backdated to the last chunk: with none after 0 ms, tracking begins about 5 s in, yet the
  // warning still comes at about 35 s.
  if (!silenceStartedAtMs_) silenceStartedAtMs_ = lastChunkAtMs_;
  trackSilence(true, 0);
}

void AudioHelper::feedStartupCheck(qsizetype bytes, double level) {
  if (!startupWindowStartMs_) startupWindowStartMs_ = nowMs();
  const qint64 samples = bytes / 2;
  // The level squared times the samples is the chunk's own sum of squares, so chunks weigh by
  // length: 0.1 over 100 samples and 0.3 over 300 give an overall 0.26, not the plain average of
  // 0.2.
  startupSumSquares_ += level * level * static_cast<double>(samples);
  startupSamples_ += samples;
  ++startupChunks_;
  const qint64 windowMs = nowMs() - *startupWindowStartMs_;
  // The window runs from the first chunk, not from the start call, and ends with the first chunk
  // at 2000 ms or later; requiring samples avoids a division by zero.
  if (windowMs < kStartupWindowMs || startupSamples_ == 0) return;

  startupCheckDone_ = true;
  const double overall = std::sqrt(startupSumSquares_ / static_cast<double>(startupSamples_));
  const bool silent = overall <= kSilenceFloor;
  diagnostics_.write(
      QStringLiteral("[AUDIO] Amplitude: %1% (informational) - RMS over %2ms, %3 chunks%4")
          .arg(percent(overall))
          .arg(windowMs)
          .arg(startupChunks_)
          .arg(silent ? QStringLiteral(", at or below the digital-silence floor") : QString()));
  if (!silent) return;
  logWarning(QStringLiteral("[AUDIO] Digitally silent input over the first %1ms. Amplitude: %2%")
                 .arg(windowMs)
                 .arg(percent(overall)));
  if (!callbacks_.onStartupSilence) return;
  // Set only when there is a callback to tell; it makes the next audible chunk call
  // onAudioResumed.
  startupSilenceWarned_ = true;
  callbacks_.onStartupSilence(overall);
}

void AudioHelper::checkDataRate(qsizetype bytes) {
  if (formatVerified_) return;
  const std::optional<DataRateVerdict> verdict =
      dataRate_.feed(chunkCount_, bytes, nowMs(), sampleRate_, channels_);
  if (!verdict) return;
  // Marked before the verdict is applied, so the check concludes once per recording even if a
  // callback throws.
  formatVerified_ = true;
  applyVerdict(*verdict);
}

// Adopts the format of a conclusive verdict and merges the findings into one line for
// onFormatAnomaly. Without a finding it returns early, so the callback is reached only with a
// non-empty text.
void AudioHelper::applyVerdict(const DataRateVerdict& verdict) {
  QStringList anomalies;
  if (verdict.alignmentAnomaly) anomalies.append(*verdict.alignmentAnomaly);
  if (verdict.conclusive) {
    sampleRate_ = verdict.sampleRate;
    channels_ = verdict.channels;
    if (verdict.rateAnomaly) anomalies.append(*verdict.rateAnomaly);
    if (anomalies.isEmpty()) {
      diagnostics_.write(QStringLiteral("[AUDIO FORMAT] Verification passed: %1 chunks (post "
                                        "chunk-1), %2 bytes, rate ~%3 B/s, elapsed %4ms")
                             .arg(verdict.chunks)
                             .arg(verdict.bytes)
                             .arg(verdict.bytesPerSecond)
                             .arg(verdict.elapsedMs));
      logInfo(QStringLiteral("[AUDIO FORMAT] Verification passed: rate ~%1 B/s")
                  .arg(verdict.bytesPerSecond));
      return;
    }
    const QString line =
        QStringLiteral("[AUDIO FORMAT] Anomaly detected: ") + anomalies.join(u"; ");
    diagnostics_.write(line);
    logWarning(line);
  } else {
    diagnostics_.write(QStringLiteral("[AUDIO FORMAT] Inconclusive byte-rate window: %1ms < %2ms "
                                      "across %3 chunks (%4 bytes). Preserving negotiated %5Hz "
                                      "%6ch.")
                           .arg(verdict.elapsedMs)
                           .arg(DataRateCheck::kMinWindowMs)
                           .arg(verdict.chunks)
                           .arg(verdict.bytes)
                           .arg(orUnknown(sampleRate_), orUnknown(channels_)));
    logInfo(QStringLiteral("[AUDIO FORMAT] Inconclusive (%1ms < min %2ms). Preserving negotiated "
                           "format.")
                .arg(verdict.elapsedMs)
                .arg(DataRateCheck::kMinWindowMs));
    if (anomalies.isEmpty()) return;
    // An inconclusive verdict carries no rate anomaly, so the first entry is the only one.
    const QString line = QStringLiteral("[AUDIO FORMAT] Alignment anomaly: ") + anomalies.front();
    diagnostics_.write(line);
    logWarning(line);
  }
  if (callbacks_.onFormatAnomaly) callbacks_.onFormatAnomaly(anomalies.join(u"; "));
}

QCoro::Task<> AudioHelper::stopRecording() {
  logInfo(QStringLiteral("[AudioHelper] stopRecording called - instance: %1").arg(identity_));
  // Disconnected before the first wait, so chunks and an end signal that arrive while the recorder
  // stops are ignored and isCapturing() is false at once.
  unsubscribe();
  watchdog_->stop();
  silenceStartedAtMs_.reset();
  lastChunkAtMs_.reset();
  silenceWarned_ = false;
  startupSilenceWarned_ = false;
  if (!recorder_) co_return;
  QPointer<AudioHelper> self(this);
  AudioRecorder* recorder = recorder_.get();
  if (!co_await recorder->isRecording() || !self) co_return;
  co_await recorder->stop();
}

QCoro::Task<> AudioHelper::dispose() {
  logInfo(QStringLiteral("[AudioHelper] dispose called - instance: %1").arg(identity_));
  if (disposed_) co_return;
  // Set before waiting, so a startRecording suspended in its own waits sees it on resuming, and a
  // second dispose returns at once, possibly before the release is finished.
  disposed_ = true;
  QPointer<AudioHelper> self(this);
  co_await stopRecording();
  if (!self || !recorder_) co_return;
  // Moved into a local so that the recorder outlives the helper if that is destroyed during the
  // release, and recorder_ is already null for other calls.
  std::unique_ptr<AudioRecorder> recorder = std::move(recorder_);
  co_await recorder->release();
}

QCoro::Task<InputDeviceChoice> AudioHelper::listInputDevices(AudioCaptureBackend& capture,
                                                             PreferencesStore& preferences) {
  // The two lookups fail separately: without a readable preference the devices are still listed,
  // and without a list the label falls back to the system default.
  std::optional<QString> savedId;
  try {
    savedId = co_await preferences.getString(kSelectedMicKey);
  } catch (...) {
    logWarning(QStringLiteral("[SpeechToCursor] Could not read the selected microphone: ") +
               describeError(std::current_exception()));
  }
  InputDeviceChoice choice;
  try {
    choice.devices = co_await listAudioInputDevices(capture);
  } catch (...) {
    logWarning(QStringLiteral("[SpeechToCursor] listInputDevices failed: ") +
               describeError(std::current_exception()));
  }
  for (const AudioInputDevice& device : choice.devices) {
    if (savedId && device.id == *savedId) choice.selected = device;
  }
  choice.label = choice.selected ? choice.selected->label : QStringLiteral("Systemstandard");
  co_return choice;
}

}  // namespace tirva
