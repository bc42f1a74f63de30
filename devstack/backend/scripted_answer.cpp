/*
 * Answers HTTP requests with prepared replies, so that a test decides status, body and timing.
 * Replies queued by scriptNext are used front to back, one for each call of respond; when the
 * queue is empty, the caller's fallback is used. A reply without delay is written inside respond,
 * while a late or withheld one keeps its responder in waiting_. Both the direct and the delayed
 * path end in write.
 */
#include "devstack/backend/scripted_answer.h"

namespace tirva::devstack {

// A request whose answer waits for its delay.
struct ScriptedAnswers::Waiting {
  QHttpServerResponder responder;
  EndpointAnswer answer;
  ObjectOf objectOf;
  std::unique_ptr<ClockTimer> timer;
};

EndpointAnswer EndpointAnswer::withObject(Json object) {
  EndpointAnswer answer;
  answer.object = std::move(object);
  return answer;
}

EndpointAnswer EndpointAnswer::withStatus(int status) {
  EndpointAnswer answer;
  answer.status = status;
  answer.body = R"({"detail":"scripted"})";
  return answer;
}

EndpointAnswer EndpointAnswer::unreadable() {
  EndpointAnswer answer;
  answer.body = "[\"no object\"]";
  return answer;
}

EndpointAnswer EndpointAnswer::later(EndpointAnswer answer, std::chrono::milliseconds delay) {
  answer.delay = delay;
  return answer;
}

EndpointAnswer EndpointAnswer::slow() {
  EndpointAnswer answer;
  answer.never = true;
  return answer;
}

ScriptedAnswers::ScriptedAnswers(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

// Defined here because destroying waiting_ needs the complete Waiting type.
ScriptedAnswers::~ScriptedAnswers() = default;

void ScriptedAnswers::scriptNext(EndpointAnswer answer) {
  scripted_.push_back(std::move(answer));
}

void ScriptedAnswers::respond(QHttpServerResponder&& responder, ObjectOf objectOf,
                              EndpointAnswer unscripted) {
  EndpointAnswer next = std::move(unscripted);
  if (!scripted_.empty()) {
    next = std::move(scripted_.front());
    scripted_.pop_front();
  }
  if (next.delay.count() == 0 && !next.never) {
    write(responder, next, objectOf);
    return;
  }
  // The timer's handler holds a bare pointer to the entry, so the entry lives on the heap and
  // stays put when waiting_ grows. A delayed reply calls objectOf when the timer fires, not when
  // the request arrives.
  auto waiting = std::unique_ptr<Waiting>(new Waiting{std::move(responder), std::move(next),
                                                      std::move(objectOf), clock_.createTimer()});
  Waiting* entry = waiting.get();
  if (!entry->answer.never) {
    connect(entry->timer.get(), &ClockTimer::timeout, this,
            [entry] { write(entry->responder, entry->answer, entry->objectOf); });
    entry->timer->start(entry->answer.delay, true);
  }
  waiting_.push_back(std::move(waiting));
}

void ScriptedAnswers::write(QHttpServerResponder& responder, const EndpointAnswer& answer,
                            const ObjectOf& objectOf) {
  const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
  // withStatus(503) goes out with its own body; only a 200 with an empty body asks objectOf for
  // the object.
  if (answer.status != 200 || !answer.body.isEmpty()) {
    responder.write(answer.body, "application/json", status);
    return;
  }
  responder.write(toJsonBytes(objectOf(answer.object)), "application/json", status);
}

}  // namespace tirva::devstack
