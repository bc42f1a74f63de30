/*
 * Holds the device's switch for the no-audio warning and fills it from the preferences in the
 * background.
 */
#include "app/consultation/sidebar/no_audio_warning.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

#include <QPointer>

namespace tirva {

NoAudioWarning::NoAudioWarning(PreferencesStore& preferences, QObject* parent) : QObject(parent) {
  // The coroutine starts here and runs on by itself after its task object is dropped.
  load(this, preferences);
}

void NoAudioWarning::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  emit enabledChanged();
}

// Static and given a guard, because the object may be destroyed during the wait; the store must
// outlive the read.
QCoro::Task<> NoAudioWarning::load(Self self, PreferencesStore& preferences) {
  try {
    const std::optional<bool> stored = co_await preferences.getBool(kPreferenceKey);
    if (self) self->setEnabled(stored.value_or(true));
  } catch (...) {
    logWarning(QStringLiteral("[NoAudioWarning] load failed: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
