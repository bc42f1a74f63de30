#include "app/notices/update_notice.h"

#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"

#include <QPointer>

namespace tirva {

UpdateNotice::UpdateNotice(NoticeServices& services, HomeNotices& home)
    : services_(services), home_(home) {}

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

QCoro::Task<> UpdateNotice::check() {
  QPointer<UpdateNotice> self(this);
  const std::optional<UpdateInfo> offer = co_await services_.versionRow.fetchUpdateFromVersionRow();
  if (!self || !offer || !home_.shown()) co_return;
  offer_ = offer;
  emit changed();
  emit offered();
}

void UpdateNotice::install() {
  if (!offer_ || installing_ || !installable()) return;
  installing_ = true;
  emit changed();
  runInstall(offer_->downloadUrl);
}

QCoro::Task<> UpdateNotice::runInstall(QString downloadUrl) {
  QPointer<UpdateNotice> self(this);
  const bool started = co_await services_.updates.downloadAndInstall(downloadUrl);
  if (started || !self || !home_.shown()) co_return;
  installing_ = false;
  emit changed();
  emit installFailed();
}

}  // namespace tirva
