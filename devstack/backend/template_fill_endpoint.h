#pragma once

#include "app/platform/clock.h"
#include "app/platform/json.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerResponder;

namespace tirva::devstack {

// How the stand-in answers one template-fill request; scripted by tests.
struct FillAnswer {
  int status = 200;
  QByteArray body;                     // sent as is
  std::chrono::milliseconds delay{0};  // answered this much later on the injected clock
  bool never = false;                  // left unanswered: the client's own limit ends it
  std::optional<Json> fills;           // a 200 answer's object; none: the default fill

  // 200 with this object of field key -> text.
  static FillAnswer filled(Json fills);
  // Any status with a small JSON body.
  static FillAnswer withStatus(int status);
  // 200 with a body that is not a JSON object.
  static FillAnswer unreadable();
  // `answer`, sent only after `delay` (keep it below the client's limit: a request the client
  // gave up has no connection left to answer on).
  static FillAnswer later(FillAnswer answer, std::chrono::milliseconds delay);
  // Never answered (an overloaded backend).
  static FillAnswer slow();
};

// The backend's "POST /template-fill/{patient id}": checks the bearer token (401 without a
// valid one), records the request, and answers the next scripted answer, or by default fills
// every open gap "[[x]]" of the sent texts as "[[=x]]" (gender choices and filled gaps stay).
class TemplateFillEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  struct Request {
    QString patientId;
    QString token;
    Json data;  // the "data" object of the body (null when the body was no such object)
  };

  TemplateFillEndpoint(QHttpServer& server, Clock& clock, TokenVerifier verifier,
                       QObject* parent = nullptr);
  ~TemplateFillEndpoint() override;

  void scriptNextAnswer(FillAnswer answer);
  const std::vector<Request>& requests() const { return requests_; }

  // The default fill of one text.
  static QString filledText(const QString& text);

private:
  struct Waiting;
  void answer(QHttpServerResponder& responder, const FillAnswer& answer, const Json& data);

  Clock& clock_;
  TokenVerifier verifier_;
  std::deque<FillAnswer> scripted_;
  std::vector<Request> requests_;
  std::vector<std::unique_ptr<Waiting>> waiting_;
};

}  // namespace tirva::devstack
