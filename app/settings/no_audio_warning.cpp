/*
 * Keeps one flag and settles which value wins: the default, the stored one or one set during the
 * run. The constructor starts load(), which applies the stored value only if setEnabled() has not
 * been called by then; store() goes through setEnabled(), so it counts too.
 */
#include "app/settings/no_audio_warning.h"

#include "app/platform/errors.h"
#include "app/platform/log.h"
#include "app/platform/preferences_store.h"

#include <QPointer>

namespace tirva {

NoAudioWarning::NoAudioWarning(PreferencesStore& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
  load();
}

void NoAudioWarning::setEnabled(bool enabled) {
  // Set before the comparison: choosing true while the default is true changes nothing visible,
  // yet must still keep out a stored false that arrives later.
  setByUser_ = true;
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  emit enabledChanged();
}

QCoro::Task<> NoAudioWarning::load() {
  QPointer<NoAudioWarning> self(this);
  try {
    const std::optional<bool> stored = co_await preferences_.getBool(kPreferenceKey);
    // self is tested first, so no member is read once the object is gone.
    if (!self || setByUser_ || !stored || *stored == enabled_) co_return;
    enabled_ = *stored;
    emit enabledChanged();
  } catch (...) {
    logWarning(QStringLiteral("[NoAudioWarning] load failed: ") +
               describeError(std::current_exception()));
  }
}

QCoro::Task<> NoAudioWarning::store(bool enabled) {
  setEnabled(enabled);
  try {
    co_await preferences_.setBool(kPreferenceKey, enabled);
  } catch (...) {
    logWarning(QStringLiteral("[NoAudioWarning] save failed: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace tirva
