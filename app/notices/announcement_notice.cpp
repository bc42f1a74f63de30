/*
 * Holds one optional announcement that stays unset until runShow has fetched it; the text getters
 * give empty strings until then. runShow stores the value and emits changed before ready, so the
 * properties are current when the dialog is told to open. The dialog then calls back into opened,
 * which records the announcement's id, or openVideo.
 */
#include "app/notices/announcement_notice.h"

#include "app/notices/external_link.h"
#include "app/notices/home_notices.h"
#include "app/notices/notice_services.h"
#include "app/platform/base/log.h"

namespace tirva {

AnnouncementNotice::AnnouncementNotice(NoticeServices& services, HomeNotices& home)
    : HomeNoticePart(services, home) {}

QString AnnouncementNotice::title() const {
  return announcement_ ? announcement_->title : QString();
}

QString AnnouncementNotice::markdownBody() const {
  return announcement_ ? announcement_->markdownBody : QString();
}

QString AnnouncementNotice::imageUrl() const {
  return hasImage() ? webAddress(*announcement_->imageUrl).toString() : QString();
}

QString AnnouncementNotice::ctaLabel() const {
  return announcement_ ? announcement_->ctaLabel.value_or(QString()) : QString();
}

QCoro::Task<> AnnouncementNotice::runShow(StateGuard<AnnouncementNotice> self) {
  NoticeServices& services = self->services_;
  std::optional<Announcement> announcement =
      co_await fetchLatestAnnouncement(services.client, services.preferences);
  // The screen may have been left or covered during the fetch, hence the check after the await.
  // Nothing is stored or marked as seen in that case.
  if (!announcement || !self.actsOnSession()) co_return;
  self->announcement_ = std::move(announcement);
  emit self->changed();
  emit self->ready();
}

void AnnouncementNotice::opened() {
  if (announcement_) markAnnouncementSeen(services_.preferences, announcement_->id);
}

void AnnouncementNotice::openVideo() {
  if (!hasVideo()) return;
  // For a file path webAddress gives an invalid address, so the system opener is not called.
  const QUrl address = webAddress(*announcement_->videoUrl);
  if (!address.isValid()) {
    logWarning(QStringLiteral(
        "Failed to open announcement video: refused address (only http and https open)"));
    return;
  }
  if (!services_.links.open(address))
    logWarning(QStringLiteral("Failed to open announcement video: the system could not open it"));
}

}  // namespace tirva
