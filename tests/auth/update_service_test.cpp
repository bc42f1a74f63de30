/*
 * Tests how an update is offered, downloaded, checked and started, from the ranking of version
 * texts up to the login banner. The screen tests publish a manifest or installer to the dev
 * stack's storage and then let the update service or the login screen fetch it, so publishing has
 * to come first. What the service did is read from the recorded program starts and quits, the
 * download folder and the captured log. The signature tests need no server: they hand fixture
 * bytes straight to the check and look at whether, and mostly why, it refuses them.
 */
#include "tests/auth/screen_fixture.h"

#include "app/core/app_version.h"

#include "tests/support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {
namespace {

TEST(AppVersionTest, RanksAgainstTheRunningBuild) {
  // The running build counts as 1.4.0+25. Without a + part the third number ranks like a build
  // number: 1.4.26 is newer since 26 > 25, while 1.4.1 is older since 1 < 25. Texts that don't
  // form a version (2, x.y, 1.4.0+x) give -1, the same as an older one.
  const QList<QPair<QString, int>> cases = {
      {"1.4.0+25", 0}, {"1.4.0+26", 1}, {"1.4.26", 1}, {"1.5", 1},
      {"1.4.1", -1},   {"2", -1},       {"x.y", -1},   {"1.4.0+x", -1},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(compareWithCurrentVersion(text), expected) << text.toStdString();
  }
}

TEST(UpdateManifestTest, OffersOnlyANewerVersionAndRefusesWrongTypes) {
  // The version alone decides; version_name is only carried along for display. Ranked itself,
  // 1.4.1 would count as older than the running build. A missing download_url becomes an empty
  // text and not a refusal.
  EXPECT_EQ(updateFromManifest(Json{{"version", "1.4.0+26"}, {"version_name", "1.4.1"}}),
            (UpdateInfo{"", QStringLiteral("1.4.1"), std::nullopt}));
  // No offer is a plain nullopt, both for an equal version and for a manifest without one. A null
  // release_notes is treated like a missing one.
  EXPECT_EQ(updateFromManifest(Json{{"version", "1.4.0+25"}}), std::nullopt);
  EXPECT_EQ(updateFromManifest(Json{{"download_url", "x.exe"}}), std::nullopt);
  EXPECT_EQ(updateFromManifest(Json{{"version", "1.5"}, {"release_notes", nullptr}}),
            (UpdateInfo{"", std::nullopt, std::nullopt}));
  // A field of the wrong type, or a manifest that is no object, throws, so a malformed manifest
  // stays distinct from one with nothing to offer.
  EXPECT_THROW(updateFromManifest(Json{{"version", "1.5"}, {"version_name", 2}}), TirvaError);
  EXPECT_THROW(updateFromManifest(Json::array()), TirvaError);
}

class UpdateTest : public test::ScreenFixture {
protected:
  explicit UpdateTest(bool checksInstallers = true) : ScreenFixture(checksInstallers) {}
  // Puts a file into the installers bucket through the dev stack's control interface. The content
  // travels as base64 because a JSON text cannot carry arbitrary bytes such as those of an
  // installer.
  void publish(const QString& path, const QByteArray& content) {
    devstack.control("POST", "/storage",
                     Json{{"bucket", "installers"},
                          {"path", path},
                          {"content_base64", QString::fromLatin1(content.toBase64())}});
  }
  // Only the version varies. The displayed name stays 1.4.1, which is why the banner title reads
  // v1.4.1 for a manifest version of 1.4.0+26.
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
  // The manifest is fetched after the screen is up, so the banner has to be awaited. The fatal
  // assertion keeps the later steps from working on a banner that never came.
  ASSERT_TRUE(test::waitUntil([&] { return visible("updateBanner"); }));
  EXPECT_EQ(text("updateTitle"), QStringLiteral("Update available (v1.4.1)"));
  test::saveScreenshot(window.get(), "login_update_banner");
  click("updateClose");
  EXPECT_FALSE(visible("updateBanner"));
}

// Where no installer can be checked, the banner says in the user's language where the update is
// had, or whom to ask when its address is refused.
class UncheckedInstallersLoginTest : public UpdateTest {
protected:
  UncheckedInstallersLoginTest() : UpdateTest(false) {}
};

TEST_F(UncheckedInstallersLoginTest, TheBannerSaysInGermanWhereTheUpdateIsHad) {
  const QString notAutomatic = QStringLiteral("Dieses Update wird nicht automatisch installiert. ");
  const struct {
    const char* downloadEntry;
    QString shownAfter;
    QString shownLast;
    const char* screenshot;
  } cases[] = {
      {"tirva-setup.exe", QStringLiteral("Sie erhalten es hier: http"),
       QStringLiteral("/installers/tirva-setup.exe"), "login_update_banner_address"},
      {"../secrets.exe", QStringLiteral("Bitte wenden Sie sich an Ihre IT-Betreuung."),
       QStringLiteral("IT-Betreuung."), "login_update_banner_no_address"},
  };
  // Both cases use the same newer version, so the banner appears in each and only the download
  // entry decides between an address and the advice to ask for help.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.downloadEntry);
    publish("latest.json", toJsonBytes(Json{{"version", "1.4.0+26"},
                                            {"download_url", c.downloadEntry},
                                            {"version_name", "1.4.1"}}));
    show("/login");
    ASSERT_TRUE(test::waitUntil([&] { return visible("updateBanner"); }));
    EXPECT_FALSE(visible("updateDownload"));
    const QString shown = text("updateAddress");
    // The server part of the address depends on the running dev stack. The text is therefore
    // compared up to "http" and again from the bucket path on, leaving what lies between open.
    EXPECT_TRUE(shown.startsWith(notAutomatic + c.shownAfter)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(c.shownLast)) << shown.toStdString();
    test::saveScreenshot(window.get(), c.screenshot);
    // Without this the next case could find the banner of this one still visible and pass its wait
    // too early.
    window.reset();
  }
}

