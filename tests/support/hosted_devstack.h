#pragma once

#include "app/platform/base/json.h"
#include "app/platform/hosted/hosted_client.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace tirva::test {

struct DevstackRun;

// The devstack program serving the hosted project on a free loopback port, with a fresh
// database copied from the test cluster's template (ctest fixture "hosted_db"). The control
// calls block with a real-time safety bound; they are test set-up, not product behaviour.
// Starting the program costs more than most cases, so a test process keeps the programs its
// cases are done with and gives the next case with the same options one of them, reset to
// what a fresh start gives (a new copy of the template, nothing else kept).
class HostedDevstack {
public:
  struct Options {
    QStringList applySql;  // extra SQL files for this test's database (tests/.../*.sql)
    bool emailConfirmationRequired = false;
    bool devRoutes = false;    // the local run's development routes
    QString clusterFile = {};  // the cluster's conninfo file; empty: the test run's cluster
    // Where the clients of `clientOptions` reach the program served at the address given (a
    // relay in front of it); none: at that address.
    std::function<QUrl(const QUrl& served)> clientUrl = {};
  };
  HostedDevstack();
  explicit HostedDevstack(const Options& options);
  ~HostedDevstack();
  HostedDevstack(const HostedDevstack&) = delete;
  HostedDevstack& operator=(const HostedDevstack&) = delete;

  bool isRunning() const;
  QUrl url() const { return url_; }
  QString anonKey() const { return anonKey_; }
  QString serviceRoleKey() const { return serviceRoleKey_; }
  // Options of a client of this stand-in; the refresh timer is off unless a test wants it.
  HostedClientOptions clientOptions(bool autoRefreshToken = false) const;
  // Stops the program; its port refuses connections afterwards (and it is not used again).
  void stop();

  // A GET of any path; answers status and JSON (null for an empty or non-JSON answer).
  std::pair<int, Json> get(const QString& pathAndQuery);
  // A call of the control API; answers its JSON (null for an empty answer).
  Json control(const QByteArray& method, const QString& path, const Json& body = nullptr);
  // Removes the rows of `table` whose `column` equals `value`, with the maintainers' rights (an
  // account may not delete its own profile row).
  void removeRows(const QString& table, const QString& column, const QString& value);
  // A confirmed account; answers its user id.
  QString createUser(const QString& email, const QString& password);
  // Requests of `method` on `path` so far, optionally only those with the query item.
  int countRequests(const QByteArray& method, const QString& path, const QString& queryKey = {},
                    const QString& queryValue = {});
  // Every request of `method` on paths starting with `pathPrefix` fails with `status` (and
  // `body`), `times` times (-1: until cleared).
  void failRequests(const QByteArray& method, const QString& pathPrefix, int status,
                    const Json& body = Json::object(), int times = -1);

private:
  std::unique_ptr<DevstackRun> run_;
  QUrl url_;
  QUrl clientUrl_;
  QString anonKey_;
  QString serviceRoleKey_;
};

// The current TOTP code of a base32 secret, as an authenticator app shows it.
QString currentTotpCode(const QString& base32Secret);

}  // namespace tirva::test
