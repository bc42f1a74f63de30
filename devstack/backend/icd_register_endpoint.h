#pragma once

#include "app/platform/base/json.h"
#include "devstack/backend/billing_linkages_endpoint.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace tirva::devstack {

// One register file as the stand-in keeps it.
struct StoredRegisterUpload {
  qint64 id = 0;
  QString fileName;
  QByteArray data;
  QString status;  // "uploaded", "seeded", "enabled"
  QString uploadedAt;
};

// The ICD register of the maker's backend: "POST /icd-register" takes a multipart "file" and
// counts its non-empty lines as rows, ".../<id>/seed" and ".../<id>/enable" move the upload on,
// "GET /icd-register/status" lists the newest first (up to "limit"). 401 without a token the
// verifier accepts; 404 for an unknown id; 409 for a step out of order.
class IcdRegisterEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  IcdRegisterEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);

  // The next request gets this answer and changes nothing.
  void scriptNextAnswer(ScriptedBackendAnswer answer) { scripted_ = std::move(answer); }
  const std::vector<StoredRegisterUpload>& uploads() const { return uploads_; }
  // Paths of every request as they arrived, query included.
  const QStringList& requestPaths() const { return requestPaths_; }

private:
  // Answers false when the request was answered already (token, script).
  bool admit(const QHttpServerRequest& request, QHttpServerResponder& responder);
  void advance(const QString& id, const QString& from, const QString& to, Json answer,
               QHttpServerResponder& responder);

  TokenVerifier verifier_;
  std::optional<ScriptedBackendAnswer> scripted_;
  std::vector<StoredRegisterUpload> uploads_;
  QStringList requestPaths_;
};

}  // namespace tirva::devstack
