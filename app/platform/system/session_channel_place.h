#pragma once

#include <QString>

#include <optional>

class QLocalSocket;

namespace tirva {

// Where a local channel of this desktop user's session lives, and the checks that keep other
// users off both of its ends. The channel's name carries the user and the session. On Windows
// it is a named pipe whose name also carries this user's channel key (win32::ChannelKey), and
// whose sender asks for the pipe server's process, user and session; elsewhere it is a socket
// in a folder that only this user may use, which is checked before every use, and the sender
// asks the socket for the server's user.
class SessionChannelPlace {
public:
  // The place of `channel` for this user and session.
  static SessionChannelPlace ofThisSession(const QString& channel);
  // The place named `name` inside `folder` (Windows: the pipe `name`, its lock in `folder`).
  static SessionChannelPlace inFolder(const QString& folder, const QString& name);

  // What QLocalServer and QLocalSocket are given: the socket's path, or the pipe's name.
  QString serverName() const;
  // The lock file that lets one start at a time decide who serves the channel.
  QString lockFile() const;

  // Creates the folder when it is missing, then answers why the place is not this user's alone
  // (for the log: paths and modes, nothing else; on Windows also why the channel key could not
  // be had), or none when it is.
  std::optional<QString> prepare() const;
  // Whether the server at the other end of `socket`, connected to serverName(), runs as this user
  // in this session.
  bool serverIsThisUser(QLocalSocket& socket) const;
  // Lets that server bring its window to the front while this start has the foreground (Windows);
  // elsewhere nothing to do.
  void letServerTakeForeground(QLocalSocket& socket) const;

private:
  SessionChannelPlace(QString folder, QString name);

  QString folder_;
  QString name_;
  QString refusal_;  // why the place cannot be used (Windows: no channel key), empty when it can
};

}  // namespace tirva
