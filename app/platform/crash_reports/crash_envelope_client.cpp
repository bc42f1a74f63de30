#include "app/platform/crash_reports/crash_envelope_client.h"

#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

#include <qcoro/qcorosignal.h>

namespace tirva {

namespace {

QCoro::Task<> finished(QPointer<QNetworkReply> reply) {
  if (reply && !reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
}

}  // namespace

CrashEnvelopeClient::CrashEnvelopeClient(Clock& clock, CrashReportDsn dsn, QString clientName)
    : clock_(clock), dsn_(std::move(dsn)), clientName_(std::move(clientName)) {}

QCoro::Task<> CrashEnvelopeClient::send(QByteArray envelope) {
  QNetworkRequest request(dsn_.envelopeUrl);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-sentry-envelope"));
  request.setRawHeader("X-Sentry-Auth", dsn_.authHeader(clientName_));
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
      network_.post(request, envelope), [](QNetworkReply* r) { r->deleteLater(); });
  try {
    co_await withTimeout(clock_, kSendLimit, finished(reply.get()),
                         QStringLiteral("Crash report upload"));
  } catch (const TimeoutError&) {
    reply->abort();
    throw;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
    throw HttpStatusError(
        status.toInt(), QStringLiteral("Crash report upload answered HTTP %1").arg(status.toInt()));
  }
  if (reply->error() != QNetworkReply::NoError) throw SocketError(reply->errorString());
}

}  // namespace tirva
