/*
 * Lists, replaces and resets billing linkages over HTTP. The request builders turn a trigger code
 * and its rules into a PUT or DELETE, and the three coroutines pass their requests to the shared
 * backend_, each with its own log name and German error prefix. The answer is parsed for the list
 * alone; saving and resetting discard it.
 */
#include "app/settings/billing/billing_linkage_service.h"

namespace tirva {

namespace {

// Both values are the same 30 seconds, and the three requests share them.
const HttpLimits kLimits{BillingLinkageService::kRequestLimit,
                         BillingLinkageService::kRequestLimit};

// The code as one percent-encoded path segment, "/" included. "." and ".." would name another
// path however they are encoded, so they are refused with the empty code.
QUrl linkagePath(const QString& triggerCode) {
  if (triggerCode.isEmpty() || triggerCode == u"." || triggerCode == u"..")
    throw BillingLinkageException(QStringLiteral("Ungültige Leistungsziffer"));
  // "A/1" becomes "A%2F1" and so stays one segment. fromEncoded takes the text as already encoded,
  // so the percent sign is not encoded a second time.
  return QUrl::fromEncoded("/billing/linkages/" + QUrl::toPercentEncoding(triggerCode),
                           QUrl::StrictMode);
}

// Requests are built outside the coroutines: GCC 12 miscompiles initializer lists in their
// frames.
HttpRequest saveRequest(const QString& triggerCode, const QList<BillingLinkageRule>& rules) {
  // Starting from an explicit array sends an empty rule list as [] and not as null.
  Json list = Json::array();
  for (const BillingLinkageRule& rule : rules) list.push_back(rule.toJson());
  HttpRequest request;
  request.method = "PUT";
  request.url = linkagePath(triggerCode);
  request.headers = {{"Content-Type", "application/json"}};
  request.body = toJsonBytes(Json{{"rules", list}});
  return request;
}

HttpRequest resetRequest(const QString& triggerCode) {
  HttpRequest request;
  request.method = "DELETE";
  request.url = linkagePath(triggerCode);
  return request;
}

}  // namespace

// The callback wraps a message in a BillingLinkageException, so that backend_ can report a failure
// as this service's own type.
BillingLinkageService::BillingLinkageService(Clock& clock, SettingsBackend::TokenProvider token,
                                             SettingsBackend::BaseProvider base)
    : backend_(clock, std::move(token), std::move(base), [](const QString& message) {
        return std::make_exception_ptr(BillingLinkageException(message));
      }) {}

QCoro::Task<QList<BillingLinkageEntry>> BillingLinkageService::load() {
  HttpRequest request;
  request.url = QUrl(QStringLiteral("/billing/linkages"));
  const HttpResponse response =
      co_await backend_.send(std::move(request), kLimits, QStringLiteral("Billing linkages"),
                             QStringLiteral("Verknüpfungen nicht abrufbar ("));
  const Json body = backend_.objectBody(response);
  QList<BillingLinkageEntry> entries;
  const auto linkages = body.find("linkages");
  // A missing or null "linkages" counts as an empty list, not as an error.
  if (linkages == body.end() || linkages->is_null()) co_return entries;
  if (!linkages->is_array()) malformedAnswer("linkages");
  for (const Json& entry : *linkages) {
    if (!entry.is_object()) malformedAnswer("linkages");
    // An entry that fromJson refuses by throwing ends the whole load; no partial list is returned.
    entries.append(BillingLinkageEntry::fromJson(entry));
  }
  co_return entries;
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments. A code
// that linkagePath refuses throws before anything is sent, and the awaiting caller receives the
// exception.
QCoro::Task<> BillingLinkageService::save(QString triggerCode, QList<BillingLinkageRule> rules) {
  co_await backend_.send(saveRequest(triggerCode, rules), kLimits,
                         QStringLiteral("Billing linkage save"),
                         QStringLiteral("Speichern fehlgeschlagen ("));
}

QCoro::Task<> BillingLinkageService::reset(QString triggerCode) {
  co_await backend_.send(resetRequest(triggerCode), kLimits,
                         QStringLiteral("Billing linkage reset"),
                         QStringLiteral("Zurücksetzen fehlgeschlagen ("));
}

}  // namespace tirva