TEST_F(UpdateTest, TheBannerStaysHiddenForTheSameVersionOrAFailedCheck) {
  publishManifest("1.4.0+25");
  EXPECT_EQ(test::runTask(updates.fetchPublicUpdate()), std::nullopt);
  // Capturing starts after the check with the equal version, so the expected error can only stem
  // from the broken JSON below.
  test::LogCapture logs;
  publish("latest.json", "{kaputt");
  EXPECT_EQ(test::runTask(updates.fetchPublicUpdate()), std::nullopt);
  EXPECT_TRUE(logs.contains("Error checking public update: "));
  publishManifest("1.4.0+25");
  const QString manifest = QStringLiteral("/storage/v1/object/public/installers/latest.json");
  // The two direct fetches above have already asked for the manifest. Only a count beyond this one
  // proves that the login screen made its own request.
  const int before = devstack.countRequests("GET", manifest);
  show("/login");
  ASSERT_TRUE(test::waitUntil([&] { return devstack.countRequests("GET", manifest) > before; }));
  // The condition is never met, so this waits the full 200 ms. A hidden banner right after the
  // request would prove nothing, since it is hidden before the answer as well.
  test::waitUntil([] { return false; }, std::chrono::milliseconds(200));  // the answer lands
  EXPECT_FALSE(visible("updateBanner"));
}

// Anything below the download folder besides the test's own preferences.
QStringList downloadLeftovers(const test::TempFolder& folder) {
  QStringList names = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  names.removeAll(QStringLiteral("preferences.ini"));
  return names;
}

TEST_F(UpdateTest, AnUnsignedInstallerIsDeletedAndNotStarted) {
  publish("tirva-setup.exe", test::installerFixture("unsigned.exe"));
  test::LogCapture logs;
  // A failed check is reported as false, not as an exception. The empty folder afterwards shows
  // that neither the file nor a folder made for it stays behind.
  EXPECT_FALSE(test::runTask(updates.downloadAndInstall("tirva-setup.exe")));
  EXPECT_TRUE(programs.started.isEmpty());
  EXPECT_EQ(programs.quits, 0);
  EXPECT_EQ(downloadLeftovers(folder), QStringList());
  EXPECT_TRUE(
      logs.contains("Installer signature check failed, not started: the file is not "
                    "signed"));
}

