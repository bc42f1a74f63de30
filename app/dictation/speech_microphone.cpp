/*
 * Holds the audio helper of the current dictation and disposes of earlier ones in the background.
 * create stores a helper, take moves it out, and release queues its disposal behind the one still
 * pending. The newest settlement therefore stands for the whole chain, and a start that awaits it
 * before calling create finds the earlier helpers gone.
 */
#include "app/dictation/speech_microphone.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/session/recording_state_notifier.h"

namespace tirva {

namespace {

// The lambda captures nothing and gets both pointers as parameters, which live in the coroutine
// frame; captures would die with the lambda object while the coroutine still waits. Errors of the
// disposal are caught inside, so one failure does not stop the disposals queued after it.
std::shared_ptr<Settlement<void>> disposeAfter(std::shared_ptr<Settlement<void>> previous,
                                               std::shared_ptr<AudioHelper> helper) {
  auto done = std::make_shared<Settlement<void>>();
  settleFrom(
      [](std::shared_ptr<Settlement<void>> before,
         std::shared_ptr<AudioHelper> owned) -> QCoro::Task<> {
        if (before) co_await before->wait();
        try {
          co_await owned->dispose();
        } catch (...) {
          logWarning(QStringLiteral("[SpeechToCursor] Error disposing audio: ") +
                     describeError(std::current_exception()));
        }
      }(std::move(previous), std::move(helper)),
      done);
  return done;
}

}  // namespace

SpeechMicrophone::SpeechMicrophone(Clock& clock, PreferencesStore& preferences,
                                   AudioCaptureBackend& microphone, AudioCaptureBackend& testAudio,
                                   DiagnosticLog& diagnostics)
    : clock_(clock),
      preferences_(preferences),
      microphone_(microphone),
      testAudio_(testAudio),
      diagnostics_(diagnostics) {}

SpeechMicrophone::~SpeechMicrophone() {
  // Uses the static dispose, which needs nothing from this object once it is gone.
  if (helper_) dispose(take());
}

QCoro::Task<std::optional<bool>> SpeechMicrophone::usesTestAudio() const {
  return preferences_.getBool(RecordingStateNotifier::kUseTestAudioKey);
}

QCoro::Task<InputDeviceChoice> SpeechMicrophone::listDevices(AudioCaptureBackend& capture) const {
  return AudioHelper::listInputDevices(capture, preferences_);
}

void SpeechMicrophone::choose(const InputDeviceChoice& choice) {
  deviceName_ = choice.label.isEmpty() ? kDefaultDeviceName : choice.label;
}

SpeechMicrophone::HelperPtr SpeechMicrophone::create(AudioCaptureBackend& capture,
                                                     AudioHelper::Callbacks callbacks) {
  helper_ = std::make_shared<AudioHelper>(clock_, capture, preferences_, diagnostics_,
                                          std::move(callbacks));
  return helper_;
}

void SpeechMicrophone::release(HelperPtr helper) {
  if (!helper) return;
  // After releasing A and then B, the disposal of B waits for A, so awaiting the last settlement
  // covers both.
  pendingRelease_ = disposeAfter(std::exchange(pendingRelease_, nullptr), std::move(helper));
}

void SpeechMicrophone::dispose(HelperPtr helper) {
  disposeAfter(nullptr, std::move(helper));
}

}  // namespace tirva
