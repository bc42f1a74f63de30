#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServerResponder;

namespace tirva::devstack {

// How a stand-in answers one request instead of its default; scripted by tests.
struct ScriptedAnswer {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  std::chrono::milliseconds delay{0};  // answered this much later on the injected clock
  bool never = false;                  // left unanswered
  bool asDefault = false;              // the stand-in's own answer, only later
  QByteArray location{};               // sent as the Location header when not empty

  static ScriptedAnswer json(int status, const Json& body);
  // An HTML error page with `title`, as a reverse proxy sends it.
  static ScriptedAnswer htmlPage(int status, const QString& title);
  static ScriptedAnswer unanswered();
  // A redirect with `status` (301, 302, 303, 307, 308) to `target`.
  static ScriptedAnswer redirect(int status, const QByteArray& target);
  // What the stand-in would answer anyway, `delay` later.
  static ScriptedAnswer defaultLater(std::chrono::milliseconds delay);
};

struct RecordedRequest {
  QByteArray method;
  QString path;                          // decoded, without the query
  QString query;                         // encoded, as sent
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

// A REST stand-in on a loopback port: serves its routes with the default answer unless a test
// scripted one, and records every request with its headers and body bytes.
class ScriptedHttpService : public QObject {
  Q_OBJECT
public:
  using DefaultAnswer = std::function<ScriptedAnswer(const RecordedRequest&)>;
  struct Route {
    QString pattern;  // a QHttpServer rule; "<arg>" stands for one path segment
    QHttpServerRequest::Method method;
  };

  // With `tls` the service speaks https only.
  ScriptedHttpService(Clock& clock, const std::vector<Route>& routes, DefaultAnswer answer,
                      std::optional<QSslConfiguration> tls = std::nullopt,
                      QObject* parent = nullptr);
  ~ScriptedHttpService() override;

  QUrl baseUrl() const;  // "http://127.0.0.1:<port>/", or https
  // Stops listening, so connections are refused, until acceptConnections listens again on the
  // same port.
  void refuseConnections();
  void acceptConnections();
  const std::vector<RecordedRequest>& requests() const { return requests_; }
  int countRequests(const QString& path) const;
  // The next request of `path` gets `answer`; several queue up in order.
  void scriptAnswer(const QString& path, ScriptedAnswer answer);
  // Asked of every request once it is recorded (and what it asks done): true keeps its answer
  // back until the test calls `answer`.
  using AnswerHold =
      std::function<bool(const RecordedRequest& request, std::function<void()> answer)>;
  void holdAnswersWith(AnswerHold hold) { hold_ = std::move(hold); }

private:
  struct Waiting;
  void handle(const QHttpServerRequest& request, QHttpServerResponder& responder);
  static void respond(QHttpServerResponder& responder, const ScriptedAnswer& answer);

  Clock& clock_;
  DefaultAnswer defaultAnswer_;
  QHttpServer server_;
  quint16 port_ = 0;
  bool tls_ = false;
  QMap<QString, std::deque<ScriptedAnswer>> scripted_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::unique_ptr<Waiting>> waiting_;
  AnswerHold hold_;
};

}  // namespace tirva::devstack
