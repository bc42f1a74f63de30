#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tirva {

// The address of a crash-report project: "<scheme>://<public key>@<host>[:port]/<project>".
// The public key only identifies the project; it is sent with every envelope.
struct CrashReportDsn {
  QString text;
  QString publicKey;
  QString projectId;
  QUrl envelopeUrl;

  // Answers nothing for an empty or malformed DSN (not http(s), no 32-hex-digit key, no host,
  // no numeric project).
  static std::optional<CrashReportDsn> parse(const QString& dsn);

  // The value of the "X-Sentry-Auth" header for an envelope sent by `client`.
  QByteArray authHeader(const QString& client) const;
};

}  // namespace tirva
