#include "app/auth/update_service.h"

#include "app/core/app_version.h"
#include "app/platform/errors.h"
#include "app/platform/hosted_client.h"
#include "app/platform/http_request.h"
#include "app/platform/log.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tirva {

namespace {

class ManifestFormatError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

std::optional<QString> optionalText(const Json& manifest, const char* key) {
  if (!manifest.contains(key) || manifest.at(key).is_null()) return std::nullopt;
  if (!manifest.at(key).is_string()) {
    throw ManifestFormatError(QStringLiteral("manifest key ") + QLatin1String(key) +
                              QStringLiteral(" is not a string"));
  }
  return manifest.at(key).get<QString>();
}

// The body as text in the character set its content type names (ISO-8859-1 when none).
QString decodeBody(const HttpResponse& response) {
  static const QRegularExpression charset(QStringLiteral("charset=\"?([^\";]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match =
      charset.match(QString::fromLatin1(response.header("content-type")));
  const QString name =
      match.hasMatch() ? match.captured(1).trimmed() : QStringLiteral("ISO-8859-1");
  QStringDecoder decoder(name.toLatin1().constData());
  if (!decoder.isValid()) throw ManifestFormatError(QStringLiteral("unknown charset ") + name);
  return decoder.decode(response.body);
}

class RefusingInstallerLauncher : public InstallerLauncher {
public:
  void verifyPublisher(const QString&) override {
    throw TirvaError(QStringLiteral("this platform runs no downloaded installer"));
  }
  void startAndQuit(const QString&, const QStringList&) override {
    throw TirvaError(QStringLiteral("this platform runs no downloaded installer"));
  }
};

bool hasDotSegment(const QString& path) {
  const QStringList segments = path.split(QLatin1Char('/'));
  return segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."));
}

}  // namespace

std::optional<UpdateInfo> updateFromManifest(const Json& manifest) {
  if (!manifest.is_object()) throw ManifestFormatError(QStringLiteral("manifest is not an object"));
  const std::optional<QString> version = optionalText(manifest, "version");
  UpdateInfo info{optionalText(manifest, "download_url").value_or(QString()),
                  optionalText(manifest, "version_name"), optionalText(manifest, "release_notes")};
  if (!version || compareWithCurrentVersion(*version) < 1) return std::nullopt;
  return info;
}

std::unique_ptr<InstallerLauncher> createPlatformInstallerLauncher() {
  return std::make_unique<RefusingInstallerLauncher>();
}

UpdateService::UpdateService(HostedClient& client, Clock& clock, InstallerLauncher& launcher,
                             QString downloadFolder)
    : client_(client),
      clock_(clock),
      launcher_(launcher),
      downloadFolder_(std::move(downloadFolder)) {}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::fetchPublicUpdate() {
  try {
    HttpRequest request;
    request.url = client_.storage().publicUrl(kBucket, QStringLiteral("latest.json"));
    const HttpResponse response = co_await sendHttpRequest(
        network_, clock_, kManifestLimit, std::move(request), QStringLiteral("Update check"));
    if (response.status != 200) co_return std::nullopt;
    const std::optional<Json> manifest = parseJson(decodeBody(response).toUtf8());
    if (!manifest) throw ManifestFormatError(QStringLiteral("manifest is not JSON"));
    co_return updateFromManifest(*manifest);
  } catch (...) {
    logWarning(QStringLiteral("Error checking public update: ") +
               describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

QUrl UpdateService::installerAddress(const QString& downloadEntry) const {
  if (downloadEntry.startsWith(QLatin1String("http"))) {
    // Only a TLS address can be trusted to deliver what its name says.
    const QUrl url(downloadEntry, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
      throw TirvaError(QStringLiteral("refused installer address (https only)"));
    }
    return url;
  }
  if (downloadEntry.isEmpty() || hasDotSegment(downloadEntry)) {
    throw TirvaError(QStringLiteral("invalid installer object name"));
  }
  return client_.storage().publicUrl(kBucket, downloadEntry);
}

QCoro::Task<bool> UpdateService::downloadAndInstall(QString downloadEntry) {
  const QString path = downloadFolder_ + QLatin1Char('/') + kInstallerFileName;
  try {
    HttpRequest request;
    request.url = installerAddress(downloadEntry);
    logInfo(QStringLiteral("Downloading installer from: ") + request.url.toString());
    const HttpResponse response = co_await sendHttpRequest(
        network_, clock_, kDownloadLimit, std::move(request), QStringLiteral("Installer download"));
    if (response.status != 200) {
      logWarning(QStringLiteral("Failed to download installer: ") +
                 QString::number(response.status));
      co_return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(response.body) != response.body.size() || !file.flush()) {
      throw StorageError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                         file.errorString());
    }
    file.close();
    logInfo(QStringLiteral("Installer saved to: ") + path);
    try {
      launcher_.verifyPublisher(path);
    } catch (...) {
      QFile::remove(path);
      logWarning(QStringLiteral("Installer signature check failed, not started: ") +
                 describeError(std::current_exception()));
      co_return false;
    }
    launcher_.startAndQuit(path, {QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
                                  QStringLiteral("/RESTARTAPPLICATIONS")});
    co_return true;
  } catch (...) {
    logWarning(QStringLiteral("Error downloading/installing update: ") +
               describeError(std::current_exception()));
  }
  co_return false;
}

}  // namespace tirva
