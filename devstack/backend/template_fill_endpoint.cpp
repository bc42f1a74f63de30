#include "devstack/backend/template_fill_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>

namespace tirva::devstack {

// A request whose answer waits for its delay.
struct TemplateFillEndpoint::Waiting {
  QHttpServerResponder responder;
  FillAnswer answer;
  Json data;
  std::unique_ptr<ClockTimer> timer;
};

FillAnswer FillAnswer::filled(Json fills) {
  FillAnswer answer;
  answer.fills = std::move(fills);
  return answer;
}

FillAnswer FillAnswer::withStatus(int status) {
  FillAnswer answer;
  answer.status = status;
  answer.body = R"({"detail":"scripted"})";
  return answer;
}

FillAnswer FillAnswer::unreadable() {
  FillAnswer answer;
  answer.body = "[\"no object\"]";
  return answer;
}

FillAnswer FillAnswer::later(FillAnswer answer, std::chrono::milliseconds delay) {
  answer.delay = delay;
  return answer;
}

FillAnswer FillAnswer::slow() {
  FillAnswer answer;
  answer.never = true;
  return answer;
}

TemplateFillEndpoint::TemplateFillEndpoint(QHttpServer& server, Clock& clock,
                                           TokenVerifier verifier, QObject* parent)
    : QObject(parent), clock_(clock), verifier_(std::move(verifier)) {
  server.route(QStringLiteral("/template-fill/<arg>"), QHttpServerRequest::Method::Post,
               [this](const QString& patientId, const QHttpServerRequest& request,
                      QHttpServerResponder&& responder) {
                 const QString token = bearerToken(request);
                 if (token.isEmpty() || !verifier_(token)) {
                   responder.write(QHttpServerResponder::StatusCode::Unauthorized);
                   return;
                 }
                 const std::optional<Json> body = parseJson(request.body());
                 const Json data = body && body->is_object() && body->contains("data") &&
                                           body->at("data").is_object()
                                       ? body->at("data")
                                       : Json(nullptr);
                 requests_.push_back({patientId, token, data});
                 FillAnswer next;
                 if (!scripted_.empty()) {
                   next = std::move(scripted_.front());
                   scripted_.pop_front();
                 }
                 if (next.delay.count() == 0 && !next.never) {
                   answer(responder, next, data);
                   return;
                 }
                 auto waiting = std::unique_ptr<Waiting>(new Waiting{
                     std::move(responder), std::move(next), data, clock_.createTimer()});
                 Waiting* entry = waiting.get();
                 if (!entry->answer.never) {
                   connect(entry->timer.get(), &ClockTimer::timeout, this,
                           [this, entry] { answer(entry->responder, entry->answer, entry->data); });
                   entry->timer->start(entry->answer.delay, true);
                 }
                 waiting_.push_back(std::move(waiting));
               });
}

TemplateFillEndpoint::~TemplateFillEndpoint() = default;

void TemplateFillEndpoint::scriptNextAnswer(FillAnswer answer) {
  scripted_.push_back(std::move(answer));
}

QString TemplateFillEndpoint::filledText(const QString& text) {
  static const QRegularExpression openGap(QStringLiteral(R"(\[\[(?!=|\s*g:)([^\[\]]*)\]\])"));
  QString filled = text;
  filled.replace(openGap, QStringLiteral("[[=\\1]]"));
  return filled;
}

void TemplateFillEndpoint::answer(QHttpServerResponder& responder, const FillAnswer& answer,
                                  const Json& data) {
  const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
  if (answer.status != 200 || !answer.body.isEmpty()) {
    responder.write(answer.body, "application/json", status);
    return;
  }
  Json fills = answer.fills.value_or(Json::object());
  if (!answer.fills && data.is_object()) {
    for (const auto& [key, value] : data.items()) {
      if (value.is_string())
        fills[key] = filledText(QString::fromStdString(value.get<std::string>()));
    }
  }
  responder.write(toJsonBytes(fills), "application/json", status);
}

}  // namespace tirva::devstack
