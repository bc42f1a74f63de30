#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"

#include <QByteArray>
#include <QHttpServerResponder>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tirva::devstack {

// How a REST endpoint of the stand-in answers one request; scripted by tests.
struct EndpointAnswer {
  int status = 200;
  QByteArray body;                     // sent as is
  std::chrono::milliseconds delay{0};  // answered this much later on the injected clock
  bool never = false;                  // left unanswered: the client's own limit ends it
  std::optional<Json> object;          // a 200 answer's object; none: the endpoint's default

  // 200 with this object.
  static EndpointAnswer withObject(Json object);
  // Any status with a small JSON body.
  static EndpointAnswer withStatus(int status);
  // 200 with a body that is not a JSON object.
  static EndpointAnswer unreadable();
  // `answer`, sent only after `delay` (keep it below the client's limit: a request the client
  // gave up has no connection left to answer on).
  static EndpointAnswer later(EndpointAnswer answer, std::chrono::milliseconds delay);
  // Never answered (an overloaded backend).
  static EndpointAnswer slow();
};

// The queue of an endpoint's scripted answers and the requests waiting for a late one.
class ScriptedAnswers : public QObject {
  Q_OBJECT
public:
  // The object of a 200 answer without a body of its own: the scripted object, else the
  // endpoint's default.
  using ObjectOf = std::function<Json(const std::optional<Json>& scripted)>;

  explicit ScriptedAnswers(Clock& clock, QObject* parent = nullptr);
  ~ScriptedAnswers() override;

  void scriptNext(EndpointAnswer answer);
  // Answers with the next scripted answer (`unscripted` when none is queued: by default a 200),
  // at once or after its delay.
  void respond(QHttpServerResponder&& responder, ObjectOf objectOf, EndpointAnswer unscripted = {});

private:
  struct Waiting;
  static void write(QHttpServerResponder& responder, const EndpointAnswer& answer,
                    const ObjectOf& objectOf);

  Clock& clock_;
  std::deque<EndpointAnswer> scripted_;
  std::vector<std::unique_ptr<Waiting>> waiting_;
};

}  // namespace tirva::devstack
