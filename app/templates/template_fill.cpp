/*
 * Sends template texts to the backend to have their gaps filled and puts the answer into the
 * patient's form. runTemplateFill gets a token, posts the texts and maps the response or error to
 * an outcome; a 200 answer goes through decodeFillAnswer to applyTemplateFillResult, which changes
 * the form. The user can keep working during the request, so the patient and the field texts are
 * compared with what was sent before anything is written. hasOpenTemplateGaps tells which texts
 * still need a fill.
 */
#include "app/templates/template_fill.h"

#include "app/config/config_format_error.h"
#include "app/core/endpoint_address.h"
#include "app/core/enum_table.h"
#include "app/core/placeholder_spans.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/http/http_request.h"
#include "app/recording/form/patient_form_service.h"
#include "app/templates/template_texts.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace tirva {

namespace {

constexpr EnumTable<TemplateFillOutcome, 5> kOutcomes{
    "TemplateFillOutcome",
    {{{TemplateFillOutcome::applied, "applied", "applied"},
      {TemplateFillOutcome::unchanged, "unchanged", "unchanged"},
      {TemplateFillOutcome::noTranscript, "noTranscript", "noTranscript"},
      {TemplateFillOutcome::transientFailure, "transientFailure", "transientFailure"},
      {TemplateFillOutcome::failed, "failed", "failed"}}}};

// The 200 answer: UTF-8 JSON of one object.
Json decodeFillAnswer(const QByteArray& body) {
  // Unreadable JSON and a wrong shape, such as an array, both end in an exception, which
  // runTemplateFill turns into the outcome failed.
  std::optional<Json> answer = parseJson(body);
  if (!answer || !answer->is_object())
    throw ConfigFormatError(QStringLiteral("fill answer is not a JSON object"));
  return *answer;
}

}  // namespace

QString toString(TemplateFillOutcome outcome) {
  return kOutcomes.text(outcome);
}

QUrl templateFillUri(const QString& base, const QString& patientId) {
  return patientEndpointAddress(base, QStringLiteral("template-fill"), patientId);
}

// A cheap test comes first; after it, the first open placeholder decides. An inner text is not
// open when its very first character is '=' or when it starts with "g:" after optional blanks:
// "=x" and " g:x" are passed over, "x" gives true.
bool hasOpenTemplateGaps(const QString& text) {
  if (!text.contains(QStringLiteral("[["))) return false;
  for (const PlaceholderSpan& span : findPlaceholders(text)) {
    if (span.inner.startsWith(u'=')) continue;
    qsizetype lead = 0;
    while (lead < span.inner.size() && span.inner.at(lead).isSpace()) ++lead;
    if (span.inner.mid(lead).startsWith(QStringLiteral("g:"))) continue;
    return true;
  }
  return false;
}

TemplateFillOutcome applyTemplateFillResult(PatientFormService& formService,
                                            const QString& patientId, const Json& answer,
                                            const Json& sentTexts) {
  // Written after a switch, the answer would land in another patient's documentation.
  if (formService.patientId() != patientId) {
    logInfo(QStringLiteral("[TEMPLATE_FILL] Patient switched during fill - dropped"));
    return TemplateFillOutcome::unchanged;
  }
  const Json columns = formService.form().toDatabaseMap();
  const Json custom = columns.value("custom_fields", Json::object());
  Json updates = Json::object();
  Json customFills = Json::object();
  for (const auto& [key, value] : answer.items()) {
    // Takes only fields that were sent and come back as text; extra keys, nulls and numbers are
    // ignored.
    if (!sentTexts.contains(key) || !value.is_string()) continue;
    const QString name = QString::fromStdString(key);
    // A column wins over a custom field of the same name, and a key found in neither is handled
    // like a column.
    const bool isCustom = !columns.contains(key) && custom.is_object() && custom.contains(key);
    const QString sent = QString::fromStdString(sentTexts.at(key).get<std::string>());
    // The form must still hold exactly the text that was sent. If the doctor changed "a [[b]]" to
    // "a c" meanwhile, the answer for that field is dropped and the other fields go on.
    if (presentText(columns, name) != sent) {
      logInfo(
          QStringLiteral("[TEMPLATE_FILL] Field \"%1\" edited during fill - skipped").arg(name));
      continue;
    }
    // A text that came back as it was sent is no change; if no field has one, the outcome is
    // unchanged and the form is not touched.
    if (value.get<std::string>() == sentTexts.at(key).get<std::string>()) continue;
    (isCustom ? customFills : updates)[key] = value;
  }
  if (updates.empty() && customFills.empty()) return TemplateFillOutcome::unchanged;
  if (!customFills.empty()) {
    // The update carries custom_fields as one whole map, so the fills are laid over a copy of the
    // current one to keep the other custom fields in it.
    Json merged = custom.is_object() ? custom : Json::object();
    for (const auto& [key, value] : customFills.items()) merged[key] = value;
    updates["custom_fields"] = merged;
  }
  formService.applyTemplateFields(updates);
  // Counts top-level keys, with custom_fields as one: two columns and three custom fields are
  // logged as 3.
  logInfo(QStringLiteral("[TEMPLATE_FILL] Applied %1 offline-filled field(s)").arg(updates.size()));
  return TemplateFillOutcome::applied;
}

