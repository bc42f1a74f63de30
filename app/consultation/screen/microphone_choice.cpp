/*
 * Keeps the device list and the current choice for the menu, and mirrors the choice in the
 * preferences. Loading awaits the devices and then the stored id, and only then replaces both
 * members; a menu choice updates the member and signals at once, while the write runs on its own.
 */
#include "app/consultation/screen/microphone_choice.h"

#include "app/platform/audio/audio_input_devices.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

#include <QJSValue>
#include <QPointer>

namespace tirva {

namespace {

// The preference writes of a choice run on their own; a failure is only logged.
QCoro::Task<> storeChoice(PreferencesStore& preferences, std::optional<QString> id) {
  // Callers drop the returned task, so an exception has to be caught here or nobody would see it.
  // The id is taken by value because the coroutine can outlive the caller's copy.
  try {
    if (id) {
      co_await preferences.setString(MicrophoneChoice::kSelectedMicKey, *id);
    } else {
      co_await preferences.remove(MicrophoneChoice::kSelectedMicKey);
    }
  } catch (...) {
    logWarning(QStringLiteral("[MIC_SELECTOR] Could not store the choice: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace

MicrophoneChoice::MicrophoneChoice(AudioCaptureBackend& capture, PreferencesStore& preferences,
                                   QObject* parent)
    : QObject(parent), capture_(capture), preferences_(preferences) {}

QCoro::Task<> MicrophoneChoice::loadMicrophones(Self self) {
  PreferencesStore& preferences = self->preferences_;
  try {
    const QList<AudioInputDevice> devices = co_await listAudioInputDevices(self->capture_);
    // The object may have gone away during the wait, so the guard is tested after each await
    // before a member is touched.
    if (!self) co_return;
    const std::optional<QString> storedId = co_await preferences.getString(kSelectedMicKey);
    if (!self) co_return;
    // Stays empty when nothing is stored or the stored device is unplugged. The preference is left
    // as it is in that case, so the device is selected again by a later load that finds it.
    std::optional<AudioInputDevice> found;
    for (const AudioInputDevice& device : devices) {
      if (storedId && device.id == *storedId) {
        found = device;
        break;
      }
    }
    // Both members are set before either signal, so a listener to one doesn't read an old value of
    // the other.
    self->microphones_ = devices;
    self->selected_ = found;
    emit self->listChanged();
    emit self->changed();
    logInfo(QStringLiteral("[MIC_SELECTOR] Loaded %1 microphones, selected: ").arg(devices.size()) +
            (found ? found->label : QStringLiteral("none")));
    for (qsizetype i = 0; i < devices.size(); ++i) {
      // The number fills %1 first; the two texts then go in together in one pass, so an id that
      // happens to contain "%3" is not replaced by the label.
      logInfo(QStringLiteral("[MIC_SELECTOR] Mic %1: id=\"%2\", label=\"%3\"")
                  .arg(i)
                  .arg(devices.at(i).id, devices.at(i).label));
    }
  } catch (...) {
    logWarning(QStringLiteral("[MIC_SELECTOR] Error loading microphones: ") +
               describeError(std::current_exception()));
  }
}

void MicrophoneChoice::onMicrophoneMenuSelected(const QVariant& choice) {
  // A value from QML arrives as a script value.
  const QVariant value = choice.metaType() == QMetaType::fromType<QJSValue>()
                             ? choice.value<QJSValue>().toVariant()
                             : choice;
  // The type is checked as well as the text, so that only a real string counts as the system
  // default.
  if (value.typeId() == QMetaType::QString && value.toString() == kSystemDefault) {
    selected_.reset();
    emit changed();
    storeChoice(preferences_, std::nullopt);
    logInfo(QStringLiteral("[MIC_SELECTOR] Selected system default microphone"));
    return;
  }
  const QVariantMap device = value.toMap();
  // The map must hold "id"; a missing "label" is accepted and becomes an empty text. The device is
  // not looked up in the loaded list.
  if (value.typeId() != QMetaType::QVariantMap || !device.contains(QStringLiteral("id"))) return;
  selected_ = AudioInputDevice{device.value(QStringLiteral("id")).toString(),
                               device.value(QStringLiteral("label")).toString()};
  emit changed();
  storeChoice(preferences_, selected_->id);
  logInfo(QStringLiteral("[MIC_SELECTOR] Selected: ") + selected_->label);
}

QVariantList MicrophoneChoice::microphonesForQml() const {
  QVariantList list;
  for (const AudioInputDevice& device : microphones_) {
    list.append(
        QVariantMap{{QStringLiteral("id"), device.id}, {QStringLiteral("label"), device.label}});
  }
  return list;
}

void MicrophoneChoice::logMenu() const {
  logInfo(QStringLiteral("[MIC_SELECTOR] Building menu with %1 mics").arg(microphones_.size()));
  for (const AudioInputDevice& device : microphones_)
    logInfo(QStringLiteral("[MIC_SELECTOR] Adding menu item for: ") + device.label);
}

}  // namespace tirva
