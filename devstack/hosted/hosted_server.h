#pragma once

#include "devstack/hosted/api_exchange.h"
#include "devstack/hosted/database_setup.h"
#include "devstack/hosted/hosted_project.h"
#include "devstack/hosted/hosted_settings.h"

#include <QAbstractHttpServer>

#include <functional>
#include <memory>

namespace devstack {

// The stand-in for the hosted project on one loopback port: auth, REST over PostgreSQL,
// remote procedures, public storage, and the control API for tests.
class HostedServer : public QAbstractHttpServer {
  Q_OBJECT
public:
  // Makes the database for the next test (copied and filled as at the start); throws on
  // failure.
  using FreshDatabaseSource = std::function<std::unique_ptr<FreshDatabase>()>;

  // Connects to the database (conninfo) and reads its schema; throws PgError.
  HostedServer(HostedSettings settings, const QString& conninfo, QObject* parent = nullptr);
  ~HostedServer() override;

  // Listens on 127.0.0.1 (`port` 0 picks a free one); answers the port or 0 on failure.
  quint16 listenOnLoopback(quint16 port);
  QByteArray anonKey() const { return project_->auth.signKey(QStringLiteral("anon")); }
  QByteArray serviceRoleKey() const {
    return project_->auth.signKey(QStringLiteral("service_role"));
  }
  // Enables POST /control/reset for a server of `current` (which it owns from now on): a new
  // database of `source` replaces it, and everything else is as at the start: settings, no
  // recoveries, faults or logged requests, an empty storage folder (so only for a folder of
  // the program's own). A reset that fails leaves the state as it was.
  void allowReset(std::unique_ptr<FreshDatabase> current, FreshDatabaseSource source);

  ApiResponse dispatch(const ApiRequest& request);

signals:
  void stopRequested();

protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
  std::unique_ptr<HostedProject> newProject(const QString& conninfo,
                                            const SchemaCatalog* knownSchema = nullptr);
  ApiResponse reset();

  const HostedSettings startSettings_;
  // Declared before the project: its connection closes before the database is dropped.
  std::unique_ptr<FreshDatabase> database_;
  std::unique_ptr<HostedProject> project_;
  FreshDatabaseSource freshDatabase_;
};

}  // namespace devstack
