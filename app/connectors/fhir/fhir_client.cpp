/*
 * Finds the patient of a context and posts a transaction bundle over HTTP. Both calls begin at
 * savedBase, which must accept the address before any header carrying the API key is built, then
 * send through exchange and turn transport errors and unsuccessful statuses into FhirException.
 * Response bodies are read defensively: each level's shape is tested first, so an odd body gives a
 * plainer message or a skipped entry. No state is kept between calls beyond the references to the
 * clock and the secure store.
 */
#include "app/connectors/fhir/fhir_client.h"

#include "app/connectors/fhir/fhir_address.h"
#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/shared/host_classes.h"
#include "app/platform/base/log.h"
#include "app/platform/http/http_request.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QUrlQuery>

namespace tirva {

namespace {

// Search and post share these headers. The search alone adds a profile header, and a blank token
// leaves Authorization out altogether instead of sending an empty "Bearer ".
QList<HttpHeader> fhirHeaders(const QString& apiKey, bool treatWarningAsError,
                              const QString& oAuthToken, bool patientSearch) {
  QList<HttpHeader> headers{
      {QByteArray("X-API-Key"), apiKey.toUtf8()},
      {QByteArray("Prefer"), QByteArray("return=OperationOutcome")},
      {QByteArray("Accept"), QByteArray("application/fhir+json")},
      {QByteArray("Content-Type"), QByteArray("application/fhir+json")},
      {QByteArray("X-TreatWarningAsError"), treatWarningAsError ? QByteArray("true") : "false"}};
  if (patientSearch) {
    headers.append({QByteArray("X-FHIR-Profile"),
                    T2medCanonical::profile(QStringLiteral("FhirApiPatient")).toUtf8()});
  }
  if (!oAuthToken.trimmed().isEmpty())
    headers.append({QByteArray("Authorization"), "Bearer " + oAuthToken.trimmed().toUtf8()});
  return headers;
}

// One exchange on a connection of its own. A certificate that fails verification is taken
// only from the configured loopback host and port (a practice system's self-signed local
// endpoint).
QCoro::Task<HttpResponse> exchange(Clock& clock, QUrl base, HttpRequest request,
                                   QString operation) {
  // Lives in this coroutine's frame, so it outlasts the request awaited below and is torn down
  // with it. `base`, `request` and `operation` are taken by value for the same reason: a caller's
  // temporaries could be gone after the first suspension.
  QNetworkAccessManager network;
  QObject::connect(
      &network, &QNetworkAccessManager::sslErrors, &network,
      [base](QNetworkReply* reply, const QList<QSslError>&) {
        const QUrl url = reply->url();
        const QString host = url.host().toLower();
        const int port = portOrDefault(url);
        if (host == base.host().toLower() && port == portOrDefault(base) && isLoopbackHost(host)) {
          logInfo(QStringLiteral("FhirClient: Accepting local T2Med certificate for ") + host +
                  QLatin1Char(':') + QString::number(port));
          // Without this call, made while the signal is being handled, Qt ends the connection with
          // an SSL error.
          reply->ignoreSslErrors();
        }
      });
  const HttpLimits limits{FhirClient::kTimeout, FhirClient::kBodyLimit, FhirClient::kMaxBodyBytes};
  co_return co_await sendHttpRequest(network, clock, limits, std::move(request), operation);
}

// The body matters only for 400, where it separates a rejected context from a malformed resource;
// the other texts depend on the status alone.
QString statusText(int status, const Json& body) {
  switch (status) {
    case 400: {
      // Each level is tested before it is read, so a body of another shape, including the null
      // that requestError passes for unparsable JSON, ends at the general text below.
      if (body.is_object() && body.contains("issue") && body.at("issue").is_array()) {
        for (const Json& issue : body.at("issue")) {
          if (!issue.is_object()) continue;
          QString code;
          QString details;
          if (issue.contains("code") && issue.at("code").is_string())
            code = issue.at("code").get<QString>();
          if (issue.contains("details") && issue.at("details").is_object() &&
              issue.at("details").contains("text") && issue.at("details").at("text").is_string())
            details = issue.at("details").at("text").get<QString>();
          // A match in either the code or the text is enough, in any letter case, and the first
          // matching issue decides. A details text of "Kontext ungültig" gives the advice to
          // re-open the patient.
          if (code.contains(QLatin1String("kontext"), Qt::CaseInsensitive) ||
              details.contains(QLatin1String("kontext"), Qt::CaseInsensitive))
            return QStringLiteral("T2Med context invalid. Re-open the patient from T2Med.");
        }
      }
      return QStringLiteral("FHIR resource is formally invalid.");
    }
    case 403:
      return QStringLiteral("FHIR API key missing or invalid.");
    case 404:
      return QStringLiteral("FHIR resource was not found.");
    case 409:
      return QStringLiteral("FHIR version conflict.");
    case 422:
      return QStringLiteral("FHIR processing failed.");
    case 501:
      return QStringLiteral("FHIR profile is not supported.");
    case 503:
      return QStringLiteral("FHIR API is not enabled in T2Med.");
    default:
      return QStringLiteral("Unexpected T2Med FHIR response.");
  }
}

// Builds a short suffix from severity and code only; the free text in `details` is left out.
// Issues of error/invalid and a bare warning give "error: invalid, warning".
QString issueSummary(const Json& body) {
  if (!body.is_object() || !body.contains("issue") || !body.at("issue").is_array()) return {};
  QStringList contributions;
  int seen = 0;
  for (const Json& issue : body.at("issue")) {
    // Stops at the fourth entry. The count rises before the shape test, so an entry that is not an
    // object still uses up one of the three places.
    if (seen++ == 3) break;
    if (!issue.is_object()) continue;
    QStringList parts;
    for (const char* key : {"severity", "code"}) {
      if (issue.contains(key) && issue.at(key).is_string() &&
          !issue.at(key).get<QString>().isEmpty())
        parts.append(issue.at(key).get<QString>());
    }
    // An issue with neither value adds nothing, which keeps stray separators out of the result.
    if (!parts.isEmpty()) contributions.append(parts.join(QStringLiteral(": ")));
  }
  return contributions.join(QStringLiteral(", "));
}

// The key and the token go to the saved address only; a practice system that moved is saved
// anew in the FHIR card.
QString redirectText(const RedirectRefused& error) {
  return QStringLiteral(
             "FHIR server redirected to %1; the API key is sent only to the saved "
             "address. Check the FHIR address in the API settings.")
      .arg(error.targetHost());
}

// QMap iterates in key order, so equal counts give equal log text, such as "{Condition: 2,
// Observation: 1}".
QString countsText(const QMap<QString, int>& counts) {
  QStringList parts;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    parts.append(it.key() + QStringLiteral(": ") + QString::number(it.value()));
  return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace

QUrl FhirClient::checkBaseUrl(const QString& fhirBasisUrl) {
  const QUrl url(fhirBasisUrl.trimmed(), QUrl::StrictMode);
  // An address without a scheme, such as "praxis.local/fhir", counts as relative and is refused
  // here, before the scheme is looked at.
  if (!url.isValid() || url.isRelative() || url.host().isEmpty())
    throw FhirException(QStringLiteral("FHIR base URL is invalid."));
  const QString scheme = url.scheme().toLower();
  const QString host = url.host().toLower();
  if (scheme == QLatin1String("https")) return url;
  if (scheme == QLatin1String("http") &&
      (isLoopbackHost(host) || host.endsWith(QLatin1String(".local"))))
    return url;
  throw FhirException(QStringLiteral("Plain HTTP is only allowed for localhost FHIR URLs."));
}

// The form of the address is checked first, so a malformed one fails without a read of the secure
// store. The result keeps the path of the given address, to which searchPatient appends.
QCoro::Task<QUrl> FhirClient::savedBase(QString fhirBasisUrl) {
  const QUrl base = checkBaseUrl(fhirBasisUrl);
  const std::optional<QString> saved = co_await FhirSecrets::trustedHost(secrets_);
  if (!isSavedFhirOrigin(fhirBasisUrl, saved))
    throw FhirException(QStringLiteral("FHIR base URL is not the saved T2Med address."));
  co_return base;
}

// Joins the status text and the issue summary. A 422 with one issue of error/processing reads
// "FHIR request failed (422): FHIR processing failed. (error: processing)"; a body that is not
// JSON just loses the bracketed part.
FhirException FhirClient::requestError(const HttpResponse& response) {
  const Json body = parseJson(response.body).value_or(Json(nullptr));
  QString message = QStringLiteral("FHIR request failed (%1): %2")
                        .arg(response.status)
                        .arg(statusText(response.status, body));
  const QString summary = issueSummary(body);
  if (!summary.isEmpty()) message += QStringLiteral(" (") + summary + QLatin1Char(')');
  return FhirException(message, response.status);
}

// Entries without a resource that names its type are passed over, so the sum can be lower than the
// number of entries. postBundle logs these counts and returns their sum.
QMap<QString, int> FhirClient::countResources(const Json& bundle) {
  QMap<QString, int> counts;
  if (!bundle.is_object() || !bundle.contains("entry") || !bundle.at("entry").is_array())
    return counts;
  for (const Json& entry : bundle.at("entry")) {
    if (!entry.is_object() || !entry.contains("resource") || !entry.at("resource").is_object())
      continue;
    const Json& resource = entry.at("resource");
    if (resource.contains("resourceType") && resource.at("resourceType").is_string() &&
        !resource.at("resourceType").get<QString>().isEmpty())
      ++counts[resource.at("resourceType").get<QString>()];
  }
  return counts;
}

QCoro::Task<std::optional<Json>> FhirClient::searchPatient(QString apiKey, T2medContext context) {
  const QUrl base = co_await savedBase(context.fhirBasisUrl);
  QUrl address = base;
  const QString path = base.path(QUrl::FullyEncoded);
  // The path is read fully encoded and set in tolerant mode, so an existing "%20" is not encoded
  // again to "%2520". A base ending in "/fhir" or "/fhir/" gives "/fhir/Patient" either way.
  address.setPath(path + (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                      QStringLiteral("Patient"),
                  QUrl::TolerantMode);
  QUrlQuery query;
  // QUrlQuery expects values already percent-encoded. Encoding the whole "system|id" value turns
  // the bar into %7C and keeps a "&" or "#" in the context id from cutting the query short.
  query.addQueryItem(QStringLiteral("identifier"),
                     QString::fromUtf8(QUrl::toPercentEncoding(
                         T2medCanonical::contextSystem() + QLatin1Char('|') + context.kontextId)));
  address.setQuery(query);
  HttpRequest request{"GET", address, fhirHeaders(apiKey, true, context.oAuthToken, true), {}};
  HttpResponse response;
  // No co_await inside a catch and named arguments: GCC mishandles both in coroutines.
  std::optional<QString> failure;
  // One attempt only, unlike postBundle. The handlers just keep the text, and the exception is
  // thrown after the try block.
  try {
    response =
        co_await exchange(clock_, base, std::move(request), QStringLiteral("FHIR Patient search"));
  } catch (const TimeoutError&) {
    failure = QStringLiteral("FHIR Patient search timed out. Check T2Med before retrying.");
  } catch (const RedirectRefused& error) {
    failure = redirectText(error);
  } catch (const SocketError&) {
    failure = QStringLiteral("FHIR connection failed. Check T2Med before retrying.");
  }
  if (failure) throw FhirException(*failure);
  // Only the host is logged, since the full address would put the context id from the query into
  // the log.
  logInfo(QStringLiteral("FhirClient: Patient search status=%1 host=%2")
              .arg(response.status)
              .arg(address.host()));
  if (!response.isSuccess()) throw requestError(response);
  const std::optional<Json> body = parseJson(response.body);
  if (!body || !body->is_object())
    throw FhirException(QStringLiteral("FHIR response was not a JSON object."));
  if (!body->contains("resourceType") || body->at("resourceType") != "Bundle")
    throw FhirException(QStringLiteral("FHIR Patient search returned an unexpected response."));
  // A Bundle without entries is a valid answer meaning no patient, so it ends in an empty optional
  // and not in an exception.
  if (body->contains("entry") && body->at("entry").is_array()) {
    for (const Json& entry : body->at("entry")) {
      if (!entry.is_object() || !entry.contains("resource")) continue;
      const Json& resource = entry.at("resource");
      // Entries of other types are passed over, and the first Patient wins even if more follow.
      if (resource.is_object() && resource.contains("resourceType") &&
          resource.at("resourceType") == "Patient")
        co_return resource;
    }
  }
  co_return std::nullopt;
}

QCoro::Task<FhirPostResult> FhirClient::postBundle(QString apiKey, Json bundle,
                                                   T2medContext context, bool treatWarningAsError) {
  const QUrl base = co_await savedBase(context.fhirBasisUrl);
  // Serialised once before the loop, so a second attempt sends exactly the same bytes.
  const QByteArray body = toJsonBytes(bundle);
  const QMap<QString, int> counts = countResources(bundle);
  int resourceCount = 0;
  for (const int count : counts) resourceCount += count;
  logInfo(QStringLiteral("FhirClient: POST bundle host=%1 resources=%2 bytes=%3")
              .arg(base.host(), countsText(counts))
              .arg(body.size()));
  const QList<HttpHeader> headers =
      fhirHeaders(apiKey, treatWarningAsError, context.oAuthToken, false);
  // Runs at most twice: a refused connection on attempt 1 sets `retry` and goes round again, while
  // the same error on attempt 2 leaves it false and is thrown.
  for (int attempt = 1;; ++attempt) {
    // Built anew on each pass because exchange consumes the request by move.
    HttpRequest request{"POST", base, headers, body};
    HttpResponse response;
    std::optional<QString> failure;
    bool retry = false;
    try {
      response =
          co_await exchange(clock_, base, std::move(request), QStringLiteral("FHIR bundle POST"));
    } catch (const TimeoutError&) {
      failure = QStringLiteral("FHIR send timed out. Check T2Med before sending again.");
    } catch (const RedirectRefused& error) {
      failure = redirectText(error);
    } catch (const TransportError& error) {
      // Only a failure before anything reached the practice system is tried again.
      retry = attempt == 1 && (error.failure() == TransportFailure::connectionRefused ||
                               error.failure() == TransportFailure::hostNotFound);
      failure = QStringLiteral("FHIR connection failed: ") + error.message();
    }
    // Must come before the test of `failure`, which is also set when a retry is due.
    if (retry) {
      logWarning(QStringLiteral("FhirClient: Pre-send connection failure, retrying once."));
      continue;
    }
    if (failure) throw FhirException(*failure);
    logInfo(QStringLiteral("FhirClient: Bundle POST status=%1 host=%2")
                .arg(response.status)
                .arg(base.host()));
    if (!response.isSuccess()) throw requestError(response);
    // The count is what was sent, taken from the bundle; the response body is not consulted for
    // it.
    co_return FhirPostResult{response.status, resourceCount};
  }
}

}  // namespace tirva
