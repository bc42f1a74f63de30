/*
 * Turns the text of a "tirva" link into a request for one of two providers. parseDeepLink checks
 * the scheme, lets deepLinkProvider choose, and then fills either the Duria parameters or the FHIR
 * context, never both. Both branches read the query through the same decoder, and input they
 * cannot accept ends in a DeepLinkException.
 */
#include "app/connectors/deep_link.h"

#include "app/connectors/fhir_address.h"

#include <QMap>
#include <QUrlQuery>

namespace tirva {

namespace {

// The query's parameters, decoded, "+" read as a blank as link builders write it; with
// `foldNames` the names are lower-cased and a later spelling of the same name wins.
QMap<QString, QString> queryParameters(const QUrl& url, bool foldNames) {
  // The "+" is replaced while the query is still encoded, since after decoding it could not be
  // told from an escaped "%2B": "a+b%2Bc" becomes "a b+c".
  QString query = url.query(QUrl::FullyEncoded);
  query.replace(QLatin1Char('+'), QStringLiteral("%20"));
  QMap<QString, QString> parameters;
  for (const auto& [name, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded))
    parameters.insert(foldNames ? name.toLower() : name, value.trimmed());
  return parameters;
}

// Names are folded, so "Patient_ID" is found too. Only the patient id is required; an absent name
// or birth date stays empty.
DuriaDeepLinkParams duriaParams(const QUrl& url) {
  const QMap<QString, QString> parameters = queryParameters(url, true);
  DuriaDeepLinkParams params{parameters.value(QStringLiteral("vorname")),
                             parameters.value(QStringLiteral("nachname")),
                             parameters.value(QStringLiteral("geburtsdatum")),
                             parameters.value(QStringLiteral("patient_id"))};
  if (params.patientId.isEmpty())
    throw DeepLinkException(QStringLiteral("Missing Duria patient_id."));
  return params;
}

T2medContext fhirContext(const QUrl& url, const std::optional<QString>& savedAddress,
                         const QDateTime& now) {
  // Names are matched exactly here, unlike in duriaParams: "kontextid" counts as missing.
  const QMap<QString, QString> parameters = queryParameters(url, false);
  const QString kontextId = parameters.value(QStringLiteral("kontextId"));
  const QString base = parameters.value(QStringLiteral("fhirBasisUrl"));
  if (kontextId.isEmpty()) throw DeepLinkException(QStringLiteral("Missing kontextId."));
  if (base.isEmpty()) throw DeepLinkException(QStringLiteral("Missing fhirBasisUrl."));
  const QUrl baseUrl(base, QUrl::StrictMode);
  if (!baseUrl.isValid() || baseUrl.scheme().isEmpty() || baseUrl.host().isEmpty())
    throw DeepLinkException(QStringLiteral("Invalid fhirBasisUrl."));
  // Checked before the context is built, so no context with a token exists for an address outside
  // the saved one. Without a saved address every link is refused here.
  if (!isSavedFhirOrigin(base, savedAddress)) throw DeepLinkException(kUntrustedFhirBase);
  return T2medContext{kontextId, base, parameters.value(QStringLiteral("oAuthToken")), now};
}

}  // namespace

// Either the host or the "provider" parameter can name Duria, in any letter case; everything else,
// including an unknown provider, falls to t2med.
ApiProvider deepLinkProvider(const QUrl& link) {
  const bool duria = link.host().toLower() == QLatin1String("duria") ||
                     queryParameters(link, false).value(QStringLiteral("provider")).toLower() ==
                         QLatin1String("duria");
  return duria ? ApiProvider::duria : ApiProvider::t2med;
}

DeepLinkRequest parseDeepLink(const QString& text, const std::optional<QString>& savedFhirAddress,
                              const QDateTime& now) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QLatin1String("tirva"))
    throw DeepLinkException(QStringLiteral("Invalid Tirva deep link."));
  DeepLinkRequest request;
  request.provider = deepLinkProvider(url);
  if (request.provider == ApiProvider::duria) {
    request.duriaParams = duriaParams(url);
  } else {
    request.fhirContext = fhirContext(url, savedFhirAddress, now);
  }
  return request;
}

}  // namespace tirva
