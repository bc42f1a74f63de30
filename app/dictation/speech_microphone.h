#pragma once

#include "app/platform/base/async.h"
#include "app/recording/audio/audio_helper.h"

#include <QString>

#include <memory>

namespace tirva {

class AudioCaptureBackend;
class Clock;
class DiagnosticLog;
class PreferencesStore;

// The microphone of the current dictation: the capture it runs on (the sample consultation
// while "use_test_audio" is set), the device's name, the `AudioHelper`, and the disposals of
// earlier helpers, each after the one before, so that a start can wait until the device is
// free.
class SpeechMicrophone {
public:
  using HelperPtr = std::shared_ptr<AudioHelper>;

  static inline const QString kDefaultDeviceName = QStringLiteral("Systemstandard");

  SpeechMicrophone(Clock& clock, PreferencesStore& preferences, AudioCaptureBackend& microphone,
                   AudioCaptureBackend& testAudio, DiagnosticLog& diagnostics);
  // Disposes a helper still held, in the background.
  ~SpeechMicrophone();

  // Whether the sample consultation plays in place of the microphone.
  QCoro::Task<std::optional<bool>> usesTestAudio() const;
  AudioCaptureBackend& capture(bool testAudio) { return testAudio ? testAudio_ : microphone_; }
  QCoro::Task<InputDeviceChoice> listDevices(AudioCaptureBackend& capture) const;
  void choose(const InputDeviceChoice& choice);
  const QString& deviceName() const { return deviceName_; }

  // A helper on `capture`, held from now on.
  HelperPtr create(AudioCaptureBackend& capture, AudioHelper::Callbacks callbacks);
  bool holds(const AudioHelper* helper) const { return helper && helper_.get() == helper; }
  bool hasHelper() const { return helper_ != nullptr; }
  // The held helper, no longer held (the stop stops it and hands it back to `release`).
  HelperPtr take() { return std::exchange(helper_, nullptr); }
  // Disposes `helper` after the disposals before it.
  void release(HelperPtr helper);
  void releaseHeld() { release(take()); }
  // Disposes `helper` with nothing to wait for (its holder went away).
  static void dispose(HelperPtr helper);

  bool hasPendingRelease() const { return pendingRelease_ != nullptr; }
  // The disposals so far, for the next start to await; never failing.
  std::shared_ptr<Settlement<void>> takePendingRelease() {
    return std::exchange(pendingRelease_, nullptr);
  }

private:
  Clock& clock_;
  PreferencesStore& preferences_;
  AudioCaptureBackend& microphone_;
  AudioCaptureBackend& testAudio_;
  DiagnosticLog& diagnostics_;
  QString deviceName_ = kDefaultDeviceName;
  HelperPtr helper_;
  std::shared_ptr<Settlement<void>> pendingRelease_;
};

}  // namespace tirva
