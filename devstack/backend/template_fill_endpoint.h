#pragma once

#include "app/platform/clock.h"
#include "app/platform/json.h"
#include "devstack/backend/scripted_answer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QHttpServer;

namespace tirva::devstack {

// How the stand-in answers one template-fill request; `withObject` fills field key -> text.
using FillAnswer = EndpointAnswer;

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
  TokenVerifier verifier_;
  ScriptedAnswers answers_;
  std::vector<Request> requests_;
};

}  // namespace tirva::devstack
