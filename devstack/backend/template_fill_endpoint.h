#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"
#include "devstack/backend/scripted_answer.h"
#include "devstack/backend/session_endpoint.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QHttpServer;

namespace tirva::devstack {

// How the stand-in answers one template-fill request; `withObject` fills field key -> text.
using FillAnswer = EndpointAnswer;

// The backend's "POST /template-fill/{patient id}": checks the bearer token (401 without a
// valid one), records the request, and answers the next scripted answer. By default it fills
// the open gaps "[[x]]" of the sent texts as filled ones "[[=...]]" (filled gaps, gender
// choices and optional passages stay): from the patient's consultation when it has a source of
// consultations (400 while the patient has no transcript there; a gap of a field gets the text
// the consultation documented for that field, and a field it did not document stays open),
// else each gap with its own label.
class TemplateFillEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;
  using Consultations = std::function<std::optional<SessionConsultation>(const QString& patientId)>;

  struct Request {
    QString patientId;
    QString token;
    Json data;  // the "data" object of the body (null when the body was no such object)
  };

  TemplateFillEndpoint(QHttpServer& server, Clock& clock, TokenVerifier verifier,
                       QObject* parent = nullptr);
  ~TemplateFillEndpoint() override;

  void scriptNextAnswer(FillAnswer answer);
  // Fills from the consultations of `source` from now on (the local run: its sessions').
  void fillFrom(Consultations source) { consultations_ = std::move(source); }
  const std::vector<Request>& requests() const { return requests_; }

  // `text` with every open gap filled with `value`, or without one with the gap's own label.
  static QString filledText(const QString& text, const std::optional<QString>& value = {});

private:
  // The default answer to a request for `patientId` that sent `data`.
  FillAnswer defaultAnswer(const QString& patientId, const Json& data) const;

  TokenVerifier verifier_;
  Consultations consultations_;
  ScriptedAnswers answers_;
  std::vector<Request> requests_;
};

}  // namespace tirva::devstack
