/*
 * Simulates a register upload that moves in fixed steps from "uploaded" to "seeded" to "enabled",
 * with all uploads held in memory. Every route first calls admit(), which logs the path, checks
 * the token and may send a scripted answer; a handler goes on only if it returns true, since
 * otherwise the response is already written. The seed and enable routes share advance(), which
 * looks up the upload and enforces the order of steps. Row counts are computed from the stored
 * bytes each time they are needed.
 */
#include "devstack/backend/icd_register_endpoint.h"

#include "devstack/backend/bearer_token.h"
#include "devstack/backend/multipart_reader.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>

namespace tirva::devstack {

namespace {

void writeJson(QHttpServerResponder& responder, const Json& body,
               QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok) {
  responder.write(toJsonBytes(body), "application/json", status);
}

// Every non-empty line of the file is one code with its text.
qint64 rowCount(const QByteArray& data) {
  // Trimming also removes the carriage return of Windows line ends, so a line holding only "\r"
  // counts as empty. "a\r\n\r\nb\n" splits into four pieces, of which two count.
  qint64 rows = 0;
  for (const QByteArray& line : data.split('\n')) rows += line.trimmed().isEmpty() ? 0 : 1;
  return rows;
}

}  // namespace

IcdRegisterEndpoint::IcdRegisterEndpoint(QHttpServer& server, TokenVerifier verifier,
                                         QObject* parent)
    : QObject(parent), verifier_(std::move(verifier)) {
  server.route(QStringLiteral("/icd-register/status"), QHttpServerRequest::Method::Get,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 if (!admit(request, responder)) return;
                 // A missing or unreadable limit converts to 0, which the loop treats as no limit,
                 // as it does a negative one.
                 const int limit =
                     QUrlQuery(request.url()).queryItemValue(QStringLiteral("limit")).toInt();
                 Json listed = Json::array();
                 // Uploads are appended as they arrive, so walking backwards puts the newest
                 // first. With ids 1, 2 and 3 and a limit of 2, the list holds 3 and 2.
                 for (auto upload = uploads_.rbegin(); upload != uploads_.rend(); ++upload) {
                   if (limit > 0 && static_cast<int>(listed.size()) >= limit) break;
                   listed.push_back(Json{{"id", upload->id},
                                         {"status", upload->status},
                                         {"uploaded_at", upload->uploadedAt},
                                         {"parsed_row_count", rowCount(upload->data)},
                                         {"notes", nullptr}});
                 }
                 writeJson(responder, Json{{"uploads", listed}});
               });
  server.route(QStringLiteral("/icd-register"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 if (!admit(request, responder)) return;
                 // Named: `file` points into it after the loop.
                 const QList<FormPart> parts =
                     readMultipartForm(request.value("Content-Type"), request.body())
                         .value_or(QList<FormPart>());
                 // Only a part named "file" that also carries a file name counts; a plain form
                 // field of that name does not. If several match, the last one wins.
                 const FormPart* file = nullptr;
                 for (const FormPart& part : parts) {
                   if (part.name == "file" && part.fileName) file = &part;
                 }
                 // A body that could not be read as a form gave an empty list above, so it ends
                 // here too, like a file of nothing but white space. Nothing is stored in these
                 // cases.
                 if (!file || file->data.trimmed().isEmpty()) {
                   writeJson(responder, Json{{"detail", "Keine Registerdatei erhalten"}},
                             QHttpServerResponder::StatusCode::UnprocessableEntity);
                   return;
                 }
                 // Uploads are never removed, so the size plus one is unique: the first upload
                 // gets 1.
                 const qint64 id = static_cast<qint64>(uploads_.size()) + 1;
                 uploads_.push_back({id, QString::fromUtf8(*file->fileName), file->data,
                                     QStringLiteral("uploaded"),
                                     QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
                 writeJson(responder, Json{{"upload_id", id},
                                           {"status", "uploaded"},
                                           {"parsed_row_count", rowCount(file->data)}});
               });
  server.route(QStringLiteral("/icd-register/<arg>/seed"), QHttpServerRequest::Method::Post,
               [this](const QString& id, const QHttpServerRequest& request,
                      QHttpServerResponder&& responder) {
                 if (!admit(request, responder)) return;
                 // The answer is built before the upload is looked up and is sent only if the step
                 // succeeds. The entry count of 0 is a placeholder that advance() replaces with
                 // the row count.
                 advance(id, QStringLiteral("uploaded"), QStringLiteral("seeded"),
                         Json{{"upload_id", id.toLongLong()},
                              {"entry_count", 0},
                              {"stats", Json::object()},
                              {"block_preview", ""}},
                         responder);
               });
  server.route(QStringLiteral("/icd-register/<arg>/enable"), QHttpServerRequest::Method::Post,
               [this](const QString& id, const QHttpServerRequest& request,
                      QHttpServerResponder&& responder) {
                 if (!admit(request, responder)) return;
                 // Works only on a seeded upload; one that is still "uploaded" or already
                 // "enabled" gets a 409.
                 advance(
                     id, QStringLiteral("seeded"), QStringLiteral("enabled"),
                     Json{{"base_count", 0}, {"posthoc_review", false}, {"note", "Register aktiv"}},
                     responder);
               });
}

bool IcdRegisterEndpoint::admit(const QHttpServerRequest& request,
                                QHttpServerResponder& responder) {
  // Logged before the token check, so refused and scripted requests are listed as well. An entry
  // looks like "/icd-register/status?limit=5", and the question mark is left out when there is no
  // query.
  requestPaths_.append(request.url().path() +
                       (request.url().hasQuery() ? u'?' + request.url().query() : QString()));
  // On failure the helper has written the refusal, so the caller must not write again. A scripted
  // answer stays in place for the next request with a valid token.
  const std::optional<QString> token = verifiedBearerToken(request, responder, verifier_);
  if (!token) return false;
  if (!scripted_) return true;
  // The exchange empties scripted_ while taking its value, so one script serves one request.
  const ScriptedBackendAnswer scripted = *std::exchange(scripted_, std::nullopt);
  responder.write(scripted.body, "application/json",
                  static_cast<QHttpServerResponder::StatusCode>(scripted.status));
  return false;
}

void IcdRegisterEndpoint::advance(const QString& id, const QString& from, const QString& to,
                                  Json answer, QHttpServerResponder& responder) {
  for (StoredRegisterUpload& upload : uploads_) {
    // Ids are compared as text, so "07" does not find upload 7, and an id that is no number ends
    // in the 404 below.
    if (QString::number(upload.id) != id) continue;
    // Checked before anything changes, so a repeated or skipped step leaves the upload as it was.
    // Seeding twice fails the second time because the status is then "seeded".
    if (upload.status != from) {
      writeJson(responder, Json{{"detail", "Schritt passt nicht zum Status " + upload.status}},
                QHttpServerResponder::StatusCode::Conflict);
      return;
    }
    upload.status = to;
    if (to == QStringLiteral("seeded")) answer["entry_count"] = rowCount(upload.data);
    writeJson(responder, answer);
    return;
  }
  writeJson(responder, Json{{"detail", "Upload nicht gefunden"}},
            QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace tirva::devstack
