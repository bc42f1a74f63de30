#pragma once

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

// The two links of the referral dialog: the maker's page of its referral programme and the
// address a referral e-mail goes to. Settings of the installation.
struct ReferralLinks {
  QUrl programmePage;
  QString emailAddress;

  // The installation's links (build settings TIRVA_REFERRAL_PAGE_URL, TIRVA_REFERRAL_EMAIL).
  static ReferralLinks configured();
};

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
