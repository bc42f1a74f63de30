#pragma once

#include "app/auth/installer_signature.h"
#include "app/platform/clock.h"
#include "app/platform/json.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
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

// Starts a program directly with its argument list, never through a command shell, and does
// not wait for it. Throws when it cannot start.
class ProgramStarter {
public:
  virtual ~ProgramStarter() = default;
  virtual void startDetached(const QString& program, const QStringList& arguments) = 0;
};

class DetachedProgramStarter final : public ProgramStarter {
public:
  void startDetached(const QString& program, const QStringList& arguments) override;
};

// The signature check of this platform. The Linux build is installed by its package manager
// and runs no downloaded installer: its check refuses every file.
std::unique_ptr<InstallerSignatureCheck> createPlatformInstallerSignatureCheck();

// The public update check of the login screen and the installer download.
class UpdateService {
public:
  static constexpr std::chrono::seconds kManifestLimit{10};
  static constexpr std::chrono::seconds kDownloadLimit{60};
  static inline const QString kBucket = QStringLiteral("installers");
  static inline const QString kInstallerFileName = QStringLiteral("tirva_installer_update.exe");

  static inline const QStringList kInstallerArguments = {QStringLiteral("/SILENT"),
                                                         QStringLiteral("/CLOSEAPPLICATIONS"),
                                                         QStringLiteral("/RESTARTAPPLICATIONS")};

  // `quit` ends the application once the installer has started.
  UpdateService(HostedClient& client, Clock& clock, InstallerSignatureCheck& signature,
                ProgramStarter& starter, QString downloadFolder, std::function<void()> quit);

  // The newer build offered by "latest.json" of the bucket, or none; failures are logged.
  QCoro::Task<std::optional<UpdateInfo>> fetchPublicUpdate();
  // Downloads the installer into a private folder of its own below the download folder, holds
  // it open, checks the publisher's signature and starts it with `kInstallerArguments`, then
  // quits; false (logged) when the update cannot start. A refused file is deleted.
  QCoro::Task<bool> downloadAndInstall(QString downloadEntry);

private:
  QUrl installerAddress(const QString& downloadEntry) const;

  HostedClient& client_;
  Clock& clock_;
  InstallerSignatureCheck& signature_;
  ProgramStarter& starter_;
  QString downloadFolder_;
  std::function<void()> quit_;
  QNetworkAccessManager network_;
};

}  // namespace tirva
