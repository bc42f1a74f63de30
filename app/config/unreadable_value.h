#pragma once

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// The preference under which a stored value that could not be read is kept when a record
// replaces it: "<key>_unreadable".
QString unreadableValueKey(const QString& key);

// Before a record writes `key`: a stored value there that `readable` refuses is kept under
// `unreadableValueKey(key)`, so that its bytes outlive the write. An earlier kept value is
// never replaced.
QCoro::Task<> keepUnreadableValue(PreferencesStore& preferences, QString key,
                                  std::function<bool(const QString& stored)> readable);

// "Setting \"<key>\"": how a report names a stored preference.
QString settingName(const QString& key);

}  // namespace tirva
