#include "app/platform/crash_reports/crash_report_dsn.h"

#include <QRegularExpression>

namespace tirva {

std::optional<CrashReportDsn> CrashReportDsn::parse(const QString& dsn) {
  const QUrl url(dsn.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) return {};
  static const QRegularExpression key(QStringLiteral("^[0-9a-f]{32}$"));
  static const QRegularExpression project(QStringLiteral("^[0-9]+$"));
  const QString path = url.path();
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString projectId = path.mid(slash + 1);
  if (!key.match(url.userName()).hasMatch() || url.host().isEmpty() ||
      !project.match(projectId).hasMatch()) {
    return {};
  }
  QUrl envelope;
  envelope.setScheme(url.scheme());
  envelope.setHost(url.host());
  envelope.setPort(url.port());
  envelope.setPath(path.left(slash) + QStringLiteral("/api/%1/envelope/").arg(projectId));
  return CrashReportDsn{dsn.trimmed(), url.userName(), projectId, envelope};
}

QByteArray CrashReportDsn::authHeader(const QString& client) const {
  return QStringLiteral("Sentry sentry_version=7, sentry_client=%1, sentry_key=%2")
      .arg(client, publicKey)
      .toUtf8();
}

}  // namespace tirva
