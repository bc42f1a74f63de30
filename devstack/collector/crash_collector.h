#pragma once

#include "app/platform/crash_reports/crash_envelope.h"

#include <QHttpServer>
#include <QList>
#include <QObject>

#include <optional>
#include <vector>

namespace tirva::devstack {

// Stands in for the crash-report service: accepts envelopes at "/api/<project>/envelope/" on
// loopback, checks the public key in the "X-Sentry-Auth" header, and keeps what arrived.
class CrashCollector : public QObject {
  Q_OBJECT
public:
  struct Received {
    QString projectId;
    CrashEnvelope envelope;
  };

  explicit CrashCollector(QString publicKey, QObject* parent = nullptr);

  // Listens on a free loopback port; answers it, or 0 when listening failed.
  quint16 listen();
  // A DSN that points at this collector.
  QString dsn(const QString& projectId = QStringLiteral("42")) const;

  const QList<Received>& envelopes() const { return received_; }
  // The payloads of every "event" item received, in order.
  std::vector<Json> events() const;
  // Answers every envelope with `status` (and keeps none) until reset with nothing.
  void setFailureStatus(std::optional<int> status) { failureStatus_ = status; }

signals:
  void envelopeReceived();

private:
  QHttpServerResponse accept(const QString& projectId, const QHttpServerRequest& request);
  bool isAuthorized(const QHttpServerRequest& request) const;

  QString publicKey_;
  QHttpServer server_;
  quint16 port_ = 0;
  QList<Received> received_;
  std::optional<int> failureStatus_;
};

}  // namespace tirva::devstack
