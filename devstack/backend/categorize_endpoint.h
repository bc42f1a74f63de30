#pragma once

#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"
#include "devstack/backend/scripted_answer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QHttpServer;

namespace tirva::devstack {

// The backend's "POST /categorize/{patient id}", the re-run of the categorisation of a
// patient's transcript: checks the bearer token (401 without a valid one), records the request
// with its query, and answers the next scripted answer, by default the sample consultation's
// texts (only the asked categories when some are named) with "patientID".
class CategorizeEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  struct Request {
    QString patientId;
    QStringList categories;  // every "categories" item of the query, in order
    QString outputMode;
    QString recommendationMode;
  };

  CategorizeEndpoint(QHttpServer& server, Clock& clock, TokenVerifier verifier,
                     QObject* parent = nullptr);
  ~CategorizeEndpoint() override;

  void scriptNextAnswer(EndpointAnswer answer);
  const std::vector<Request>& requests() const { return requests_; }

  static Json defaultAnswer(const QString& patientId, const QStringList& categories);

private:
  TokenVerifier verifier_;
  ScriptedAnswers answers_;
  std::vector<Request> requests_;
};

}  // namespace tirva::devstack
