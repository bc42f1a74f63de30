#include "tests/auth/screen_fixture.h"

#include "app/core/app_version.h"

#include "tests/support/log_capture.h"

#include <QFile>

namespace tirva {
namespace {

TEST(AppVersionTest, RanksAgainstTheRunningBuild) {
  const QList<QPair<QString, int>> cases = {
      {"1.4.0+25", 0}, {"1.4.0+26", 1}, {"1.4.26", 1}, {"1.5", 1},
      {"1.4.1", -1},   {"2", -1},       {"x.y", -1},   {"1.4.0+x", -1},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(compareWithCurrentVersion(text), expected) << text.toStdString();
  }
}

TEST(UpdateManifestTest, OffersOnlyANewerVersionAndRefusesWrongTypes) {
  EXPECT_EQ(updateFromManifest(Json{{"version", "1.4.0+26"}, {"version_name", "1.4.1"}}),
            (UpdateInfo{"", QStringLiteral("1.4.1"), std::nullopt}));
  EXPECT_EQ(updateFromManifest(Json{{"version", "1.4.0+25"}}), std::nullopt);
  EXPECT_EQ(updateFromManifest(Json{{"download_url", "x.exe"}}), std::nullopt);
  EXPECT_EQ(updateFromManifest(Json{{"version", "1.5"}, {"release_notes", nullptr}}),
            (UpdateInfo{"", std::nullopt, std::nullopt}));
  EXPECT_THROW(updateFromManifest(Json{{"version", "1.5"}, {"version_name", 2}}), TirvaError);
  EXPECT_THROW(updateFromManifest(Json::array()), TirvaError);
}

class UpdateTest : public test::ScreenFixture {
protected:
  void publish(const QString& path, const QByteArray& content) {
    devstack.control("POST", "/storage",
                     Json{{"bucket", "installers"},
                          {"path", path},
                          {"content_base64", QString::fromLatin1(content.toBase64())}});
  }
  void publishManifest(const QString& version) {
    publish("latest.json", toJsonBytes(Json{{"version", version},
                                            {"download_url", "tirva-setup.exe"},
                                            {"version_name", "1.4.1"},
                                            {"release_notes", "Schnellere Aufnahme"}}));
  }
};

TEST_F(UpdateTest, TheBannerAppearsForANewerManifestVersion) {
  publishManifest("1.4.0+26");
  show("/login");
  ASSERT_TRUE(test::waitUntil([&] { return visible("updateBanner"); }));
  EXPECT_EQ(text("updateTitle"), QStringLiteral("Update available (v1.4.1)"));
  test::saveScreenshot(window.get(), "login_update_banner");
  click("updateClose");
  EXPECT_FALSE(visible("updateBanner"));
}

TEST_F(UpdateTest, TheBannerStaysHiddenForTheSameVersionOrAFailedCheck) {
  publishManifest("1.4.0+25");
  EXPECT_EQ(test::runTask(updates.fetchPublicUpdate()), std::nullopt);
  test::LogCapture logs;
  publish("latest.json", "{kaputt");
  EXPECT_EQ(test::runTask(updates.fetchPublicUpdate()), std::nullopt);
  EXPECT_TRUE(logs.contains("Error checking public update: "));
  publishManifest("1.4.0+25");
  const QString manifest = QStringLiteral("/storage/v1/object/public/installers/latest.json");
  const int before = devstack.countRequests("GET", manifest);
  show("/login");
  ASSERT_TRUE(test::waitUntil([&] { return devstack.countRequests("GET", manifest) > before; }));
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));  // the answer lands
  EXPECT_FALSE(visible("updateBanner"));
}

TEST_F(UpdateTest, AnInstallerThatFailsTheSignatureCheckIsDeletedAndNotStarted) {
  publish("tirva-setup.exe", "MZ not signed");
  test::LogCapture logs;
  EXPECT_FALSE(test::runTask(updates.downloadAndInstall("tirva-setup.exe")));
  const QString saved = folder.filePath(UpdateService::kInstallerFileName);
  EXPECT_EQ(launcher.checked, QStringList{saved});
  EXPECT_TRUE(launcher.started.isEmpty());
  EXPECT_FALSE(QFile::exists(saved));
  EXPECT_TRUE(logs.contains("Installer signature check failed, not started: "));

  launcher.signatureValid = true;
  EXPECT_TRUE(test::runTask(updates.downloadAndInstall("tirva-setup.exe")));
  EXPECT_EQ(launcher.started,
            QStringList{saved + " /SILENT /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS"});
}

TEST_F(UpdateTest, OnlyHttpsAddressesAndPlainBucketObjectsAreFetched) {
  launcher.signatureValid = true;
  test::LogCapture logs;
  for (const QString entry :
       {"http://mirror.example/setup.exe", "../secrets.exe", "", "missing.exe"}) {
    EXPECT_FALSE(test::runTask(updates.downloadAndInstall(entry))) << entry.toStdString();
  }
  EXPECT_TRUE(launcher.checked.isEmpty());
  EXPECT_TRUE(logs.contains("Failed to download installer: 404"));
  EXPECT_TRUE(logs.contains("Error downloading/installing update: refused installer address"));
}

TEST(PlatformInstallerLauncherTest, TheLinuxBuildRefusesToRunAnyInstaller) {
  const auto launcher = createPlatformInstallerLauncher();
  EXPECT_THROW(launcher->verifyPublisher(QStringLiteral("/tmp/tirva_installer_update.exe")),
               TirvaError);
}

}  // namespace
}  // namespace tirva
