/*
 * Runs a local HTTP server whose answers a test can replace, delay, withhold or hold back. Each
 * routed request goes to handle, which records it, takes the next scripted answer of its path or
 * asks the default one, and then either responds at once or parks the responder in a Waiting
 * entry. A parked answer goes out through respond when the hold releases it and its delay on the
 * injected clock has passed.
 */
#include "devstack/practice/scripted_http_service.h"

#include <QHostAddress>
#include <QHttpServerResponder>
#include <QTcpServer>

#include <algorithm>

namespace tirva::devstack {

// A request whose answer waits for its delay, or forever.
struct ScriptedHttpService::Waiting {
  // Moved in from the handler's argument, because the answer is written after the handler has
  // returned.
  QHttpServerResponder responder;
  ScriptedAnswer answer;
  std::unique_ptr<ClockTimer> timer;
};

ScriptedAnswer ScriptedAnswer::json(int status, const Json& body) {
  return ScriptedAnswer{status, toJsonBytes(body)};
}

ScriptedAnswer ScriptedAnswer::htmlPage(int status, const QString& title) {
  const QByteArray page = "<html>\n<head><title>" + title.toUtf8() + "</title></head>\n<body><h1>" +
                          title.toUtf8() + "</h1></body></html>";
  return ScriptedAnswer{status, page, "text/html"};
}

ScriptedAnswer ScriptedAnswer::unanswered() {
  ScriptedAnswer answer;
  // The status and body keep their defaults, as handle stops at this flag before it would send
  // them.
  answer.never = true;
  return answer;
}

ScriptedAnswer ScriptedAnswer::redirect(int status, const QByteArray& target) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.contentType = "text/plain";
  answer.location = target;
  return answer;
}

ScriptedAnswer ScriptedAnswer::defaultLater(std::chrono::milliseconds delay) {
  ScriptedAnswer answer;
  answer.asDefault = true;
  // Only the delay survives in handle; the remaining fields come from the default answer.
  answer.delay = delay;
  return answer;
}

ScriptedHttpService::ScriptedHttpService(Clock& clock, const std::vector<Route>& routes,
                                         DefaultAnswer answer, std::optional<QSslConfiguration> tls,
                                         QObject* parent)
    : QObject(parent), clock_(clock), defaultAnswer_(std::move(answer)), tls_(tls.has_value()) {
  // TLS has to be set up before listen below, so that the port is opened with it.
  if (tls) server_.sslSetup(*tls);
  for (const Route& route : routes) {
    // QHttpServer passes the segment matched by "<arg>" as an extra argument, so such a rule needs
    // a handler with a QString in front. The value is ignored because handle records the whole
    // path.
    if (route.pattern.contains(QLatin1String("<arg>"))) {
      server_.route(route.pattern, route.method,
                    [this](const QString&, const QHttpServerRequest& request,
                           QHttpServerResponder&& responder) { handle(request, responder); });
    } else {
      server_.route(route.pattern, route.method,
                    [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      handle(request, responder);
                    });
    }
  }
  // Port 0 lets the system pick a free port, so several services can run side by side. The result
  // is kept for baseUrl and for listening again.
  port_ = server_.listen(QHostAddress::LocalHost, 0);
}

// Defined here, where Waiting is complete: the unique_ptr entries could not be deleted from the
// header, which only declares it.
ScriptedHttpService::~ScriptedHttpService() = default;

QUrl ScriptedHttpService::baseUrl() const {
  return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? "https" : "http").arg(port_));
}

void ScriptedHttpService::refuseConnections() {
  for (QTcpServer* server : server_.servers()) server->close();
}

void ScriptedHttpService::acceptConnections() {
  for (QTcpServer* server : server_.servers()) {
    // Using the old port keeps URLs handed out earlier valid. A server that is still listening is
    // left alone.
    if (!server->isListening()) server->listen(QHostAddress::LocalHost, port_);
  }
}

int ScriptedHttpService::countRequests(const QString& path) const {
  return static_cast<int>(
      std::count_if(requests_.begin(), requests_.end(),
                    [&](const RecordedRequest& request) { return request.path == path; }));
}

void ScriptedHttpService::scriptAnswer(const QString& path, ScriptedAnswer answer) {
  scripted_[path].push_back(std::move(answer));
}

void ScriptedHttpService::handle(const QHttpServerRequest& request,
                                 QHttpServerResponder& responder) {
  // Any method but POST is recorded as GET, so a route with a third method would need a change
  // here.
  RecordedRequest recorded{request.method() == QHttpServerRequest::Method::Post ? "POST" : "GET",
                           request.url().path(),
                           request.url().query(QUrl::FullyEncoded),
                           {},
                           request.body()};
  for (const auto& [name, value] : request.headers())
    recorded.headers.insert(name.toLower(), value);
  requests_.push_back(recorded);

  ScriptedAnswer answer;
  auto scripted = scripted_.find(recorded.path);
  // A used-up queue stays in the map, hence the check for empty. With two answers scripted for a
  // path, the third request gets the default.
  if (scripted != scripted_.end() && !scripted->empty()) {
    answer = std::move(scripted->front());
    scripted->pop_front();
    if (answer.asDefault) {
      const auto delay = answer.delay;
      // The default runs now, not after the delay, so its side effects, such as issuing tokens,
      // happen on arrival.
      answer = defaultAnswer_(recorded);
      answer.delay = delay;
    }
  } else {
    answer = defaultAnswer_(recorded);
  }
  // With a hold set even an immediate answer takes the longer way, since the hold may want to keep
  // it back.
  if (answer.delay.count() == 0 && !answer.never && !hold_) {
    respond(responder, answer);
    return;
  }
  auto waiting = std::unique_ptr<Waiting>(
      new Waiting{std::move(responder), std::move(answer), clock_.createTimer()});
  Waiting* entry = waiting.get();
  // Stored before the hold is asked, because the hold may call answerNow at once. The entry
  // pointer stays valid when the vector grows, as the vector only moves the unique_ptr.
  waiting_.push_back(std::move(waiting));
  const auto answerNow = [this, entry] {
    const bool waits = std::any_of(waiting_.begin(), waiting_.end(),
                                   [entry](const auto& owned) { return owned.get() == entry; });
    if (!waits || entry->answer.never) return;
    if (entry->answer.delay.count() == 0) {
      respond(entry->responder, entry->answer);
      return;
    }
    connect(entry->timer.get(), &ClockTimer::timeout, this,
            [entry] { respond(entry->responder, entry->answer); });
    // The delay counts from this call, not from the request: an answer with a 500 ms delay that is
    // released after 2 s goes out at 2.5 s.
    entry->timer->start(entry->answer.delay, true);
  };
  if (hold_ && hold_(recorded, answerNow)) return;
  answerNow();
}

void ScriptedHttpService::respond(QHttpServerResponder& responder, const ScriptedAnswer& answer) {
  const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
  if (answer.location.isEmpty()) {
    responder.write(answer.body, answer.contentType, status);
    return;
  }
  // The one-call write above has no place for a Location, so a redirect is written piece by piece:
  // status line, headers, body. The length is sent even when it is 0, so the client knows where
  // the answer ends.
  responder.writeStatusLine(status);
  responder.writeHeader("Content-Type", answer.contentType);
  responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
  responder.writeHeader("Location", answer.location);
  responder.writeBody(answer.body);
}

}  // namespace tirva::devstack
