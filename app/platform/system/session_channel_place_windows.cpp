// The channel's place on Windows: a named pipe whose name carries the user's SID, the session
// and the user's channel key, which no other user can read, so that nobody else can make the
// pipe before this user's program does; a sender asks the pipe which process serves it and
// checks that process's user and session. Compiled only on Windows.
#if defined(_WIN32)

#include "app/platform/system/session_channel_place.h"

#include "app/platform/base/log.h"
#include "app/platform/desktop/win32/win32_api.h"
#include "app/platform/system/win32/channel_key.h"
#include "app/platform/system/win32/user_security.h"

#include <QDir>
#include <QLocalSocket>

#include <sddl.h>

#include <vector>

namespace tirva {

namespace {

QString ownSidText() {
  std::vector<BYTE> user = win32::userSidOf(GetCurrentProcess());
  LPWSTR text = nullptr;
  if (user.empty() || !ConvertSidToStringSidW(win32::asSid(user), &text))
    return QStringLiteral("unknown");
  const QString sid = QString::fromWCharArray(text);
  LocalFree(text);
  return sid;
}

std::optional<DWORD> ownSessionId() {
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return std::nullopt;
  return session;
}

HANDLE pipeOf(QLocalSocket& socket) {
  return reinterpret_cast<HANDLE>(socket.socketDescriptor());
}

std::optional<ULONG> serverProcessOf(QLocalSocket& socket) {
  ULONG process = 0;
  if (!GetNamedPipeServerProcessId(pipeOf(socket), &process)) return std::nullopt;
  return process;
}

}  // namespace

SessionChannelPlace SessionChannelPlace::ofThisSession(const QString& channel) {
  const std::optional<DWORD> session = ownSessionId();
  const win32::ChannelKey key = win32::thisUsersChannelKey();
  if (!key.replaced.empty())
    logWarning(QStringLiteral("SessionChannelPlace: Channel key replaced: ") +
               QString::fromStdString(key.replaced));
  SessionChannelPlace place =
      inFolder(QDir::tempPath(), channel + QLatin1Char('-') + ownSidText() + QLatin1Char('-') +
                                     (session ? QString::number(*session) : QStringLiteral("x")) +
                                     QLatin1Char('-') + QString::fromStdString(key.value));
  place.refusal_ = QString::fromStdString(key.problem);
  return place;
}

QString SessionChannelPlace::serverName() const {
  return name_;
}

std::optional<QString> SessionChannelPlace::prepare() const {
  // Without the key another user could know the name and make the pipe first.
  if (!refusal_.isEmpty()) return refusal_;
  // The pipe's access list, made by its server, is this user's alone; only the lock's folder
  // must exist.
  if (!QDir().mkpath(folder_)) return folder_ + QStringLiteral(" cannot be created");
  return std::nullopt;
}

bool SessionChannelPlace::serverIsThisUser(QLocalSocket& socket) const {
  const std::optional<ULONG> process = serverProcessOf(socket);
  ULONG serverSession = 0;
  const std::optional<DWORD> session = ownSessionId();
  if (!process || !session || !GetNamedPipeServerSessionId(pipeOf(socket), &serverSession) ||
      serverSession != *session)
    return false;
  const HANDLE server = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *process);
  if (!server) return false;  // another user's process, or gone
  std::vector<BYTE> serverUser = win32::userSidOf(server);
  CloseHandle(server);
  std::vector<BYTE> ownUser = win32::userSidOf(GetCurrentProcess());
  return !serverUser.empty() && !ownUser.empty() &&
         EqualSid(win32::asSid(serverUser), win32::asSid(ownUser)) != FALSE;
}

void SessionChannelPlace::letServerTakeForeground(QLocalSocket& socket) const {
  // Windows keeps the foreground from a background process unless the foreground one allows it.
  if (const std::optional<ULONG> process = serverProcessOf(socket))
    AllowSetForegroundWindow(*process);
}

}  // namespace tirva

#endif
