#pragma once

#include "app/auth/installer_signature.h"
#include "app/auth/update_service.h"
#include "app/backup/backup_services.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_data_service.h"
#include "app/notices/external_link.h"
#include "app/notices/notice_services.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/fake_machine_identity.h"
#include "tests/support/hosted_account.h"
#include "tests/support/test_installers.h"

#include <QList>
#include <QUrl>

#include <memory>

namespace tirva::test {

// Records the addresses handed to the system; opening fails when told so.
class RecordingLinkOpener final : public LinkOpener {
public:
  bool open(const QUrl& address) override {
    opened.append(address);
    return opens;
  }
  QList<QUrl> opened;
  bool opens = true;
};

// The home screen's notices over the devstack: backup on a fake machine, installers checked
// against the test publisher (or, unless `checksInstallers`, by no check, as where no installer
// can be run) and started by a recorder, links recorded.
struct TestNotices {
  TestNotices(ManualClock& clock, HostedAccount& account, PreferencesStore& preferences,
              const QString& downloadFolder, bool checksInstallers = true)
      : loader(clock),
        setup(clock, loader, {}),
        backup(clock, preferences, account.client, setup, std::make_unique<FakeMachineIdentity>()),
        installerSignature(testInstallerPublisher()),
        updates(account.client, clock, checksInstallers ? &installerSignature : nullptr, programs,
                downloadFolder, [this] { ++programs.quits; }),
        wiring(clock, account.client, preferences, updates, backup, links,
               {QUrl(QStringLiteral("https://tirva.example/empfehlung")),
                QStringLiteral("empfehlung@tirva.example"),
                QStringLiteral("support@tirva.example")}) {}

  NoticeServices& services() { return wiring.services(); }

  AutomationConfigLoader loader;
  AutomationDataService setup;
  BackupServices backup;
  AuthenticodeSignatureCheck installerSignature;
  RecordingProgramStarter programs;
  UpdateService updates;
  RecordingLinkOpener links;
  NoticeWiring wiring;
};

}  // namespace tirva::test
