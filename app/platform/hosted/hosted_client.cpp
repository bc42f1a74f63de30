/*
 * Wires one transport into the auth, storage and query objects and sends procedure calls itself.
 * The auth object is built on the transport and the storage object on both, so the members must
 * stay declared in that order.
 */
#include "app/platform/hosted/hosted_client.h"

#include "app/platform/base/errors.h"

namespace tirva {

HostedClient::HostedClient(HostedClientOptions options, Clock& clock, SecureStore& secureStore)
    : requestLimit_(options.requestLimit),
      transport_(options.url, options.anonKey, clock),
      auth_(transport_, secureStore, options.requestLimit, options.autoRefreshToken),
      storage_(transport_, auth_) {}

HostedQuery HostedClient::from(const QString& table) {
  return HostedQuery(transport_, auth_, table);
}

QCoro::Task<Json> HostedClient::rpc(QString function, Json arguments,
                                    std::chrono::milliseconds limit) {
  // Null arguments become an empty object, so the POST carries a JSON object even for a procedure
  // without parameters.
  HostedCall call{
      "POST",
      QStringLiteral("/rest/v1/rpc/") + QString::fromLatin1(QUrl::toPercentEncoding(function)),
      {},
      arguments.is_null() ? Json::object() : arguments,
      {}};
  const QString operation = QStringLiteral("Procedure ") + function;
  const HttpResponse response =
      co_await transport_.send(std::move(call), auth_.bearerToken(), limit, operation);
  // throwDatabaseError does not return, so only successful answers reach the parsing below.
  if (!response.isSuccess()) throwDatabaseError(response);
  co_return responseJson(response, operation);
}

}  // namespace tirva
