#pragma once

#include "app/platform/base/json.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

class QHttpServer;

namespace tirva::devstack {

// The backend's "POST /report_sender/{patient id}": checks the bearer token (401 without a
// valid one), records the request body, and answers {"password": ...} with a fresh password,
// or the next scripted status.
class ReportSenderEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  struct Request {
    QString patientId;
    Json body;  // null when the body was no JSON object
  };

  ReportSenderEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);

  // The next request is answered with `status` and `body` instead.
  void scriptNextAnswer(int status, QByteArray body);
  const std::vector<Request>& requests() const { return requests_; }
  // The passwords answered so far, in order.
  const std::vector<QString>& passwords() const { return passwords_; }

private:
  struct Scripted {
    int status;
    QByteArray body;
  };

  TokenVerifier verifier_;
  std::deque<Scripted> scripted_;
  std::vector<Request> requests_;
  std::vector<QString> passwords_;
};

}  // namespace tirva::devstack
