/*
 * Builds a place from a folder and a name without touching the disk: "/run/a" and "b" give the
 * lock file "/run/a/b.lock".
 */
#include "app/platform/system/session_channel_place.h"

namespace tirva {

SessionChannelPlace::SessionChannelPlace(QString folder, QString name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

SessionChannelPlace SessionChannelPlace::inFolder(const QString& folder, const QString& name) {
  return SessionChannelPlace(folder, name);
}

QString SessionChannelPlace::lockFile() const {
  return folder_ + QLatin1Char('/') + name_ + QStringLiteral(".lock");
}

}  // namespace tirva
