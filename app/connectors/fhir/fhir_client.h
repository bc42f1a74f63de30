#pragma once

#include "app/connectors/fhir/t2med_context.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"

#include <QMap>
#include <QUrl>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class SecureStore;
struct HttpResponse;

// A failed FHIR call: its message and the HTTP status when a response came.
class FhirException : public TirvaError {
public:
  explicit FhirException(QString message, std::optional<int> statusCode = std::nullopt)
      : TirvaError(std::move(message)), statusCode_(statusCode) {}
  std::optional<int> statusCode() const { return statusCode_; }

private:
  std::optional<int> statusCode_;
};

struct FhirPostResult {
  int status = 0;
  int resourceCount = 0;
};

// The FHIR practice system's API: the patient of a context and transaction bundles. Each call
// has a connection of its own; 15 s until the response head. A call goes out only to the FHIR
// address saved in the secure store, so the API key never follows an address a link named.
class FhirClient {
public:
  static constexpr std::chrono::seconds kTimeout{15};
  static constexpr std::chrono::seconds kBodyLimit{60};
  static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;

  FhirClient(Clock& clock, SecureStore& secrets) : clock_(clock), secrets_(secrets) {}

  // The Patient resource of the context, or none.
  QCoro::Task<std::optional<Json>> searchPatient(QString apiKey, T2medContext context);
  // Posts `bundle` to the base address; a refused connection or failed host lookup on the
  // first attempt is tried once more, a time-out never (the bundle may be stored already).
  QCoro::Task<FhirPostResult> postBundle(QString apiKey, Json bundle, T2medContext context,
                                         bool treatWarningAsError);

  // https, or plain http to a loopback or ".local" host; throws FhirException otherwise.
  static QUrl checkBaseUrl(const QString& fhirBasisUrl);
  static FhirException requestError(const HttpResponse& response);
  static QMap<QString, int> countResources(const Json& bundle);

private:
  // checkBaseUrl, then the saved address's scheme, host and port; throws FhirException.
  QCoro::Task<QUrl> savedBase(QString fhirBasisUrl);

  Clock& clock_;
  SecureStore& secrets_;
};

}  // namespace tirva
