#include "app/notices/home_notices.h"

#include "app/backup/backup_services.h"
#include "app/notices/notice_services.h"
#include "app/notices/pvs_startup_defaults.h"
#include "app/platform/base/clock.h"

namespace tirva {

HomeNotices::HomeNotices(NoticeServices& services, NoticeHost& host, QObject* parent)
    : QObject(parent),
      services_(services),
      host_(host),
      update_(services, *this),
      announcement_(services, *this),
      referral_(services, *this),
      proposals_(services, *this) {}

void HomeNotices::start() {
  Clock& clock = services_.clock;
  clock.singleShot(kUpdateDelay, this, [this] { update_.check(); });
  clock.singleShot(kAnnouncementDelay, this, [this] { announcement_.show(); });
  // The run's first home screen and every one a send returns to look for a milestone.
  const bool returnedFromSend = services_.justSent.consume();
  if (std::exchange(services_.milestoneCheckDue, false) || returnedFromSend)
    clock.singleShot(kReferralDelay, this, [this] { referral_.check(); });
  clock.singleShot(kProposalDelay, this, [this] { proposals_.poll(); });
  applyDefaultsThenBackUp(this);
}

void HomeNotices::dispose() {
  disposed_ = true;
  proposals_.abandon();
}

void HomeNotices::setCoveredByDialog(bool covered) {
  if (covered == coveredByDialog_) return;
  coveredByDialog_ = covered;
  emit coveredByDialogChanged();
}

QCoro::Task<> HomeNotices::applyDefaultsThenBackUp(StateGuard<HomeNotices> self) {
  BackupServices& backup = self->services_.backup;
  PreferencesStore& preferences = self->services_.preferences;
  co_await applyPvsStartupDefaults(backup.presets, preferences);
  // Runs once per run, whichever home screen asks first; a screen left while the defaults
  // were fetched leaves it to the next one.
  if (!self) co_return;
  co_await backup.autoBackup.startupBackup();
}

}  // namespace tirva