TemplateFillClient::TemplateFillClient(const TemplateFillServices& services)
    : services_(services) {}

QCoro::Task<TemplateFillOutcome> TemplateFillClient::runTemplateFill(
    PatientFormService& formService, QString patientId, Json texts) {
  // With nothing to ask, no token is fetched and no request goes out.
  if (patientId.isEmpty() || texts.empty()) co_return TemplateFillOutcome::unchanged;
  const std::optional<QString> token = co_await services_.tokenProvider();
  if (!token || token->isEmpty()) {
    logInfo(QStringLiteral("[TEMPLATE_FILL] Not authenticated - skipping offline fill"));
    co_return TemplateFillOutcome::failed;
  }
  HttpRequest request;
  request.method = "POST";
  request.url = templateFillUri(services_.httpBase(), patientId);
  request.headers = {{"Authorization", "Bearer " + token->toUtf8()},
                     {"Content-Type", "application/json"}};
  request.body = toJsonBytes(Json{{"data", texts}});
  // The form may go away while the request runs (a closed consultation, shutting down).
  const QPointer<PatientFormService> form(&formService);
  HttpResponse response;
  // An exception while sending counts as a passing failure; the log gets only the error's type.
  try {
    QNetworkAccessManager network;
    response = co_await sendHttpRequest(network, services_.clock, kRequestLimit, request,
                                        QStringLiteral("Template fill"));
  } catch (...) {
    logWarning(QStringLiteral("[TEMPLATE_FILL] Offline fill failed (%1)")
                   .arg(errorTypeName(std::current_exception())));
    co_return TemplateFillOutcome::transientFailure;
  }
  // Must come before formService is used again, because the reference may point to a destroyed
  // form after the wait. No co_await follows, so the result of this check holds to the end.
  if (!form) {
    logInfo(QStringLiteral("[TEMPLATE_FILL] Form closed during fill - dropped"));
    co_return TemplateFillOutcome::unchanged;
  }
  if (response.status == 400) {
    logInfo(QStringLiteral("[TEMPLATE_FILL] No transcript left for patient ") + patientId);
    co_return TemplateFillOutcome::noTranscript;
  }
  if (response.status == 200) {
    Json answer;
    try {
      answer = decodeFillAnswer(response.body);
    } catch (...) {
      logWarning(QStringLiteral("[TEMPLATE_FILL] Unparsable fill response (%1)")
                     .arg(errorTypeName(std::current_exception())));
      co_return TemplateFillOutcome::failed;
    }
    co_return applyTemplateFillResult(formService, patientId, answer, texts);
  }
  logWarning(QStringLiteral("[TEMPLATE_FILL] Offline fill HTTP %1").arg(response.status));
  // Too many requests (429) and server errors may pass, so 503 is transient, while other statuses
  // such as 401 or 404 give failed.
  const bool transient = response.status == 429 || response.status >= 500;
  co_return transient ? TemplateFillOutcome::transientFailure : TemplateFillOutcome::failed;
}

}  // namespace tirva
