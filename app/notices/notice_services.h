#pragma once

#include "app/notices/referral_invitation.h"
#include "app/notices/version_row.h"

#include <QString>
#include <QUrl>

namespace tirva {

class Clock;
class HostedClient;
class LinkOpener;
class PreferencesStore;
class UpdateService;
struct BackupServices;

// What the notices of the home screen work with, one for the run.
struct NoticeServices {
  Clock& clock;
  HostedClient& client;
  PreferencesStore& preferences;
  UpdateService& updates;
  VersionRowCheck& versionRow;
  BackupServices& backup;
  LinkOpener& links;
  ReferralLinks referralLinks;
  // The referral milestones are looked at once per run, whoever signs in.
  bool milestoneCheckDue = true;
};

// The notices' services of the run over the composition root's pieces.
class NoticeWiring {
public:
  NoticeWiring(Clock& clock, HostedClient& client, PreferencesStore& preferences,
               UpdateService& updates, BackupServices& backup, LinkOpener& links,
               ReferralLinks referralLinks = ReferralLinks::configured());
  NoticeWiring(const NoticeWiring&) = delete;
  NoticeWiring& operator=(const NoticeWiring&) = delete;

  NoticeServices& services() { return services_; }

private:
  VersionRowCheck versionRow_;
  NoticeServices services_;
};

}  // namespace tirva
