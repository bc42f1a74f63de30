#include "app/connectors/links/deep_link.h"

#include "app/connectors/fhir/fhir_address.h"
#include "app/core/outside_text.h"

#include <QMap>
#include <QStringDecoder>

#include <optional>

namespace tirva {

namespace {

// A parameter's name or value: percent-decoded, "+" read as a blank as link builders write it;
// none when its bytes are no UTF-8, it holds a character refused from outside (a control, format
// or separator character) or U+FFFD (which a lossy decoding on the way, of the command line for
// one, leaves of bytes that were no UTF-8).
std::optional<QString> linkField(QByteArray encoded) {
  // A byte-order mark at the start stays in the text (and refuses it), as anywhere else.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString text = utf8(QByteArray::fromPercentEncoding(encoded.replace('+', ' ')));
  if (utf8.hasError() || containsRefusedCharacter(text) ||
      text.contains(QChar::ReplacementCharacter))
    return std::nullopt;
  return text;
}

struct QueryParameters {
  QMap<QString, QString> values;  // trimmed
  bool clean = true;              // false: a name or value was refused (and left out)
  bool overlong = false;          // a value is longer than any parameter may be
};

// The query's parameters, decoded; with `foldNames` the names are lower-cased and a later
// spelling of the same name wins.
QueryParameters queryParameters(const QUrl& url, bool foldNames) {
  QueryParameters parameters;
  for (const QByteArray& item : url.query(QUrl::FullyEncoded).toLatin1().split('&')) {
    if (item.isEmpty()) continue;
    const qsizetype equals = item.indexOf('=');
    const std::optional<QString> name = linkField(equals < 0 ? item : item.left(equals));
    const std::optional<QString> value =
        equals < 0 ? std::optional<QString>(QString()) : linkField(item.mid(equals + 1));
    if (!name || !value) {
      parameters.clean = false;
      continue;
    }
    if (codePointCount(*value) > kMaxLinkValueCharacters) parameters.overlong = true;
    parameters.values.insert(foldNames ? name->toLower() : *name, value->trimmed());
  }
  return parameters;
}

// Every field of the link, or the link's refusal; the text names no value. The parameters
// `nameFields` (a name, a birth date, an id) may be `kMaxLinkNameCharacters` long.
QMap<QString, QString> linkFields(const QUrl& url, bool foldNames,
                                  std::initializer_list<QLatin1String> nameFields) {
  QueryParameters parameters = queryParameters(url, foldNames);
  if (!parameters.clean) throw DeepLinkException(kRefusedLinkParameter);
  if (parameters.overlong) throw DeepLinkException(kOverlongLinkParameter);
  for (const QLatin1String field : nameFields) {
    if (codePointCount(parameters.values.value(field)) > kMaxLinkNameCharacters)
      throw DeepLinkException(kOverlongLinkParameter);
  }
  return std::move(parameters.values);
}

DuriaDeepLinkParams duriaParams(const QUrl& url) {
  const QMap<QString, QString> parameters =
      linkFields(url, true,
                 {QLatin1String("vorname"), QLatin1String("nachname"),
                  QLatin1String("geburtsdatum"), QLatin1String("patient_id")});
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
  const QMap<QString, QString> parameters = linkFields(url, false, {QLatin1String("kontextId")});
  const QString kontextId = parameters.value(QStringLiteral("kontextId"));
  const QString base = parameters.value(QStringLiteral("fhirBasisUrl"));
  if (kontextId.isEmpty()) throw DeepLinkException(QStringLiteral("Missing kontextId."));
  if (base.isEmpty()) throw DeepLinkException(QStringLiteral("Missing fhirBasisUrl."));
  const QUrl baseUrl(base, QUrl::StrictMode);
  if (!baseUrl.isValid() || baseUrl.scheme().isEmpty() || baseUrl.host().isEmpty())
    throw DeepLinkException(QStringLiteral("Invalid fhirBasisUrl."));
  if (!isSavedFhirOrigin(base, savedAddress)) throw DeepLinkException(kUntrustedFhirBase);
  return T2medContext{kontextId, base, parameters.value(QStringLiteral("oAuthToken")), now};
}

}  // namespace

ApiProvider deepLinkProvider(const QUrl& link) {
  const bool duria =
      link.host().toLower() == QLatin1String("duria") ||
      queryParameters(link, false).values.value(QStringLiteral("provider")).toLower() ==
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
