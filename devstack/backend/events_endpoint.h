#pragma once

#include "app/platform/base/json.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QHttpServer;
class QHttpServerResponder;

namespace tirva::devstack {

// How the stand-in answers one usage event; scripted by tests.
struct EventAnswer {
  int status = 204;
  bool never = false;  // left unanswered: the client's own limit ends it

  static EventAnswer withStatus(int status) { return {status, false}; }
  static EventAnswer hang() { return {0, true}; }
};

// The backend's "POST /events" (usage statistics): checks the bearer token (401 without a
// valid one), records each event's JSON body, and answers 204 unless a test scripted otherwise.
class EventsEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  EventsEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);
  ~EventsEndpoint() override;

  void scriptNextAnswer(EventAnswer answer) { scripted_.push_back(answer); }
  // The bodies of the events with a valid token, in arrival order (null for an unreadable one).
  const std::vector<Json>& events() const { return events_; }

signals:
  void eventReceived();

private:
  TokenVerifier verifier_;
  std::deque<EventAnswer> scripted_;
  std::vector<Json> events_;
  std::vector<std::unique_ptr<QHttpServerResponder>> unanswered_;
};

}  // namespace tirva::devstack
