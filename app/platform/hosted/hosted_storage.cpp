/*
 * Builds object addresses below the project's storage path and downloads objects through the
 * shared transport. Both methods encode bucket and path with the same helper. A download checks
 * the path before anything is sent, takes the bearer token at the time of the call, and turns an
 * unsuccessful status into an exception.
 */
#include "app/platform/hosted/hosted_storage.h"

#include "app/platform/base/errors.h"

namespace tirva {

namespace {

// Each segment percent-encoded, the slashes kept.
QString objectPath(const QString& bucket, const QString& path) {
  QStringList segments{QString::fromLatin1(QUrl::toPercentEncoding(bucket))};
  // Empty segments are skipped, so leading, trailing and doubled slashes vanish: bucket "x" with
  // "/a//b c/" gives x/a/b%20c.
  for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
  }
  return segments.join(QLatin1Char('/'));
}

}  // namespace

HostedStorage::HostedStorage(HostedTransport& transport, const HostedAuth& auth)
    : transport_(transport), auth_(auth) {}

QUrl HostedStorage::publicUrl(const QString& bucket, const QString& path) const {
  // The empty path yields the project's address without a trailing slash, so the joined parts have
  // exactly one between them.
  return QUrl(transport_.url({}).toString() + QStringLiteral("/storage/v1/object/public/") +
              objectPath(bucket, path));
}

QCoro::Task<QByteArray> HostedStorage::download(QString bucket, QString path,
                                                std::chrono::milliseconds limit) {
  // URLs resolve "." and ".." before any server sees them: refuse them here.
  const QStringList segments = path.split(QLatin1Char('/'));
  // Percent-encoding leaves dots as they are, so it would not help here. Only whole segments
  // count: "a/../b" is refused, "a..b" passes.
  if (segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."))) {
    throw HttpStatusError(
        400, QStringLiteral("Download of ") + bucket + QStringLiteral(": invalid object path"));
  }
  HostedCall call{"GET",
                  QStringLiteral("/storage/v1/object/") + objectPath(bucket, path),
                  {},
                  std::nullopt,
                  {}};
  const QString operation = QStringLiteral("Download of ") + bucket + QLatin1Char('/') + path;
  const HttpResponse response =
      co_await transport_.send(std::move(call), auth_.bearerToken(), limit, operation);
  if (!response.isSuccess()) {
    // A body that is not a JSON object gives no message, and the error then ends with the status
    // number, as in "failed: 404".
    auto body = parseJson(response.body);
    const QString message =
        body && body->is_object() ? body->value("message", QString()) : QString();
    throw HttpStatusError(response.status,
                          operation + QStringLiteral(" failed: ") +
                              (message.isEmpty() ? QString::number(response.status) : message));
  }
  co_return response.body;
}

}  // namespace tirva