TEST_F(UpdateTest, TheSignedInstallerStartsFromAPrivateFolderWithExactlyItsArguments) {
  publish("tirva-setup.exe", test::installerFixture("signed.exe"));
  ASSERT_TRUE(test::runTask(updates.downloadAndInstall("tirva-setup.exe")));
  // Has to be fatal, since first() below needs a non-empty list. Each recorded start holds the
  // program path first and its arguments after it, hence mid(1).
  ASSERT_EQ(programs.started.size(), 1);
  const QStringList& started = programs.started.first();
  EXPECT_EQ(started.mid(1), (QStringList{"/SILENT", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"}));
  const QFileInfo installer(started.first());
  EXPECT_EQ(installer.fileName(), UpdateService::kInstallerFileName);
  EXPECT_TRUE(programs.programExisted);
  EXPECT_EQ(programs.quits, 1);
  // The folder is its own, inside the download folder, and closed to everyone else.
  const QFileInfo privateFolder(installer.absolutePath());
  // Both sides are made canonical because the temporary folder may be reached through a symbolic
  // link, and the plain paths would then differ for the same folder.
  EXPECT_EQ(QFileInfo(privateFolder.absolutePath()).canonicalFilePath(),
            QFileInfo(folder.path()).canonicalFilePath());
  EXPECT_TRUE(privateFolder.fileName().startsWith("tirva-update-"));
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  EXPECT_FALSE(privateFolder.permissions() & others);
  // The file is held to more than its folder: its owner may not write it either, so a later plain
  // open for writing does not change what was checked.
  EXPECT_FALSE(installer.permissions() & (others | QFileDevice::WriteOwner));
}

TEST_F(UpdateTest, OnlyHttpsAddressesAndPlainBucketObjectsAreFetched) {
  test::LogCapture logs;
  for (const QString entry :
       {"http://mirror.example/setup.exe", "../secrets.exe", "", "missing.exe"}) {
    // The first three entries are no plain object names. missing.exe is one, but nothing was
    // published under it, so it ends in the storage's 404 instead.
    EXPECT_FALSE(test::runTask(updates.downloadAndInstall(entry))) << entry.toStdString();
  }
  EXPECT_TRUE(programs.started.isEmpty());
  EXPECT_TRUE(logs.contains("Failed to download installer: 404"));
  EXPECT_TRUE(logs.contains("Error downloading/installing update: refused installer address"));
}

// The check itself, over the fixtures and broken copies of the signed one.
TEST(InstallerSignatureTest, AcceptsOnlyAnUnchangedFileOfThePublisher) {
  const QByteArray signedFile = test::installerFixture("signed.exe");
  ASSERT_FALSE(signedFile.isEmpty());
  // The copies share their data with signedFile until the first write detaches them, so each
  // change below stays in its own copy.
  QByteArray changedCode = signedFile;
  changedCode[0x201] = 'X';
  QByteArray changedChecksum = signedFile;  // the checksum is not covered, by design
  // The PE header starts at 0x40; 4 signature bytes and 20 bytes of file header lead to the
  // optional header, whose checksum lies at 64. That makes 64 + 24 + 64 = 152.
  changedChecksum[0x40 + 24 + 64] = 0x7F;
  // The certificate table's directory entry (not covered by the digest) and its one entry.
  const qsizetype tableEntry = 0x40 + 24 + 112 + 4 * 8;
  // Writes the lowest byte first, as PE fields are stored: 1560 is 0x618 and becomes 18 06 00 00.
  const auto setU32 = [](QByteArray& file, qsizetype offset, quint32 value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = char((value >> (8 * i)) & 0xFF);
  };
  // The table is the last 1552 bytes of the fixture. A regenerated fixture with a signature of
  // another size needs this number changed here and in the lengths below.
  const quint32 tableOffset = quint32(signedFile.size() - 1552);
  // A table longer than its entry: unsigned bytes after the entry, inside the table.
  QByteArray longTable = signedFile + QByteArray(8, 'M');
  setU32(longTable, tableEntry + 4, 1552 + 8);
  // An entry longer than its SignedData: unsigned bytes after the signature, inside the entry.
  QByteArray longEntry = signedFile + QByteArray("MZpayld!");
  setU32(longEntry, tableEntry + 4, 1552 + 8);
  // The entry starts with its own length, which has to grow along with the directory's size.
  // Otherwise this would repeat the case above, where only the table is longer.
  setU32(longEntry, tableOffset, 1552 + 8);
  const struct {
    const char* name;
    QByteArray file;
    const char* refusal;  // empty: accepted
  } cases[] = {
      {"signed", signedFile, ""},
      {"checksum changed", changedChecksum, ""},
      {"unsigned", test::installerFixture("unsigned.exe"), "the file is not signed"},
      {"another publisher", test::installerFixture("other_publisher.exe"),
       "the signer is not the publisher"},
      {"outside the publisher's authority", test::installerFixture("untrusted.exe"),
       "does not verify against the publisher's certificates"},
      {"code changed", changedCode, "the file was changed after it was signed"},
      {"bytes appended", signedFile + QByteArray("MZ payload"), "data after the signature"},
      {"bytes after the entry", longTable, "data after the signature"},
      {"bytes after the signature", longEntry, "data after the signature"},
      {"the running build's own version", test::installerFixture("signed_current_version.exe"),
       "the installer is not newer than the running version"},
      {"not an executable", QByteArray("MZ not signed"), "not a PE file"},
      {"empty", QByteArray(), "not a PE file"},
  };
  AuthenticodeSignatureCheck check(test::testInstallerPublisher());
  for (const auto& [name, file, refusal] : cases) {
    if (*refusal == 0) {
      EXPECT_NO_THROW(check.verify(file)) << name;
      continue;
    }
    // The message matters as well as the type: a file refused for another reason than the one its
    // case is about has to fail the test.
    try {
      check.verify(file);
      ADD_FAILURE() << name << " was accepted";
    } catch (const InstallerSignatureError& error) {
      EXPECT_TRUE(error.message().contains(QLatin1String(refusal)))
          << name << ": " << error.message().toStdString();
    }
  }
}

// A certificate without the extended-key-usage extension is allowed every use by OpenSSL's
// reading; it is still no certificate for code signing.
TEST(InstallerSignatureTest, ASignerWhoseCertificateNamesNoUseIsRefused) {
  // The anchor is the authority belonging to this signer and the publisher name is the usual one,
  // so the missing use is what remains to refuse.
  AuthenticodeSignatureCheck check({test::installerFixture(QStringLiteral("test_ca_no_use.pem")),
                                    QStringLiteral("Tirva Test Publisher")});
  try {
    check.verify(test::installerFixture(QStringLiteral("no_key_use.exe")));
    ADD_FAILURE() << "a signer without the code-signing use was accepted";
  } catch (const InstallerSignatureError& error) {
    EXPECT_TRUE(error.message().contains(
        QLatin1String("the signer's certificate is not meant for code signing")))
        << error.message().toStdString();
  }
}

TEST(InstallerSignatureTest, AnInstallerNoNewerThanTheRunningBuildIsRefused) {
  const QByteArray signedFile = test::installerFixture("signed.exe");  // 1.4.0.26
  EXPECT_NO_THROW(
      AuthenticodeSignatureCheck(test::testInstallerPublisher(), {1, 4, 0, 25}).verify(signedFile));
  for (const AppVersion running : {AppVersion{1, 4, 0, 26}, AppVersion{1, 5, 0, 0}}) {
    AuthenticodeSignatureCheck check(test::testInstallerPublisher(), running);
    EXPECT_THROW(check.verify(signedFile), InstallerSignatureError);
  }
}

TEST(InstallerSignatureTest, WithoutConfiguredAnchorsNothingIsAccepted) {
  AuthenticodeSignatureCheck check({QByteArray(), QStringLiteral("Tirva Test Publisher")});
  EXPECT_THROW(check.verify(test::installerFixture("signed.exe")), InstallerSignatureError);
}

// Here no installer can be checked: the build composes no check, also when it names a
// publisher (a build with trust anchors and a signer set), so an offered update is only
// announced.
TEST(PlatformInstallerSignatureTest, TheLinuxBuildChecksAndRunsNoInstaller) {
  EXPECT_EQ(createPlatformInstallerSignatureCheck(), nullptr);
}

}  // namespace
}  // namespace tirva
