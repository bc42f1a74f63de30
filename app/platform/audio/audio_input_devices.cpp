/*
 * Lists the input devices through a short-lived recorder.
 */
#include "app/platform/audio/audio_input_devices.h"

#include <exception>
#include <memory>

namespace tirva {

QCoro::Task<QList<AudioInputDevice>> listAudioInputDevices(AudioCaptureBackend& capture) {
  std::unique_ptr<AudioRecorder> recorder = capture.createRecorder();
  QList<AudioInputDevice> devices;
  // A catch handler cannot co_await, so the error is kept until the release is through and only
  // then thrown on.
  std::exception_ptr failure;
  try {
    devices = co_await recorder->listInputDevices();
  } catch (...) {
    failure = std::current_exception();
  }
  co_await recorder->release();
  if (failure) std::rethrow_exception(failure);
  co_return devices;
}

}  // namespace tirva
