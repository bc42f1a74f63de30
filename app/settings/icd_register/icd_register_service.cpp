/*
 * Sends the register requests and checks the answers before passing them on. Each call builds a
 * request, sends it through backend_ with two time limits, takes the body as a JSON object and
 * reads its members. A missing id ends the call, while missing optional members fall back to
 * defaults. Nothing about an upload is remembered between calls: the id from upload() or status()
 * has to be handed to seed() and enable(), and the order of steps is the caller's to keep.
 */
#include "app/settings/icd_register/icd_register_service.h"

#include "app/platform/http/multipart_form.h"

namespace tirva {

namespace {

qint64 requiredInteger(const Json& object, const char* key) {
  const std::optional<qint64> value = optionalInteger(object, key);
  // Relies on malformedAnswer not returning, because the value is dereferenced right after it.
  if (!value) malformedAnswer(key);
  return *value;
}

// Reads members only to check their type: the page does not use them.
void checkTypes(const Json& object,
                std::initializer_list<std::pair<const char*, Json::value_t>> members) {
  for (const auto& [key, type] : members) {
    const auto found = object.find(key);
    // Absent and null both pass; only a present value of another type is refused.
    if (found == object.end() || found->is_null()) continue;
    // The JSON library stores a parsed 5 as number_unsigned, which is not equal to number_integer.
    // Without this separate test a plain count would be refused as the wrong type.
    const bool integer = type == Json::value_t::number_integer && found->is_number_integer();
    if (!integer && found->type() != type) malformedAnswer(key);
  }
}

IcdRegisterUpload listedUpload(const Json& object) {
  if (!object.is_object()) malformedAnswer("uploads");
  IcdRegisterUpload upload;
  upload.id = requiredInteger(object, "id");
  // A missing status keeps the struct's default, "uploaded".
  upload.status = optionalText(object, "status").value_or(upload.status);
  if (const std::optional<QString> at = optionalText(object, "uploaded_at")) {
    const QDateTime parsed = QDateTime::fromString(*at, Qt::ISODateWithMs);
    // A date that is present but unreadable refuses the answer; an absent one just leaves
    // uploadedAt empty.
    if (!parsed.isValid()) malformedAnswer("uploaded_at");
    upload.uploadedAt = parsed;
  }
  upload.parsedRowCount = optionalInteger(object, "parsed_row_count");
  optionalText(object, "notes");
  return upload;
}

// A file name for the part header: quotes and line breaks would end the header.
QByteArray headerFileName(const QString& fileName) {
  // Each unsuitable character becomes an underscore, so a"b.csv is sent as a_b.csv. The backslash
  // is replaced as well because it can act as an escape inside a quoted name. An empty name
  // becomes "register".
  QString safe = fileName;
  for (QChar& character : safe) {
    if (character == u'"' || character == u'\r' || character == u'\n' || character == u'\\')
      character = u'_';
  }
  return safe.isEmpty() ? QByteArrayLiteral("register") : safe.toUtf8();
}

HttpRequest post(const QByteArray& path) {
  HttpRequest request;
  request.method = "POST";
  // The URL holds only path and query; the base comes from the provider given to backend_.
  request.url = QUrl::fromEncoded(path, QUrl::StrictMode);
  return request;
}

// Built and read outside the coroutines: GCC 12 miscompiles initializer lists in coroutine
// frames.
HttpRequest uploadRequest(const QString& fileName, const QByteArray& bytes) {
  const MultipartBody form = encodeMultipartForm(
      {{"file", bytes, headerFileName(fileName), QByteArrayLiteral("application/octet-stream")}});
  HttpRequest request = post("/icd-register");
  // Taken from the encoded form because a multipart content type names the boundary used in that
  // very body.
  request.headers = {{"Content-Type", form.contentType}};
  request.body = form.body;
  return request;
}

qint64 seedEntryCount(const Json& body) {
  // Required although its value is not used: an answer without the id does not count as a
  // completed seeding. A missing entry_count, in contrast, reads as 0.
  requiredInteger(body, "upload_id");
  checkTypes(body, {{"stats", Json::value_t::object}, {"block_preview", Json::value_t::string}});
  return optionalInteger(body, "entry_count").value_or(0);
}

QString enableNote(const Json& body) {
  checkTypes(body, {{"base_count", Json::value_t::number_integer},
                    {"posthoc_review", Json::value_t::boolean}});
  return optionalText(body, "note").value_or(QString());
}

}  // namespace

IcdRegisterService::IcdRegisterService(Clock& clock, SettingsBackend::TokenProvider token,
                                       SettingsBackend::BaseProvider base)
    : backend_(clock, std::move(token), std::move(base), [](const QString& message) {
        // Lets backend_ raise its failures as this service's own exception type.
        return std::make_exception_ptr(IcdRegisterException(message));
      }) {}

void IcdRegisterService::checkUploadSize(qint64 size) {
  // The limit itself is allowed: 20971520 bytes pass, 20971521 are refused with "20 MB" in the
  // message.
  if (size <= kMaxUploadBytes) return;
  throw IcdRegisterException(
      QStringLiteral("Datei zu groß (höchstens %1 MB)").arg(kMaxUploadBytes / (1024 * 1024)));
}

QCoro::Task<QList<IcdRegisterUpload>> IcdRegisterService::status() {
  HttpRequest request;
  request.url = QUrl(QStringLiteral("/icd-register/status?limit=%1").arg(kStatusCount));
  const HttpResponse response = co_await backend_.send(
      std::move(request), {kStatusLimit, kStatusLimit}, QStringLiteral("ICD register status"),
      QStringLiteral("Status nicht abrufbar ("));
  const Json body = backend_.objectBody(response);
  QList<IcdRegisterUpload> uploads;
  const auto listed = body.find("uploads");
  // No list means no uploads, while a value that is not an array is a malformed answer.
  if (listed == body.end() || listed->is_null()) co_return uploads;
  if (!listed->is_array()) malformedAnswer("uploads");
  // One malformed entry fails the whole call, so a caller gets the full list or an exception,
  // never a part of it.
  for (const Json& upload : *listed) uploads.append(listedUpload(upload));
  co_return uploads;
}

QCoro::Task<IcdRegisterUpload> IcdRegisterService::upload(QString fileName, QByteArray bytes) {
  // Checked here as well, so the limit holds for callers that did not test the size. As this is a
  // coroutine, the exception arrives when the task is awaited.
  checkUploadSize(bytes.size());
  const HttpResponse response = co_await backend_.send(
      uploadRequest(fileName, bytes), {kUploadLimit, kStatusLimit},
      QStringLiteral("ICD register upload"), QStringLiteral("Upload fehlgeschlagen ("));
  const Json body = backend_.objectBody(response);
  IcdRegisterUpload upload;
  upload.id = requiredInteger(body, "upload_id");
  upload.status = optionalText(body, "status").value_or(upload.status);
  // uploadedAt stays empty here; a later status() can supply it.
  upload.parsedRowCount = optionalInteger(body, "parsed_row_count");
  co_return upload;
}

QCoro::Task<qint64> IcdRegisterService::seed(qint64 uploadId) {
  const HttpResponse response = co_await backend_.send(
      post("/icd-register/" + QByteArray::number(uploadId) + "/seed?use_llm_aliases=true"),
      {kSeedLimit, kSeedLimit}, QStringLiteral("ICD register seeding"),
      QStringLiteral("Seeding fehlgeschlagen ("));
  co_return seedEntryCount(backend_.objectBody(response));
}

QCoro::Task<QString> IcdRegisterService::enable(qint64 uploadId) {
  const HttpResponse response = co_await backend_.send(
      post("/icd-register/" + QByteArray::number(uploadId) + "/enable?reviewed=false"),
      {kEnableLimit, kEnableLimit}, QStringLiteral("ICD register enabling"),
      QStringLiteral("Aktivierung fehlgeschlagen ("));
  co_return enableNote(backend_.objectBody(response));
}

}  // namespace tirva
