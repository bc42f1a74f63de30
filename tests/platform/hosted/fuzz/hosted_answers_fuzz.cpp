// Fuzz target of what the hosted project answers: the status and body of an auth or table
// answer, read as the clients read them (the JSON of a success, the error of a failure, the
// session, user and factor records, the claims of an access token). Besides crashes and
// sanitizer findings it checks that a record that reads is read back the same once written.
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_auth_records.h"
#include "app/platform/hosted/hosted_transport.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename Record>
void requireRoundTrip(const tirva::Json& json) {
  const std::optional<Record> record = Record::fromJson(json);
  if (record && Record::fromJson(record->toJson()) != record) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tirva::setLogHook([](tirva::LogLevel, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the status: a success, a client error or a server error.
  static constexpr int kStatuses[] = {200, 201, 204, 400, 401, 403, 404, 406, 409, 422, 500, 503};
  tirva::HttpResponse response;
  response.status = kStatuses[data[0] % std::size(kStatuses)];
  response.body =
      QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  try {
    if (!response.isSuccess()) {
      if (data[0] & 0x80) tirva::throwAuthError(response);
      tirva::throwDatabaseError(response);
    }
    const tirva::Json json = tirva::responseJson(response, QStringLiteral("fuzz"));
    requireRoundTrip<tirva::HostedSession>(json);
    requireRoundTrip<tirva::HostedUser>(json);
    requireRoundTrip<tirva::HostedFactor>(json);
    if (json.is_object() && json.contains("access_token") && json["access_token"].is_string())
      tirva::accessTokenClaims(json["access_token"].get<QString>());
  } catch (const tirva::TirvaError&) {
  }
  tirva::accessTokenClaims(QString::fromUtf8(response.body));
  return 0;
}
