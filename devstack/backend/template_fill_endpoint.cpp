/*
 * Answers template-fill POSTs on a shared HTTP server. The route checks the bearer token, takes
 * the "data" object from the body, records the request and hands a default answer to answers_,
 * where a scripted one can take its place. The default comes from defaultAnswer, which runs the
 * sent texts through filledText, with values from the patient's consultation when a source of
 * consultations is set. Requests and scripts share the endpoint's state, so a test scripts its
 * answer before it sends the request.
 */
#include "devstack/backend/template_fill_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRegularExpression>

namespace tirva::devstack {

namespace {

// A scripted answer without fills goes out as an empty object, not as null.
Json scriptedFills(const std::optional<Json>& fills) {
  return fills.value_or(Json::object());
}

}  // namespace

TemplateFillEndpoint::TemplateFillEndpoint(QHttpServer& server, Clock& clock,
                                           TokenVerifier verifier, QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)), answers_(clock) {
  // The route stays with the server, which a test may end after the endpoint (and answer a
  // request on its way out): a request for an endpoint that is gone gets no answer.
  server.route(
      QStringLiteral("/template-fill/<arg>"), QHttpServerRequest::Method::Post,
      [this, self = QPointer<TemplateFillEndpoint>(this)](const QString& patientId,
                                                          const QHttpServerRequest& request,
                                                          QHttpServerResponder&& responder) {
        if (!self) return;
        const std::optional<QString> token = verifiedBearerToken(request, responder, verifier_);
        // A refused request ends here: it is not recorded and takes no scripted answer.
        if (!token) return;
        const std::optional<Json> body = parseJson(request.body());
        // The checks run from left to right because at() throws on a missing key; a body that
        // fails one is still recorded, with null data.
        const Json data =
            body && body->is_object() && body->contains("data") && body->at("data").is_object()
                ? body->at("data")
                : Json(nullptr);
        requests_.push_back({patientId, *token, data});
        answers_.respond(std::move(responder), scriptedFills, defaultAnswer(patientId, data));
      });
}

// With a source of consultations the transcript is checked before the data, so a request without
// data gets 400 for a patient without a transcript and an empty object otherwise.
FillAnswer TemplateFillEndpoint::defaultAnswer(const QString& patientId, const Json& data) const {
  std::optional<SessionConsultation> consultation;
  if (consultations_) {
    consultation = consultations_(patientId);
    // The backend fills from the patient's transcript; without one it has nothing to go on.
    if (!consultation || consultation->transcript.isEmpty()) return FillAnswer::withStatus(400);
  }
  Json filled = Json::object();
  if (!data.is_object()) return FillAnswer::withObject(filled);
  for (const auto& [key, value] : data.items()) {
    // Values that are no strings are left out of the answer, not echoed.
    if (!value.is_string()) continue;
    const QString text = value.get<QString>();
    if (!consultation) {
      filled[key] = filledText(text);
      continue;
    }
    // A missing field and one of mere blanks both end up empty here, and the text then goes back
    // with its gaps open.
    const QString documented = consultation->fields.value(QString::fromStdString(key)).trimmed();
    filled[key] = documented.isEmpty() ? text : filledText(text, documented);
  }
  return FillAnswer::withObject(filled);
}

TemplateFillEndpoint::~TemplateFillEndpoint() = default;

void TemplateFillEndpoint::scriptNextAnswer(FillAnswer answer) {
  answers_.scriptNext(std::move(answer));
}

QString TemplateFillEndpoint::filledText(const QString& text, const std::optional<QString>& value) {
  // The lookahead passes over "[[=", "[[g:" and "[[?:" (blanks allowed before the last two), so in
  // "[[x]] [[=y]]" just "[[x]]" matches.
  static const QRegularExpression openGap(
      QStringLiteral(R"(\[\[(?!=|\s*g:|\s*\?:)([^\[\]]*)\]\])"));
  QString filled;
  // End of the last gap already written. For "a [[b]] c" the loop adds "a " and "[[=b]]", sets
  // this to 7, and the return adds the rest, " c".
  qsizetype copied = 0;
  for (const QRegularExpressionMatch& gap : openGap.globalMatch(text)) {
    filled += text.mid(copied, gap.capturedStart() - copied) + QStringLiteral("[[=") +
              value.value_or(gap.captured(1)) + QStringLiteral("]]");
    copied = gap.capturedEnd();
  }
  return filled + text.mid(copied);
}

}  // namespace tirva::devstack
