#pragma once

#include "app/notices/announcement.h"
#include "app/notices/home_notice_part.h"
#include "app/ui/screen_state.h"

#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The newest unseen announcement and its dialog.
class AnnouncementNotice : public QObject, public HomeNoticePart {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString markdownBody READ markdownBody NOTIFY changed)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
  // Only a web address; empty when the row's address is not one (the picture then shows as
  // not loadable).
  Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
  Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY changed)
  Q_PROPERTY(QString ctaLabel READ ctaLabel NOTIFY changed)

public:
  AnnouncementNotice(NoticeServices& services, HomeNotices& home);

  QString title() const;
  QString markdownBody() const;
  bool hasImage() const { return announcement_ && announcement_->imageUrl; }
  QString imageUrl() const;
  bool hasVideo() const { return announcement_ && announcement_->videoUrl; }
  QString ctaLabel() const;

  // Fetches the announcement; it shows only while the home screen is on top.
  QCoro::Task<> show() { return runShow(this); }
  // The dialog opened: this computer never shows the announcement again.
  Q_INVOKABLE void opened();
  // Opens the video in the system's application for it, when it is a web address; the dialog
  // closes either way.
  Q_INVOKABLE void openVideo();

signals:
  void changed();
  void ready();

private:
  static QCoro::Task<> runShow(StateGuard<AnnouncementNotice> self);

  std::optional<Announcement> announcement_;
};

}  // namespace tirva
