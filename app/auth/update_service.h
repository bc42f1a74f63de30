#pragma once

#include "app/auth/installer_signature.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/json.h"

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

// The signature check of this platform, or none where no downloaded installer can be checked
// and run: a Windows build has the system check the Authenticode signature and then requires
// the publisher its installation names (installationInstallerPublisher,
// SystemInstallerSignatureCheck); other platforms, whose package manager
// updates them, and an installation that names no publisher have none, and an offered update
// is only announced with the address it can be fetched from.
std::unique_ptr<InstallerSignatureCheck> createPlatformInstallerSignatureCheck();

// The publisher this installation trusts for update installers, a setting of the installation
// (the build settings TIRVA_INSTALLER_TRUST_ANCHORS, a PEM file read when the build is
// configured, and TIRVA_INSTALLER_SIGNER_NAME); none when no trust anchors are set.
std::optional<InstallerPublisher> installationInstallerPublisher();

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

  // `quit` ends the application once the installer has started. Without a `signature` check
  // no installer is ever downloaded or started (canInstall is false).
  UpdateService(HostedClient& client, Clock& clock, InstallerSignatureCheck* signature,
                ProgramStarter& starter, QString downloadFolder, std::function<void()> quit);

  // Whether this installation can check and start a downloaded installer.
  bool canInstall() const { return signature_ != nullptr; }

  // The newer build offered by "latest.json" of the bucket, or none; failures are logged.
  QCoro::Task<std::optional<UpdateInfo>> fetchPublicUpdate();
  // Downloads the installer into a private folder of its own below the download folder, holds
  // it open, checks the publisher's signature and starts it with `kInstallerArguments`, then
  // quits; false (logged) when the update cannot start. A refused file is deleted.
  QCoro::Task<bool> downloadAndInstall(QString downloadEntry);
  // Where the offer's installer is fetched from (an https address or the object of the bucket);
  // empty for an entry that names no valid address.
  QString installerAddressText(const QString& downloadEntry) const;

private:
  QUrl installerAddress(const QString& downloadEntry) const;

  HostedClient& client_;
  Clock& clock_;
  InstallerSignatureCheck* signature_;
  ProgramStarter& starter_;
  QString downloadFolder_;
  std::function<void()> quit_;
  QNetworkAccessManager network_;
};

}  // namespace tirva
