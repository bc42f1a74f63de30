#pragma once

#include "app/platform/clock.h"
#include "app/platform/json.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// One offered update from the public manifest.
struct UpdateInfo {
  QString downloadUrl;  // an https address or an object of the bucket "installers"; may be ""
  std::optional<QString> versionName;
  std::optional<QString> releaseNotes;

  bool operator==(const UpdateInfo&) const = default;
};

// The offer of a manifest object: none when its "version" is missing or not newer than the
// running build. A key of another JSON type than string (null counts as absent) throws.
std::optional<UpdateInfo> updateFromManifest(const Json& manifest);

// Checks and starts a downloaded installer. The check must prove the file comes from the
// application's publisher before anything of it runs.
class InstallerLauncher {
public:
  virtual ~InstallerLauncher() = default;
  // Throws with the reason when the file's publisher signature is missing or not the maker's.
  virtual void verifyPublisher(const QString& path) = 0;
  // Starts the verified installer and ends the application; throws when it cannot start.
  virtual void startAndQuit(const QString& path, const QStringList& arguments) = 0;
};

// The launcher of this platform. The Linux build is installed by its package manager and
// runs no downloaded installer: its check refuses every file.
std::unique_ptr<InstallerLauncher> createPlatformInstallerLauncher();

// The public update check of the login screen and the installer download.
class UpdateService {
public:
  static constexpr std::chrono::seconds kManifestLimit{10};
  static constexpr std::chrono::seconds kDownloadLimit{60};
  static inline const QString kBucket = QStringLiteral("installers");
  static inline const QString kInstallerFileName = QStringLiteral("tirva_installer_update.exe");

  UpdateService(HostedClient& client, Clock& clock, InstallerLauncher& launcher,
                QString downloadFolder);

  // The newer build offered by "latest.json" of the bucket, or none; failures are logged.
  QCoro::Task<std::optional<UpdateInfo>> fetchPublicUpdate();
  // Downloads, verifies and starts the installer; false (logged) when the update cannot start.
  QCoro::Task<bool> downloadAndInstall(QString downloadEntry);

private:
  QUrl installerAddress(const QString& downloadEntry) const;

  HostedClient& client_;
  Clock& clock_;
  InstallerLauncher& launcher_;
  QString downloadFolder_;
  QNetworkAccessManager network_;
};

}  // namespace tirva
