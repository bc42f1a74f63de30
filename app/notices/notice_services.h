#pragma once

#include "app/core/just_sent_flag.h"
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
  // Set by the completion after a send; the next home screen reads and clears it.
  JustSentFlag& justSent;
  // The referral milestones are looked at once per run, whoever signs in, and again on the
  // home screen a send returns to.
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
  // What the send flow sets after a successful send.
  JustSentFlag& justSent() { return justSent_; }

private:
  VersionRowCheck versionRow_;
  JustSentFlag justSent_;
  NoticeServices services_;
};

}  // namespace tirva
