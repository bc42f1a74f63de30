#pragma once

#include "app/auth/installer_signature.h"
#include "app/auth/update_service.h"

#include <QFile>
#include <QStringList>

namespace tirva::test {

// The installer fixtures (tests/support/installers, made by make_installer_fixtures.sh):
// "signed.exe" (version 1.4.0.26) by the test publisher, "signed_current_version.exe" (1.4.0.25,
// the build under test) by it too, "other_publisher.exe" and "untrusted.exe" signed by others,
// "unsigned.exe"; "no_key_use.exe" by the publisher under "test_ca_no_use.pem" with a
// certificate that names no extended key usage.
inline QByteArray installerFixture(const QString& name) {
  QFile file(QStringLiteral(TIRVA_TEST_INSTALLERS "/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The publisher the fixtures' "signed.exe" comes from: our test certificate authority.
inline InstallerPublisher testInstallerPublisher() {
  return {installerFixture(QStringLiteral("test_ca.pem")), QStringLiteral("Tirva Test Publisher")};
}

// Records what would start (program, then its arguments, each as given) and whether the file
// was still there at that moment; the application's quit is counted.
class RecordingProgramStarter final : public ProgramStarter {
public:
  void startDetached(const QString& program, const QStringList& arguments) override {
    started.append(QStringList{program} + arguments);
    programExisted = QFile::exists(program);
  }
  QList<QStringList> started;
  bool programExisted = false;
  int quits = 0;
};

}  // namespace tirva::test
