#pragma once

#include "devstack/hosted/auth_api.h"
#include "devstack/hosted/control_api.h"
#include "devstack/hosted/hosted_settings.h"
#include "devstack/hosted/pg_connection.h"
#include "devstack/hosted/rest_api.h"
#include "devstack/hosted/schema_catalog.h"
#include "devstack/hosted/storage_api.h"
#include "devstack/hosted/traffic.h"

#include <QAbstractHttpServer>

#include <memory>

namespace devstack {

// The stand-in for the hosted project on one loopback port: auth, REST over PostgreSQL,
// remote procedures, public storage, and the control API for tests.
class HostedServer : public QAbstractHttpServer {
  Q_OBJECT
public:
  // Connects to the database (conninfo) and reads its schema; throws PgError.
  HostedServer(HostedSettings settings, const QString& conninfo, QObject* parent = nullptr);
  ~HostedServer() override;

  // Listens on 127.0.0.1 (`port` 0 picks a free one); answers the port or 0 on failure.
  quint16 listenOnLoopback(quint16 port);
  QByteArray anonKey() const { return auth_.signKey(QStringLiteral("anon")); }
  QByteArray serviceRoleKey() const { return auth_.signKey(QStringLiteral("service_role")); }

  ApiResponse dispatch(const ApiRequest& request);

signals:
  void stopRequested();

protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
  HostedSettings settings_;
  PgConnection database_;
  SchemaCatalog catalog_;
  AuthApi auth_;
  RestApi rest_;
  StorageApi storage_;
  FaultTable faults_;
  RequestLog requests_;
  ControlApi control_;
};

}  // namespace devstack
