#pragma once

#include "app/platform/json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QHttpServer;
class QHttpServerResponder;

namespace tirva::devstack {

// The backend's "POST /events", the usage statistics: keeps every event that arrived with a
// valid bearer token and answers 204 (or a scripted status); 401 without such a token. While
// stalled it answers nothing, so the client's own limit ends the request.
class UsageEventsEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  UsageEventsEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);
  ~UsageEventsEndpoint() override;

  void setAnswerStatus(int status) { answerStatus_ = status; }
  void setStalled(bool stalled) { stalled_ = stalled; }
  // The bodies of the accepted requests, in arrival order (null for a body that is no JSON).
  const std::vector<Json>& events() const { return events_; }
  int requestCount() const { return requests_; }

signals:
  void eventReceived();

private:
  TokenVerifier verifier_;
  int answerStatus_ = 204;
  bool stalled_ = false;
  int requests_ = 0;
  std::vector<Json> events_;
  std::vector<std::unique_ptr<QHttpServerResponder>> unanswered_;
};

}  // namespace tirva::devstack
