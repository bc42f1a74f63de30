#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/hosted/hosted_auth.h"
#include "app/platform/hosted/hosted_query.h"
#include "app/platform/hosted/hosted_storage.h"
#include "app/platform/hosted/hosted_transport.h"
#include "app/platform/storage/secure_store.h"

#include <QUrl>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace tirva {

struct HostedClientOptions {
  QUrl url;         // the project's address
  QString anonKey;  // its public client key
  // The limit of calls whose caller has none of its own (the auth service, the refresh timer).
  std::chrono::milliseconds requestLimit = std::chrono::seconds(30);
  bool autoRefreshToken = true;
};

// The one client of the hosted project for the whole run: auth, tables, procedures, storage.
class HostedClient {
public:
  HostedClient(HostedClientOptions options, Clock& clock, SecureStore& secureStore);

  HostedAuth& auth() { return auth_; }
  const HostedAuth& auth() const { return auth_; }
  HostedStorage& storage() { return storage_; }
  HostedQuery from(const QString& table);
  // Calls a remote procedure with named arguments; answers its JSON result.
  QCoro::Task<Json> rpc(QString function, Json arguments, std::chrono::milliseconds limit);
  std::chrono::milliseconds requestLimit() const { return requestLimit_; }
  Clock& clock() { return transport_.clock(); }

private:
  std::chrono::milliseconds requestLimit_;
  HostedTransport transport_;
  HostedAuth auth_;
  HostedStorage storage_;
};

}  // namespace tirva
