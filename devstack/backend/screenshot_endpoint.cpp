/*
 * Handles one POST route that reads a multipart form, notes whether its token was accepted, stores
 * the result and announces it, and only then picks the answer. Refused and incomplete uploads are
 * therefore stored and announced as well.
 */
#include "devstack/backend/screenshot_endpoint.h"

#include "devstack/backend/bearer_token.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>

namespace tirva::devstack {

// Returns a copy of the first match, so a later part with the same name is not seen. An unreadable
// form gives none, as does a missing name.
std::optional<FormPart> ReceivedUpload::part(const QByteArray& name) const {
  if (!parts) return std::nullopt;
  for (const FormPart& candidate : *parts) {
    if (candidate.name == name) return candidate;
  }
  return std::nullopt;
}

ScreenshotEndpoint::ScreenshotEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)) {
  server.route(QStringLiteral("/patient-screenshot-recognition/"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request) {
                 ReceivedUpload upload;
                 upload.token = bearerToken(request);
                 upload.contentType = request.value(QByteArrayLiteral("content-type"));
                 upload.address =
                     request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
                 upload.parts = readMultipartForm(upload.contentType, request.body());
                 // An empty token is refused without asking the verifier.
                 upload.accepted = !upload.token.isEmpty() && verifier_(upload.token);
                 // Both parts only have to be present; their data may be empty.
                 const bool complete = upload.part("file") && upload.part("patient_id");
                 uploads_.push_back(upload);
                 // Emitted after storing, so a directly connected listener finds this upload last
                 // in uploads().
                 emit uploadReceived();
                 // The token decides first: a request with a bad token and an incomplete form gets
                 // 401, not 400.
                 if (!upload.accepted)
                   return QHttpServerResponse(QHttpServerResponder::StatusCode::Unauthorized);
                 if (!complete)
                   return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
                 return QHttpServerResponse(
                     QJsonObject{{QStringLiteral("status"), QStringLiteral("received")}},
                     static_cast<QHttpServerResponder::StatusCode>(answerStatus_));
               });
}

}  // namespace tirva::devstack
