/*
 * Serves files from bucket folders over GET and lets the control side write them. Both ways go
 * through objectFile(), which turns a bucket and an object path into a file name or refuses them;
 * handle() answers a refusal with the same 404 as a missing file, put() throws a 400.
 */
#include "devstack/hosted/storage_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace devstack {

namespace {

bool isSafeSegment(const QString& segment) {
  return !segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String("..") &&
         !segment.contains(QLatin1Char('\\')) && !segment.contains(QChar(0));
}

ApiResponse notFound() {
  return ApiResponse::json(
      404,
      tirva::Json{{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}});
}

}  // namespace

StorageApi::StorageApi(const HostedSettings& settings) : settings_(settings) {}

std::optional<QString> StorageApi::objectFile(const QString& bucket, const QString& path) const {
  if (!isSafeSegment(bucket)) return std::nullopt;
  // The split keeps empty parts, so "a//b.png" and a trailing slash are refused.
  const QStringList segments = path.split(QLatin1Char('/'));
  if (!std::all_of(segments.begin(), segments.end(), isSafeSegment)) return std::nullopt;
  return QDir(settings_.storageFolder)
      .filePath(bucket + QLatin1Char('/') + segments.join(QLatin1Char('/')));
}

std::optional<ApiResponse> StorageApi::handle(const ApiRequest& request) const {
  static const QString kPrefix = QStringLiteral("/storage/v1/object/");
  if (!request.path.startsWith(kPrefix)) return std::nullopt;
  if (request.method != "GET")
    return ApiResponse::json(405, tirva::Json{{"statusCode", "405"},
                                              {"error", "method_not_allowed"},
                                              {"message", "Only downloads are served"}});
  QString rest = request.path.mid(kPrefix.size());
  // The marker "public/" has 7 characters and is optional: public/logos/a/b.png and logos/a/b.png
  // both mean bucket logos, path a/b.png.
  if (rest.startsWith(QLatin1String("public/"))) rest = rest.mid(7);
  const int slash = rest.indexOf(QLatin1Char('/'));
  // Covers a missing slash (-1) as well as an empty bucket name (0).
  if (slash <= 0) return notFound();
  const auto file = objectFile(rest.left(slash), rest.mid(slash + 1));
  if (!file) return notFound();
  QFile object(*file);
  if (!QFileInfo(*file).isFile() || !object.open(QIODevice::ReadOnly)) return notFound();
  return ApiResponse{200, {{"Content-Type", "application/octet-stream"}}, object.readAll()};
}

void StorageApi::put(const QString& bucket, const QString& path, const QByteArray& content) const {
  const auto file = objectFile(bucket, path);
  if (!file)
    throw ApiFailure(400, QStringLiteral("invalid_key"), QStringLiteral("Invalid object path"));
  QDir().mkpath(QFileInfo(*file).absolutePath());
  // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves the
  // former object in place. A folder that could not be made shows up here as a failed open().
  QSaveFile object(*file);
  if (!object.open(QIODevice::WriteOnly) || object.write(content) != content.size() ||
      !object.commit()) {
    throw ApiFailure(500, QStringLiteral("write_failed"),
                     QStringLiteral("Could not write the object"));
  }
}

}  // namespace devstack
