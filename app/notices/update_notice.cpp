/*
 * Holds the update offer found through the version row and runs its installation. runCheck stores
 * the offer and emits changed before offered; install then starts runInstall, with installing_
 * blocking a second start.
 */
#include "app/notices/update_notice.h"

#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"

namespace tirva {

UpdateNotice::UpdateNotice(NoticeServices& services, HomeNotices& home)
    : HomeNoticePart(services, home) {}

QString UpdateNotice::versionName() const {
  return offer_ ? offer_->versionName.value_or(QString()) : QString();
}

QString UpdateNotice::releaseNotes() const {
  return offer_ ? offer_->releaseNotes.value_or(QString()) : QString();
}

bool UpdateNotice::installable() const {
  return services_.updates.canInstall();
}

QString UpdateNotice::downloadAddress() const {
  return offer_ ? services_.updates.installerAddressText(offer_->downloadUrl) : QString();
}

QCoro::Task<> UpdateNotice::runCheck(Self self) {
  const std::optional<UpdateInfo> offer =
      co_await self->services_.versionRow.fetchUpdateFromVersionRow();
  // Only the guard itself is tested, not actsOnSession, so an offer may appear while another
  // dialog covers the home screen.
  if (!self || !offer) co_return;
  self->offer_ = offer;
  emit self->changed();
  emit self->offered();
}

void UpdateNotice::install() {
  if (!offer_ || installing_ || !installable()) return;
  installing_ = true;
  emit changed();
  // The address is passed by value, so the coroutine keeps its own copy across the download.
  runInstall(this, offer_->downloadUrl);
}

QCoro::Task<> UpdateNotice::runInstall(Self self, QString downloadUrl) {
  const bool started = co_await self->services_.updates.downloadAndInstall(downloadUrl);
  // After a successful start installing_ stays true and further install calls do nothing; a
  // failure clears it, so the user can try again.
  if (started || !self) co_return;
  self->installing_ = false;
  emit self->changed();
  emit self->installFailed();
}

}  // namespace tirva
