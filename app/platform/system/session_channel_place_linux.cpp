// The channel's place elsewhere than on Windows: a socket in a folder of this user's that only
// they may use.
#if !defined(_WIN32)

#include "app/platform/system/session_channel_place.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tirva {

namespace {

QString systemError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// Owned by this user and closed to the group and to others; answers why not.
std::optional<QString> notThisUsersAlone(const QString& path, const struct stat& status) {
  if (status.st_uid != geteuid())
    return path + QStringLiteral(" belongs to user %1").arg(status.st_uid);
  if ((status.st_mode & 077) != 0)
    return path + QStringLiteral(" is open to others (mode %1)")
                      .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
  return std::nullopt;
}

// The session's runtime folder when it is this user's alone; else a folder in the user's home.
// Never the shared temporary folder (nor Qt's fallback in it): any user can create the names
// there first, and this start could only end.
QString privateBase() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  struct stat status {};
  if (QDir::isAbsolutePath(runtime) &&
      ::lstat(QFile::encodeName(runtime).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
      !notThisUsersAlone(runtime, status))
    return runtime;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  QDir().mkpath(cache);
  return cache;
}

}  // namespace

SessionChannelPlace SessionChannelPlace::ofThisSession(const QString& channel) {
  const QString base = privateBase();
  const QString user = QString::number(geteuid());
  QString session = qEnvironmentVariable("XDG_SESSION_ID");
  session.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
  if (session.isEmpty()) session = QStringLiteral("0");
  return inFolder(base + QStringLiteral("/tirva-") + user,
                  channel + QLatin1Char('-') + user + QLatin1Char('-') + session);
}

QString SessionChannelPlace::serverName() const {
  return folder_ + QLatin1Char('/') + name_;
}

std::optional<QString> SessionChannelPlace::prepare() const {
  const QByteArray folder = QFile::encodeName(folder_);
  if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
    return folder_ + QStringLiteral(" cannot be created: ") + systemError();
  struct stat status {};
  // lstat: a link in the folder's place is refused, not followed.
  if (::lstat(folder.constData(), &status) != 0)
    return folder_ + QStringLiteral(" cannot be read: ") + systemError();
  if (!S_ISDIR(status.st_mode)) return folder_ + QStringLiteral(" is no folder");
  if (auto reason = notThisUsersAlone(folder_, status)) return reason;

  const QString socketPath = serverName();
  if (::lstat(QFile::encodeName(socketPath).constData(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;  // no instance has listened yet
    return socketPath + QStringLiteral(" cannot be read: ") + systemError();
  }
  if (!S_ISSOCK(status.st_mode)) return socketPath + QStringLiteral(" is no socket");
  return notThisUsersAlone(socketPath, status);
}

bool SessionChannelPlace::serverIsThisUser(QLocalSocket& socket) const {
  // The server's credentials as the kernel recorded them when it listened.
  ucred server{};
  socklen_t size = sizeof server;
  const int descriptor = static_cast<int>(socket.socketDescriptor());
  return descriptor >= 0 &&
         ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &server, &size) == 0 &&
         server.uid == geteuid();
}

void SessionChannelPlace::letServerTakeForeground(QLocalSocket&) const {}

}  // namespace tirva

#endif
