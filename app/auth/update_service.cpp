/*
 * Looks for a newer build in a public manifest and, on request, downloads, checks and starts its
 * installer. The manifest body is decoded, parsed and compared with the running version; the entry
 * it offers is later turned into an https address or a bucket object. An installer passes through
 * a fixed order: written to a new folder, held open, verified, started, and only then does the
 * application quit. Both coroutines turn exceptions into a log line and an empty or false answer.
 */
#include "app/auth/update_service.h"

#include "app/auth/held_installer_file.h"
#include "app/auth/installer_publisher.h"
#include "app/core/app_version.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/platform/http/http_request.h"

#if defined(Q_OS_WIN)
#include "app/auth/system_installer_signature_check.h"
#endif

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace tirva {

namespace {

class ManifestFormatError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// A missing key and a null both give none, while "version": 3 throws because a number is not a
// string.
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
  // The capture ends at a quote or semicolon, so charset="utf-8"; x=1 gives utf-8.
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

// Written as a new file, then made read-only for everyone but its owner's execution.
void writeInstaller(const QString& path, const QByteArray& content) {
  QFile file(path);
  // NewOnly makes the open fail when the path already exists, so no existing file is overwritten.
  // The size comparison catches a short write, and the flush brings out errors of buffered data
  // before the file counts as written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      file.write(content) != content.size() || !file.flush()) {
    throw StorageError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                       file.errorString());
  }
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// Compares whole segments: "a/../b" is caught, while "v1..2/setup.exe" is an ordinary name.
bool hasDotSegment(const QString& path) {
  const QStringList segments = path.split(QLatin1Char('/'));
  return segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral(".."));
}

}  // namespace

std::optional<UpdateInfo> updateFromManifest(const Json& manifest) {
  if (!manifest.is_object()) throw ManifestFormatError(QStringLiteral("manifest is not an object"));
  const std::optional<QString> version = optionalText(manifest, "version");
  // Read before the version is judged, so a key of the wrong type throws even when the manifest
  // offers nothing newer.
  UpdateInfo info{optionalText(manifest, "download_url").value_or(QString()),
                  optionalText(manifest, "version_name"), optionalText(manifest, "release_notes")};
  // An equal version compares as 0 and an older one below that; both mean no offer.
  if (!version || compareWithCurrentVersion(*version) < 1) return std::nullopt;
  return info;
}

std::unique_ptr<InstallerSignatureCheck> createPlatformInstallerSignatureCheck() {
#if defined(Q_OS_WIN)
  if (std::optional<InstallerPublisher> publisher = installationInstallerPublisher())
    return std::make_unique<SystemInstallerSignatureCheck>(std::move(*publisher));
#endif
  return nullptr;
}

std::optional<InstallerPublisher> installationInstallerPublisher() {
  const QByteArray anchors(TIRVA_INSTALLER_TRUST_ANCHORS);
  const QString signer = QStringLiteral(TIRVA_INSTALLER_SIGNER_NAME);
  // Both settings are needed, and anchors made of white space alone count as missing.
  if (anchors.trimmed().isEmpty() || signer.isEmpty()) return std::nullopt;
  return InstallerPublisher{anchors, signer};
}

void DetachedProgramStarter::startDetached(const QString& program, const QStringList& arguments) {
  if (!QProcess::startDetached(program, arguments))
    throw TirvaError(QStringLiteral("cannot start ") + program);
}

UpdateService::UpdateService(HostedClient& client, Clock& clock, InstallerSignatureCheck* signature,
                             ProgramStarter& starter, QString downloadFolder,
                             std::function<void()> quit)
    : client_(client),
      clock_(clock),
      signature_(signature),
      starter_(starter),
      downloadFolder_(std::move(downloadFolder)),
      quit_(std::move(quit)) {}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::fetchPublicUpdate() {
  try {
    HttpRequest request;
    request.url = client_.storage().publicUrl(kBucket, QStringLiteral("latest.json"));
    const HttpResponse response = co_await sendHttpRequest(
        network_, clock_, kManifestLimit, std::move(request), QStringLiteral("Update check"));
    if (response.status != 200) co_return std::nullopt;
    // The parser takes UTF-8, so the body is first decoded from its own character set and then
    // encoded again.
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
  // An empty entry is what updateFromManifest() gives for a manifest without a download address.
  // Dot segments could lead the resulting address out of the bucket.
  if (downloadEntry.isEmpty() || hasDotSegment(downloadEntry)) {
    throw TirvaError(QStringLiteral("invalid installer object name"));
  }
  return client_.storage().publicUrl(kBucket, downloadEntry);
}

QString UpdateService::installerAddressText(const QString& downloadEntry) const {
  // Turns a refusal into an empty text, so a caller that only displays the address needs no error
  // handling.
  try {
    return installerAddress(downloadEntry).toString();
  } catch (const TirvaError&) {
    return {};
  }
}

// The entry is taken by value because the coroutine suspends during the download, when a reference
// to the caller's string could already dangle.
QCoro::Task<bool> UpdateService::downloadAndInstall(QString downloadEntry) {
  if (!signature_) {
    logWarning(QStringLiteral("Update not installed: this installation checks no installer"));
    co_return false;
  }
  try {
    HttpRequest request;
    // Resolved inside the try block, so a refused entry is logged and answered with false like a
    // failed download.
    request.url = installerAddress(downloadEntry);
    logInfo(QStringLiteral("Downloading installer from: ") + request.url.toString());
    const HttpResponse response = co_await sendHttpRequest(
        network_, clock_, kDownloadLimit, std::move(request), QStringLiteral("Installer download"));
    if (response.status != 200) {
      logWarning(QStringLiteral("Failed to download installer: ") +
                 QString::number(response.status));
      co_return false;
    }
    // A fresh folder only this user can enter (removed again unless the installer starts).
    QTemporaryDir folder(downloadFolder_ + QStringLiteral("/tirva-update-XXXXXX"));
    if (!folder.isValid())
      throw StorageError(QStringLiteral("cannot create a private download folder: ") +
                         folder.errorString());
    const QString path = folder.filePath(kInstallerFileName);
    writeInstaller(path, response.body);
    logInfo(QStringLiteral("Installer saved to: ") + path);
    // Held from before the check until after the start. The check reads through this object, so
    // its verdict is about the file on disk and not the bytes in memory. Being declared after the
    // folder, it is released first, before the folder is removed.
    HeldInstallerFile held(path);
    try {
      signature_->verify(held.readAll());
    } catch (...) {
      logWarning(QStringLiteral("Installer signature check failed, not started: ") +
                 describeError(std::current_exception()));
      // Leaving here destroys the folder object, which deletes the refused file with it.
      co_return false;
    }
    // Throws when the program cannot start; the folder is then still set to be removed, and the
    // application keeps running.
    starter_.startDetached(path, kInstallerArguments);
    folder.setAutoRemove(false);  // the installer runs from it after the application ended
    quit_();
    co_return true;
  } catch (...) {
    logWarning(QStringLiteral("Error downloading/installing update: ") +
               describeError(std::current_exception()));
  }
  co_return false;
}

}  // namespace tirva
