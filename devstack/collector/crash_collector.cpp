/*
 * Receives crash envelopes over HTTP on loopback and keeps them for later inspection. A request
 * passes the key check, then a set failure status, then the parser; what survives is stored in
 * received_, signalled and answered with its event id. A client is pointed here by dsn(), which
 * needs the port from listen(), so listen() comes first. events() reads the stored envelopes again
 * and picks out the event payloads.
 */
#include "devstack/collector/crash_collector.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>

namespace tirva::devstack {

namespace {

using Status = QHttpServerResponse::StatusCode;

// The value of `key` in an auth header "Sentry k1=v1, k2=v2".
QByteArray authField(const QByteArray& header, const QByteArray& key) {
  // The prefix has seven characters, which mid(7) below cuts off.
  if (!header.startsWith("Sentry ")) return {};
  for (const QByteArray& part : header.mid(7).split(',')) {
    const QByteArray field = part.trimmed();
    const qsizetype equals = field.indexOf('=');
    // Splits at the first "=", so "k=a=b" gives "a=b"; a part without a name or without "=" is
    // skipped.
    if (equals > 0 && field.left(equals) == key) return field.mid(equals + 1);
  }
  return {};
}

}  // namespace

CrashCollector::CrashCollector(QString publicKey, QObject* parent)
    : QObject(parent), publicKey_(std::move(publicKey)) {
  server_.route(QStringLiteral("/api/<arg>/envelope/"), QHttpServerRequest::Method::Post,
                [this](const QString& projectId, const QHttpServerRequest& request) {
                  return accept(projectId, request);
                });
}

quint16 CrashCollector::listen() {
  // Port 0 lets the system choose a free port, so several collectors can run side by side.
  port_ = server_.listen(QHostAddress::LocalHost, 0);
  return port_;
}

QString CrashCollector::dsn(const QString& projectId) const {
  // Before listen() has succeeded the port in this address is 0.
  return QStringLiteral("http://%1@127.0.0.1:%2/%3").arg(publicKey_).arg(port_).arg(projectId);
}

std::vector<Json> CrashCollector::events() const {
  std::vector<Json> events;
  for (const Received& received : received_) {
    for (const CrashEnvelope::Item& item : received.envelope.items) {
      if (item.header.value("type", "") != "event") continue;
      // An event whose payload does not parse is left out, so the result can be shorter than the
      // number of event items received.
      if (std::optional<Json> event = parseJson(item.payload)) events.push_back(*event);
    }
  }
  return events;
}

bool CrashCollector::isAuthorized(const QHttpServerRequest& request) const {
  const QByteArray key = authField(request.value("X-Sentry-Auth"), "sentry_key");
  // An empty key is refused even if the collector was set up with an empty one.
  return !key.isEmpty() && key == publicKey_.toUtf8();
}

QHttpServerResponse CrashCollector::accept(const QString& projectId,
                                           const QHttpServerRequest& request) {
  if (!isAuthorized(request)) return QHttpServerResponse(Status::Unauthorized);
  // Comes before parsing and storing, so a set failure hits malformed envelopes too, and
  // envelopeReceived is not emitted.
  if (failureStatus_) return QHttpServerResponse(static_cast<Status>(*failureStatus_));
  std::optional<CrashEnvelope> envelope = CrashEnvelope::parse(request.body());
  if (!envelope) return QHttpServerResponse(Status::BadRequest);
  received_.append({projectId, std::move(*envelope)});
  // Read from the stored copy, because the local envelope has been moved from. Without an
  // "event_id" the answer carries an empty id.
  const QString eventId =
      QString::fromStdString(received_.back().envelope.header.value("event_id", ""));
  // Emitted after the append, so a directly connected slot already finds the envelope in
  // envelopes().
  emit envelopeReceived();
  return QHttpServerResponse(QJsonObject{{QStringLiteral("id"), eventId}});
}

}  // namespace tirva::devstack
