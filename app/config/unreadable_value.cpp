/*
 * Puts a refused stored value aside under a second key. The caller has to await this before it
 * writes the key, since afterwards only the new value would be found.
 */
#include "app/config/unreadable_value.h"

#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

namespace tirva {

QString unreadableValueKey(const QString& key) {
  return key + QStringLiteral("_unreadable");
}

// The key and the function are taken by value because the coroutine outlasts temporaries of the
// call; the store must outlive the task.
QCoro::Task<> keepUnreadableValue(PreferencesStore& preferences, QString key,
                                  std::function<bool(const QString& stored)> readable) {
  const std::optional<QString> stored = co_await preferences.getString(key);
  if (!stored || readable(*stored)) co_return;
  const QString keptKey = unreadableValueKey(key);
  if (co_await preferences.contains(keptKey)) co_return;
  co_await preferences.setString(keptKey, *stored);
  logWarning(QStringLiteral("[STORED_DATA] The unreadable value of ") + key +
             QStringLiteral(" is kept as ") + keptKey);
}

QString settingName(const QString& key) {
  return QStringLiteral("Setting \"") + key + QLatin1Char('"');
}

}  // namespace tirva
