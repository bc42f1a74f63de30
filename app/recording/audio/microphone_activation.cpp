/*
 * Starts a helper's capture with one retry and turns lasting failures into
 * MicrophoneStartException, and separately looks up the device the user saved. activateMicrophone
 * asks for permission, starts, and after a failure other than access denied waits and starts once
 * more. stillWanted is asked after the permission check and again after the delay, so a start
 * nobody wants any longer ends without an error.
 */
#include "app/recording/audio/microphone_activation.h"

#include "app/platform/audio/audio_input_devices.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/audio/microphone_start_exception.h"

namespace tirva {

namespace {

const QString kAccessDenied = QStringLiteral("0x80070005");

// Searches the error's text, so it works only while describeError includes the code.
bool isAccessDenied(const std::exception_ptr& error) {
  return describeError(error).contains(kAccessDenied, Qt::CaseInsensitive);
}

}  // namespace

// The shared pointer is taken by value and so keeps the helper alive across the waits, while clock
// is a reference and has to outlive the task.
QCoro::Task<> activateMicrophone(Clock& clock, std::shared_ptr<AudioHelper> helper,
                                 std::optional<AudioInputDevice> device,
                                 std::function<bool()> stillWanted) {
  if (!co_await helper->hasPermission())
    throw MicrophoneStartException(MicrophoneStartException::kPermissionPermanentlyDenied);
  if (!stillWanted()) co_return;
  std::exception_ptr first;
  try {
    co_await helper->startRecording(device);
    co_return;
  } catch (...) {
    // Kept for after the handler, where co_await is allowed again.
    first = std::current_exception();
  }
  if (isAccessDenied(first))
    throw MicrophoneStartException(MicrophoneStartException::kPermissionPermanentlyDenied,
                                   describeError(first));
  logWarning(QStringLiteral("[RECORDING] Microphone activate failed: ") + describeError(first) +
             QStringLiteral(" - retrying once in %1ms").arg(kMicrophoneRetryDelay.count()));
  co_await clock.sleep(kMicrophoneRetryDelay);
  if (!stillWanted()) co_return;
  std::exception_ptr second;
  try {
    co_await helper->startRecording(device);
  } catch (...) {
    second = std::current_exception();
  }
  if (!second) co_return;
  // The second failure decides the reason: access denied points to permission, anything else to
  // the device.
  throw MicrophoneStartException(isAccessDenied(second)
                                     ? MicrophoneStartException::kPermissionPermanentlyDenied
                                     : MicrophoneStartException::kDeviceUnavailable,
                                 describeError(second));
}

QCoro::Task<std::optional<AudioInputDevice>> savedMicrophone(PreferencesStore& preferences,
                                                             AudioCaptureBackend& capture) {
  std::optional<QString> savedId;
  try {
    savedId = co_await preferences.getString(AudioHelper::kSelectedMicKey);
  } catch (...) {
    logWarning(QStringLiteral("[RECORDING] Could not read the saved microphone: ") +
               describeError(std::current_exception()));
  }
  if (!savedId) {
    logInfo(QStringLiteral("[RECORDING] No saved microphone preference found"));
    co_return std::nullopt;
  }
  // A failure to list devices is not caught here and reaches the caller, whereas an unreadable
  // preference counts as no saved microphone.
  const QList<AudioInputDevice> devices = co_await listAudioInputDevices(capture);
  for (const AudioInputDevice& device : devices) {
    if (device.id != *savedId) continue;
    logInfo(QStringLiteral("[RECORDING] Found saved microphone: ") + device.label);
    AudioInputDevice found = device;
    co_return found;
  }
  logWarning(QStringLiteral("[RECORDING] Saved microphone ID not found in available devices: ") +
             *savedId);
  co_return std::nullopt;
}

}  // namespace tirva
